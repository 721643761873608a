#pragma once

#include "model/NotificationType.h"
#include "model/Task.h"
#include "model/TeamTaskMap.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVector>

/// A team: its id and its name.
using Team = QPair<QString, QString>;

/// One difference between two downloads of the teams or of a team's tasks.
struct Change
{
    NotificationType type = Message;
    /// The team's name or the task's title, as a notice names it; for
    /// Message, the whole text.
    QString title;
    /// The task concerned; empty for teams and messages.
    QString taskId;
    /// DeadlineChanged: the task's new deadline.
    QDateTime deadline;

    bool operator==(const Change &other) const
    {
        return type == other.type && title == other.title && taskId == other.taskId && deadline == other.deadline;
    }
};
Q_DECLARE_METATYPE(Change)

/// Works out what changed between two downloads. It only compares: applying
/// the changes (removing tasks, copying deadlines) and telling the user are
/// its callers' jobs.
namespace ChangeDetector {

/// Teams added (in the new list's order), then teams lost (in the old one's).
QVector<Change> teams(const QList<Team> &oldTeams, const QList<Team> &newTeams);

/// The changes of team \a teamId's task list from \a oldTasks to \a newTasks,
/// in this order:
/// - each new task not known to \a known (every team's lists) is added, as a
///   blocking task or not; a known one may have become blocking or not
///   blocking, or have a newer comment;
/// - each old task missing from the new list is removed;
/// - each old task listed anew with another deadline has DeadlineChanged
///   (never for the exempt team).
/// The pseudo-task never changes.
QVector<Change> tasks(const QString &teamId, const TeamTaskMap &known, const QList<Task> &oldTasks,
                      const QList<Task> &newTasks);

} // namespace ChangeDetector
