#include "support/DemoHome.h"
#include "support/RemoteDesktop.h"
#include "support/StandInService.h"
#include "support/WaylandSession.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTimer>

namespace {

const QString permissionStore = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
const QString permissionStorePath = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");

// The opening words of the monitor's notices (the log quotes each notice).
const QByteArray refusedNotice = "Рабочий стол запретил снимки экрана";
const QByteArray unansweredNotice = "Рабочий стол спросил разрешение на снимки экрана";
const QByteArray supportNotice = "Обратитесь в техподдержку";

} // namespace

// The real TALV in a real GNOME Shell (headless, Wayland), recording from
// the start: GNOME's screenshot portal asks the user before it hands out the
// first picture and stores the answer for every program outside a sandbox.
// The monitor asks when recording starts, while the user is there, and tells
// a refusal or an unanswered question apart from a failure. The shell's
// dialog is answered with keys sent through Mutter's remote-desktop
// interface, which also moves the idle monitor.
class TestGnomeSession : public QObject
{
    Q_OBJECT

private slots:
    // Each start begins with no data folder and an empty permission store.
    void init()
    {
        for (const char *folder : {".velmora", ".local/share/flatpak"})
            QVERIFY(QDir(QDir::home().filePath(QLatin1String(folder))).removeRecursively());
    }

    void screenshotPermission_data()
    {
        QTest::addColumn<QString>("stored");    // the permission store's answer before the start
        QTest::addColumn<bool>("allowAtStart"); // the dialog is answered "Allow"
        QTest::newRow("allowed before") << "yes" << false;
        QTest::newRow("refused before") << "no" << false;
        QTest::newRow("nobody answers") << "" << false;
        QTest::newRow("allowed when asked at the start") << "" << true;
    }

    void screenshotPermission()
    {
        QFETCH(QString, stored);
        QFETCH(bool, allowAtStart);
        WaylandSession session(WaylandSession::Compositor::GnomeShell);
        QVERIFY2(session.isRunning(), qPrintable(session.error()));
        StandInService service;
        QVERIFY2(service.isRunning(), service.output().constData());
        service.exportAddress();
        QVERIFY(!DemoHome::signIn(QDir::homePath(), true).isEmpty());
        const QString busAddress = session.environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        const QDBusConnection bus = QDBusConnection::connectToBus(busAddress, QStringLiteral("gnome-session-test"));
        const auto disconnect =
            qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("gnome-session-test")); });
        if (!stored.isEmpty())
            QVERIFY(setPermission(bus, stored));
        RemoteDesktop remote(busAddress);
        QVERIFY2(remote.isStarted(), qPrintable(remote.error()));

        QProcess *talv = session.start(QStringLiteral(VELMORA_BINARY_DIR "/bin/TALV"), {});
        const QString log = QDir::homePath() + QStringLiteral("/.velmora/log.log");
        QTRY_VERIFY_WITH_TIMEOUT(Files::read(log).contains("Desktop session:"), 30000);
        const QByteArray state = stored == QLatin1String("yes")  ? "permission for them: granted"
                                 : stored == QLatin1String("no") ? "permission for them: refused"
                                                                 : "permission for them: not known";
        QVERIFY2(Files::read(log).contains(state), Files::read(log).constData());
        const bool asked = stored != QLatin1String("yes");
        QTRY_COMPARE_WITH_TIMEOUT(Files::read(log).contains("asking now, while the user is here"), asked, 10000);

        if (allowAtStart) {
            // The shell's dialog takes the keys once it shows: "Deny" has the
            // focus, Right moves it to "Allow".
            QTest::qWait(2000);
            QTRY_VERIFY_WITH_TIMEOUT(permission(bus) == QLatin1String("yes") || (pressAllow(remote), false), 20000);
        }
        // Input through the remote desktop makes the ticks active.
        QTimer typing;
        connect(&typing, &QTimer::timeout, this, [&remote] { remote.pressKey(0x61); }); // "a"
        if (stored == QLatin1String("yes"))
            typing.start(500);

        QTRY_VERIFY_WITH_TIMEOUT(service.read(QStringLiteral("/control/activities")).size() >= 1, 90000);
        const bool allowed = stored == QLatin1String("yes") || allowAtStart;
        if (allowed) {
            QTRY_VERIFY_WITH_TIMEOUT(service.read(QStringLiteral("/control/screenshots")).size() >= 1, 30000);
            const QJsonArray shots = service.read(QStringLiteral("/control/screenshots"));
            const QImage picture = QImage::fromData(
                QByteArray::fromBase64(shots.at(0)[QStringLiteral("file")].toString().toLatin1()), "JPG");
            QCOMPARE(picture.size(), QSize(1280, 800));
            // The shell's top bar: light text ("Activities", the clock) on a
            // dark bar, whether the overview shows or not.
            int darkest = 255;
            int lightest = 0;
            for (int x = 0; x < picture.width(); ++x) {
                const int grey = qGray(picture.pixel(x, 16));
                darkest = qMin(darkest, grey);
                lightest = qMax(lightest, grey);
            }
            QVERIFY2(lightest - darkest > 96, qPrintable(QStringLiteral("%1..%2").arg(darkest).arg(lightest)));
            QCOMPARE(shots.size(), 1); // the picture asked for at the start was not sent
        }
        if (stored == QLatin1String("yes")) {
            const int activeTicks = service.read(QStringLiteral("/control/activities")).at(0)["active"].toInt();
            qInfo("Active ticks in the first minute, typing through the remote desktop: %d", activeTicks);
            QVERIFY(activeTicks >= 9);
        }
        if (stored == QLatin1String("no")) {
            // Asked once, at the start; the minute's screenshot is not asked for.
            QTRY_VERIFY_WITH_TIMEOUT(Files::read(log).contains("Screenshot skipped"), 20000);
            const QByteArray written = Files::read(log);
            QCOMPARE(written.count("Screenshot portal: refused"), 1);
            QCOMPARE(written.count(refusedNotice), 1);
            QVERIFY(service.read(QStringLiteral("/control/screenshots")).isEmpty());
        }
        if (!allowed && stored.isEmpty()) {
            // Unanswered at the start, and asked again at the minute's screenshot.
            QTRY_VERIFY_WITH_TIMEOUT(Files::read(log).count("Screenshot portal: unanswered") >= 2, 60000);
            QCOMPARE(Files::read(log).count(unansweredNotice), 1);
        }
        QVERIFY(!Files::read(log).contains(supportNotice));
        // The password came from the keyring: nothing went out without it,
        // and today's times were asked for at the start.
        QVERIFY(Files::read(log).contains("The password moved from session.ini to the secret store"));
        const QJsonArray requests = service.read(QStringLiteral("/control/requests"));
        QStringList paths;
        for (const QJsonValue &request : requests) {
            const QJsonObject query = request[QStringLiteral("query")].toObject();
            if (query.contains(QStringLiteral("login")))
                QCOMPARE(query[QStringLiteral("password")].toString(), QStringLiteral("demo"));
            paths << request[QStringLiteral("path")].toString();
        }
        QVERIFY2(paths.mid(0, 4).contains(QStringLiteral("/api_get_active")), qPrintable(paths.join(' ')));
        QCOMPARE(talv->state(), QProcess::Running);
        talv->terminate();
        QVERIFY(talv->waitForFinished(20000));
        QCOMPARE(talv->exitCode(), 0);

        if (stored == QLatin1String("no")) {
            // The notice's command takes the refusal back; the next start asks again.
            QProcess *reset =
                session.start(QStringLiteral("flatpak"), {QStringLiteral("permission-remove"),
                                                          QStringLiteral("screenshot"), QStringLiteral("screenshot")});
            QVERIFY(reset->waitForFinished(20000));
            QCOMPARE(reset->exitCode(), 0);
            QCOMPARE(permission(bus), QString());
            talv = session.start(QStringLiteral(VELMORA_BINARY_DIR "/bin/TALV"), {});
            QTRY_COMPARE_WITH_TIMEOUT(Files::read(log).count("asking now, while the user is here"), 2, 30000);
            QVERIFY(Files::read(log).contains("permission for them: not known"));
            talv->terminate();
            QVERIFY(talv->waitForFinished(20000));
        }
    }

private:
    /// Stores \a answer ("yes", "no") for programs outside a sandbox, as
    /// the shell's dialog does.
    static bool setPermission(const QDBusConnection &bus, const QString &answer)
    {
        QDBusMessage set = QDBusMessage::createMethodCall(permissionStore, permissionStorePath, permissionStore,
                                                          QStringLiteral("SetPermission"));
        set << QStringLiteral("screenshot") << true << QStringLiteral("screenshot") << QString() << QStringList{answer};
        const QDBusMessage reply = bus.call(set, QDBus::Block, 20000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            qWarning() << "SetPermission:" << reply.errorMessage();
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    /// The stored answer for programs outside a sandbox; empty when none.
    static QString permission(const QDBusConnection &bus)
    {
        QDBusMessage lookup = QDBusMessage::createMethodCall(permissionStore, permissionStorePath, permissionStore,
                                                             QStringLiteral("Lookup"));
        lookup << QStringLiteral("screenshot") << QStringLiteral("screenshot");
        const QDBusMessage reply = bus.call(lookup, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QString();
        QMap<QString, QStringList> byProgram;
        reply.arguments().constFirst().value<QDBusArgument>() >> byProgram;
        return byProgram.value(QString()).join(QLatin1Char(','));
    }

    static void pressAllow(RemoteDesktop &remote)
    {
        remote.pressKey(RemoteDesktop::Right);
        remote.pressKey(RemoteDesktop::Return);
        QTest::qWait(1500);
    }
};

QTEST_GUILESS_MAIN(TestGnomeSession)
#include "TestGnomeSession.moc"
