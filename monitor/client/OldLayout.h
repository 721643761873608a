#pragma once

#include "model/ChangeDetector.h"

#include <QDir>
#include <QList>

/// Removes what an earlier storage layout left in the data folder. Missing
/// files are no error; nothing of the current layout is touched.
namespace OldLayout {

/// The data folder's old files: every file whose name starts with "json",
/// ".velmora.db", "comments.data" and "session.json".
void removeFrom(const QDir &dataFolder);

/// A user folder's old files: "session.json", "tasks.json", "teams.json"
/// and the folder "team_<id>" of each of \a teams.
void removeFromUserFolder(const QDir &userFolder, const QList<Team> &teams);

} // namespace OldLayout
