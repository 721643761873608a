#include "support/DemoHome.h"
#include "support/RemoteDesktop.h"
#include "support/StandInService.h"
#include "support/WaylandSession.h"

#include <QTimer>

// The real TALV in a Wayland session of GNOME's compositor (Mutter,
// headless), on the toolkit's Wayland back-end: Mutter offers no idle
// notifications, so input comes from its idle monitor on the session bus.
// Keys sent through Mutter's remote-desktop interface make the minute
// active, a minute without them is idle. Without GNOME Shell the portal
// cannot take screenshots: the failed request is reported, as any failed
// grab is, and recording goes on.
class TestMutterSession : public QObject
{
    Q_OBJECT

private slots:
    void inputThroughTheIdleMonitor()
    {
        WaylandSession session(WaylandSession::Compositor::Mutter);
        QVERIFY2(session.isRunning(), qPrintable(session.error()));
        StandInService service;
        QVERIFY2(service.isRunning(), service.output().constData());
        service.exportAddress();
        QVERIFY(!DemoHome::signIn(QDir::homePath(), true).isEmpty());

        QProcess *talv = session.start(QStringLiteral(VELMORA_BINARY_DIR "/bin/TALV"), {});
        const QString log = QDir::homePath() + QStringLiteral("/.velmora/log.log");
        QTRY_VERIFY_WITH_TIMEOUT(Files::read(log).contains("Desktop session:"), 20000);
        QVERIFY2(Files::read(log).contains("last input: Mutter's idle monitor"), Files::read(log).constData());

        RemoteDesktop remote(session.environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));
        QVERIFY2(remote.isStarted(), qPrintable(remote.error()));
        QTimer typing;
        connect(&typing, &QTimer::timeout, this, [&remote] { remote.pressKey(0x61); }); // "a"
        typing.start(500);

        // A minute of typing, then a minute of nothing.
        QTRY_VERIFY_WITH_TIMEOUT(service.read(QStringLiteral("/control/activities")).size() >= 1, 90000);
        typing.stop();
        QTRY_VERIFY_WITH_TIMEOUT(service.read(QStringLiteral("/control/activities")).size() >= 2, 75000);
        QCOMPARE(talv->state(), QProcess::Running);

        const QJsonArray minutes = service.read(QStringLiteral("/control/activities"));
        const int typedTicks = minutes.at(0)[QStringLiteral("active")].toInt();
        const int stillTicks = minutes.at(1)[QStringLiteral("active")].toInt();
        qInfo("Active ticks: %d in the minute of typing, %d in the minute after", typedTicks, stillTicks);
        QVERIFY(typedTicks >= 9); // typing began a moment after the first tick
        QVERIFY(stillTicks <= 2); // typing stops once the first minute reached the service

        const QByteArray written = Files::read(log);
        QVERIFY2(written.contains("Screenshot portal: failed"), written.constData());
        QVERIFY(service.read(QStringLiteral("/control/screenshots")).isEmpty());

        talv->terminate();
        QVERIFY(talv->waitForFinished(20000));
        QCOMPARE(talv->exitStatus(), QProcess::NormalExit);
        QCOMPARE(talv->exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMutterSession)
#include "TestMutterSession.moc"
