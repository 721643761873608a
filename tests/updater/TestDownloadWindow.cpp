#include "DownloadWindow.h"
#include "UpdaterStore.h"

#include "common/BundledFonts.h"
#include "common/MessageBox.h"
#include "common/ProgramFiles.h"
#include "common/StyleSheet.h"
#include "common/UpdateSettings.h"
#include "platform/fake/FakeProcessList.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "platform/Platform.h"
#include "support/AccessibleNames.h"
#include "support/ClippedTexts.h"
#include "support/Files.h"
#include "support/StandInService.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// One entry of the update list. A null sha256 leaves the key out altogether, while an empty but
// non-null string would still put it in.
QVariantMap fileEntry(const QString &name, const QString &url, const QString &sha256 = QString())
{
    QVariantMap entry{{QStringLiteral("name"), name}, {QStringLiteral("url"), url}};
    if (!sha256.isNull())
        entry.insert(QStringLiteral("sha256"), sha256);
    return entry;
}

// Hex text of the SHA-256 of content, the form compared with an entry's "sha256" value, as in the
// test "a digest that does not match".
QString sha256Of(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

} // namespace

// The download window against the stand-in service, offscreen: the update
// list is written to update.json before each window, message boxes are
// answered as they open, and the install runs into a program folder of the
// test's own with the monitor's process and start faked.
class TestDownloadWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // One service for the whole case; its CA file's path goes into VELMORA_CA_FILE before any
        // window makes a request.
        m_service = std::make_unique<StandInService>();
        QVERIFY2(m_service->isRunning(), m_service->output().constData());
        qputenv("VELMORA_CA_FILE", m_service->caFile().toLocal8Bit());
        QJsonArray files;
        // toStdMap walks the files in key order (TALV, TALV-update, libvelmora.so), each sent
        // base64-encoded with the version the service offers.
        for (const auto &file : m_contents.toStdMap())
            files.append(QJsonObject{{QStringLiteral("name"), file.first},
                                     {QStringLiteral("content_base64"), QString::fromLatin1(file.second.toBase64())}});
        QVERIFY(m_service->control(
            QStringLiteral("/control/version"),
            {{QStringLiteral("version"), QStringLiteral("1.1.1")}, {QStringLiteral("files"), files}}));
        // Platform owns the fake list; m_processes stays valid until cleanupTestCase clears it,
        // and tests use it to mark the monitor as running.
        auto processes = std::make_unique<FakeProcessList>();
        m_processes = processes.get();
        Platform::setProcesses(std::move(processes));
        // The fonts and style sheet of the program, so that the window's
        // texts are measured as a user sees them.
        QVERIFY(BundledFonts::install());
        qApp->setStyleSheet(StyleSheet::application());
    }

    void cleanupTestCase() { Platform::setProcesses(nullptr); }

    void init()
    {
        // Faults armed by an earlier test are cleared, so each test starts with a service that
        // answers normally.
        QVERIFY(m_service->control(QStringLiteral("/control/faults/clear"), {}));
        m_processes->running.clear();
        // A fresh launcher per test, so m_launcher->calls holds only this test's starts.
        auto launcher = std::make_unique<FakeProgramLauncher>();
        m_launcher = launcher.get();
        Platform::setLauncher(std::move(launcher));
        // The install lands in a new temporary program folder of each test's own.
        m_program = std::make_unique<QTemporaryDir>();
        ProgramFiles::setFolder(m_program->path());
        // The store is rebuilt before its data folder is used; then the update folder is emptied
        // and recreated and the settings file cleared, so no file or key carries over between
        // tests.
        Singleton<UpdaterStore>::reset();
        m_update = QDir(UpdaterStore::instance().dataFolder().filePath(UpdateSettings::folderName()));
        QVERIFY(m_update.removeRecursively() && m_update.mkpath(QStringLiteral(".")));
        QSettings(UpdaterStore::instance().dataFolder().filePath(UpdateSettings::fileName()), QSettings::IniFormat)
            .clear();
        // Drops boxes recorded earlier, so boxes() reports only this test's.
        MessageBox::takeAsked();
    }

    void cleanup()
    {
        // The window goes before the launcher and program folder it uses are reset.
        m_window.reset();
        Platform::setLauncher(nullptr);
        ProgramFiles::setFolder(QString());
        Singleton<UpdaterStore>::reset();
    }

    // A damaged update.json is set aside, not read: the updater has nothing
    // to download, says so, and ends.
    void aDamagedUpdateFileIsSetAside()
    {
        // The folder is taken before the reset, since the store is built again after the file is
        // written.
        const QDir data = UpdaterStore::instance().dataFolder();
        Singleton<UpdaterStore>::reset();
        QFile file(data.filePath(UpdateSettings::fileName()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A value for updateInfo that the updater cannot take as a list; the check below expects
        // the file renamed with a ".damaged-" suffix.
        file.write("[General]\nupdateInfo=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n");
        file.close();
        m_window = std::make_unique<DownloadWindow>();
        answer({{QStringLiteral("Нет информации для обновления"), QMessageBox::Ok}});
        QSignalSpy finished(m_window.get(), &QDialog::finished);
        m_window->show();
        QVERIFY(finished.wait(20000));
        // Exactly one set-aside copy; the copies are then removed, because init clears the
        // settings file but not them, and a later run would count two.
        QCOMPARE(data.entryList({UpdateSettings::fileName() + QStringLiteral(".damaged-*")}).size(), 1);
        for (const QString &name : data.entryList({UpdateSettings::fileName() + QStringLiteral(".damaged-*")}))
            QVERIFY(QFile::remove(data.filePath(name)));
    }

    void everyControlHasAName()
    {
        createWindow({version()});
        // The failure message lists each unnamed control on a line of its own.
        const QStringList unnamed = AccessibleNames::unnamedControls(m_window.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    }

    void onlyAVersionEntryHasNothingToDownload()
    {
        // A list with only the version entry yields this single box and no file in the update
        // folder.
        run({version()}, {{QStringLiteral("Нет информации для обновления"), QMessageBox::Ok}});
        QCOMPARE(boxes(), QStringList{"Нет информации для обновления"});
        QVERIFY(m_update.entryList(QDir::Files).isEmpty());
    }

    void unsafeEntriesRefuseTheUpdate_data()
    {
        // The names cover empty and dot names, parent paths, subfolders with either separator,
        // drive-letter and absolute paths, a ".part" suffix, a leading blank and an embedded NUL.
        QTest::addColumn<QVariantMap>("entry");
        const QString url = fileUrl(QStringLiteral("TALV"));
        // Equal to "TALV" up to the NUL character, different after it.
        const QString withNul = QStringLiteral("TALV") + QChar(0) + QStringLiteral("x");
        for (const QString &name :
             QStringList{QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../TALV"),
                         QStringLiteral("bin/TALV"), QStringLiteral("bin\\TALV"), QStringLiteral("C:TALV"),
                         QStringLiteral("C:\\Windows\\TALV.exe"), QStringLiteral("/etc/TALV"),
                         QStringLiteral("TALV.part"), QStringLiteral(" TALV"), withNul})
            QTest::newRow(qPrintable(QStringLiteral("the name \"%1\"").arg(name))) << fileEntry(name, url);
        // These rows keep a plain name and vary the address or the digest instead: plain http,
        // https with no host, a file: address, and a three-letter sha256.
        QTest::newRow("an http address") << fileEntry(QStringLiteral("TALV"),
                                                      QStringLiteral("http://127.0.0.1:9/TALV"));
        QTest::newRow("an address without host") << fileEntry(QStringLiteral("TALV"), QStringLiteral("https:///TALV"));
        QTest::newRow("a local file") << fileEntry(QStringLiteral("TALV"), QStringLiteral("file:///bin/sh"));
        QTest::newRow("a digest that is no digest") << fileEntry(QStringLiteral("TALV"), url, QStringLiteral("abc"));
    }

    void unsafeEntriesRefuseTheUpdate()
    {
        QFETCH(QVariantMap, entry);
        // Requests under /monitor/files/ before the run; the same count afterwards shows that
        // nothing was fetched, not even the good entry.
        const int requests = fileRequests();
        // A good entry first: even it is not fetched.
        run({version(), fileEntry(QStringLiteral("libvelmora.so"), fileUrl(QStringLiteral("libvelmora.so"))), entry},
            {{QStringLiteral("Обновление невозможно"), QMessageBox::Ok}});
        QCOMPARE(boxes(), QStringList{"Обновление невозможно"});
        QCOMPARE(fileRequests(), requests);
        QVERIFY(m_update.entryList(QDir::Files).isEmpty());
        // A refused list leaves the program folder empty and starts nothing.
        QVERIFY(QDir(m_program->path()).isEmpty());
        QVERIFY(m_launcher->calls.isEmpty());
    }

    void threeFilesThenTheInstall()
    {
        // A leftover file in the update folder; the checks after the install show it neither
        // installed nor kept.
        QVERIFY(Files::write(m_update.filePath(QStringLiteral("stale.dll")), "from a download broken off"));
        QVariantList list{version()};
        for (const QString &name :
             {QStringLiteral("TALV"), QStringLiteral("TALV-update"), QStringLiteral("libvelmora.so")})
            list << fileEntry(name, fileUrl(name), sha256Of(m_contents.value(name)));
        // The first file waits a moment, so its status line can be read.
        QVERIFY(armFault(QStringLiteral("stall"), 1, 0.5));
        createWindow(list);
        // The window's own network manager emits finished once per file, so afterEachFile gets one
        // "status|progress" entry after each reply. The expected bar values 33, 66 and 100 are
        // 100·k/3 truncated for k = 1, 2, 3, and each status already names the next step.
        QNetworkAccessManager *network = m_window->findChild<QNetworkAccessManager *>();
        QStringList afterEachFile;
        QStringList clipped; // the texts the window cuts at any step
        connect(network, &QNetworkAccessManager::finished, this, [&] {
            afterEachFile << label(QStringLiteral("lbStatus")) + QLatin1Char('|') +
                                 QString::number(m_window->findChild<QProgressBar *>()->value());
            // Clipped texts are gathered at every step, since the status text changes with each
            // file.
            clipped << ClippedTexts::of(m_window.get());
        });
        QSignalSpy finished(m_window.get(), &QDialog::finished);
        m_window->show();
        QTRY_COMPARE(label(QStringLiteral("lbStatus")), QStringLiteral("Загрузка TALV (1/3)"));
        QCOMPARE(label(QStringLiteral("lbTitle")), QStringLiteral("Обновление программы до версии 1.1.1"));
        QVERIFY(finished.wait(20000));

        QCOMPARE(afterEachFile, (QStringList{"Загрузка TALV-update (2/3)|33", "Загрузка libvelmora.so (3/3)|66",
                                             "Ожидание завершения процесса Velmora Team Monitor...|100"}));
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        // Installed: everything but the updater itself, which stays for the
        // monitor to put in place; nothing stale came along.
        QCOMPARE(QDir(m_program->path()).entryList(QDir::Files), (QStringList{"libvelmora.so", "TALV"}));
        QCOMPARE(Files::read(QDir(m_program->path()).filePath(QStringLiteral("TALV"))), m_contents.value("TALV"));
        QCOMPARE(m_update.entryList(QDir::Files), QStringList{"TALV-update"});
        // A finished install sets updateOk, leaves forceUpdate false and starts one program
        // through the launcher.
        QCOMPARE(settings().value(UpdateSettings::updateOkKey()).toBool(), true);
        QCOMPARE(settings().value(UpdateSettings::forceUpdateKey()).toBool(), false);
        QCOMPARE(m_launcher->calls.size(), 1);
    }

    void noPostponesTheInstall()
    {
        // With the monitor's path marked running the window asks to restart; No keeps TALV in the
        // update folder, sets updateAtStartup and installs nothing.
        m_processes->running.insert(ProgramFiles::pathOf(ProgramFiles::monitorFileName()));
        run({version(), fileEntry(QStringLiteral("TALV"), fileUrl(QStringLiteral("TALV")))},
            {{QStringLiteral("Перезапустить программу?"), QMessageBox::No}});
        QCOMPARE(boxes(), QStringList{"Перезапустить программу?"});
        QCOMPARE(settings().value(UpdateSettings::updateAtStartupKey()).toBool(), true);
        QCOMPARE(settings().value(UpdateSettings::forceUpdateKey()).toBool(), false);
        QCOMPARE(m_update.entryList(QDir::Files), QStringList{"TALV"});
        QVERIFY(QDir(m_program->path()).isEmpty());
    }

    void yesAsksTheMonitorToEnd()
    {
        // With the monitor running and Yes given, the window sets forceUpdate and waits, showing
        // its waiting status, with the program folder still empty.
        m_processes->running.insert(ProgramFiles::pathOf(ProgramFiles::monitorFileName()));
        createWindow({version(), fileEntry(QStringLiteral("TALV"), fileUrl(QStringLiteral("TALV")))});
        answer({{QStringLiteral("Перезапустить программу?"), QMessageBox::Yes}});
        m_window->show();
        QTRY_VERIFY_WITH_TIMEOUT(settings().value(UpdateSettings::forceUpdateKey()).toBool(), 20000);
        QCOMPARE(label(QStringLiteral("lbStatus")),
                 QStringLiteral("Ожидание завершения процесса Velmora Team Monitor..."));
        QVERIFY(QDir(m_program->path()).isEmpty()); // the monitor still runs
        // The spy exists before the monitor is marked gone, so a finish that follows at once is
        // still counted; the install then ends within 5 s.
        QSignalSpy finished(m_window.get(), &QDialog::finished);
        m_processes->running.clear();
        QVERIFY(finished.wait(5000));
        QCOMPARE(QDir(m_program->path()).entryList(QDir::Files), QStringList{"TALV"});
    }

    void failedDownloads_data()
    {
        // "missing" and "missing-long" point the entry at a file the service lacks, "digest"
        // changes the expected hash, and any other value is armed as a service fault on one
        // request.
        QTest::addColumn<QString>("fault"); // armed on the update files, or how the entry is wrong
        // A part of the box's text; an empty reason is contained in any text.
        QTest::addColumn<QString>("reason");
        QTest::newRow("a file the service does not have") << "missing"
                                                          << "сервер ответил 404";
        QTest::newRow("a long name without blanks the service does not have") << "missing-long"
                                                                              << "сервер ответил 404";
        QTest::newRow("the connection drops in the middle of the body") << "close"
                                                                        << "";
        QTest::newRow("an error page with status 200") << "html"
                                                       << "";
        QTest::newRow("a digest that does not match") << "digest"
                                                      << "контрольная сумма не совпала";
    }

    void failedDownloads()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QString name = QStringLiteral("TALV");
        QString digest = sha256Of(m_contents.value(name));
        // A name of 120 "n" plus ".bin" is 124 characters, over the 40 below, so its status text
        // is not compared whole.
        if (fault == QLatin1String("missing"))
            name = QStringLiteral("nowhere.bin");
        else if (fault == QLatin1String("missing-long"))
            name = QString(120, QLatin1Char('n')) + QStringLiteral(".bin");
        else if (fault == QLatin1String("digest"))
            digest = sha256Of("something else");
        else
            QVERIFY(armFault(fault, 1));
        run({version(), fileEntry(name, fileUrl(name), digest)},
            {{QStringLiteral("Ошибка загрузки"), QMessageBox::Cancel}});
        QCOMPARE(boxes(), QStringList{"Ошибка загрузки"});
        // m_asked was filled by boxes() on the line before; the first box's text must carry the
        // reason.
        QVERIFY2(m_asked.first().text.contains(reason), qPrintable(m_asked.first().text));
        // Never written under its name, nor half of it anywhere.
        QVERIFY(m_update.entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(QDir(m_program->path()).isEmpty());
        // A long name is shortened in the status line, and whole in its tool tip.
        auto *status = m_window->findChild<QLabel *>(QStringLiteral("lbStatus"));
        QCOMPARE(status->toolTip(), name);
        // Only names under 40 characters are compared in full; the long one is checked through its
        // tool tip and the clipping check.
        if (name.size() < 40)
            QCOMPARE(status->text(), QStringLiteral("Ошибка загрузки ") + name);
        const QStringList clipped = ClippedTexts::of(m_window.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }

    void aFailedDownloadCanBeTriedAgain()
    {
        // The first download drops; Retry answers the box, the second request is not faulted, and
        // TALV arrives whole.
        QVERIFY(armFault(QStringLiteral("close"), 1));
        run({version(), fileEntry(QStringLiteral("TALV"), fileUrl(QStringLiteral("TALV")))},
            {{QStringLiteral("Ошибка загрузки"), QMessageBox::Retry}});
        QCOMPARE(boxes(), QStringList{"Ошибка загрузки"});
        QCOMPARE(Files::read(QDir(m_program->path()).filePath(QStringLiteral("TALV"))), m_contents.value("TALV"));
    }

    void cancelEndsAtOnce()
    {
        // A 5 s stall keeps the download open while pbVelmora is clicked. finished.count() is read
        // with no wait, so the dialog must end inside the click, leaving no file and no
        // forceUpdate key.
        QVERIFY(armFault(QStringLiteral("stall"), 1, 5));
        createWindow({version(), fileEntry(QStringLiteral("TALV"), fileUrl(QStringLiteral("TALV")))});
        QSignalSpy finished(m_window.get(), &QDialog::finished);
        m_window->show();
        QTRY_COMPARE(label(QStringLiteral("lbStatus")), QStringLiteral("Загрузка TALV (1/1)"));
        QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("pbVelmora")), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QVERIFY(m_update.entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(!settings().contains(UpdateSettings::forceUpdateKey()));
    }

private:
    using Answers = QList<QPair<QString, QMessageBox::StandardButton>>;

    // Leads every list; its 1.1.1 matches the service's version and the title "до версии 1.1.1".
    QVariantMap version() const { return {{QStringLiteral("version"), QStringLiteral("1.1.1")}}; }
    QString fileUrl(const QString &name) const
    {
        // The same /monitor/files/ prefix that armFault targets and fileRequests counts.
        return m_service->baseUrl() + QStringLiteral("/monitor/files/") + name;
    }

    int fileRequests()
    {
        int count = 0;
        // The bool from startsWith adds 1 for each file request and 0 for any other.
        for (const QJsonValue &request : m_service->read(QStringLiteral("/control/requests")))
            count += request[QStringLiteral("path")].toString().startsWith(QLatin1String("/monitor/files/"));
        return count;
    }

    bool armFault(const QString &kind, int count, double seconds = 0)
    {
        // count is how many requests under the prefix get the fault; seconds matters for "stall".
        // True when the service took the request.
        return m_service->control(QStringLiteral("/control/fault"),
                                  {{QStringLiteral("path"), QStringLiteral("/monitor/files/")},
                                   {QStringLiteral("kind"), kind},
                                   {QStringLiteral("count"), count},
                                   {QStringLiteral("seconds"), seconds}});
    }

    QSettings &settings()
    {
        // sync writes pending values and rereads the file, so the test sees what the window
        // stored; the same object is returned.
        UpdaterStore::instance().settings().sync();
        return UpdaterStore::instance().settings();
    }

    QString label(const QString &name) const { return m_window->findChild<QLabel *>(name)->text(); }

    void createWindow(const QVariantList &updateList)
    {
        {
            // The inner scope destroys this QSettings, writing the file, before the store is reset
            // and reads it.
            QSettings file(UpdaterStore::instance().dataFolder().filePath(UpdateSettings::fileName()),
                           QSettings::IniFormat);
            file.setValue(UpdateSettings::updateInfoKey(), updateList);
        }
        Singleton<UpdaterStore>::reset(); // the updater reads the list once, when it starts
        m_window = std::make_unique<DownloadWindow>();
    }

    /// Answers the message boxes, in order, without showing them: a box
    /// that does not come leaves its answer unused, and boxes() says so.
    static void answer(const Answers &answers)
    {
        // One queued answer per expected box, taken in the order the boxes come.
        for (const auto &answer : answers)
            MessageBox::setNextAnswer(answer.second);
    }

    /// The titles of the boxes answered since the last call.
    QStringList boxes()
    {
        // takeAsked empties the record; m_asked keeps it so tests can read the boxes' texts.
        m_asked = MessageBox::takeAsked();
        QStringList titles;
        for (const MessageBox::Asked &box : qAsConst(m_asked))
            titles << box.title;
        return titles;
    }

    /// Shows a window for \a updateList and waits until it has ended.
    void run(const QVariantList &updateList, const Answers &answers)
    {
        // The answers are queued before show(), since the first box may come as soon as the window
        // starts.
        createWindow(updateList);
        answer(answers);
        QSignalSpy finished(m_window.get(), &QDialog::finished);
        m_window->show();
        QVERIFY(finished.wait(20000));
    }

    // Sizes of 3000 and 1500 bytes; TALV-update is the updater's own file, which the install
    // leaves in the update folder.
    const QMap<QString, QByteArray> m_contents{{QStringLiteral("TALV"), QByteArray(3000, 'm')},
                                               {QStringLiteral("TALV-update"), QByteArray("the new updater")},
                                               {QStringLiteral("libvelmora.so"), QByteArray(1500, 'l')}};
    std::unique_ptr<StandInService> m_service;
    FakeProcessList *m_processes = nullptr;
    FakeProgramLauncher *m_launcher = nullptr;
    std::unique_ptr<QTemporaryDir> m_program;
    QDir m_update;
    std::unique_ptr<DownloadWindow> m_window;
    // The boxes returned by the last call to boxes().
    QList<MessageBox::Asked> m_asked;
};

QTEST_MAIN(TestDownloadWindow)
#include "TestDownloadWindow.moc"
