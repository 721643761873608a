/*
 * Tests start-up of the real TALV-update, run either from the build folder or as a copy in a
 * temporary program folder, with or without "--install-only". Each test starts the updater as a
 * child process, answers any box it shows by window title through XDoTool, then checks its exit
 * code, update.json, the update folder and the lines in update-log.log. The first two tests share
 * ~/.velmora and clear it before each run so that earlier rows leave nothing behind. The last test
 * uses a temporary home passed in HOME instead.
 */
#include "support/ChildProcesses.h"
#include "support/Files.h"
#include "support/XDoTool.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Start-up of the real TALV-update, copied into a program folder of its own
// beside a stand-in monitor (a script that notes it was started): its own
// log with the 10 MiB rule and the lines it writes, with nothing to install.
class TestUpdaterStartup : public QObject
{
    Q_OBJECT

private slots:
    // Size -1 means no log exists before the start, and any other size means a log of that many
    // bytes is made. Kept says whether those bytes must survive, and lines lists the messages
    // expected after them.
    void logAndFirstLines_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QStringList>("lines");
        const QString started = QStringLiteral("Update started");
        QTest::newRow("no log yet, download mode with no update")
            << qint64(-1) << QStringList() << false << QStringList{started};
        QTest::newRow("install-only mode with nothing downloaded")
            << qint64(-1) << QStringList{"--install-only"} << false
            << QStringList{started,
                           "--install only",
                           "Waiting for process TALV finished...",
                           "Start copying...",
                           "Copy ok!",
                           "Starting Velmora Team Monitor..."};
        // 10485760 is 10 × 1024 × 1024 bytes. The next row is one byte past that limit.
        QTest::newRow("a log of exactly 10 MiB is appended to")
            << qint64(10485760) << QStringList() << true << QStringList{started};
        QTest::newRow("one byte more and it is deleted")
            << qint64(10485761) << QStringList() << false << QStringList{started};
    }

    void logAndFirstLines()
    {
        QFETCH(qint64, size);
        QFETCH(QStringList, arguments);
        QFETCH(bool, kept);
        QFETCH(QStringList, lines);
        const QString dataFolder = QDir::home().filePath(QStringLiteral(".velmora"));
        // Clearing the data folder keeps logs and update.json from earlier rows out of this row's
        // checks.
        QDir(dataFolder).removeRecursively();
        QFile log(dataFolder + QStringLiteral("/update-log.log"));
        if (size >= 0) {
            QVERIFY(QDir().mkpath(dataFolder));
            QVERIFY(log.open(QIODevice::WriteOnly));
            // Resizing the empty file extends it to size bytes without writing any line, so only
            // the updater's own lines can follow.
            QVERIFY(log.resize(size));
            log.close();
        }
        QTemporaryDir programFolder;
        const QString updater = programFolder.filePath(QStringLiteral("TALV-update"));
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_BINARY_DIR "/bin/TALV-update"), updater));
        const QString monitorStarted = programFolder.filePath(QStringLiteral("monitor-started"));
        writeScript(programFolder.filePath(QStringLiteral("TALV")), "touch '" + monitorStarted.toUtf8() + "'\n");

        // A monitor of another program folder runs and is not waited for.
        ChildProcesses strangers;
        QTemporaryDir otherFolder;
        QVERIFY(strangers.startStranger(otherFolder.path(), QStringLiteral("TALV")));

        QProcess process;
        process.start(updater, arguments);
        QVERIFY(process.waitForStarted());
        if (arguments.isEmpty()) {
            // An update list without files: the user is told, and presses OK.
            const QString box = XDoTool::waitForWindow(QStringLiteral("^Нет информации для обновления$"));
            QVERIFY(!box.isEmpty());
            QVERIFY(!XDoTool::run({"windowfocus", "--sync", box}).isNull());
            QVERIFY(!XDoTool::run({"key", "Return"}).isNull());
        }
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(QFileInfo(dataFolder + QStringLiteral("/update")).isDir());
        const bool installed = arguments.contains(QStringLiteral("--install-only"));
        // Polled rather than checked once, since the started script may run after the updater has
        // already exited.
        QTRY_COMPARE(QFileInfo::exists(monitorStarted), installed);
        QCOMPARE(
            QSettings(dataFolder + QStringLiteral("/update.json"), QSettings::IniFormat).value("updateOk").toBool(),
            installed);

        QVERIFY(log.open(QIODevice::ReadOnly));
        // When the log was kept, the old bytes stay at its front, so reading starts after them.
        // When it was deleted, the new file holds only new lines.
        if (kept)
            QVERIFY(log.seek(size));
        // SkipEmptyParts drops the empty piece after the final newline, so the count matches the
        // expected lines.
        const QStringList written = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(written.size(), lines.size());
        // Only the text after the fixed prefix and the UTC timestamp is compared, so timing never
        // affects the result.
        const QRegularExpression line(QStringLiteral(R"(^Message\(0\) at \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ: (.*)$)"));
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(line.match(written.at(i)).captured(1), lines.at(i));
    }

    // Two updaters at once: the second shows a refusal box and exits with 1, while the first keeps
    // running.
    void aSecondCopyIsRefused()
    {
        QDir(QDir::home().filePath(QStringLiteral(".velmora"))).removeRecursively();
        QProcess first;
        first.start(QStringLiteral(VELMORA_BINARY_DIR "/bin/TALV-update"), QStringList());
        QVERIFY(first.waitForStarted());
        const QString box = XDoTool::waitForWindow(QStringLiteral("^Нет информации для обновления$"));
        QVERIFY(!box.isEmpty()); // the first copy runs, showing its box

        QProcess second;
        second.start(QStringLiteral(VELMORA_BINARY_DIR "/bin/TALV-update"), QStringList());
        QVERIFY(second.waitForStarted());
        const QString refusal = XDoTool::waitForShownWindow(QStringLiteral("^Velmora Team Monitor Update$"));
        QVERIFY(!refusal.isEmpty());
        QVERIFY(!XDoTool::run({"windowfocus", "--sync", refusal}).isNull());
        QVERIFY(!XDoTool::run({"key", "Return"}).isNull());
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(first.state(), QProcess::Running); // undisturbed

        // The first box is answered only after the second copy has ended, so the first's exit code
        // 0 shows it was not stopped by the refusal.
        QVERIFY(!XDoTool::run({"windowfocus", "--sync", box}).isNull());
        QVERIFY(!XDoTool::run({"key", "Return"}).isNull());
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitCode(), 0);
    }

    // A program folder the user cannot write (a system package's): the
    // updater refuses before it downloads anything, says why, and update.json
    // no longer asks the monitor to start it. Root may write anywhere, so
    // there it runs as the user nobody, in a folder that belongs to root.
    void refusesAFolderItCannotWrite_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("started by the monitor at its start") << QStringList{"--install-only"};
        QTest::newRow("started by hand") << QStringList();
    }

    void refusesAFolderItCannotWrite()
    {
        QFETCH(QStringList, arguments);
        const bool root = ::geteuid() == 0;
        QTemporaryDir home;
        QTemporaryDir programFolder;
        const QString updater = programFolder.filePath(QStringLiteral("TALV-update"));
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_BINARY_DIR "/bin/TALV-update"), updater));
        const QString data = home.filePath(QStringLiteral(".velmora"));
        QVERIFY(QDir().mkpath(data));
        // A download is waiting to be installed, with a file to fetch.
        {
            QSettings settings(data + QStringLiteral("/update.json"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("updateAtStartup"), true);
            // The list holds two entries, a version and one file. Its size is checked again at the
            // end to show the refusal left it unchanged.
            settings.setValue(QStringLiteral("updateInfo"),
                              QVariantList{QVariantMap{{"version", "1.1.1"}},
                                           QVariantMap{{"name", "TALV"}, {"url", "https://127.0.0.1:9/TALV"}}});
        }
        // Read and execute for all with no write bit: the folder's files can be listed and run,
        // but nothing can be created or replaced in it.
        const auto mode = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                          QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(programFolder.path(), mode));
        // The data must stay writable for the user the updater runs as, so the home, .velmora and
        // update.json are opened to all. The program folder alone stays unwritable.
        if (root) {
            // nobody's home: everything in it open to all.
            for (const QString &folder : {home.path(), data})
                QVERIFY(QFile::setPermissions(folder, mode | QFileDevice::WriteOwner | QFileDevice::WriteGroup |
                                                          QFileDevice::WriteOther));
            QVERIFY(QFile::setPermissions(data + QStringLiteral("/update.json"),
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadOwner |
                                              QFileDevice::WriteOwner));
        }

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR")); // the lock goes beside the data
        process.setProcessEnvironment(environment);
        // The updater runs under uid and gid 65534 with no extra groups, so root's right to write
        // anywhere no longer applies.
        if (root)
            process.start(QStringLiteral("setpriv"),
                          QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--", updater} + arguments);
        else
            process.start(updater, arguments);
        QVERIFY(process.waitForStarted());
        const QString log = data + QStringLiteral("/update-log.log");
        const QByteArray refusal = "Error! The program folder " + programFolder.path().toUtf8() + " cannot be written";
        // The open check comes first because the log may not exist yet while the updater starts.
        QTRY_VERIFY_WITH_TIMEOUT(QFile(log).open(QIODevice::ReadOnly) && Files::read(log).contains(refusal), 20000);
        // Started by hand, the updater waits on its box, so the test confirms it is still running
        // after a second and kills it.
        if (arguments.isEmpty()) {
            // The box that says why waits for the user; nothing else happens.
            QTest::qWait(1000);
            QCOMPARE(process.state(), QProcess::Running);
            process.kill();
        }
        // After the kill the process may already be NotRunning, and waitForFinished would then
        // fail.
        QVERIFY(process.state() == QProcess::NotRunning || process.waitForFinished(20000));
        // Only the install-only run ends by itself. A killed process's exit code says nothing.
        if (!arguments.isEmpty())
            QCOMPARE(process.exitCode(), 1);
        // "Update started", then the refusal: nothing downloaded or installed.
        const QStringList lines = QString::fromUtf8(Files::read(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The refusal must be the second line, right after "Update started", so no step ran
        // between them.
        QVERIFY2(lines.size() >= 2 && lines.at(1).contains(QString::fromUtf8(refusal)), qPrintable(lines.join('\n')));
        for (const char *step : {"Download", "Update refused", "Waiting for process", "Start copying"})
            QVERIFY2(!lines.join('\n').contains(QLatin1String(step)), qPrintable(lines.join('\n')));
        // An empty update folder shows nothing was downloaded.
        QVERIFY(QDir(data + QStringLiteral("/update")).entryList(QDir::Files).isEmpty());
        const QSettings settings(data + QStringLiteral("/update.json"), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("updateAtStartup")).toBool(), false);
        QCOMPARE(settings.value(QStringLiteral("updateInfo")).toList().size(), 2);
        // Giving the owner write permission back lets QTemporaryDir remove the folder when it goes
        // out of scope.
        QVERIFY(QFile::setPermissions(programFolder.path(), mode | QFileDevice::WriteOwner));
    }

private:
    // Prepends a shell interpreter line and adds the owner's execute bit, so the file can be
    // started as a program.
    static void writeScript(const QString &path, const QByteArray &body)
    {
        QFile script(path);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + body);
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    }
};

QTEST_GUILESS_MAIN(TestUpdaterStartup)
#include "TestUpdaterStartup.moc"
