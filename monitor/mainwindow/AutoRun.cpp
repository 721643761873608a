/*
 * Adds or removes the application's autostart entry under its application name, pointing at the
 * launch path, and reports whether an entry exists.
 */
#include "mainwindow/AutoRun.h"

#include "common/ProgramFiles.h"
#include "platform/Autostart.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDebug>

AutoRun::AutoRun(QObject *parent)
    : QObject(parent)
{}

bool AutoRun::enable(bool enable)
{
    qDebug() << "AutoRun enable";
    const QString name = QCoreApplication::applicationName();
    if (enable)
        Platform::autostart().add(name, ProgramFiles::launchPath());
    else
        Platform::autostart().remove(name);
    // Returns the requested state, not a result read back.
    return enable;
}

bool AutoRun::isEnabled()
{
    qDebug() << "AutoRun isEnabled";
    return Platform::autostart().contains(QCoreApplication::applicationName());
}
