#include "platform/FileSync.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

int retryOnSignal(int (*call)(int), int fd)
{
    int result;
    do
        result = call(fd);
    while (result == -1 && errno == EINTR);
    return result;
}

} // namespace

bool FileSync::data(QFileDevice &file)
{
    // The data and what reading it back needs (its length), not the times.
    return file.flush() && retryOnSignal(::fdatasync, file.handle()) == 0;
}

bool FileSync::folder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd == -1)
        return false;
    const bool synced = retryOnSignal(::fsync, fd) == 0;
    ::close(fd);
    return synced;
}
