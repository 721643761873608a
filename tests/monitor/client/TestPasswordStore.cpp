#include "client/PasswordStore.h"
#include "model/Session.h"
#include "platform/KeychainSecretStore.h"
#include "platform/Platform.h"
#include "platform/fake/FakeSecretStore.h"
#include "support/CapturedLog.h"
#include "support/Files.h"
#include "support/PrivateSessionBus.h"
#include "support/RaisedNotices.h"
#include "support/SessionFixture.h"

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSettings>
#include <QTest>

namespace {

const QString service = QStringLiteral("https://service.test");
const QString user = QStringLiteral("keys@velmora.local");

/// A user signed in by an earlier run: session.ini as it stands.
void writeSession(const TemporaryDataFolder &folder, const QByteArray &password, bool logged = true)
{
    Files::write(folder.path(QStringLiteral("config.ini")), "[General]\nlastLogin=" + user.toUtf8() + '\n');
    Files::write(folder.path(user + QStringLiteral("/session.ini")),
                 "[General]\npassword=" + password + "\nlogged=" + (logged ? "true" : "false") + '\n');
}

QString storedPassword(const TemporaryDataFolder &folder)
{
    return QSettings(folder.path(user + QStringLiteral("/session.ini")), QSettings::IniFormat)
        .value(QStringLiteral("password"))
        .toString();
}

} // namespace

// Where the password is kept: the desktop's secret store when one answers,
// else session.ini as before. First over a store in memory, then over a
// real Secret Service (gnome-keyring-daemon) on a bus of the test's own.
class TestPasswordStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CapturedLog::install(); }
    void cleanup() { Platform::setSecretStore(nullptr); }
    void cleanupTestCase()
    {
        m_keyring.kill();
        m_keyring.waitForFinished();
        m_bus.reset();
        CapturedLog::uninstall();
    }

    // At start, with the password in the file (an earlier version) or not,
    // and a store that answers or none.
    void restore_data()
    {
        QTest::addColumn<QByteArray>("inFile");
        QTest::addColumn<bool>("storeAnswers");
        QTest::addColumn<QString>("inStore");
        QTest::addColumn<QString>("password");   // what the session signs in with
        QTest::addColumn<QString>("fileAfter");  // session.ini's key afterwards
        QTest::addColumn<QString>("storeAfter"); // the store's entry afterwards
        QTest::addColumn<int>("notices");
        QTest::newRow("an earlier version's file moves into the store") << QByteArray("s3cret") << true << ""
                                                                        << "s3cret"
                                                                        << ""
                                                                        << "s3cret" << 0;
        QTest::newRow("no store: the file keeps it, as before") << QByteArray("s3cret") << false << ""
                                                                << "s3cret"
                                                                << "s3cret"
                                                                << "" << 0;
        QTest::newRow("an empty key is read from the store") << QByteArray() << true << "s3cret"
                                                             << "s3cret"
                                                             << ""
                                                             << "s3cret" << 0;
        QTest::newRow("a store that fails later signs nobody out") << QByteArray() << false << ""
                                                                   << ""
                                                                   << ""
                                                                   << "" << 1;
        QTest::newRow("a store without the entry: signing in again is asked") << QByteArray() << true << ""
                                                                              << ""
                                                                              << ""
                                                                              << "" << 1;
    }

    void restore()
    {
        QFETCH(QByteArray, inFile);
        QFETCH(bool, storeAnswers);
        QFETCH(QString, inStore);
        QFETCH(QString, password);
        QFETCH(QString, fileAfter);
        QFETCH(QString, storeAfter);
        QFETCH(int, notices);
        auto fake = std::make_unique<FakeSecretStore>();
        FakeSecretStore *store = fake.get();
        store->available = storeAnswers;
        if (!inStore.isEmpty())
            store->secrets.insert({service, user}, inStore);
        Platform::setSecretStore(std::move(fake));
        TemporaryDataFolder folder;
        writeSession(folder, inFile);
        RaisedNotices raised;

        Session session(folder.dataFolder(), nullptr);
        session.restoreLastLogin();
        int answered = 0;
        PasswordStore::restore(&session, service, [&answered] { ++answered; });
        session.save();

        QCOMPARE(answered, 1);
        QCOMPARE(session.password(), password);
        QVERIFY(session.logged());
        QCOMPARE(storedPassword(folder), fileAfter);
        QCOMPARE(store->secrets.value({service, user}), storeAfter);
        QCOMPARE(raised.notices.size(), notices);
    }

    // A store that waits for the user (to unlock it): until it has the
    // password, session.ini keeps it, so that a program killed meanwhile
    // loses nothing.
    void storeThatAnswersLate()
    {
        auto fake = std::make_unique<FakeSecretStore>();
        FakeSecretStore *store = fake.get();
        store->held = true;
        Platform::setSecretStore(std::move(fake));
        TemporaryDataFolder folder;
        writeSession(folder, "s3cret");
        Session session(folder.dataFolder(), nullptr);
        session.restoreLastLogin();
        int answered = 0;
        PasswordStore::restore(&session, service, [&answered] { ++answered; });
        session.save();
        QCOMPARE(answered, 1); // the password is known at once
        QCOMPARE(storedPassword(folder), QStringLiteral("s3cret"));
        store->answerHeld();
        QCOMPARE(storedPassword(folder), QString());

        // Read back at the next start: known only once the store answers.
        {
            Session next(folder.dataFolder(), nullptr);
            next.restoreLastLogin();
            store->held = true;
            answered = 0;
            PasswordStore::restore(&next, service, [&answered, &next] {
                ++answered;
                QCOMPARE(next.password(), QStringLiteral("s3cret"));
            });
            QCOMPARE(answered, 0);
            store->answerHeld();
            QCOMPARE(answered, 1);
        }

        // A sign-in the same way; an answer for a user who has gone since
        // changes nothing.
        store->held = true;
        session.clear();
        session.load(user, QStringLiteral("new"));
        PasswordStore::keep(&session, service, user);
        session.save();
        QCOMPARE(storedPassword(folder), QStringLiteral("new"));
        session.save();
        session.clear();
        store->answerHeld();
        QCOMPARE(store->secrets.value({service, user}), QStringLiteral("new"));
        QCOMPARE(storedPassword(folder), QStringLiteral("new"));
    }

    // Signing in as another user takes the one before out of the store;
    // without a store the fallback is logged once, however often it is met.
    void signIn()
    {
        auto fake = std::make_unique<FakeSecretStore>();
        FakeSecretStore *store = fake.get();
        Platform::setSecretStore(std::move(fake));
        TemporaryDataFolder folder;
        Session session(folder.dataFolder(), nullptr);
        session.load(QStringLiteral("first@velmora.local"), QStringLiteral("one"));
        PasswordStore::keep(&session, service, QString());
        session.save();
        session.clear();
        session.load(user, QStringLiteral("two"));
        PasswordStore::keep(&session, service, QStringLiteral("first@velmora.local"));
        QCOMPARE(store->secrets.keys(), (QList<QPair<QString, QString>>{{service, user}}));
        QCOMPARE(storedPassword(folder), QString());

        // Once in the whole run (the restore rows above may have said it).
        store->available = false;
        PasswordStore::keep(&session, service, user);
        PasswordStore::keep(&session, service, user);
        session.save();
        QCOMPARE(storedPassword(folder), QStringLiteral("two"));
        QCOMPARE(CapturedLog::lines().filter(QStringLiteral("No secret store answers")).size(), 1);
    }

    // The real store: none on the bus answers Unavailable at once; a
    // gnome-keyring-daemon unlocked with a test password keeps and gives
    // back the secret, and TALV --clean takes the users' entries.
    void realSecretService()
    {
        m_bus = std::make_unique<PrivateSessionBus>(
            QStringLiteral(VELMORA_SOURCE_DIR "/tests/data/private-session-bus.conf"));
        QVERIFY(!m_bus->address().isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
        KeychainSecretStore store;
        const auto read = [&store](const QString &address) {
            return SecretStore::waitFor([&](const SecretStore::Callback &done) { store.read(address, user, done); },
                                        20000);
        };
        const SecretStore::Answer none = read(service);
        QCOMPARE(none.result, SecretStore::Result::Unavailable);
        QVERIFY(!none.error.isEmpty());

        QVERIFY(startKeyring());

        QCOMPARE(read(service).result, SecretStore::Result::NotFound);
        const auto write = [&store](const QString &secret) {
            return SecretStore::waitFor(
                [&](const SecretStore::Callback &done) { store.write(service, user, secret, done); }, 20000);
        };
        QCOMPARE(write(QStringLiteral("pa+ss wörd")).result, SecretStore::Result::Done);
        QCOMPARE(read(service).result, SecretStore::Result::Done);
        QCOMPARE(read(service).secret, QStringLiteral("pa+ss wörd"));
        QCOMPARE(read(QStringLiteral("https://other.test")).result, SecretStore::Result::NotFound);

        // The monitor's own start-up moves a file's password there, and
        // --clean removes it.
        TemporaryDataFolder folder;
        writeSession(folder, "s3cret");
        {
            Session session(folder.dataFolder(), nullptr);
            session.restoreLastLogin();
            PasswordStore::restore(&session, service, [] {});
            QTRY_COMPARE(storedPassword(folder), QString());
        }
        QCOMPARE(read(service).secret, QStringLiteral("s3cret"));

        const QString data = QDir::homePath() + QStringLiteral("/.velmora");
        QVERIFY(QDir().mkpath(data + QLatin1Char('/') + user));
        QVERIFY(QFile::copy(folder.path(user + QStringLiteral("/session.ini")),
                            data + QLatin1Char('/') + user + QStringLiteral("/session.ini")));
        QProcess clean;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELMORA_SERVICE_URL"), service);
        clean.setProcessEnvironment(environment);
        clean.start(QStringLiteral(VELMORA_BINARY_DIR "/bin/TALV"), {QStringLiteral("--clean")});
        QVERIFY(clean.waitForFinished(60000));
        QCOMPARE(clean.exitCode(), 0);
        QCOMPARE(read(service).result, SecretStore::Result::NotFound);
    }

private:
    /// gnome-keyring-daemon on the test's bus, with its login keyring
    /// unlocked by a test password; true once it is there.
    bool startKeyring()
    {
        m_keyring.setProgram(QStringLiteral("gnome-keyring-daemon"));
        m_keyring.setArguments(
            {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"), QStringLiteral("--unlock")});
        m_keyring.start();
        if (!m_keyring.waitForStarted())
            return false;
        // The password is read up to the end of the input.
        if (m_keyring.write("test password") < 0 || !m_keyring.waitForBytesWritten(5000))
            return false;
        m_keyring.closeWriteChannel();
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (m_bus->connection().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    std::unique_ptr<PrivateSessionBus> m_bus;
    QProcess m_keyring;
};

QTEST_GUILESS_MAIN(TestPasswordStore)
#include "TestPasswordStore.moc"
