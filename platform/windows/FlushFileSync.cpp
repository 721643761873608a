#include "platform/FileSync.h"

#include <QFileDevice>

#include <io.h>
#include <windows.h>

bool FileSync::data(QFileDevice &file)
{
    if (!file.flush())
        return false;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
}

bool FileSync::folder(const QString &)
{
    // NTFS journals its names: a rename that returned is kept.
    return true;
}
