#include "support/ChildProcesses.h"
#include "support/DemoHome.h"
#include "support/StandInService.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QColor windowColour(192, 48, 112);

/// User + system CPU time of process \a pid in milliseconds.
double cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

} // namespace

// The real TALV in a Wayland session of its own: sway on a headless output,
// a session bus with the desktop portal (its wlroots back-end grabs the
// screen), and a native Wayland window of one colour that has the keyboard.
// Keys typed into that window make the minute active, a minute without them
// is idle, and the screenshot the service receives shows the window.
class TestWaylandSession : public QObject
{
    Q_OBJECT

private slots:
    void inputAndScreenshotsOfNativeWindows()
    {
        for (const char *tool : {"sway", "pipewire", "dbus-daemon", "wtype", "grim"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing: scripts/install-deps installs it").arg(tool)));
        QVERIFY(QFile::exists(QStringLiteral("/usr/libexec/xdg-desktop-portal-wlr")));

        QTemporaryDir compositorFolder;
        QVERIFY(compositorFolder.isValid());
        ChildProcesses processes;
        const QString display = startCompositor(processes, compositorFolder.path());
        QVERIFY2(!display.isEmpty(), "sway did not start");

        QProcessEnvironment session = QProcessEnvironment::systemEnvironment();
        session.insert(QStringLiteral("WAYLAND_DISPLAY"), display);
        session.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        session.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
        session.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        session.remove(QStringLiteral("DISPLAY"));
        session.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1")); // no accessibility bus for the portal's dialogs

        // The session bus starts the portal and its back-ends on demand,
        // with the bus's own environment.
        QProcess *bus = start(processes, session, QStringLiteral("dbus-daemon"),
                              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(bus->waitForReadyRead(10000));
        session.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(bus->readLine().trimmed()));
        start(processes, session, QStringLiteral("pipewire"), {}); // the portal's back-end will not start without it

        StandInService service;
        QVERIFY2(service.isRunning(), service.output().constData());
        service.exportAddress();
        session.insert(QStringLiteral("VELMORA_SERVICE_URL"), service.baseUrl());
        session.insert(QStringLiteral("VELMORA_CA_FILE"), service.caFile());
        QVERIFY(!DemoHome::signIn(QDir::homePath(), true).isEmpty());

        QProcess *talv = start(processes, session, QStringLiteral(VELMORA_BINARY_DIR "/bin/TALV"), {});
        const QString log = QDir::homePath() + QStringLiteral("/.velmora/log.log");
        QTRY_VERIFY_WITH_TIMEOUT(Files::read(log).contains("Desktop session:"), 20000);
        const QByteArray sources = Files::read(log);
        QVERIFY2(sources.contains("last input: KIdleTime, the compositor's idle notifications"), sources.constData());
        QVERIFY2(sources.contains("screenshots: the desktop portal"), sources.constData());

        // The window comes last, so that it has the keyboard.
        QProcess *window = start(processes, session, QStringLiteral(COLOUR_WINDOW), {windowColour.name()});
        QTimer typing;
        connect(&typing, &QTimer::timeout, this, [session] {
            QProcess wtype;
            wtype.setProcessEnvironment(session);
            wtype.start(QStringLiteral("wtype"), {QStringLiteral("a")});
            wtype.waitForFinished(2000);
        });
        typing.start(500);

        // A minute of typing, then a minute of nothing.
        QTRY_VERIFY_WITH_TIMEOUT(service.read(QStringLiteral("/control/activities")).size() >= 1, 90000);
        typing.stop();
        const double cpuBefore = cpuMs(talv->processId());
        QTRY_VERIFY_WITH_TIMEOUT(service.read(QStringLiteral("/control/activities")).size() >= 2, 75000);
        const double idleMinuteCpu = cpuMs(talv->processId()) - cpuBefore;
        QCOMPARE(talv->state(), QProcess::Running);

        const QJsonArray minutes = service.read(QStringLiteral("/control/activities"));
        const int typedTicks = minutes.at(0)[QStringLiteral("active")].toInt();
        const int stillTicks = minutes.at(1)[QStringLiteral("active")].toInt();
        qInfo("Active ticks: %d in the minute of typing, %d in the minute after; TALV's CPU in that idle minute: %.0f ms",
              typedTicks, stillTicks, idleMinuteCpu);
        QVERIFY2(window->readAllStandardOutput().count("key\n") > 0, "the native window got no keys");
        QVERIFY(typedTicks >= 9); // typing began a moment after the first tick
        QVERIFY(stillTicks <= 1); // the tick in which typing stopped

        const QJsonArray screenshots = service.read(QStringLiteral("/control/screenshots"));
        QVERIFY(!screenshots.isEmpty());
        QImage picture;
        QVERIFY(picture.loadFromData(
            QByteArray::fromBase64(screenshots.first()[QStringLiteral("file")].toString().toLatin1())));
        QCOMPARE(picture.size(), QSize(1280, 800));
        const QColor centre = picture.pixelColor(640, 400);
        QVERIFY2(qAbs(centre.red() - windowColour.red()) < 8 && qAbs(centre.green() - windowColour.green()) < 8 &&
                     qAbs(centre.blue() - windowColour.blue()) < 8,
                 qPrintable(centre.name()));
        const QString keep = qEnvironmentVariable("VELMORA_KEEP_SCREENSHOT");
        if (!keep.isEmpty())
            picture.save(keep);

        talv->terminate();
        QVERIFY(talv->waitForFinished(20000));
        QCOMPARE(talv->exitCode(), 0);
        QVERIFY(!Files::read(log).contains("Screenshot portal:"));
    }

private:
    static QProcess *start(ChildProcesses &processes, const QProcessEnvironment &environment, const QString &program,
                           const QStringList &arguments)
    {
        QProcess *process = processes.prepare();
        process->setProcessEnvironment(environment);
        process->start(program, arguments);
        process->waitForStarted();
        return process;
    }

    /// Starts sway on a headless output with the folder \a runtime as its
    /// runtime folder; the path of its socket, or empty. sway will not run as
    /// root: there it runs as nobody, in a folder of nobody's.
    static QString startCompositor(ChildProcesses &processes, const QString &runtime)
    {
        QStringList command{QStringLiteral("sway"), QStringLiteral("--config"),
                            QStringLiteral(VELMORA_SOURCE_DIR "/tests/data/sway-headless.conf")};
        if (geteuid() == 0) {
            if (chown(QFile::encodeName(runtime).constData(), 65534, 65534) != 0)
                return QString();
            command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                  QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")} +
                      command;
        }
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("HOME"), runtime);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        QProcess *sway = processes.prepare();
        sway->setProcessEnvironment(environment);
        sway->setProcessChannelMode(QProcess::ForwardedChannels);
        sway->start(command.takeFirst(), command);
        // The socket is named once it is ready: wayland-0, or the next free name.
        const auto sockets = [&runtime] {
            return QDir(runtime, QStringLiteral("wayland-?"), QDir::Name, QDir::System).entryList();
        };
        const bool settled =
            QTest::qWaitFor([&] { return !sockets().isEmpty() || sway->state() == QProcess::NotRunning; }, 10000);
        if (!settled || sway->state() != QProcess::Running)
            return QString();
        return runtime + QLatin1Char('/') + sockets().constFirst();
    }
};

QTEST_GUILESS_MAIN(TestWaylandSession)
#include "TestWaylandSession.moc"
