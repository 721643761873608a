#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <memory>

/// A session bus of the test's own (dbus-daemon), with the fake desktop
/// services of tests/platform on it, so that no test ever talks to the
/// developer's desktop. The bus and the services end with the object.
class PrivateSessionBus
{
public:
    /// A bus set up by the configuration file \a config (one that starts no
    /// service on demand: tests/data/private-session-bus.conf).
    explicit PrivateSessionBus(const QString &config)
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }

    ~PrivateSessionBus()
    {
        stopServices();
        QDBusConnection::disconnectFromBus(ConnectionName);
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    /// Empty when dbus-daemon could not be started.
    QString address() const { return m_address; }

    /// The test's connection to the bus.
    QDBusConnection connection() const { return QDBusConnection::connectToBus(m_address, ConnectionName); }

    /// Starts the fake services named by \a arguments ("--idle-monitor",
    /// "--portal"); true once they are on the bus.
    bool startServices(const QString &program, const QStringList &arguments)
    {
        stopServices();
        m_services = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_services->setProcessEnvironment(environment);
        m_services->setProcessChannelMode(QProcess::ForwardedChannels);
        m_services->start(program, arguments);
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && m_services->state() != QProcess::NotRunning) {
            if (connection().interface()->isServiceRegistered(QStringLiteral("org.velmora.FakeDesktop")))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    void stopServices()
    {
        if (!m_services)
            return;
        m_services->kill();
        m_services->waitForFinished();
        m_services.reset();
    }

    /// Calls \a method of the services' control object; the reply's first value.
    QVariant control(const QString &method, const QVariantList &arguments = {}) const
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.velmora.FakeDesktop"), QStringLiteral("/control"),
                                           QStringLiteral("org.velmora.FakeDesktop"), method);
        call.setArguments(arguments);
        const QDBusMessage reply = connection().call(call);
        return reply.arguments().value(0);
    }

private:
    static inline const QString ConnectionName = QStringLiteral("velmora-private-bus");

    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<QProcess> m_services;
};
