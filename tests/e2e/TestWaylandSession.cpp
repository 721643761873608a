#include "support/DemoHome.h"
#include "support/ProcessFigures.h"
#include "support/StandInService.h"
#include "support/WaylandSession.h"

#include <QImage>
#include <QTimer>

namespace {

const QColor windowColour(192, 48, 112);

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 8 && qAbs(a.green() - b.green()) < 8 && qAbs(a.blue() - b.blue()) < 8;
}

} // namespace

// The real TALV in a Wayland session of its own (sway on a headless output,
// the desktop portal with its wlroots back-end), with a native Wayland
// window of one colour that has the keyboard. Keys typed into that window
// make the minute active, a minute without them is idle, and the screenshot
// the service receives shows the window.
class TestWaylandSession : public QObject
{
    Q_OBJECT

private slots:
    void inputAndScreenshotsOfNativeWindows()
    {
        WaylandSession session;
        QVERIFY2(session.isRunning(), qPrintable(session.error()));
        StandInService service;
        QVERIFY2(service.isRunning(), service.output().constData());
        service.exportAddress();
        QVERIFY(!DemoHome::signIn(QDir::homePath(), true).isEmpty());

        QProcess *talv = session.start(QStringLiteral(VELMORA_BINARY_DIR "/bin/TALV"), {});
        const QString log = QDir::homePath() + QStringLiteral("/.velmora/log.log");
        QTRY_VERIFY_WITH_TIMEOUT(Files::read(log).contains("Desktop session:"), 20000);
        const QByteArray sources = Files::read(log);
        QVERIFY2(sources.contains("last input: KIdleTime, the compositor's idle notifications"), sources.constData());
        QVERIFY2(sources.contains("screenshots: the desktop portal"), sources.constData());

        // The window comes last, so that it has the keyboard.
        QProcess *window = session.start(QStringLiteral(COLOUR_WINDOW), {windowColour.name()});
        QTimer typing;
        connect(&typing, &QTimer::timeout, this, [&session] { session.type(QStringLiteral("a")); });
        typing.start(500);

        // A minute of typing, then a minute of nothing.
        QTRY_VERIFY_WITH_TIMEOUT(service.read(QStringLiteral("/control/activities")).size() >= 1, 90000);
        typing.stop();
        const double cpuBefore = ProcessFigures::cpuMs(talv->processId());
        QTRY_VERIFY_WITH_TIMEOUT(service.read(QStringLiteral("/control/activities")).size() >= 2, 75000);
        const double idleMinuteCpu = ProcessFigures::cpuMs(talv->processId()) - cpuBefore;
        QCOMPARE(talv->state(), QProcess::Running);

        const QJsonArray minutes = service.read(QStringLiteral("/control/activities"));
        const int typedTicks = minutes.at(0)[QStringLiteral("active")].toInt();
        const int stillTicks = minutes.at(1)[QStringLiteral("active")].toInt();
        qInfo(
            "Active ticks: %d in the minute of typing, %d in the minute after; TALV's CPU in that idle minute: %.0f ms",
            typedTicks, stillTicks, idleMinuteCpu);
        QVERIFY2(window->readAllStandardOutput().count("key\n") > 0, "the native window got no keys");
        QVERIFY(typedTicks >= 9); // typing began a moment after the first tick
        QVERIFY(stillTicks <= 2); // typing stops once the first minute reached the service

        const QJsonArray screenshots = service.read(QStringLiteral("/control/screenshots"));
        QVERIFY(!screenshots.isEmpty());
        QImage picture;
        QVERIFY(picture.loadFromData(
            QByteArray::fromBase64(screenshots.first()[QStringLiteral("file")].toString().toLatin1())));
        QCOMPARE(picture.size(), QSize(1280, 800));
        QVERIFY2(near(picture.pixelColor(640, 400), windowColour), qPrintable(picture.pixelColor(640, 400).name()));
        const QString keep = qEnvironmentVariable("VELMORA_KEEP_SCREENSHOT");
        if (!keep.isEmpty())
            picture.save(keep);

        talv->terminate();
        QVERIFY(talv->waitForFinished(20000));
        QCOMPARE(talv->exitStatus(), QProcess::NormalExit);
        QCOMPARE(talv->exitCode(), 0);
        QVERIFY(!Files::read(log).contains("Screenshot portal:")); // no failed request
    }
};

QTEST_GUILESS_MAIN(TestWaylandSession)
#include "TestWaylandSession.moc"
