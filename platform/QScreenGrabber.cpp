#include "platform/QScreenGrabber.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

QString QScreenGrabber::description() const
{
    return QStringLiteral("the toolkit's grab of the desktop window");
}

void QScreenGrabber::grab(Callback done)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        done(QImage(), Outcome::Failed);
        return;
    }
    // Qt reads the rectangle relative to the grabbing screen, so a screen
    // left of or above the primary one lies at negative coordinates.
    const QRect desktop = screen->virtualGeometry().translated(-screen->geometry().topLeft());
    const QImage image = screen->grabWindow(0, desktop.x(), desktop.y(), desktop.width(), desktop.height()).toImage();
    done(image, image.isNull() ? Outcome::Failed : Outcome::Taken);
}
