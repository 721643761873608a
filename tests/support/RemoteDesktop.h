#pragma once

// Input sent to a GNOME session (Mutter or GNOME Shell) through Mutter's
// remote-desktop interface on its session bus, as a remote user's keyboard
// would: the compositor's idle monitor sees it, and dialogs of the shell
// take it. The remote session lives as long as this object's connection.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QString>

class RemoteDesktop
{
public:
    /// A session on the bus at \a busAddress; see error() when it is not.
    explicit RemoteDesktop(const QString &busAddress)
        : m_bus(QDBusConnection::connectToBus(busAddress, QStringLiteral("velmora-remote-desktop")))
    {
        // A shell just started on a loaded machine may take longer than the
        // bus's 25 s default to set the session up.
        const QDBusMessage created =
            m_bus.call(QDBusMessage::createMethodCall(Service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                                      Service, QStringLiteral("CreateSession")),
                       QDBus::Block, StartTimeoutMs);
        if (created.type() != QDBusMessage::ReplyMessage) {
            m_error = created.errorMessage();
            return;
        }
        m_session = created.arguments().value(0).value<QDBusObjectPath>().path();
        const QDBusMessage started =
            m_bus.call(QDBusMessage::createMethodCall(Service, m_session, SessionInterface, QStringLiteral("Start")),
                       QDBus::Block, StartTimeoutMs);
        if (started.type() != QDBusMessage::ReplyMessage)
            m_error = started.errorMessage();
    }

    ~RemoteDesktop() { QDBusConnection::disconnectFromBus(QStringLiteral("velmora-remote-desktop")); }

    bool isStarted() const { return m_error.isEmpty() && !m_session.isEmpty(); }
    QString error() const { return m_error; }

    /// Presses and releases the key of X keysym \a keysym (0x61 "a",
    /// 0xff53 Right, 0xff0d Return, 0xff1b Escape).
    void pressKey(uint keysym)
    {
        for (bool pressed : {true, false}) {
            QDBusMessage key = QDBusMessage::createMethodCall(Service, m_session, SessionInterface,
                                                              QStringLiteral("NotifyKeyboardKeysym"));
            key << keysym << pressed;
            m_bus.call(key, QDBus::NoBlock);
        }
    }

    static constexpr uint Right = 0xff53;
    static constexpr uint Return = 0xff0d;
    static constexpr uint Escape = 0xff1b;

private:
    static inline const QString Service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
    static inline const QString SessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
    static constexpr int StartTimeoutMs = 90000;

    QDBusConnection m_bus;
    QString m_session;
    QString m_error;
};
