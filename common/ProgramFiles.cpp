/*
 * Resolves the program folder, with a test override in a function-local static, and builds names,
 * paths and launches from it. isProcessRunning() compares full paths, so a copy in another folder
 * does not match.
 */
#include "common/ProgramFiles.h"

#include "common/AppIdentity.h"
#include "platform/Platform.h"
#include "platform/ProcessList.h"
#include "platform/ProgramLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
QString &folderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFiles::folder()
{
    const QString &overridden = folderOverride();
    // An empty override means none, so setFolder("") restores the executable's folder.
    return overridden.isEmpty() ? QCoreApplication::applicationDirPath() : overridden;
}

void ProgramFiles::setFolder(const QString &folder)
{
    folderOverride() = folder;
}

QString ProgramFiles::launchPath()
{
    const QString program = QCoreApplication::applicationFilePath();
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("velmora-team-monitor"));
    // Canonical paths resolve links, so a PATH launcher counts only when it is, or links to, this
    // very file.
    if (!launcher.isEmpty() && QFileInfo(launcher).canonicalFilePath() == QFileInfo(program).canonicalFilePath())
        return launcher;
    return program;
}

QString ProgramFiles::monitorFileName()
{
    return Platform::executableName(AppIdentity::monitorBaseName());
}

QString ProgramFiles::updaterFileName()
{
    return Platform::executableName(AppIdentity::updaterBaseName());
}

QString ProgramFiles::pathOf(const QString &fileName)
{
    return QDir(folder()).filePath(fileName);
}

bool ProgramFiles::updatesInPlace()
{
    if (Platform::launcher().raisesRights())
        return true;
    // Trying is the only answer that holds for every kind of folder (modes,
    // access lists, a read-only mount).
    QTemporaryFile probe(QDir(folder()).filePath(QStringLiteral(".write-check-XXXXXX")));
    // The probe file is removed when probe goes out of scope.
    return probe.open();
}

int ProgramFiles::start(const QString &fileName, const QString &arguments)
{
    return Platform::launcher().start(pathOf(fileName), arguments);
}

bool isProcessRunning(const QString &name)
{
    return Platform::processes().isRunning(ProgramFiles::pathOf(name));
}
