#pragma once

#include <QImage>

#include <functional>

/// Takes one picture of the whole virtual desktop (every screen in its real
/// arrangement, the bounding rectangle of all of them, no scaling) and hands
/// it to \a done: at once on Windows and X11, when the desktop answers in a
/// Wayland session. A null image when the screens cannot be grabbed.
void grabDesktop(std::function<void(const QImage &)> done);
