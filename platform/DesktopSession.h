#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <functional>

/// What kind of desktop session the program runs in, as the session itself
/// tells it (WAYLAND_DISPLAY, XDG_SESSION_TYPE, DISPLAY), whatever display
/// back-end the toolkit was started with: a program that Qt runs through
/// XWayland still lives in a Wayland session, where X11 sees only part of
/// the input and of the screen.
class DesktopSession
{
public:
    enum class Kind
    {
        None, ///< no display server named (a console, the offscreen tests)
        X11,
        Wayland,
    };

    /// Where the time of the last input can come from.
    enum class InputSource
    {
        X11IdleTime,       ///< the X server's idle counter, polled (KIdleTime)
        IdleNotifications, ///< the compositor's idle notifications (KIdleTime on Wayland)
        MutterIdleMonitor, ///< GNOME's idle monitor on the session bus
        None,
    };

    /// The session described by \a environment.
    static DesktopSession from(const QProcessEnvironment &environment);
    /// The session of this process.
    static DesktopSession current();

    Kind kind() const { return m_kind; }
    /// The desktop (XDG_CURRENT_DESKTOP), such as "KDE" or "GNOME"; may be empty.
    QString desktop() const { return m_desktop; }
    /// One line for the log: the kind and the variables it was told by.
    QString description() const;

    /// The source of the last input for this session. Outside Wayland, X11's
    /// idle counter. In Wayland, which X11 sees only partly: the compositor's
    /// idle notifications when it offers them (\a compositorReportsIdle) and
    /// they can reach the toolkit (\a toolkitOnWayland), else Mutter's idle
    /// monitor when \a mutterAnswers (asked only then), else none.
    InputSource inputSource(bool toolkitOnWayland, bool compositorReportsIdle,
                            const std::function<bool()> &mutterAnswers) const;

private:
    Kind m_kind = Kind::None;
    QString m_desktop;
    QString m_evidence;
};
