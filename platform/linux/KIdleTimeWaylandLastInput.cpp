/*
 * Turns KIdleTime's signals into a last-input source on Wayland, where there is no idle time to
 * poll. One timeout of TimeoutMs is registered. When it fires, idleReached() marks the quiet spell
 * and KIdleTime is armed for the next resume, which arrives as inputResumed(). Both connections go
 * through m_receiver, so they end with this object. The static compositorIdleProtocol() asks the
 * compositor directly which idle protocol it offers.
 */
#include "platform/linux/KIdleTimeWaylandLastInput.h"

#include <KIdleTime>
#include <QGuiApplication>
#include <QStringList>

#include <wayland-client.h>

KIdleTimeWaylandLastInput::KIdleTimeWaylandLastInput(const QString &protocol)
    : m_protocol(protocol)
{
    KIdleTime *idleTime = KIdleTime::instance();
    // KIdleTime sends timeoutReached for every timeout registered in the process, so the lambda
    // keeps this identifier and ignores the others.
    const int timeout = idleTime->addIdleTimeout(TimeoutMs);
    QObject::connect(idleTime, qOverload<int, int>(&KIdleTime::timeoutReached), &m_receiver,
                     [this, timeout](int identifier, int) {
                         if (identifier != timeout)
                             return;
                         idleReached();
                         // Resume is caught only after the timeout was reached, so
                         // resumingFromIdle reports the first input after a quiet spell of at
                         // least TimeoutMs.
                         KIdleTime::instance()->catchNextResumeEvent();
                     });
    QObject::connect(idleTime, &KIdleTime::resumingFromIdle, &m_receiver, [this] { inputResumed(); });
}

bool KIdleTimeWaylandLastInput::isAvailable() const
{
    // Matches both "wayland" and variants such as "wayland-egl".
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QString KIdleTimeWaylandLastInput::description() const
{
    return QStringLiteral("KIdleTime, the compositor's idle notifications (%1, %2 ms)").arg(m_protocol).arg(TimeoutMs);
}

QString KIdleTimeWaylandLastInput::compositorIdleProtocol()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return QString();
    QStringList globals;
    // The listener is static because libwayland keeps its address. Each advertised global appends
    // its interface name to the QStringList passed as data; removals are ignored.
    static const wl_registry_listener listener = {
        [](void *data, wl_registry *, uint32_t, const char *interface, uint32_t) {
            static_cast<QStringList *>(data)->append(QString::fromUtf8(interface));
        },
        [](void *, wl_registry *, uint32_t) {},
    };
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &globals);
    // The roundtrip blocks until the compositor has sent all its globals, so the list is complete
    // before the registry and the connection are closed.
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    // Where both are offered, the standard one is named.
    for (const char *protocol : {"ext_idle_notifier_v1", "org_kde_kwin_idle"}) {
        if (globals.contains(QLatin1String(protocol)))
            return QLatin1String(protocol);
    }
    return QString();
}
