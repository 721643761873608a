#pragma once

#include <QList>
#include <QObject>

class QAction;
class QPushButton;
class QSystemTrayIcon;

/// The strip's menu, opened by its menu button and by the tray icon, and the
/// tray icon itself. The autostart entry follows the desktop's autostart
/// setting and changes it.
class StripMenu : public QObject
{
    Q_OBJECT

public:
    /// A menu of \a actions (nullptr: a separator) for \a menuButton and a
    /// tray icon, both owned by \a parent's window; \a autostart is one of
    /// the actions.
    StripMenu(QPushButton *menuButton, const QList<QAction *> &actions, QAction *autostart, QObject *parent);

    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }

private:
    QSystemTrayIcon *m_trayIcon;

    Q_DISABLE_COPY(StripMenu)
};
