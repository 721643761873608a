#include "dialogs/AbstractVelmoraForm.h"

#include <QFont>
#include <QHash>
#include <QPainter>

AbstractVelmoraForm::AbstractVelmoraForm(QWidget *parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AbstractVelmoraForm"));
    resize(400, 300);
    setWindowTitle(tr("Dialog"));
    QMetaObject::connectSlotsByName(this);

    setAttribute(Qt::WA_TranslucentBackground);
    // Only the window-type bits are kept; every other hint is replaced.
    setWindowFlags(Qt::WindowFlags(int(windowFlags()) & 0x3) | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    installEventFilter(this);
    setAttribute(Qt::WA_ShowModal);
    setBackground(QStringLiteral(":/images/main.png"));
}

namespace {

/// The picture at \a path, decoded once for all the windows that show it at
/// the same time; it goes when the last of them lets go of it.
std::shared_ptr<const QImage> sharedPicture(const QString &path)
{
    static QHash<QString, std::weak_ptr<const QImage>> pictures;
    std::weak_ptr<const QImage> &known = pictures[path];
    std::shared_ptr<const QImage> picture = known.lock();
    if (!picture) {
        picture = std::make_shared<const QImage>(path);
        known = picture;
    }
    return picture;
}

} // namespace

void AbstractVelmoraForm::setBackground(const QString &path)
{
    backgroundPath = path;
    background.reset();
    update();
}

QFont useFixedFont(QWidget *window, int pixelSize)
{
    QFont font = window->font();
    font.setPixelSize(pixelSize);
    window->setFont(font);
    return font;
}

bool AbstractVelmoraForm::eventFilter(QObject *watched, QEvent *event)
{
    if (dragEnabled && watched == this)
        dragWindow(this, event, dragPosition);
    return QDialog::eventFilter(watched, event);
}

void AbstractVelmoraForm::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!background)
        background = sharedPicture(backgroundPath);
    painter.drawImage(painter.viewport(), *background, background->rect());
}

void AbstractVelmoraForm::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    background.reset();
}
