#pragma once

#include <QString>

/// The program folder, which holds both programs, and starting a program
/// from it.
///
/// Both programs find each other in the folder of the running executable,
/// never in the current directory: a program started from a menu or at logon
/// has some other current directory.
class ProgramFiles
{
public:
    /// The folder of the running executable.
    static QString folder();
    /// Makes folder() answer \a folder instead (tests); empty restores it.
    static void setFolder(const QString &folder);
    /// The platform's file names of the two programs ("TALV", "TALV.exe", ...).
    static QString monitorFileName();
    static QString updaterFileName();
    /// \a fileName inside the program folder.
    static QString pathOf(const QString &fileName);
    /// How the running program is started from outside (at logon): the
    /// launcher on the PATH ("velmora-team-monitor") when it leads to this
    /// very program, as the installed packages' do, else the program file.
    static QString launchPath();
    /// Whether the updater can replace the files of the program folder: where
    /// programs start with raised rights (Windows), always; elsewhere when the
    /// running user can write the folder. Where not (the folder of a system
    /// package), a new version is installed the way the current one was.
    static bool updatesInPlace();

    /// Starts the program \a fileName of the program folder with
    /// \a arguments. Returns the launcher's result: above 32 when started.
    static int start(const QString &fileName, const QString &arguments);
};

/// Whether a process of the current user runs the program \a name (a file
/// name, no folder) of the program folder. The same program started from
/// another folder (a second install, a build tree) does not count: it must
/// not hold this folder's update.
bool isProcessRunning(const QString &name);
