#pragma once

#include <QString>

class QFileDevice;

/// Making what was written survive a power cut.
///
/// Closing or renaming a file does not put its bytes on the disk: the system
/// may commit a rename before the data it names, so that after a power cut
/// the new name holds an empty or cut file. A file is therefore synced before
/// the rename that gives it its name, and its folder after, so that the name
/// itself is kept.
namespace FileSync {

/// Puts the data written to the open \a file so far on the disk (flushing
/// the file's own buffer first). False when the system refused.
bool data(QFileDevice &file);

/// Puts the names in \a folder on the disk, so that a file created or
/// renamed there keeps its name after a power cut. False when the system
/// refused.
bool folder(const QString &folder);

} // namespace FileSync
