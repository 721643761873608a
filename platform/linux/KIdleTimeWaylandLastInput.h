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
    KIdleTimeWaylandLastInput();

    bool isAvailable() const override;
    QString description() const override;

    /// Whether the compositor of this session offers an idle notification
    /// protocol KIdleTime binds. Asks the compositor on a connection of its
    /// own, so it answers whatever back-end the toolkit runs on.
    static bool compositorReportsIdle();

private:
    QObject m_receiver; ///< ties the connections to this object's life
};
