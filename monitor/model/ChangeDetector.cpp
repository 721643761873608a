#include "model/ChangeDetector.h"

#include <QHash>
#include <QSet>

QVector<Change> ChangeDetector::teams(const QList<Team> &oldTeams, const QList<Team> &newTeams)
{
    QSet<QString> oldIds;
    for (const Team &team : oldTeams)
        oldIds.insert(team.first);
    QSet<QString> newIds;
    for (const Team &team : newTeams)
        newIds.insert(team.first);

    QVector<Change> changes;
    for (const Team &team : newTeams) {
        if (!oldIds.contains(team.first))
            changes.append({TeamAdded, team.second, QString(), QDateTime()});
    }
    for (const Team &team : oldTeams) {
        if (!newIds.contains(team.first))
            changes.append({TeamRemoved, team.second, QString(), QDateTime()});
    }
    return changes;
}

QVector<Change> ChangeDetector::tasks(const QString &teamId, const TeamTaskMap &known, const QList<Task> &oldTasks,
                                      const QList<Task> &newTasks)
{
    QVector<Change> changes;
    const auto add = [&changes](NotificationType type, const Task &task) {
        changes.append({type, task.title, task.id, QDateTime()});
    };

    // New and changed tasks, compared with the task as all teams know it
    // (teams handled earlier in the same download already hold their new
    // lists).
    for (const Task &task : newTasks) {
        if (task.id == pseudoTaskId())
            continue;
        if (const Task *before = known.firstWithId(task.id)) {
            if (!isBlocking(*before) && isBlocking(task))
                add(TaskBlocked, task);
            if (isBlocking(*before) && !isBlocking(task))
                add(TaskUnblocked, task);
            if (before->last_comment < task.last_comment)
                add(CommentAdded, task);
        } else {
            add(isBlocking(task) ? BlockingTaskAdded : TaskAdded, task);
        }
    }

    // Where each id stands in the new list, for the two passes below.
    QHash<QString, QList<int>> newPositions;
    for (int i = 0; i < newTasks.size(); ++i)
        newPositions[newTasks.at(i).id].append(i);

    for (const Task &task : oldTasks) {
        if (task.id != pseudoTaskId() && !newPositions.contains(task.id))
            add(TaskRemoved, task);
    }

    if (teamId == exemptTeamId())
        return changes;
    for (const Task &old : oldTasks) {
        if (old.id == pseudoTaskId())
            continue;
        const QList<int> positions = newPositions.value(old.id);
        for (const int position : positions) {
            const Task &task = newTasks.at(position);
            if (old.deadline != task.deadline)
                changes.append({DeadlineChanged, old.title, old.id, task.deadline});
        }
    }
    return changes;
}
