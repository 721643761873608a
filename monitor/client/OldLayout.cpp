/*
 * Deletes leftover files and folders from an older layout by name, and every remove simply fails
 * on a missing name.
 */
#include "client/OldLayout.h"

#include "common/Desktop.h"

void OldLayout::removeFrom(const QDir &dataFolder)
{
    // Hidden files are listed as well, so every "json…" file counts.
    const QStringList oldJsonFiles = dataFolder.entryList({QStringLiteral("json*")}, QDir::Files | QDir::Hidden);
    QDir folder(dataFolder);
    for (const QString &name : oldJsonFiles)
        folder.remove(name);
    for (const char *name : {".velmora.db", "comments.data", "session.json"})
        folder.remove(QLatin1String(name));
}

void OldLayout::removeFromUserFolder(const QDir &userFolder, const QList<Team> &teams)
{
    QDir folder(userFolder);
    for (const char *name : {"session.json", "tasks.json", "teams.json"})
        folder.remove(QLatin1String(name));
    for (const Team &team : teams) {
        // A team id is the service's text: never let it lead outside the folder.
        if (!team.first.isEmpty() && !team.first.contains(QLatin1Char('/')) && !team.first.contains(QLatin1Char('\\')))
            Desktop::removeFolder(folder.filePath(QStringLiteral("team_") + team.first));
    }
}
