/*
 * Thin wrappers over desktop services: startProgram() launches through ProgramFiles and falls back
 * to opening a browser page, and removeFolder() deletes a tree depth first.
 */
#include "common/Desktop.h"

#include "common/ProgramFiles.h"
#include "platform/ProgramLauncher.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

void Desktop::openUrl(const QString &url)
{
    if (!QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode)))
        qWarning().noquote() << "No browser could be started for" << url;
}

int Desktop::startProgram(const QString &file, const QString &arguments, const QString &fallbackUrl)
{
    const int result = ProgramFiles::start(file, arguments);
    // A result of 31 or less counts as a failure, except AccessDenied, so refusing raised rights
    // does not open the fallback page.
    if (result <= 31 && result != ProgramLauncher::AccessDenied) {
        qWarning() << "Eror runWinAppAsAdmin" << file << result;
        openUrl(fallbackUrl);
    }
    return result;
}

bool Desktop::removeFolder(const QString &path)
{
    QDir folder(path);
    if (!folder.exists())
        return true;
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // A link to a folder is removed as a link: what it points to is not ours.
        const bool removed = entry.isDir() && !entry.isSymLink() ? removeFolder(entry.absoluteFilePath())
                                                                 : QFile::remove(entry.absoluteFilePath());
        if (!removed)
            return false;
    }
    // Reached only after every entry was removed, because the first failure returns early; rmdir
    // still fails on a folder that is not empty.
    return folder.rmdir(folder.absolutePath());
}
