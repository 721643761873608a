#pragma once

#include "model/Task.h"

#include <QDateTime>
#include <QHash>
#include <QString>

/// Which task descriptions may be asked for. A refused description is asked
/// for again once the task has moved on (a new comment, another deadline) or
/// after an hour: asking each minute for all of a large team's tasks would
/// flood the service and the user.
class DescriptionRequests
{
public:
    bool mayAsk(const Task &task) const;
    /// The description of \a task is being asked for.
    void asked(const Task &task);
    /// The service sent the description of \a taskId.
    void answered(const QString &taskId);
    /// The service refused the description of \a taskId.
    void refused(const QString &taskId);

private:
    /// What a request knew of its task, and when the service refused it.
    struct TaskState
    {
        QDateTime lastComment;
        QDateTime deadline;
        QDateTime refusedAt;
    };
    QHash<QString, TaskState> m_asked;
    QHash<QString, TaskState> m_refused;
};
