#pragma once

#include "platform/ProcessList.h"

/// The current user's processes, read from /proc.
///
/// A process runs the file its "exe" link names, without the " (deleted)"
/// mark that appears once an update replaced the file. Both sides are
/// compared with symbolic links resolved, so a program folder reached
/// through a link still matches. Processes of other users and zombies do
/// not count: on a shared machine another user's copy must not hold an
/// update for ever.
class ProcFsProcessList : public ProcessList
{
public:
    explicit ProcFsProcessList(const QString &procRoot = QStringLiteral("/proc"));

    bool isRunning(const QString &path) const override;

private:
    /// The executable file of process \a pid as described above; empty when
    /// the process is gone or not ours to read.
    QString executableOf(qint64 pid) const;

    QString m_procRoot;
};
