#include "common/ServiceAddress.h"
#include "support/CapturedLog.h"
#include "support/Files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Where the programs find the service: the environment, the user's file, the
// system's files (two folders in XDG_CONFIG_DIRS), the build's default, each
// key on its own, and whatever a file holds never stops the program.
class TestServiceAddress : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_folder.isValid());
        qputenv("XDG_CONFIG_HOME", m_folder.filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", (m_folder.filePath(QStringLiteral("etc1")) + QLatin1Char(':') +
                                    m_folder.filePath(QStringLiteral("etc2")))
                                       .toLocal8Bit());
        qunsetenv("VELMORA_SERVICE_URL");
        qunsetenv("VELMORA_CA_FILE");
        QDir(m_folder.path()).removeRecursively();
        QDir().mkpath(m_folder.path());
        ServiceAddress::reload();
    }

    void cleanup() { CapturedLog::uninstall(); }

    void theFilesAreTheXdgOnes()
    {
        QCOMPARE(ServiceAddress::files(), QStringList({file("home"), file("etc1"), file("etc2")}));
    }

    void eachSettingFromTheFirstUsableSource_data()
    {
        QTest::addColumn<QString>("environment"); // VELMORA_SERVICE_URL
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QByteArray>("etc1");
        QTest::addColumn<QByteArray>("etc2");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("urlFrom"); // environment, home, etc1, etc2, default
        QTest::addColumn<QString>("caFile");
        QTest::addColumn<QString>("caFrom");
        QTest::addColumn<QString>("logged"); // a warning that says so; empty for none

        const QByteArray none;
        const QString noCa;
        const QByteArray team = "[service]\nurl=https://team.example.com\n";
        const QByteArray other = "[service]\nurl=https://other.example.com:8443/velmora/\n";
        QTest::newRow("nothing set") << QString() << none << none << none << QStringLiteral(VELMORA_SERVICE_URL)
                                     << "default" << noCa << "default" << QString();
        QTest::newRow("the system's file")
            << QString() << none << QByteArray("# the team's service\n" + team + "ca-file=/etc/ssl/team.pem\n") << none
            << "https://team.example.com"
            << "etc1"
            << "/etc/ssl/team.pem"
            << "etc1" << QString();
        QTest::newRow("the first system folder first")
            << QString() << none << team << other << "https://team.example.com"
            << "etc1" << noCa << "default" << QString();
        QTest::newRow("a later system folder, without a trailing slash")
            << QString() << none << none << other << "https://other.example.com:8443/velmora"
            << "etc2" << noCa << "default" << QString();
        QTest::newRow("the user's over the system's, key by key")
            << QString() << QByteArray("[service]\nca-file=/home/u/ca.pem\n") << team << other
            << "https://team.example.com"
            << "etc1"
            << "/home/u/ca.pem"
            << "home" << QString();
        QTest::newRow("the environment over the files")
            << "https://staging.example.com" << other << team << none << "https://staging.example.com"
            << "environment" << noCa << "default" << QString();
        QTest::newRow("an environment not https")
            << "http://staging.example.com" << none << team << none << "https://team.example.com"
            << "etc1" << noCa << "default"
            << "only https addresses are used, not http://staging.example.com";
        QTest::newRow("a user's address not https, its password not logged")
            << QString() << QByteArray("[service]\nurl=http://me:secret@plain.example.com\n") << team << none
            << "https://team.example.com"
            << "etc1" << noCa << "default"
            << "only https addresses are used, not http://plain.example.com";
        QTest::newRow("no address at all")
            << QString() << QByteArray("[service]\nurl=team.example.com\n") << none << none
            << QStringLiteral(VELMORA_SERVICE_URL) << "default" << noCa << "default"
            << "the address is skipped, it is not an address";
        QTest::newRow("an address with a query")
            << QString() << QByteArray("[service]\nurl=https://team.example.com/?a=b\n") << none << none
            << QStringLiteral(VELMORA_SERVICE_URL) << "default" << noCa << "default"
            << "a user, a query or a fragment";
        QTest::newRow("a list where an address belongs")
            << QString() << QByteArray("[service]\nurl=https://a.example.com,https://b.example.com\n") << team << none
            << "https://team.example.com"
            << "etc1" << noCa << "default"
            << "the url is skipped, it is not one text";
        QTest::newRow("a relative CA file") << QString() << QByteArray("[service]\nca-file=ca.pem\n") << none << none
                                            << QStringLiteral(VELMORA_SERVICE_URL) << "default" << noCa << "default"
                                            << "the CA file is skipped, the path is not absolute";
        QTest::newRow("a damaged user's file")
            << QString() << QByteArray("[service]\nurl=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\xff\\xff)\n") << team << none
            << "https://team.example.com"
            << "etc1" << noCa << "default"
            << "skipped:";
        QTest::newRow("a huge user's file")
            << QString() << QByteArray("[service]\nurl=https://huge.example.com\n" + QByteArray(70000, '#')) << team
            << none << "https://team.example.com"
            << "etc1" << noCa << "default"
            << "skipped: not a file of at most";
    }

    void eachSettingFromTheFirstUsableSource()
    {
        QFETCH(QString, environment);
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, etc1);
        QFETCH(QByteArray, etc2);
        QFETCH(QString, url);
        QFETCH(QString, urlFrom);
        QFETCH(QString, caFile);
        QFETCH(QString, caFrom);
        QFETCH(QString, logged);
        if (!environment.isEmpty())
            qputenv("VELMORA_SERVICE_URL", environment.toUtf8());
        const QList<std::pair<const char *, QByteArray>> files = {{"home", home}, {"etc1", etc1}, {"etc2", etc2}};
        for (const auto &written : files) {
            if (!written.second.isNull())
                QVERIFY(Files::write(file(written.first), written.second));
        }
        CapturedLog::lines().clear();
        CapturedLog::install();

        const ServiceAddress::Setting address = ServiceAddress::url();
        QCOMPARE(address.value, url);
        QCOMPARE(sourceName(address), urlFrom);
        const ServiceAddress::Setting authorities = ServiceAddress::caFile();
        QCOMPARE(authorities.value, caFile);
        QCOMPARE(sourceName(authorities), caFrom);

        const QString log = CapturedLog::lines().join(QLatin1Char('\n'));
        if (logged.isEmpty())
            QVERIFY2(!log.contains(QLatin1String("skipped")), qPrintable(log));
        else
            QVERIFY2(log.contains(logged), qPrintable(log));
        QVERIFY(!log.contains(QLatin1String("secret")));
        // Asked again, nothing more is read or logged.
        ServiceAddress::url();
        QCOMPARE(CapturedLog::lines().join(QLatin1Char('\n')), log);
    }

private:
    QString file(const char *folder) const
    {
        return m_folder.filePath(QLatin1String(folder) + QStringLiteral("/velmora-team-monitor/service.conf"));
    }

    QString sourceName(const ServiceAddress::Setting &setting) const
    {
        switch (setting.source) {
        case ServiceAddress::Source::Environment:
            return QStringLiteral("environment");
        case ServiceAddress::Source::BuildDefault:
            return QStringLiteral("default");
        case ServiceAddress::Source::UserFile:
        case ServiceAddress::Source::SystemFile:
            break;
        }
        for (const char *folder : {"home", "etc1", "etc2"}) {
            if (setting.file == file(folder)) {
                const bool user = QLatin1String(folder) == QLatin1String("home");
                return (setting.source == ServiceAddress::Source::UserFile) == user ? QLatin1String(folder)
                                                                                    : QStringLiteral("wrong source");
            }
        }
        return setting.file;
    }

    QTemporaryDir m_folder;
};

QTEST_GUILESS_MAIN(TestServiceAddress)
#include "TestServiceAddress.moc"
