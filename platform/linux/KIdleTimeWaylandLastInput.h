#pragma once

#include "platform/IdleEventLastInput.h"

#include <QObject>

/// The last input from KDE's KIdleTime on Wayland, where it is built from
/// the compositor's idle notifications (ext-idle-notify-v1, or KWin's
/// org_kde_kwin_idle): KIdleTime has no idle time to poll there. Needs the
/// toolkit itself to run on Wayland, and a compositor that offers one of
/// the two protocols.
class KIdleTimeWaylandLastInput : public IdleEventLastInput
{
public:
    /// Over the compositor's \a protocol (named in the description only).
    explicit KIdleTimeWaylandLastInput(const QString &protocol);

    bool isAvailable() const override;
    QString description() const override;

    /// The idle notification protocol KIdleTime would bind in this session
    /// ("ext_idle_notifier_v1" or "org_kde_kwin_idle"); empty when the
    /// compositor offers neither or cannot be reached. Asks the compositor on
    /// a connection of its own, whatever back-end the toolkit runs on.
    static QString compositorIdleProtocol();

private:
    QString m_protocol;
    QObject m_receiver; ///< ties the connections to this object's life
};
