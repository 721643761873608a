#include "platform/QScreenGrabber.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

QString QScreenGrabber::description() const
{
    return QStringLiteral("the toolkit's grab of the desktop window");
}

void QScreenGrabber::grab(std::function<void(const QImage &)> done)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        done(QImage());
        return;
    }
    // Qt reads the rectangle relative to the grabbing screen, so a screen
    // left of or above the primary one lies at negative coordinates.
    const QRect desktop = screen->virtualGeometry().translated(-screen->geometry().topLeft());
    done(screen->grabWindow(0, desktop.x(), desktop.y(), desktop.width(), desktop.height()).toImage());
}
