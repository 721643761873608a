/*
 * Answers whether a given executable is running by walking a Toolhelp snapshot of all processes. A
 * cheap case-insensitive match on each entry's bare file name comes first; only those candidates
 * are opened to read their full image path, which is compared with the wanted path once it is made
 * absolute, cleaned and given native separators.
 */
#include "platform/windows/ToolhelpProcessList.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>
#include <tlhelp32.h>

namespace {

// The full path of the image process \a pid runs; empty when it cannot be
// opened (another user's process, one that has ended).
QString imagePath(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return QString();
    // 32768 wide characters is the longest extended-length path; on return size holds the
    // characters written, without the terminator.
    wchar_t buffer[32768];
    DWORD size = sizeof(buffer) / sizeof(buffer[0]);
    const bool read = QueryFullProcessImageNameW(process, 0, buffer, &size);
    CloseHandle(process);
    return read ? QString::fromWCharArray(buffer, int(size)) : QString();
}

} // namespace

bool ToolhelpProcessList::isRunning(const QString &path) const
{
    const QFileInfo file(path);
    const QString wanted = QDir::toNativeSeparators(QDir::cleanPath(file.absoluteFilePath()));
    const QString fileName = file.fileName();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;

    PROCESSENTRY32W entry;
    entry.dwSize = sizeof(entry);
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
        found = QString::fromWCharArray(entry.szExeFile).compare(fileName, Qt::CaseInsensitive) == 0 &&
                imagePath(entry.th32ProcessID).compare(wanted, Qt::CaseInsensitive) == 0;
    }
    CloseHandle(snapshot);
    return found;
}
