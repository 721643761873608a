#pragma once

#include "model/ChangeDetector.h"
#include "model/DayClock.h"
#include "model/Task.h"
#include "model/TaskCache.h"
#include "model/TaskInfo.h"

#include <QDate>
#include <QDir>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>

class QSettings;

/// The signed-in user's state: who is signed in, the chosen team and task,
/// whether recording is on, the day's worked and active time, and the cached
/// teams, tasks and task descriptions.
///
/// Everything is kept in INI files (SessionFiles.h) so that a restart on the
/// same day resumes the day's counters and the last choice. config.ini in the
/// data folder names the last user; the user folder (the data folder plus the
/// login) holds session.ini and the caches of TaskCache. The day's times are
/// DayClock's.
///
/// What a new download changed is found by ChangeDetector and emitted as
/// changeFound(), for the notices; the session applies it to its caches.
class Session : public QObject
{
    Q_OBJECT

public:
    /// A session whose files live in \a dataFolder.
    Session(const QDir &dataFolder, QObject *parent);
    ~Session() override;

    /// The logins of the users with a folder in \a dataFolder: each folder
    /// is named by its login and holds a session.ini.
    static QStringList userLogins(const QDir &dataFolder);

    /// Loads the user named by "lastLogin" in config.ini, if any; when
    /// config.ini could not be read, the user whose session.ini was written
    /// last.
    void restoreLastLogin();
    /// Makes \a login the session's user and reads the user's files. An
    /// empty \a password keeps the stored one. A stored day that is not today
    /// starts the day afresh.
    void load(const QString &login, const QString &password);
    /// Writes config.ini and, for an open user, the user's files.
    void save();
    /// Forgets the user: fields cleared, the user's files closed.
    void clear();
    /// The notices for settings files set aside since the last call, as
    /// they could not be read.
    QStringList takeFileNotices();

    QString login() const { return m_login; }
    void setLogin(const QString &login) { m_login = login; }
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    /// Whether the desktop's secret store keeps the password; session.ini
    /// then keeps none.
    void setPasswordInStore(bool inStore) { m_passwordInStore = inStore; }
    QString teamID() const { return m_teamID; }
    void setTeamID(const QString &teamId) { m_teamID = teamId; }
    QString taskID() const { return m_taskID; }
    /// Stores \a taskId and emits taskChanged() when it differs.
    void setTaskID(const QString &taskId);
    bool active() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    bool logged() const { return m_logged; }
    void setLogged(bool logged) { m_logged = logged; }
    bool isOnline() const { return m_isOnline; }
    void setOnline(bool online) { m_isOnline = online; }

    QDate worktimeDate() const { return m_day.date(); }
    QTime todayWorktime() const { return m_day.todayWorktime(); }
    QTime shownWorkTime() const { return m_day.shownWorkTime(); }
    QTime todayActivetime() const { return m_day.todayActivetime(); }
    QTime shownActiveTime() const { return m_day.shownActiveTime(); }

    /// The teams in the service's order.
    QList<Team> teams() const { return m_cache.teams(); }
    /// The team with \a teamId; two empty strings when there is none.
    Team teamName(const QString &teamId) const;
    /// The task list stored for \a teamId; empty when there is none.
    QList<Task> tasks(const QString &teamId) const { return m_cache.taskLists().tasks(teamId); }
    /// The blocking tasks of \a teamId, in list order.
    QList<Task> blockedTasks(const QString &teamId) const;
    /// Every task of every team in team-id order, each id once (the first
    /// occurrence wins).
    QList<Task> allTasks() const { return m_cache.taskLists().allTasks(); }
    /// The first task of \a teamId with \a taskId; an empty task when either
    /// is empty or none matches.
    Task findTask(const QString &teamId, const QString &taskId) const;
    /// The chosen task's deadline (invalid when the task is unknown); now for
    /// the pseudo-task, which has none.
    QDateTime currentDeadline() const;
    /// Seconds from the chosen task's deadline to now: positive once past.
    qint64 overdueSeconds() const;

    /// Replaces the team list, first telling the teams added and lost since
    /// the last stored list.
    void setTeams(const QList<Team> &teams);
    /// Replaces the task list of \a teamId, first telling and applying what
    /// changed since its last stored list (tasks that vanished are closed).
    void setTasks(const QString &teamId, const QList<Task> &tasks);
    void setTaskInfo(const QString &taskId, const TaskInfo &info);
    /// The stored description of \a taskId; an empty one when none is.
    TaskInfo taskInfo(const QString &taskId) const;
    /// Removes every task with \a taskId from every team's list.
    void removeTask(const QString &taskId);
    /// Copies the deadline of \a task into the tasks of the same id in every
    /// team but \a teamId.
    void updateTaskDeadline(const QString &teamId, const Task &task);

    /// Every second: the shown times grow by one second, or, once the day has
    /// rolled over, all times start again at 00:00:00.
    void tickSecond();
    /// A minute of work passed: the stored work time grows, and is saved.
    void addWorkMinute();
    /// A minute with input passed: the stored active time of the day and of
    /// the chosen task grow, saved with the next addWorkMinute().
    void addActiveMinute();
    void showStoredWork();
    void showStoredActive();
    /// The service's work time of the day; shown at once.
    void setTodayTotal(const QTime &time);
    /// The service's active time of the day; shown at once only when it is in
    /// another minute than the shown one, so the shown seconds keep running.
    void setTodayActive(const QTime &time);
    void setTaskActiveTime(const QString &taskId, const QTime &time);
    /// The active time of \a taskId today; 00:00:00 when it has none.
    QTime todayActiveTime(const QString &taskId) const;

signals:
    void teamsUpdated();
    void tasksUpdated(const QString &teamId);
    void timeUpdated();
    void taskClosed(const QString &taskId);
    void taskChanged(const QString &taskId);
    void overdueTimeChanged();
    /// A download changed \a change; emitted before the change is applied.
    void changeFound(const Change &change);

private:
    QString userFolder() const;
    /// Opens a settings file; one that cannot be read is set aside, noted
    /// for takeFileNotices(), and the session goes on without it.
    std::unique_ptr<QSettings> openChecked(const QString &path, const QString &fileName);
    /// The user folder whose session.ini was written last; empty when none.
    QString lastWrittenUser() const;
    void readSessionFile();
    void applyChanges(const QString &teamId, const QVector<Change> &changes);

    QDir m_dataFolder;
    QString m_teamID;
    QString m_taskID;
    QString m_login;
    QString m_password;
    bool m_passwordInStore = false;
    bool m_active = false;
    bool m_logged = false;
    bool m_isOnline = true;
    // Declared before the caches, so that the caches' files close first: Qt
    // keeps the settings files closed last parsed in memory, and those
    // should be the small ones, not a tasks.ini of many megabytes (that kept
    // 7 MB alive after the session went, and slowed what came next).
    std::unique_ptr<QSettings> m_configFile;
    bool m_configSetAside = false; ///< config.ini could not be read
    std::unique_ptr<QSettings> m_sessionFile;
    DayClock m_day;
    TaskCache m_cache;
    QStringList m_fileNotices;

    Q_DISABLE_COPY(Session)
};
