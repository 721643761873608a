/*
 * Waits for the monitor program to exit by polling every 100 ms, then installs the downloaded
 * files from the update folder into the program folder and starts the monitor again. Each update
 * file becomes a Replacement that passes through two steps. stage copies it beside its
 * destination, and replace moves the old file aside and renames the copy into place. The replaced
 * and installed flags record how far each file got, so putBack can undo a failed run. finished
 * reports the result after the monitor has been started again.
 */
#include "InstallManager.h"

#include "UpdateFiles.h"
#include "UpdaterStore.h"

#include "common/ProgramFiles.h"
#include "common/SettingsFile.h"
#include "common/UpdateSettings.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {

// The new copy waits under the destination name plus this suffix until every file has been staged.
const QString stagedSuffix = QStringLiteral(".velmora-new");
// The old file waits under this name until the whole install succeeds, then it is deleted.
const QString keptSuffix = QStringLiteral(".velmora-old");

} // namespace

InstallManager::InstallManager()
{
    m_pollTimer.setInterval(100);
    connect(&m_pollTimer, &QTimer::timeout, this, &InstallManager::checkIsTalvIsClosed);
}

// Names in the update folder that are never installed: the directory entries, the updater's own
// file and the listed Qt libraries.
QStringList InstallManager::protectedNames()
{
    return {QStringLiteral("."),           QStringLiteral(".."),         ProgramFiles::updaterFileName(),
            QStringLiteral("QtCore4.dll"), QStringLiteral("QtGui4.dll"), QStringLiteral("QtNetwork4.dll")};
}

void InstallManager::start()
{
    qDebug() << "Waiting for process TALV finished...";
    m_pollTimer.start();
}

void InstallManager::checkIsTalvIsClosed()
{
    // The monitor is still running, so nothing is touched and the next tick checks again.
    if (isProcessRunning(ProgramFiles::monitorFileName()))
        return;
    m_pollTimer.stop();
    install();
}

void InstallManager::install()
{
    QSettings &settings = UpdaterStore::instance().settings();
    // The flags are cleared and synced before any file is touched, so a failed install does not
    // ask for another one.
    settings.setValue(UpdateSettings::forceUpdateKey(), false);
    settings.setValue(UpdateSettings::updateAtStartupKey(), false);
    SettingsFile::sync(settings);

    const QDir updateDir(UpdaterStore::instance().dataFolder().filePath(UpdateSettings::folderName()));
    const QDir programDir(ProgramFiles::folder());
    qDebug() << "Start copying...";

    const QStringList protectedList = protectedNames();
    QList<Replacement> files;
    const QStringList entries =
        updateDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : entries) {
        // A download still in progress (or broken off) is no file of the
        // new version.
        if (protectedList.contains(name) || name.endsWith(UpdateFiles::partialSuffix()))
            continue;
        const QString destination = programDir.filePath(name);
        files.append(
            {name, updateDir.filePath(name), destination, destination + stagedSuffix, destination + keptSuffix});
    }

    // First every new file beside its destination, then every destination
    // replaced: a failure in either step leaves the old version whole.
    bool ok = true;
    // stage runs before the && test, so every file is attempted even after a failure.
    for (Replacement &file : files)
        ok = stage(file) && ok;
    // Stops at the first failed replace; the flags of the files already handled tell putBack what
    // to undo.
    for (int i = 0; ok && i < files.size(); ++i)
        ok = replace(files[i]);

    if (!ok) {
        putBack(files);
        qDebug() << "Critical error! Exit";
        // The old version is intact: the user keeps recording with it.
        qDebug() << "Starting Velmora Team Monitor...";
        ProgramFiles::start(ProgramFiles::monitorFileName(), QString());
        emit finished(false);
        return;
    }

    for (const Replacement &file : qAsConst(files)) {
        QFile::remove(file.kept);
        QFile::remove(file.source);
    }
    qDebug() << "Copy ok!";
    // Set only after every file is in place.
    settings.setValue(UpdateSettings::updateOkKey(), true);
    SettingsFile::sync(settings);
    qDebug() << "Starting Velmora Team Monitor...";
    ProgramFiles::start(ProgramFiles::monitorFileName(), QString());
    emit finished(true);
}

bool InstallManager::stage(Replacement &file)
{
    // A staged file left by an earlier run is removed first, because QFile::copy does not
    // overwrite.
    QFile::remove(file.staged);
    const QFileInfo destination(file.destination);
    if (!QFileInfo(file.source).isFile() || !QFile::copy(file.source, file.staged)) {
        qDebug().noquote() << "Error! Can't copy file " + file.name + " from " + file.source;
        return false;
    }
    // A destination that is a directory makes the whole install fail.
    if (destination.exists()) {
        // The new file works as the old one did: a program stays executable.
        if (!destination.isFile() || !QFile::setPermissions(file.staged, QFile::permissions(file.destination))) {
            qDebug().noquote() << "Error! Can't remove file " + file.name + " from " + file.source;
            return false;
        }
    }
    return true;
}

bool InstallManager::replace(Replacement &file)
{
    if (QFileInfo::exists(file.destination)) {
        // QFile::rename does not overwrite, so an old kept file must go first.
        QFile::remove(file.kept);
        if (!QFile::rename(file.destination, file.kept)) {
            qDebug().noquote() << "Error! Can't remove file " + file.name + " from " + file.source;
            return false;
        }
        // Set as soon as the old file is aside, so putBack restores it even if the next rename
        // fails.
        file.replaced = true;
    }
    if (!QFile::rename(file.staged, file.destination)) {
        qDebug().noquote() << "Error! Can't copy file " + file.name + " from " + file.source;
        return false;
    }
    file.installed = true;
    return true;
}

void InstallManager::putBack(const QList<Replacement> &files)
{
    // For foo.exe, the new foo.exe is deleted first, which frees the name so foo.exe.velmora-old
    // can be renamed back.
    for (const Replacement &file : files) {
        if (file.installed)
            QFile::remove(file.destination);
        if (file.replaced)
            QFile::rename(file.kept, file.destination);
        QFile::remove(file.staged);
    }
}
