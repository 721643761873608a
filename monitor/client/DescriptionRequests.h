#pragma once

#include "model/Task.h"

#include <QDateTime>
#include <QHash>
#include <QString>

/// Which task descriptions may be asked for. A refused description is asked
/// for again once the task has moved on (a new comment, another deadline) or
/// after an hour: asking each minute for all of a large team's tasks would
/// flood the service and the user. The user hears of refusals once a round
/// (the descriptions one download of the teams asks for), however long the
/// round's answers take to arrive.
class DescriptionRequests
{
public:
    /// A new download of the teams is asking for descriptions.
    void beginRound();
    bool mayAsk(const Task &task) const;
    /// The description of \a task is being asked for.
    void asked(const Task &task);
    /// The service sent the description of \a taskId.
    void answered(const QString &taskId);
    /// The service refused the description of \a taskId. True for the first
    /// refusal of the round, the one the user is told of.
    bool refused(const QString &taskId);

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
    bool m_refusalTold = false;
};
