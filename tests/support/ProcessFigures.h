#pragma once

// What /proc tells of another process: its CPU time and its memory, for the
// benchmarks and the tests that report what a real TALV costs.

#include <QFile>
#include <QList>

#include <unistd.h>

namespace ProcessFigures {

/// User + system CPU time of process \a pid in milliseconds; -1 when it is gone.
inline double cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Fields 14 and 15 of the line (utime, stime) are 11 and 12 after the name.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

/// A memory figure of process \a pid in MB: "VmRSS" (resident now) or
/// "VmHWM" (the most it was resident); -1 when it is gone.
inline double memoryMb(qint64 pid, const QByteArray &field = "VmRSS")
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

} // namespace ProcessFigures
