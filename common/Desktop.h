#pragma once

#include <QString>

/// What the programs ask of the desktop and of the file system besides their
/// own files: opening a page in the browser, starting a program of the
/// program folder, removing a folder.
namespace Desktop {

/// Opens \a url (parsed leniently) with the desktop's default handler.
void openUrl(const QString &url);

/// Starts the program file \a file of the program folder with \a arguments
/// and returns the launcher's result (above 32: started). A result of 31 or
/// less, other than the user refusing to raise the rights, is logged and
/// opens \a fallbackUrl instead.
int startProgram(const QString &file, const QString &arguments, const QString &fallbackUrl);

/// Deletes the folder \a path with everything in it. True when it is gone
/// (or never existed); false at the first entry that cannot be deleted.
bool removeFolder(const QString &path);

} // namespace Desktop
