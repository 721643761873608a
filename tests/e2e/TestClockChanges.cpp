#include "support/ChildProcesses.h"
#include "support/DemoHome.h"
#include "support/Files.h"
#include "support/StandInService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTest>

#include <csignal>

namespace {

const QString fakeTimeLibrary = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1");

} // namespace

// The real TALV with its time of day moved under it by libfaketime (the
// offset read from a file at every look), recording against the stand-in
// service; the clock that measures how long things take is left alone, as
// setting the desktop's clock leaves it.
class TestClockChanges : public QObject
{
    Q_OBJECT

private slots:
    void jumpsAndSleep()
    {
        if (!QFile::exists(fakeTimeLibrary))
            QSKIP("libfaketime is not installed");
        StandInService service;
        QVERIFY2(service.isRunning(), service.output().constData());
        service.exportAddress();
        const QString data = DemoHome::signIn(QDir::homePath(), true);
        QVERIFY(!data.isEmpty());

        QTemporaryDir offsetFolder;
        const QString offset = offsetFolder.filePath(QStringLiteral("offset"));
        const auto setOffset = [&offset](const QByteArray &seconds) { return Files::write(offset, seconds + '\n'); };
        QVERIFY(setOffset("+0"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), fakeTimeLibrary);
        environment.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), offset);
        environment.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
        ChildProcesses processes;
        QProcess *talv = processes.prepare();
        talv->setProcessEnvironment(environment);
        talv->setWorkingDirectory(QDir::homePath());
        talv->start(QStringLiteral(VELMORA_BINARY_DIR "/bin/TALV"), QStringList());
        QVERIFY(talv->waitForStarted());

        const auto delivered = [&service] { return service.read(QStringLiteral("/control/activities")).size(); };
        const QString log = data + QStringLiteral("/log.log");
        const auto completed = [&log] { return Files::read(log).count("Activity data prepared "); };
        QTRY_VERIFY_WITH_TIMEOUT(delivered() >= 1, 75000);

        // Offline, the clock jumps an hour ahead: the next minute is written
        // with that time.
        QVERIFY(
            service.control(QStringLiteral("/control/fault"), {{QStringLiteral("path"), QStringLiteral("/api_active2")},
                                                               {QStringLiteral("kind"), QStringLiteral("close")},
                                                               {QStringLiteral("count"), 1000}}));
        const int before = completed();
        QVERIFY(setOffset("+3600"));
        QTRY_VERIFY_WITH_TIMEOUT(completed() > before, 75000);

        // Set back an hour and online again: the waiting minute goes with the
        // next one, dated in the past, not an hour in the future.
        QVERIFY(setOffset("+0"));
        QVERIFY(service.control(QStringLiteral("/control/faults/clear"), {}));
        QTRY_VERIFY_WITH_TIMEOUT(delivered() >= before + 2, 90000);

        // Asleep for a while (the process stopped), waking an hour later by
        // the clock: counting goes on from the next tick, so the first minute
        // after waking is a whole new one.
        QVERIFY(::kill(pid_t(talv->processId()), SIGSTOP) == 0);
        QVERIFY(setOffset("+3600"));
        QTest::qWait(45000);
        const int beforeWaking = delivered();
        QElapsedTimer sinceWaking;
        sinceWaking.start();
        QVERIFY(::kill(pid_t(talv->processId()), SIGCONT) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(delivered() > beforeWaking, 90000);
        QVERIFY2(sinceWaking.elapsed() >= 57000, qPrintable(QString::number(sinceWaking.elapsed())));
        QVERIFY(Files::read(log).contains("(the machine slept or the program was stopped)"));

        // Every minute once, none dated in the future or beyond the test.
        QTRY_COMPARE_WITH_TIMEOUT(delivered(), completed(), 20000);
        const QJsonArray minutes = service.read(QStringLiteral("/control/activities"));
        for (const QJsonValue &minute : minutes) {
            const int past = minute[QStringLiteral("past")].toInt();
            QVERIFY2(past >= 0 && past <= 600, qPrintable(QString::number(past)));
        }
        QVERIFY(minutes.size() >= 4);

        talv->terminate();
        QVERIFY(talv->waitForFinished(20000));
        QCOMPARE(talv->exitCode(), 0);
    }
};

QTEST_MAIN(TestClockChanges)
#include "TestClockChanges.moc"
