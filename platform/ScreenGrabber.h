#pragma once

#include <QImage>
#include <QString>

#include <functional>

/// One picture of everything the user sees: every screen in its real
/// arrangement, the bounding rectangle of all of them, as one image.
class ScreenGrabber
{
public:
    /// How a grab ended.
    enum class Outcome
    {
        Taken,      ///< a picture
        Refused,    ///< the desktop (or the user it asked) said no
        Unanswered, ///< the desktop asked the user, and nobody answered in time
        Failed,     ///< no picture for another reason (no screen, a failed call, an unreadable file)
    };

    /// The desktop's stored answer to "may this program take screenshots".
    enum class Permission
    {
        NotNeeded, ///< the desktop never asks (X11, Windows)
        Granted,
        Refused,
        Unknown, ///< not asked yet, or the answer cannot be read
    };

    using Callback = std::function<void(const QImage &image, Outcome outcome)>;

    virtual ~ScreenGrabber() = default;

    /// What the pictures come from, for the log.
    virtual QString description() const = 0;

    /// Takes the picture and hands it to \a done, exactly once: before
    /// returning where the platform grabs at once, later where the desktop
    /// must be asked (Wayland's portal). The image is null unless the
    /// outcome is Taken.
    virtual void grab(Callback done) = 0;

    /// What the desktop answered when it was last asked for screenshots;
    /// read from its store, so it costs a short call where there is one.
    virtual Permission permission() { return Permission::NotNeeded; }

    /// The outcome's name, for the log.
    static QString name(Outcome outcome);
    static QString name(Permission permission);
};
