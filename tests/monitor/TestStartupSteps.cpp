/*
 * Exercises the start-up steps that run before any window, over one client object made for the
 * whole test case. Each row points ProgramFiles at a temporary program folder and swaps in a fake
 * program launcher where needed; cleanup puts both back. NoticeRecorder and PageRecorder catch the
 * notices shown and the pages opened, so a row can check both side effects. UpdateInfo is the
 * shared singleton, set up once over the client's data folder; rows that touch it leave no
 * downloaded updater behind.
 */
#include "client/Notifier.h"
#include "client/UpdateInfo.h"
#include "client/Velmora.h"
#include "common/DataFolder.h"
#include "common/ProgramFiles.h"
#include "notifications/NotificationManager.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "platform/Platform.h"
#include "support/Files.h"
#include "support/NoticeRecorder.h"
#include "support/PageRecorder.h"

#include <QDesktopServices>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The steps start-up takes before any window: starting the updater, putting a
// downloaded updater in place, removing folders.
class TestStartupSteps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Notifier::install(NotificationManager::instance());
        m_velmora = std::make_unique<Velmora>();
        UpdateInfo::instance()->init(m_velmora->dataFolder());
    }

    void cleanupTestCase()
    {
        // Skipping the save keeps teardown from writing session files into the data folder.
        m_velmora->setSkipSaveOnExit(true);
        m_velmora.reset();
    }

    void init()
    {
        // The recorders are cleared so each row sees only the notices and pages its own step
        // caused.
        m_pages.pages.clear();
        m_notices.clear();
        QVERIFY(m_programFolder.isValid());
        ProgramFiles::setFolder(m_programFolder.path());
        // Each row starts with the update subfolder of the data folder in place, whatever an
        // earlier row removed.
        QDir(DataFolder::path()).mkpath(QStringLiteral("update"));
    }

    void cleanup()
    {
        // A null launcher and an empty folder restore the defaults, so no later test runs a fake
        // or looks in a deleted temporary folder.
        Platform::setLauncher(nullptr);
        ProgramFiles::setFolder(QString());
    }

    void dataFolderIsOwnerOnly()
    {
        QCOMPARE(m_velmora->dataFolder().absolutePath(), QDir::home().filePath(QStringLiteral(".velmora")));
        // 0x0077 covers the group and other read, write and execute bits, so the folder must grant
        // nothing to anyone but its owner.
        QCOMPARE(QFile::permissions(DataFolder::path()) & 0x0077, QFileDevice::Permissions());
    }

    void runWinAppAsAdminResults_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("opensDownloadPage");
        // Only the rows named for it expect the download page; 33 counts as started, and 32 and 5
        // fail without opening anything.
        QTest::newRow("started") << 33 << false;
        QTest::newRow("32 is no success, yet opens nothing") << 32 << false;
        QTest::newRow("31 opens the download page") << 31 << true;
        QTest::newRow("file not found opens the download page") << 2 << true;
        QTest::newRow("refused rights open nothing") << 5 << false;
        QTest::newRow("0 opens the download page") << 0 << true;
    }

    void runWinAppAsAdminResults()
    {
        QFETCH(int, result);
        QFETCH(bool, opensDownloadPage);
        auto launcher = std::make_unique<FakeProgramLauncher>();
        launcher->result = result;
        // The raw pointer stays usable after ownership moves to Platform, which keeps the fake
        // alive until cleanup clears it.
        FakeProgramLauncher *fake = launcher.get();
        Platform::setLauncher(std::move(launcher));

        // The warning is expected only in rows that open the page; QTest fails a row if an ignored
        // message is never emitted, and fails on any unexpected warning too.
        if (opensDownloadPage)
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QStringLiteral("Eror runWinAppAsAdmin \"TALV-update\" %1").arg(result)));
        QCOMPARE(Velmora::runWinAppAsAdmin(QStringLiteral("TALV-update"), QStringLiteral("--install-only")), result);
        // The fake records one call: the updater's full path in the program folder, a space, then
        // the arguments.
        QCOMPARE(fake->calls, QStringList(m_programFolder.filePath(QStringLiteral("TALV-update")) +
                                          QStringLiteral(" --install-only")));
        const QStringList expected =
            opensDownloadPage ? QStringList(Velmora::serviceUrl() + QStringLiteral("/monitor/")) : QStringList();
        QCOMPARE(m_pages.pages, expected);
    }

    void installUpdater_data()
    {
        QTest::addColumn<QString>("installed"); // "none", "file" or "folder" (cannot be removed)
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("nothing downloaded: nothing happens") << "file" << false << false;
        QTest::newRow("a first updater is put in place") << "none" << true << true;
        QTest::newRow("an installed updater is replaced") << "file" << true << true;
        QTest::newRow("an updater that cannot be removed stays") << "folder" << true << false;
    }

    void installUpdater()
    {
        QFETCH(QString, installed);
        QFETCH(bool, downloaded);
        QFETCH(bool, replaced);
        const QString source = DataFolder::updatePath() + QStringLiteral("/TALV-update");
        const QString destination = m_programFolder.filePath(QStringLiteral("TALV-update"));
        // Both removals are needed because the previous row may have left either a file or a
        // folder at the destination.
        QFile::remove(destination);
        QDir(destination).removeRecursively();
        if (installed == QLatin1String("file")) {
            QVERIFY(Files::write(destination, "old"));
            // An installed updater is executable, unlike a freshly downloaded one.
            QFile::setPermissions(destination, QFile::permissions(destination) | QFile::ExeOwner);
        }
        if (installed == QLatin1String("folder"))
            QVERIFY(Files::write(destination + QStringLiteral("/keep"), "a folder in the way"));
        if (downloaded) // as downloaded: not executable
            QVERIFY(Files::write(source, "new"));
        // With a folder in the way, the failed removal is logged at debug level with the
        // download's path; the expected text must match it exactly, spaces included.
        if (installed == QLatin1String("folder"))
            QTest::ignoreMessage(
                QtDebugMsg,
                qPrintable(QStringLiteral("Error! Can't remove file  \"TALV-update\"  from  \"%1\"").arg(source)));

        UpdateInfo::instance()->installUpdater();

        const QList<NoticeRecorder::Notice> notices = m_notices.notices();
        if (replaced) {
            // A replacement means the new contents, the executable bit added, the download moved
            // away, and exactly one notice of type 0 with the expected text.
            QCOMPARE(Files::read(destination), QByteArray("new"));
            QVERIFY(QFileInfo(destination).isExecutable());
            QVERIFY(!QFile::exists(source));
            QCOMPARE(notices.size(), 1);
            QCOMPARE(notices.first().text, QStringLiteral("Обновление успешно установлено"));
            QCOMPARE(notices.first().type, 0);
        } else {
            QVERIFY(notices.isEmpty());
            // Without a replacement the download stays exactly when one was made, and no notice is
            // shown.
            QCOMPARE(QFile::exists(source), downloaded);
        }
        // Removing any leftover download keeps the next row from finding an updater it did not
        // write.
        QFile::remove(source);
    }

    void forceUpdateIsReadAfresh()
    {
        UpdateInfo *info = UpdateInfo::instance();
        QVERIFY(!info->forceUpdate());
        // The updater writes the file from its own process.
        QSettings(DataFolder::path() + QStringLiteral("/update.json"), QSettings::IniFormat)
            .setValue(QStringLiteral("forceUpdate"), true);
        QVERIFY(info->forceUpdate());
        info->setForceUpdate(false);
        QVERIFY(!info->forceUpdate());
        // Clearing forceUpdate leaves updateAtStartup false as well.
        QVERIFY(!info->updateAtStartup());
    }

    void removeFolderRemovesEverything()
    {
        const QString folder = DataFolder::path() + QStringLiteral("/cached");
        // Hidden files, nested folders and an empty folder must all be removed.
        QVERIFY(Files::write(folder + QStringLiteral("/.hidden"), "x"));
        QVERIFY(Files::write(folder + QStringLiteral("/sub/deeper/file"), "x"));
        QVERIFY(QDir(folder).mkpath(QStringLiteral("empty")));
        // A link to a folder outside goes, what it points to stays.
        QTemporaryDir outside;
        QVERIFY(Files::write(outside.filePath(QStringLiteral("precious")), "x"));
        QVERIFY(QFile::link(outside.path(), folder + QStringLiteral("/link")));

        QVERIFY(Velmora::removeFolder(folder));
        // The link itself is gone with the folder, but removal did not follow it into the folder
        // outside.
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QFile::exists(outside.filePath(QStringLiteral("precious"))));
        // A second call on a folder that no longer exists still reports success.
        QVERIFY(Velmora::removeFolder(folder));
    }

private:
    NoticeRecorder m_notices;
    std::unique_ptr<Velmora> m_velmora;
    PageRecorder m_pages;
    // Each row's updater lands in this temporary program folder, removed when the test object is
    // destroyed.
    QTemporaryDir m_programFolder;
};

QTEST_MAIN(TestStartupSteps)
#include "TestStartupSteps.moc"
