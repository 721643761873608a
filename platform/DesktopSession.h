#pragma once

#include <QProcessEnvironment>
#include <QString>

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

    /// The session described by \a environment.
    static DesktopSession from(const QProcessEnvironment &environment);
    /// The session of this process.
    static DesktopSession current();

    Kind kind() const { return m_kind; }
    /// The desktop (XDG_CURRENT_DESKTOP), such as "KDE" or "GNOME"; may be empty.
    QString desktop() const { return m_desktop; }
    /// One line for the log: the kind and the variables it was told by.
    QString description() const;

private:
    Kind m_kind = Kind::None;
    QString m_desktop;
    QString m_evidence;
};
