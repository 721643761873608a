/*
 * Reads GNOME's Mutter idle monitor over the session bus with blocking calls, each bounded by
 * m_timeoutMs. idleMs() polls GetIdletime, and the first valid reading latches m_answered, which
 * is all that isAvailable() reports. catchNextInput() adds one user-active watch, whose id is kept
 * in m_activeWatch, with 0 meaning none. The WatchFired signal, subscribed in the constructor,
 * then clears the id and calls inputResumed().
 */
#include "platform/linux/MutterIdleMonitor.h"

#include <QDBusMessage>

#include <limits>
#include <utility>

namespace {
const QString monitorService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString monitorPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString monitorInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");
} // namespace

MutterIdleMonitor::MutterIdleMonitor(const QDBusConnection &bus, int timeoutMs)
    : m_bus(bus)
    , m_timeoutMs(timeoutMs)
{
    // The subscription comes before any watch exists, so no firing can be missed.
    m_bus.connect(monitorService, monitorPath, monitorInterface, QStringLiteral("WatchFired"), this,
                  SLOT(watchFired(uint)));
    // The reading itself is dropped. If nothing answers within the timeout, m_answered stays false
    // and the source reports itself unavailable from the start.
    idleMs(); // tells whether anybody answers
}

MutterIdleMonitor::~MutterIdleMonitor()
{
    if (m_activeWatch != 0)
        removeWatch();
}

bool MutterIdleMonitor::isAvailable() const
{
    return m_answered;
}

QString MutterIdleMonitor::description() const
{
    return QStringLiteral("Mutter's idle monitor on the session bus, idle time polled");
}

std::optional<qint64> MutterIdleMonitor::idleMs()
{
    const QDBusMessage reply = m_bus.call(
        QDBusMessage::createMethodCall(monitorService, monitorPath, monitorInterface, QStringLiteral("GetIdletime")),
        QDBus::Block, m_timeoutMs);
    // Only the answer the interface defines counts: one unsigned 64-bit number.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("t"))
        return std::nullopt;
    const qulonglong idle = reply.arguments().constFirst().toULongLong();
    // A value above half the qint64 range counts as a failed query instead of being cast, so the
    // result is never negative.
    if (idle > qulonglong(std::numeric_limits<qint64>::max() / 2))
        return std::nullopt;
    m_answered = true;
    return qint64(idle);
}

bool MutterIdleMonitor::catchNextInput()
{
    // Only one watch is kept at a time; a second call while it is out reports success without
    // asking again.
    if (m_activeWatch != 0)
        return true;
    const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(monitorService, monitorPath, monitorInterface,
                                                                         QStringLiteral("AddUserActiveWatch")),
                                          QDBus::Block, m_timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("u"))
        return false;
    m_activeWatch = reply.arguments().constFirst().toUInt();
    if (m_activeWatch == 0)
        return false;
    // Input between the last reading and the watch would go unreported
    // until the next one: a fresh reading tells, and polling goes on then.
    const std::optional<qint64> idle = idleMs();
    // Still quiet for at least QuietMs: the watch stays and will report the next input. Otherwise,
    // after input or a failed reading, the watch is withdrawn and false makes the caller keep
    // polling.
    if (idle && *idle >= QuietMs)
        return true;
    removeWatch();
    return false;
}

void MutterIdleMonitor::removeWatch()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(monitorService, monitorPath, monitorInterface, QStringLiteral("RemoveWatch"));
    // std::exchange sends the old id and leaves m_activeWatch at 0 in one step. The call does not
    // wait for a reply, which matters in the destructor.
    call << std::exchange(m_activeWatch, 0u);
    m_bus.call(call, QDBus::NoBlock);
}

void MutterIdleMonitor::watchFired(uint id)
{
    // A user-active watch fires once and is gone.
    if (id == 0 || id != m_activeWatch)
        return;
    m_activeWatch = 0;
    inputResumed();
}
