/*
 * Runs InstallManager against a temporary program folder and the updater's own update folder, with
 * the process table and the program launcher replaced by fakes through Platform. initTestCase()
 * sets up log capture and the fake process list once. init() gives each test a new launcher, a new
 * program folder, an emptied update folder and settings that ask for an update. Each test fills
 * both folders with Files::write and runs install() directly, or start() with a wait. It then
 * checks the files, permissions, settings flags, captured log lines and launcher calls that
 * result.
 */
#include "InstallManager.h"
#include "support/CapturedLog.h"
#include "UpdaterStore.h"

#include "common/ProgramFiles.h"
#include "common/UpdateSettings.h"
#include "platform/fake/FakeProcessList.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "platform/Platform.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Owner and user read, write and execute bits. installsTheNewVersion ORs them into a file's
// permissions and compares, so it checks that these bits are present without requiring the others
// to be absent.
const QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

} // namespace

// The install manager over an update folder and a program folder filled by
// each test, with the process table and the program launcher faked.
class TestInstallManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CapturedLog::install();
        // A raw pointer is kept after ownership moves into Platform, so tests can edit its running
        // set. It stays valid until cleanupTestCase() resets Platform's process list.
        auto processes = std::make_unique<FakeProcessList>();
        m_processes = processes.get();
        Platform::setProcesses(std::move(processes));
    }

    void cleanupTestCase()
    {
        Platform::setProcesses(nullptr);
        CapturedLog::uninstall();
    }

    void init()
    {
        // Tests compare the whole captured log, so lines from earlier tests must go first.
        CapturedLog::lines().clear();
        m_processes->running.clear();
        // A new launcher per test keeps m_launcher->calls limited to this test's launches.
        // Platform owns it until cleanup() sets it to null.
        auto launcher = std::make_unique<FakeProgramLauncher>();
        m_launcher = launcher.get();
        Platform::setLauncher(std::move(launcher));
        m_program = std::make_unique<QTemporaryDir>();
        ProgramFiles::setFolder(m_program->path());
        m_update = QDir(UpdaterStore::instance().dataFolder().filePath(UpdateSettings::folderName()));
        // The update folder lies in the store's data folder and outlives each test, so it is wiped
        // and recreated empty. The test stops here if either step fails.
        QVERIFY(m_update.removeRecursively() && m_update.mkpath(QStringLiteral(".")));
        QSettings &settings = UpdaterStore::instance().settings();
        settings.clear();
        // Both flags start true, so installsTheNewVersion can check that a successful install
        // turns them off.
        settings.setValue(UpdateSettings::forceUpdateKey(), true);
        settings.setValue(UpdateSettings::updateAtStartupKey(), true);
        settings.sync();
    }

    void cleanup()
    {
        Platform::setLauncher(nullptr);
        // Without this reset, ProgramFiles would keep the path of this test's temporary folder,
        // which the next init() deletes when it replaces m_program.
        ProgramFiles::setFolder(QString());
    }

    void installsTheNewVersion()
    {
        const QString monitor = ProgramFiles::monitorFileName();
        QVERIFY(Files::write(program(monitor), "old monitor", executable));
        // The old monitor is executable while its replacement is not, so the permission check
        // below shows the install itself sets the bits.
        QVERIFY(Files::write(update(monitor), "new monitor")); // downloaded: not executable
        QVERIFY(Files::write(update(QStringLiteral("libnew.so")), "new library"));
        // A partial download must not be installed, so it is expected to stay in the update
        // folder.
        QVERIFY(Files::write(update(QStringLiteral("TALV.part")), "a download broken off"));
        for (const QString &kept : protectedFiles())
            QVERIFY(Files::write(update(kept), "not installed by the updater"));

        QSignalSpy finished(&m_manager, &InstallManager::finished);
        m_manager.install();
        // install() is expected to emit finished once before it returns, with true for success.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), true);

        QCOMPARE(Files::read(program(monitor)), QByteArray("new monitor"));
        QCOMPARE(QFile::permissions(program(monitor)), QFile::permissions(program(monitor)) | executable);
        QCOMPARE(Files::read(program(QStringLiteral("libnew.so"))), QByteArray("new library"));
        // Only the two new files are present, so neither protected names nor the .part file were
        // copied, and the old monitor was replaced rather than kept beside the new one.
        QCOMPARE(programFiles(), (QStringList{"libnew.so", monitor}));
        // Installed files leave the update folder; the rest stays.
        QStringList left = protectedFiles() << QStringLiteral("TALV.part");
        // Sorted like entryList's Name | IgnoreCase order so the two lists compare equal.
        left.sort(Qt::CaseInsensitive);
        QCOMPARE(m_update.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase), left);

        QSettings &settings = UpdaterStore::instance().settings();
        QCOMPARE(settings.value(UpdateSettings::updateOkKey()).toBool(), true);
        QCOMPARE(settings.value(UpdateSettings::forceUpdateKey()).toBool(), false);
        QCOMPARE(settings.value(UpdateSettings::updateAtStartupKey()).toBool(), false);
        QCOMPARE(CapturedLog::lines(),
                 (QStringList{"Start copying...", "Copy ok!", "Starting Velmora Team Monitor..."}));
        // One launch is expected: the installed monitor's path followed by a space.
        QCOMPARE(m_launcher->calls, QStringList{program(monitor) + QLatin1Char(' ')});
    }

    void protectedNamesAloneInstallNothing()
    {
        // With only protected names in the update folder, install still logs a finished copy, sets
        // the success flag and launches once, yet copies nothing.
        for (const QString &kept : protectedFiles())
            QVERIFY(Files::write(update(kept), "x"));
        m_manager.install();
        QVERIFY(programFiles().isEmpty());
        QCOMPARE(CapturedLog::lines(),
                 (QStringList{"Start copying...", "Copy ok!", "Starting Velmora Team Monitor..."}));
        QCOMPARE(UpdaterStore::instance().settings().value(UpdateSettings::updateOkKey()).toBool(), true);
        QCOMPARE(m_launcher->calls.size(), 1);
    }

    void theUpdatersNameInAnotherCaseIsCopied()
    {
        // The protected-name check is expected to match case exactly, so the updater's name in
        // upper case is copied like any other file.
        const QString variant = ProgramFiles::updaterFileName().toUpper();
        QVERIFY(Files::write(update(variant), "x"));
        m_manager.install();
        QCOMPARE(programFiles(), QStringList{variant});
    }

    void failures_data()
    {
        QTest::addColumn<QString>("blocked"); // a folder where a file of the update goes
        QTest::addColumn<QString>("failed");  // the file the log names
        const QString monitor = ProgramFiles::monitorFileName();
        // A folder named libfoo stands where the downloaded libfoo has to go.
        QTest::newRow("a destination that is no file") << "libfoo"
                                                       << "libfoo";
        // A folder under the monitor's name plus the set-aside suffix blocks moving the old
        // monitor away. aaa.dat must still read "old data" afterwards, so whatever went in before
        // the failure has to be undone.
        QTest::newRow("the old file cannot be set aside (after another file went in)")
            << monitor + ".velmora-old" << monitor;
    }

    void failures()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, failed);
        // The update folder is known once init() has run, not in failures_data().
        const QString logged = "Error! Can't remove file " + failed + " from " + update(failed);
        const QString monitor = ProgramFiles::monitorFileName();
        QVERIFY(Files::write(program(monitor), "old monitor", executable));
        QVERIFY(Files::write(program(QStringLiteral("aaa.dat")), "old data"));
        QVERIFY(Files::write(update(monitor), "new monitor"));
        QVERIFY(Files::write(update(QStringLiteral("aaa.dat")), "new data"));
        QVERIFY(Files::write(update(QStringLiteral("libfoo")), "new library"));
        // The blocking entry is a folder with something inside, not an empty folder.
        QVERIFY(QDir(program(blocked)).mkpath(QStringLiteral("inside")));
        // programFiles() lists files only, so the blocking folder is not in this list. The
        // comparison after install shows that no file was added or left behind.
        const QStringList before = programFiles();

        QSignalSpy finished(&m_manager, &InstallManager::finished);
        m_manager.install();
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY2(CapturedLog::lines().contains(logged), qPrintable(CapturedLog::lines().join(QLatin1Char('\n'))));
        QVERIFY(CapturedLog::lines().contains(QStringLiteral("Critical error! Exit")));
        // The old version is whole, with nothing left over beside it.
        QCOMPARE(Files::read(program(monitor)), QByteArray("old monitor"));
        QCOMPARE(Files::read(program(QStringLiteral("aaa.dat"))), QByteArray("old data"));
        QCOMPARE(programFiles(), before);
        // All three downloaded files stay, since nothing counts as installed after the rollback.
        QCOMPARE(m_update.entryList(QDir::Files).size(), 3);
        // init() cleared the settings, so after a failure the success key must be absent, not just
        // false.
        QVERIFY(!UpdaterStore::instance().settings().contains(UpdateSettings::updateOkKey()));
        // ... and runs again.
        QCOMPARE(m_launcher->calls, QStringList{program(monitor) + QLatin1Char(' ')});
    }

    void waitsWhileTheMonitorRuns()
    {
        // While the monitor's path is listed as running, start() is expected to log one waiting
        // line and hold back finished. Once the entry is removed, the install runs and finishes
        // within a second.
        m_processes->running.insert(ProgramFiles::pathOf(ProgramFiles::monitorFileName()));
        QSignalSpy finished(&m_manager, &InstallManager::finished);
        m_manager.start();
        QVERIFY(!finished.wait(400));
        QCOMPARE(CapturedLog::lines(), QStringList{"Waiting for process TALV finished..."});
        m_processes->running.clear();
        QVERIFY(finished.wait(1000));
        QVERIFY(CapturedLog::lines().contains(QStringLiteral("Copy ok!")));
    }

private:
    QString program(const QString &name) const { return QDir(m_program->path()).filePath(name); }
    QString update(const QString &name) const { return m_update.filePath(name); }
    QStringList programFiles() const
    {
        // Hidden is included so that hidden files left in the program folder also show up in
        // comparisons.
        return QDir(m_program->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    }
    static QStringList protectedFiles()
    {
        // Names the tests expect install() to leave in the update folder and never copy.
        return {ProgramFiles::updaterFileName(), QStringLiteral("QtCore4.dll"), QStringLiteral("QtGui4.dll"),
                QStringLiteral("QtNetwork4.dll")};
    }

    FakeProcessList *m_processes = nullptr;
    FakeProgramLauncher *m_launcher = nullptr;
    std::unique_ptr<QTemporaryDir> m_program;
    QDir m_update;
    // QtTest makes one test object, so this single manager serves every test.
    InstallManager m_manager;
};

QTEST_GUILESS_MAIN(TestInstallManager)
#include "TestInstallManager.moc"
