#pragma once

#include "model/ChangeDetector.h"
#include "model/SessionFiles.h"
#include "model/Task.h"
#include "model/TaskInfo.h"
#include "model/TeamTaskMap.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

/// The user's teams, their task lists and the task descriptions as last
/// downloaded, kept in teams.ini, tasks.ini and taskInfo.ini of the user
/// folder. A file is written only when its part changed: a save runs every
/// worked minute and need not rewrite a large task cache that did not.
class TaskCache
{
public:
    TaskCache();
    ~TaskCache();

    /// Opens and reads the files of \a userFolder. A file that cannot be read
    /// is set aside, and the notice saying so is added to \a notices.
    void load(const QString &userFolder, QStringList *notices);
    /// Writes the files whose part changed, and those not yet written.
    void save();
    /// Forgets everything and closes the files.
    void clear();

    /// Whether tasks.ini (teams.ini) exists: a download is compared with the
    /// last one only once there was one.
    bool tasksStored() const { return isStored(CacheFiles::tasks); }
    bool teamsStored() const { return isStored(CacheFiles::teams); }

    const QList<Team> &teams() const { return m_teams; }
    const TeamTaskMap &taskLists() const { return m_tasks; }
    void setTeams(const QList<Team> &teams);
    void setTasks(const QString &teamId, const QList<Task> &tasks);
    void removeTask(const QString &taskId);
    /// Gives the tasks with \a taskId of every team but \a exceptTeamId the
    /// \a deadline.
    void setDeadline(const QString &exceptTeamId, const QString &taskId, const QDateTime &deadline);

    /// The stored description of \a taskId; an empty one when there is none.
    TaskInfo taskInfo(const QString &taskId) const { return m_taskInfos.value(taskId); }
    void setTaskInfo(const QString &taskId, const TaskInfo &info);

private:
    bool isStored(const QString &fileName) const;

    QString m_folder;
    std::unique_ptr<QSettings> m_teamsFile;
    std::unique_ptr<QSettings> m_tasksFile;
    std::unique_ptr<QSettings> m_taskInfoFile;
    QList<Team> m_teams;
    TeamTaskMap m_tasks;
    QMap<QString, TaskInfo> m_taskInfos;
    bool m_teamsChanged = false;
    bool m_tasksChanged = false;
    bool m_taskInfosChanged = false;
};
