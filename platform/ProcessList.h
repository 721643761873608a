#pragma once

#include <QString>

/// The processes running for the current user.
class ProcessList
{
public:
    virtual ~ProcessList() = default;

    /// Whether a process runs the executable file \a path (absolute): one
    /// started from that very file, also when an update has replaced the
    /// file since. A program of the same name elsewhere does not count.
    /// False when the process table cannot be read.
    virtual bool isRunning(const QString &path) const = 0;
};
