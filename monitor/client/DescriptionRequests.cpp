/*
 * Keeps two tables by task id: what a task looked like when its description was asked for, and
 * what it looked like when refused, with the time of refusal. mayAsk() compares a task with its
 * refusal.
 */
#include "client/DescriptionRequests.h"

#include "common/Clock.h"

#include <utility>

void DescriptionRequests::beginRound()
{
    m_refusalTold = false;
}

bool DescriptionRequests::mayAsk(const Task &task) const
{
    const auto refused = m_refused.constFind(task.id);
    // For example, a task refused at 10:00 with the same comment and deadline may be asked for
    // again from 11:00, since 3600 seconds is one hour.
    return refused == m_refused.cend() || refused->lastComment != task.last_comment ||
           refused->deadline != task.deadline || refused->refusedAt.secsTo(Clock::now()) >= 3600;
}

void DescriptionRequests::asked(const Task &task)
{
    m_asked.insert(task.id, {task.last_comment, task.deadline, QDateTime()});
}

void DescriptionRequests::answered(const QString &taskId)
{
    m_asked.remove(taskId);
    m_refused.remove(taskId);
}

bool DescriptionRequests::refused(const QString &taskId)
{
    const TaskState asked = m_asked.take(taskId);
    m_refused.insert(taskId, {asked.lastComment, asked.deadline, Clock::now()});
    // std::exchange returns the flag's old value, so only the first refusal after beginRound()
    // returns true.
    return !std::exchange(m_refusalTold, true);
}
