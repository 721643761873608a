#pragma once

#include "platform/IdleTimeLastInput.h"

#include <QDBusConnection>
#include <QObject>

/// The last input from GNOME's compositor: the idle monitor Mutter offers on
/// the session bus (org.gnome.Mutter.IdleMonitor, GetIdletime), polled for
/// the idle time; in a quiet spell a user-active watch reports the next
/// input instead. Sees input to every window, Wayland's and XWayland's.
class MutterIdleMonitor : public QObject, public IdleTimeLastInput
{
    Q_OBJECT

public:
    /// On \a bus; a call that takes longer than \a timeoutMs fails.
    explicit MutterIdleMonitor(const QDBusConnection &bus, int timeoutMs = 250);
    ~MutterIdleMonitor() override;

    /// True once the monitor answered a query.
    bool isAvailable() const override;
    QString description() const override;

protected:
    std::optional<qint64> idleMs() override;
    bool catchNextInput() override;

private slots:
    void watchFired(uint id);

private:
    void removeWatch();

    QDBusConnection m_bus;
    int m_timeoutMs;
    bool m_answered = false;
    uint m_activeWatch = 0;

    Q_DISABLE_COPY(MutterIdleMonitor)
};
