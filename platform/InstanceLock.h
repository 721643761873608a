#pragma once

#include <QString>

/// A named lock held by at most one process of the current user at a time.
///
/// The lock is released when its holder ends, however it ends (a crash or
/// `kill -9` included), so a copy that died never blocks the next start.
class InstanceLock
{
public:
    virtual ~InstanceLock() = default;

    /// True when this process now holds the lock; false when another running
    /// process holds it. Releasing happens on destruction.
    virtual bool tryLock() = 0;

    /// The name of a local socket (QLocalServer, QLocalSocket) on which the
    /// holder can be reached: the current user's own, like the lock.
    virtual QString channelName() const = 0;
};
