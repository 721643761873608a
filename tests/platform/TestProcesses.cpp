/*
 * Tests the process check and program start against real processes. The process check is
 * ProcFsProcessList::isRunning and isProcessRunning; the program start is DetachedProcessLauncher
 * and ProgramFiles. initTestCase copies /bin/sleep into a temporary folder under a name carrying
 * this test's pid, and later tests use that copy, so it must run first. Every child goes through
 * m_processes, and cleanup kills and reaps them all after each test, so none of them is still
 * counted by the next test.
 */
#include "common/ProgramFiles.h"
#include "support/ChildProcesses.h"
#include "platform/Platform.h"
#include "platform/linux/DetachedProcessLauncher.h"
#include "platform/linux/ProcFsProcessList.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The process check and the program start, against real processes: copies of
// /bin/sleep under names of our own.
class TestProcesses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The pid in the name keeps two test runs at the same time from seeing each other's
        // probes.
        m_name = QStringLiteral("velmora-probe-%1").arg(QCoreApplication::applicationPid());
        m_program = m_dir.filePath(m_name);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), m_program));
    }

    // Without this, a sleep 30 left by one test would still run and make the next test's isRunning
    // checks true.
    void cleanup() { m_processes.clear(); }

    void findsAProcessByItsExecutableFile()
    {
        ProcFsProcessList processes;
        QVERIFY(!processes.isRunning(m_program));

        // A program of the same name in another folder is somebody else's.
        QTemporaryDir elsewhere;
        const QString decoy = elsewhere.filePath(m_name);
        // This is a copy of sleep with the same file name in another folder; it returns null when
        // the copy or the start failed.
        QProcess *other = m_processes.startStranger(elsewhere.path(), m_name);
        QVERIFY(other);
        QVERIFY(processes.isRunning(decoy));
        QVERIFY(!processes.isRunning(m_program));

        QProcess *process = start(m_program, {QStringLiteral("30")});
        QVERIFY(processes.isRunning(m_program));
        // The match is on the exact path, so a case change or a shortened name must not match.
        QVERIFY(!processes.isRunning(m_dir.filePath(m_name.toUpper())));
        QVERIFY(!processes.isRunning(m_program.left(m_program.size() - 1)));
        // The folder named through a symbolic link is the same folder.
        const QString link = elsewhere.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(m_dir.path(), link));
        // The path is resolved before comparing, so a symbolic link to m_dir names the same file.
        QVERIFY(processes.isRunning(link + QLatin1Char('/') + m_name));
        ProgramFiles::setFolder(m_dir.path());
        // isProcessRunning takes only a file name and looks it up in the ProgramFiles folder, so a
        // missing folder finds nothing.
        QVERIFY(isProcessRunning(m_name));
        ProgramFiles::setFolder(elsewhere.path() + QStringLiteral("/missing"));
        QVERIFY(!isProcessRunning(m_name));
        // An empty folder restores the default; programsAreStartedFromTheProgramFolder later
        // expects folder() to be the application's own folder again.
        ProgramFiles::setFolder(QString());

        process->kill();
        // waitForFinished also reaps the child, so its /proc entry is gone before the check.
        QVERIFY(process->waitForFinished());
        QVERIFY(!processes.isRunning(m_program));
        other->kill();
        QVERIFY(other->waitForFinished());
        QVERIFY(!processes.isRunning(decoy));
    }

    void argv0DoesNotCountTheExecutableFileDoesEvenWhenReplaced()
    {
        // A process may call itself anything; what it runs is its "exe" link,
        // which ends in " (deleted)" once an update replaced the file.
        const QString program = m_dir.filePath(QStringLiteral("replaced-probe"));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
        // exec -a runs the replaced-probe copy while setting its argv[0] to m_program, so a check
        // that read argv[0] would wrongly report m_program as running.
        start(QStringLiteral("/bin/bash"),
              {QStringLiteral("-c"), QStringLiteral("exec -a '%1' '%2' 30").arg(m_program, program)});
        ProcFsProcessList processes;
        // QTRY_VERIFY retries because bash needs a moment before it execs the probe.
        QTRY_VERIFY(processes.isRunning(program));
        QVERIFY(!processes.isRunning(m_program));

        QVERIFY(QFile::remove(program));
        // The exe link now ends in " (deleted)", and the process must still count as running that
        // file.
        QVERIFY(processes.isRunning(program));
    }

    void aZombieDoesNotCount()
    {
        // The probe dies while its parent (sleep, in the shell's place)
        // never reaps it.
        QProcess *parent =
            start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("'%1' 30 & echo $!; exec sleep 30").arg(m_program)});
        QVERIFY(parent->waitForReadyRead());
        const qint64 probe = parent->readLine().trimmed().toLongLong();
        QVERIFY(probe > 0);
        ProcFsProcessList processes;
        QTRY_VERIFY(processes.isRunning(m_program));
        // Killed while the shell still runs, the probe would be reaped by it.
        QTRY_VERIFY(QFileInfo(QStringLiteral("/proc/%1/exe").arg(parent->processId()))
                        .symLinkTarget()
                        .endsWith(QLatin1String("/sleep")));

        // SIGKILL turns the unreaped probe into a zombie.
        QCOMPARE(::kill(pid_t(probe), SIGKILL), 0);
        // The stat file still opening shows that the zombie's /proc entry remains, yet isRunning
        // must say no.
        QTRY_VERIFY(QFile(QStringLiteral("/proc/%1/stat").arg(probe)).open(QIODevice::ReadOnly) &&
                    !processes.isRunning(m_program));
    }

    void launcherResults_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("result");
        QTest::newRow("a missing file") << QStringLiteral("missing-program") << 2;
        QTest::newRow("a missing folder") << QStringLiteral("no-folder/program") << 3;
        // A file that is not a program and a folder give the same result.
        QTest::newRow("a file that is no program") << QStringLiteral("plain.txt") << 11;
        QTest::newRow("a folder") << QStringLiteral("a-folder") << 11;
    }

    void launcherResults()
    {
        QFETCH(QString, program);
        QFETCH(int, result);
        // These files are made anew for every row; WriteOnly truncates and mkpath accepts an
        // existing folder, so repeating this is harmless.
        QFile plain(m_dir.filePath(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QDir(m_dir.path()).mkpath(QStringLiteral("a-folder"));

        QCOMPARE(DetachedProcessLauncher().start(m_dir.filePath(program), QString()), result);
    }

    void launcherStartsTheProgramWithItsArguments()
    {
        const QString marker = m_dir.filePath(QStringLiteral("started with args"));
        // Arguments go as one string, so the quotes keep the marker path, spaces included, as a
        // single argument.
        const int result = DetachedProcessLauncher().start(QStringLiteral("/usr/bin/touch"),
                                                           QLatin1Char('"') + marker + QLatin1Char('"'));
        // Any result above 32 counts as a successful start.
        QVERIFY(result > 32);
        // The program runs detached, so the test polls until touch has made the file.
        QTRY_VERIFY(QFile::exists(marker));
    }

    void programsAreStartedFromTheProgramFolder()
    {
        QCOMPARE(ProgramFiles::folder(), QCoreApplication::applicationDirPath());
        QCOMPARE(ProgramFiles::updaterFileName(), QStringLiteral("TALV-update"));
        QCOMPARE(ProgramFiles::monitorFileName(), QStringLiteral("TALV"));

        // Whatever the current directory, the file is looked up beside the program.
        ProgramFiles::setFolder(m_dir.path());
        // With the current directory at the root, a relative lookup would fail; success shows the
        // name is resolved against the program folder.
        QDir::setCurrent(QDir::rootPath());
        // With "0.1" as its argument, the probe (a copy of sleep) exits almost at once.
        QVERIFY(ProgramFiles::start(m_name, QStringLiteral("0.1")) > 32);
        // No updater file exists in m_dir, so this must give the same result as the missing-file
        // row.
        QCOMPARE(ProgramFiles::start(QStringLiteral("TALV-update"), QString()), 2);
        ProgramFiles::setFolder(QString());
    }

private:
    QProcess *start(const QString &program, const QStringList &arguments)
    {
        return m_processes.start(program, arguments);
    }

    QTemporaryDir m_dir;
    QString m_name;
    QString m_program;
    // Members are destroyed in reverse order, so the children are killed before m_dir removes the
    // folder their programs run from.
    ChildProcesses m_processes;
};

QTEST_GUILESS_MAIN(TestProcesses)
#include "TestProcesses.moc"
