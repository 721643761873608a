#pragma once

#include <QImage>
#include <QString>

#include <functional>

/// One picture of everything the user sees: every screen in its real
/// arrangement, the bounding rectangle of all of them, as one image.
class ScreenGrabber
{
public:
    virtual ~ScreenGrabber() = default;

    /// What the pictures come from, for the log.
    virtual QString description() const = 0;

    /// Takes the picture and hands it to \a done, exactly once: before
    /// returning where the platform grabs at once, later where the desktop
    /// must be asked (Wayland's portal). A null image when the grab failed,
    /// was refused or got no answer in time.
    virtual void grab(std::function<void(const QImage &)> done) = 0;
};
