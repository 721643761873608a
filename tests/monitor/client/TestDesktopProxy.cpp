#include "client/Velmora.h"
#include "common/SystemProxy.h"
#include "support/ChildProcesses.h"
#include "support/ConnectProxy.h"
#include "support/StandInService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

// The proxy a GNOME desktop names, with no proxy variable set: the monitor
// signs in through it. The desktop is GNOME for the whole process, as it is
// for a program started in a GNOME session.
class TestDesktopProxy : public QObject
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
        for (const char *variable : {"https_proxy", "http_proxy", "all_proxy", "no_proxy"})
            qunsetenv(variable);
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        qputenv("DESKTOP_SESSION", "gnome");
        SystemProxy::use();
        // dconf keeps GNOME's settings; the test's bus starts no service by
        // itself, and a write sent before the service owns its name is lost.
        const QString dconf = QStringLiteral("/usr/libexec/dconf-service");
        QVERIFY2(QFileInfo::exists(dconf), "dconf-service is not installed (scripts/install-deps installs it)");
        QCOMPARE(m_processes.start(dconf, {})->state(), QProcess::Running);
        QTRY_VERIFY_WITH_TIMEOUT(
            QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("ca.desrt.dconf")), 20000);
    }

    // Where the desktop names the proxy and the environment says nothing:
    // GNOME's settings (written with gsettings into dconf, on the test's own
    // session bus), either the proxy itself or a PAC file the company serves
    // that sends the service's host through the proxy and the rest direct.
    void theDesktopNamesTheProxy_data()
    {
        QTest::addColumn<bool>("pac");
        // The PAC file first: libproxy reads the settings as it starts, so
        // it never sees "auto" without the file's address (it would look for
        // one on the network, slowly).
        QTest::newRow("a PAC file named in GNOME's settings") << true;
        QTest::newRow("GNOME's proxy settings") << false;
    }

    void theDesktopNamesTheProxy()
    {
        QFETCH(bool, pac);
        ConnectProxy proxy;
        if (pac) {
            proxy.setPac(QStringLiteral("function FindProxyForURL(url, host) {\n"
                                        "    if (host == \"%1\") return \"PROXY 127.0.0.1:%2\";\n"
                                        "    return \"DIRECT\";\n}\n")
                             .arg(ConnectProxy::serviceHost())
                             .arg(proxy.port())
                             .toUtf8());
            QVERIFY(gsettings({"set", "org.gnome.system.proxy", "autoconfig-url", proxy.pacUrl()}));
            QVERIFY(gsettings({"set", "org.gnome.system.proxy", "mode", "auto"}));
        } else {
            QVERIFY(gsettings({"set", "org.gnome.system.proxy.https", "host", "127.0.0.1"}));
            QVERIFY(gsettings({"set", "org.gnome.system.proxy.https", "port", QString::number(proxy.port())}));
            QVERIFY(gsettings({"set", "org.gnome.system.proxy", "mode", "manual"}));
        }
        // The mode goes first, so that no moment has "auto" without the PAC
        // file's address.
        const auto restore = qScopeGuard([] {
            gsettings({"set", "org.gnome.system.proxy", "mode", "none"});
            gsettings({"reset-recursively", "org.gnome.system.proxy"});
        });
        // libproxy learns of a changed setting a moment later, as a running
        // program does when the user changes it.
        QTRY_COMPARE_WITH_TIMEOUT((SystemProxy::forget(), SystemProxy::describe(QUrl(Velmora::serviceUrl()))),
                                  QStringLiteral("127.0.0.1:%1").arg(proxy.port()), 10000);
        if (pac)
            QCOMPARE(SystemProxy::describe(QUrl(QStringLiteral("https://elsewhere.velmora.test/"))), QString());
        Velmora velmora;
        velmora.setSkipSaveOnExit(true);
        QSignalSpy loginOk(&velmora, &Velmora::loginOk);
        velmora.login(QStringLiteral("demo@velmora.local"), QStringLiteral("demo"));
        QVERIFY(loginOk.wait(20000));
        QVERIFY(proxy.requestLines().contains(QStringLiteral("CONNECT %1:%2 HTTP/1.1")
                                                  .arg(ConnectProxy::serviceHost())
                                                  .arg(QUrl(m_service.baseUrl()).port())));
    }

private:
    /// Runs gsettings with \a arguments on the test's dconf.
    static bool gsettings(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("gsettings"), arguments);
        return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    StandInService m_service;
    ChildProcesses m_processes;
};

QTEST_GUILESS_MAIN(TestDesktopProxy)
#include "TestDesktopProxy.moc"
