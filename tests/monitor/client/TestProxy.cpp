#include "client/Velmora.h"
#include "common/SystemProxy.h"
#include "support/CapturedLog.h"
#include "support/ConnectProxy.h"
#include "support/StandInService.h"

#include <QSignalSpy>
#include <QTest>

// Signing in through the proxy the system names (https_proxy), as behind a
// company's proxy: with its credentials it works; a proxy that wants others
// or refuses the connection leaves the monitor offline, the reason logged.
class TestProxy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.isRunning(), m_service.output().constData());
        m_service.exportAddress();
        qputenv("VELMORA_SERVICE_URL", QStringLiteral("https://%1:%2")
                                           .arg(ConnectProxy::serviceHost())
                                           .arg(QUrl(m_service.baseUrl()).port())
                                           .toUtf8());
        // An inherited no_proxy could exclude the service host and let requests bypass the proxy
        // under test.
        qunsetenv("no_proxy");
        SystemProxy::use();
        CapturedLog::install();
    }

    void cleanupTestCase() { CapturedLog::uninstall(); }

    void signIn_data()
    {
        QTest::addColumn<QString>("proxyUser");
        QTest::addColumn<QString>("addressUser");
        QTest::addColumn<bool>("refusing");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("logged");
        // proxyUser is the account the proxy demands (empty: none) and addressUser the one written
        // into the https_proxy address; both use the same password, so the user names alone decide
        // whether the credentials match. logged is checked only when sign-in fails.
        QTest::newRow("an open proxy") << ""
                                       << "" << false << true << "";
        QTest::newRow("the proxy's credentials in its address") << "team"
                                                                << "team" << false << true << "";
        QTest::newRow("a proxy that wants credentials not given")
            << "team"
            << "" << false << false << "ProxyAuthenticationRequiredError";
        QTest::newRow("a proxy that wants other credentials")
            << "team"
            << "guest" << false << false << "ProxyAuthenticationRequiredError";
        QTest::newRow("a proxy that refuses the connection") << ""
                                                             << "" << true << false << "Proxy connection refused";
    }

    void signIn()
    {
        QFETCH(QString, proxyUser);
        QFETCH(QString, addressUser);
        QFETCH(bool, refusing);
        QFETCH(bool, signedIn);
        QFETCH(QString, logged);
        ConnectProxy proxy(proxyUser, QStringLiteral("s3cret"));
        QByteArray address = proxy.address(addressUser, QStringLiteral("s3cret"));
        quint16 port = proxy.port();
        if (refusing) {
            // A port nobody listens on any more.
            QTcpServer gone;
            // Listening on port 0 lets the system choose a free local port, and closing it at once
            // leaves a port that refuses connections.
            QVERIFY(gone.listen(QHostAddress::LocalHost));
            port = gone.serverPort();
            gone.close();
            address = "http://127.0.0.1:" + QByteArray::number(port);
        }
        qputenv("https_proxy", address);
        // Before signing in, the proxy lookup for the service URL must resolve to the chosen port,
        // in the refusing case as well.
        QCOMPARE(SystemProxy::describe(QUrl(Velmora::serviceUrl())), QStringLiteral("127.0.0.1:%1").arg(port));
        // With the log cleared here, the later filter sees only lines from this sign-in.
        CapturedLog::lines().clear();

        Velmora velmora;
        velmora.setSkipSaveOnExit(true);
        QSignalSpy loginOk(&velmora, &Velmora::loginOk);
        QSignalSpy error(&velmora, &Velmora::error);
        velmora.login(QStringLiteral("demo@velmora.local"), QStringLiteral("demo"));
        // Either signal ends the wait; whichever comes first decides the row.
        QTRY_VERIFY_WITH_TIMEOUT(loginOk.count() + error.count() > 0, 20000);
        QCOMPARE(loginOk.count() == 1, signedIn);
        QCOMPARE(velmora.session()->isOnline(), signedIn);
        if (!signedIn) {
            // A failed row must report a code other than Velmora::Answered and must log the
            // expected reason; on a miss the whole log is printed.
            QVERIFY(error.first().first().toInt() != int(Velmora::Answered));
            QVERIFY2(!CapturedLog::lines().filter(logged).isEmpty(),
                     qPrintable(CapturedLog::lines().join(QLatin1Char('\n'))));
        }
        // Nothing but the tunnel's address went to the proxy in the clear.
        for (const QByteArray &head : proxy.heads()) {
            // Each head must open with a CONNECT to the service host and must not contain the
            // account name, which travels only inside the tunnel.
            QVERIFY2(head.startsWith("CONNECT " + ConnectProxy::serviceHost().toUtf8() + ':'), head.constData());
            QVERIFY2(!head.contains("demo"), head.constData());
        }
        // Unsetting it keeps this row's proxy out of the next row.
        qunsetenv("https_proxy");
    }

private:
    StandInService m_service;
};

QTEST_GUILESS_MAIN(TestProxy)
#include "TestProxy.moc"
