/*
 * Checks the about dialog's fixed texts and its update line against a local HTTPS service that is
 * started once for the whole run. initTestCase starts the service and points the client at its CA
 * file. init then builds a fresh client, points UpdateInfo at that client's data folder and builds
 * the form, and cleanup tears them down in reverse. The update tests either load a version file
 * into the service through its control path or aim at an address where nothing answers, then wait
 * on the client's network manager or its updateAvailable signal before reading the status label.
 */
#include "client/UpdateInfo.h"
#include "client/Velmora.h"
#include "common/BuildInfo.h"
#include "dialogs/AboutForm.h"
#include "support/StandInService.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

// The about dialog against the stand-in service, whose version file each
// test sets.
class TestAboutForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before any client exists, so the form reports 1.1.0 as the installed version, which
        // is the value every expected status below is judged against.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.1.0"));
        m_service = std::make_unique<StandInService>();
        // No later test can pass without the service, so the run stops here and uses the service's
        // own output as the failure text.
        QVERIFY2(m_service->isRunning(), m_service->output().constData());
        qputenv("VELMORA_CA_FILE", m_service->caFile().toLocal8Bit());
    }

    void init()
    {
        // Restored on every init, because updateStatus changes this variable for its unreachable
        // row.
        qputenv("VELMORA_SERVICE_URL", m_service->baseUrl().toUtf8());
        m_velmora = std::make_unique<Velmora>();
        m_velmora->setSkipSaveOnExit(true);
        // UpdateInfo is a single process-wide instance, so it is pointed at each new client's data
        // folder before the form is built.
        UpdateInfo::instance()->init(m_velmora->dataFolder());
        m_form = std::make_unique<AboutForm>(m_velmora.get());
    }

    void cleanup()
    {
        // The form was built from the client's pointer, so it is destroyed first, while the client
        // still exists.
        m_form.reset();
        m_velmora.reset();
    }

    void showsWhatItIs()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("О Velmora Team Monitor"));
        QCOMPARE(m_form->size(), QSize(440, 250));
        QCOMPARE(label("lbVersion")->text(), QStringLiteral("Версия: 1.1.0"));
        QCOMPARE(label("lbBuildDate")->text(),
                 QStringLiteral("Дата сборки: ") + BuildInfo::date() + QStringLiteral(", ") + BuildInfo::time());
        // Besides matching BuildInfo, the text must have this shape: a capitalised three-letter
        // month, a two-digit day, a four-digit year, then hours, minutes and seconds.
        QVERIFY(QRegularExpression(QStringLiteral("^Дата сборки: [A-Z][a-z]{2} \\d\\d \\d{4}, \\d\\d:\\d\\d:\\d\\d$"))
                    .match(label("lbBuildDate")->text())
                    .hasMatch());
        // The service's address as configured, shown and linked, and which
        // setting named it.
        QTextDocument link;
        link.setHtml(label("lbUrl")->text());
        QCOMPARE(link.toPlainText(),
                 m_service->baseUrl() + QStringLiteral("\nадрес из переменной VELMORA_SERVICE_URL"));
        QVERIFY(label("lbUrl")->text().contains(QStringLiteral("href=\"") + m_service->baseUrl() + QLatin1Char('"')));
        QVERIFY(label("lbUrl")->openExternalLinks());
    }

    void updateStatus_data()
    {
        QTest::addColumn<QString>("offered"); // empty: the service cannot be reached
        QTest::addColumn<QString>("status");
        QTest::newRow("no connection") << ""
                                       << "Проверка обновления...";
        QTest::newRow("an older version") << "1.0.9"
                                          << "Установлена последняя версия";
        QTest::newRow("the same version") << "1.1.0"
                                          << "Установлена последняя версия";
        QTest::newRow("a newer version") << "1.1.1"
                                         << "Доступно обновление 1.1.1";
    }

    void updateStatus()
    {
        QFETCH(QString, offered);
        QFETCH(QString, status);
        if (offered.isEmpty()) {
            qputenv("VELMORA_SERVICE_URL", "https://127.0.0.1:9"); // nothing answers there
        } else {
            // Only the second array element carries a version; the first has just a name and a
            // url.
            const QString versionFile =
                QStringLiteral("[{\"name\":\"TALV\",\"url\":\"https://x/TALV\"},{\"version\":\"") + offered +
                QStringLiteral("\"}]");
            QVERIFY(m_service->control(QStringLiteral("/control/version"), {{QStringLiteral("raw"), versionFile}}));
        }
        // findChild takes the first network manager under the client. The spy is created before
        // the check starts, so the reply cannot finish unobserved.
        QSignalSpy finished(m_velmora->findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished);
        m_form->checkForUpdates();
        m_form->show();
        // Right after the request the label shows the checking text. For the unreachable row it
        // never changes, which is why that row's expected status is the same text.
        QCOMPARE(label("lbUpdateInfo")->text(), QStringLiteral("Проверка обновления..."));
        // Any finished reply counts, successful or failed, within 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 20000);
        QCOMPARE(label("lbUpdateInfo")->text(), status);
    }

    void hiddenDialogFollowsTheHourlyCheck()
    {
        QVERIFY(m_service->control(QStringLiteral("/control/version"),
                                   {{QStringLiteral("raw"), QStringLiteral("[{\"version\":\"1.2.0\"}]")}}));
        QSignalSpy answered(m_velmora.get(), &Velmora::updateAvailable);
        m_velmora->requestVersion(); // as the main window's hourly check does
        QVERIFY(answered.wait(20000));
        // The label is updated even though the form was never shown.
        QVERIFY(!m_form->isVisible());
        QCOMPARE(label("lbUpdateInfo")->text(), QStringLiteral("Доступно обновление 1.2.0"));
    }

private:
    QLabel *label(const char *name) const { return m_form->findChild<QLabel *>(QLatin1String(name)); }

    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<Velmora> m_velmora;
    std::unique_ptr<AboutForm> m_form;
};

QTEST_MAIN(TestAboutForm)
#include "TestAboutForm.moc"
