#pragma once

#include "common/WindowDrag.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QString>

#include <memory>

class QEvent;
class QFont;
class QHideEvent;

/// Gives \a window the application's font at \a pixelSize pixels and
/// returns it. The windows' geometry is fixed to the pixel, and so is their
/// text; widgets made afterwards take the font over, so call it before the
/// form is set up.
QFont useFixedFont(QWidget *window, int pixelSize);

/// The base of the frameless dialogs: frameless, translucent, modal and on
/// top, with a background picture stretched over the whole window. Dragging
/// the dialog's own background (not its child widgets) moves the window.
class AbstractVelmoraForm : public QDialog
{
    Q_OBJECT

public:
    explicit AbstractVelmoraForm(QWidget *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    /// Paints the picture \a path over the window; ":/images/main.png"
    /// unless a derived dialog names another. The picture is decoded when
    /// the window is first painted and let go when it hides, and while
    /// shown it is shared by every window that shows it (most of these
    /// windows are made at start and seldom opened).
    void setBackground(const QString &path);

    /// While true, dragging the background moves the window.
    bool dragEnabled = true;

private:
    QString backgroundPath;
    std::shared_ptr<const QImage> background; ///< decoded while the window is shown
    QPoint dragPosition;
};
