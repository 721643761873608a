#include "mainwindow/StripMenu.h"

#include "mainwindow/AutoRun.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>

StripMenu::StripMenu(QPushButton *menuButton, const QList<QAction *> &actions, QAction *autostart, QObject *parent)
    : QObject(parent)
{
    // The strip's hide controls still hide it: starting the program again
    // brings it back.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        qDebug() << "This desktop has no notification area: a hidden strip comes back when the program is started "
                    "again";
    m_trayIcon = new QSystemTrayIcon(this);
    auto *menu = new QMenu(menuButton);
    for (QAction *action : actions) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    // Building the menu writes nothing: the action takes the entry's state
    // first and is bound to it afterwards. It is bound whether the entry is
    // on or off, so that the user can also switch autostart on.
    autostart->setCheckable(true);
    auto *autoRun = new AutoRun(this);
    autostart->setChecked(autoRun->isEnabled());
    connect(autostart, &QAction::toggled, autoRun, &AutoRun::enable);
    menuButton->setMenu(menu);
    m_trayIcon->setContextMenu(menu);
    // The open menu takes the pointer, so the button never sees it leave:
    // it goes back to rest unless the pointer is still on it.
    connect(menu, &QMenu::aboutToHide, menuButton, [menuButton] {
        if (!menuButton->rect().contains(menuButton->mapFromGlobal(QCursor::pos()))) {
            menuButton->setAttribute(Qt::WA_UnderMouse, false);
            menuButton->update();
        }
    });
}
