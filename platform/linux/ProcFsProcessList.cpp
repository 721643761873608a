/*
 * Tells whether the current user runs a given executable by scanning a proc file-system root,
 * m_procRoot. Each numeric entry owned by the real user id has its exe link compared with the
 * wanted path. A match that is a zombie does not count, and the scan goes on. The wanted path is
 * built from the folder's canonical path, so a path through a symbolic link still matches the
 * resolved target the link shows.
 */
#include "platform/linux/ProcFsProcessList.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 4096 bytes and returns empty when the file cannot be opened. isZombie() finds
    // no parenthesis in an empty read, so such a match counts as running.
    return file.read(4096);
}

// The state letter follows the closing parenthesis of the command name in
// "stat"; the name itself may contain blanks and parentheses.
bool isZombie(const QByteArray &stat)
{
    const int close = stat.lastIndexOf(')');
    // For "42 (my (app)) Z 1 …", lastIndexOf finds the parenthesis after "app"; close + 1 is the
    // blank and close + 2 is the state letter 'Z'.
    return close >= 0 && stat.size() > close + 2 && stat.at(close + 2) == 'Z';
}

} // namespace

ProcFsProcessList::ProcFsProcessList(const QString &procRoot)
    : m_procRoot(procRoot)
{}

QString ProcFsProcessList::executableOf(qint64 pid) const
{
    // symLinkTarget() gives an empty string when the link cannot be read, and an empty string
    // never equals the non-empty wanted path.
    QString exe = QFile::symLinkTarget(m_procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/exe"));
    const QString deletedMark = QStringLiteral(" (deleted)");
    // The kernel adds " (deleted)" to the link when the executable has been unlinked or replaced.
    // A process still running from a file an update replaced therefore still matches.
    if (exe.endsWith(deletedMark))
        exe.chop(deletedMark.size());
    return exe;
}

bool ProcFsProcessList::isRunning(const QString &path) const
{
    // The file itself may be missing while an update replaces it; its
    // folder is there.
    const QFileInfo file(path);
    // An empty result means the folder does not exist, so no process can run from it.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    const QString wanted = folder + QLatin1Char('/') + file.fileName();

    DIR *proc = opendir(QFile::encodeName(m_procRoot).constData());
    if (!proc)
        return false;

    const uid_t user = getuid();
    bool found = false;
    while (!found) {
        const dirent *entry = readdir(proc);
        if (!entry)
            break;
        char *end = nullptr;
        const long long pid = strtoll(entry->d_name, &end, 10);
        // Skips ".", "..", "self" and every other name that is not wholly a positive number.
        if (pid <= 0 || *end != '\0')
            continue;
        struct stat info;
        // fstatat works relative to the open directory. The owner of a process's entry is that
        // process's user, so other users' processes are skipped.
        if (fstatat(dirfd(proc), entry->d_name, &info, 0) != 0 || info.st_uid != user)
            continue;
        if (executableOf(pid) != wanted)
            continue;
        const QString stat = m_procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/stat");
        // The loop ends at the first live match; a zombie match leaves found false and the scan
        // continues.
        found = !isZombie(readSmallFile(stat));
    }
    closedir(proc);
    return found;
}
