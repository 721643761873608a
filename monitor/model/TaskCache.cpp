/*
 * Keeps the user's teams, task lists and task descriptions in memory, each mirrored by its own INI
 * file in the user folder. load() opens the three files through SettingsFile::open, noting any
 * file set aside, and reads every key into memory. The setters change memory and raise that part's
 * changed flag. save() writes back only the flagged files and those not yet on disk, then lowers
 * the flags. After clear() no file is open, so save() writes nothing until the next load().
 */
#include "model/TaskCache.h"

#include "common/SettingsFile.h"

#include <QFile>
#include <QSettings>

#include <algorithm>

namespace {

// Lists of different lengths differ; same-length lists are compared pairwise on id, title,
// deadline, block, last_comment and importance only.
bool identical(const QList<Task> &a, const QList<Task> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const Task &x, const Task &y) {
        return x.id == y.id && x.title == y.title && x.deadline == y.deadline && x.block == y.block &&
               x.last_comment == y.last_comment && x.importance == y.importance;
    });
}

// False while no file is open. Otherwise a file missing on disk is written even when unchanged, so
// the first save of a new user creates all three.
bool mustWrite(const QSettings *file, bool changed)
{
    return file && (changed || !QFile::exists(file->fileName()));
}

} // namespace

TaskCache::TaskCache() = default;
TaskCache::~TaskCache() = default;

void TaskCache::load(const QString &userFolder, QStringList *notices)
{
    m_folder = userFolder;
    const auto open = [&](const QString &fileName) {
        QString setAsideAs;
        auto file =
            SettingsFile::open(userFolder + QLatin1Char('/') + fileName, CacheFiles::recordType(fileName), &setAsideAs);
        if (!setAsideAs.isEmpty())
            notices->append(SettingsFile::setAsideNotice(fileName, setAsideAs));
        return file;
    };

    m_teamsFile = open(CacheFiles::teams);
    m_teams.clear();
    const QStringList teamIds = m_teamsFile->allKeys();
    for (const QString &teamId : teamIds)
        m_teams.append({teamId, m_teamsFile->value(teamId).toString()});

    m_tasksFile = open(CacheFiles::tasks);
    if (QFile::exists(m_tasksFile->fileName())) {
        const QStringList keys = m_tasksFile->allKeys();
        for (const QString &teamId : keys)
            m_tasks.insert(teamId, m_tasksFile->value(teamId).value<QList<Task>>());
    }

    m_taskInfoFile = open(CacheFiles::taskInfo);
    const QStringList taskIds = m_taskInfoFile->allKeys();
    for (const QString &taskId : taskIds)
        m_taskInfos.insert(taskId, m_taskInfoFile->value(taskId).value<TaskInfo>());
}

void TaskCache::save()
{
    // Each file is written in one go: a crash mid-save leaves the previous
    // file whole.
    if (mustWrite(m_teamsFile.get(), m_teamsChanged)) {
        // Clearing first drops the keys of teams no longer in the list.
        m_teamsFile->clear();
        for (const Team &team : qAsConst(m_teams))
            m_teamsFile->setValue(team.first, team.second);
        SettingsFile::sync(*m_teamsFile);
        m_teamsChanged = false;
    }
    if (mustWrite(m_tasksFile.get(), m_tasksChanged)) {
        const TeamTaskMap::Lists &lists = m_tasks.lists();
        for (auto it = lists.cbegin(); it != lists.cend(); ++it)
            m_tasksFile->setValue(it.key(), QVariant::fromValue(it.value()));
        SettingsFile::sync(*m_tasksFile);
        m_tasksChanged = false;
    }
    if (mustWrite(m_taskInfoFile.get(), m_taskInfosChanged)) {
        for (auto it = m_taskInfos.cbegin(); it != m_taskInfos.cend(); ++it)
            m_taskInfoFile->setValue(it.key(), QVariant::fromValue(it.value()));
        SettingsFile::sync(*m_taskInfoFile);
        m_taskInfosChanged = false;
    }
}

void TaskCache::clear()
{
    m_folder.clear();
    m_tasks.clear();
    m_taskInfos.clear();
    m_teams.clear();
    m_tasksFile.reset();
    m_taskInfoFile.reset();
    m_teamsFile.reset();
    m_teamsChanged = m_tasksChanged = m_taskInfosChanged = false;
}

bool TaskCache::isStored(const QString &fileName) const
{
    return !m_folder.isEmpty() && QFile::exists(m_folder + QLatin1Char('/') + fileName);
}

void TaskCache::setTeams(const QList<Team> &teams)
{
    // A raised flag stays raised until save(), even if a later call restores the saved list.
    m_teamsChanged = m_teamsChanged || teams != m_teams;
    m_teams = teams;
}

void TaskCache::setTasks(const QString &teamId, const QList<Task> &tasks)
{
    // A team with no stored list counts as changed, even when the new list is empty.
    m_tasksChanged = m_tasksChanged || !m_tasks.lists().contains(teamId) || !identical(m_tasks.tasks(teamId), tasks);
    m_tasks.insert(teamId, tasks);
}

void TaskCache::removeTask(const QString &taskId)
{
    // Raised even when no task had that id.
    m_tasks.removeTask(taskId);
    m_tasksChanged = true;
}

void TaskCache::setDeadline(const QString &exceptTeamId, const QString &taskId, const QDateTime &deadline)
{
    m_tasks.setDeadline(exceptTeamId, taskId, deadline);
    m_tasksChanged = true;
}

void TaskCache::setTaskInfo(const QString &taskId, const TaskInfo &info)
{
    m_taskInfos.insert(taskId, info);
    m_taskInfosChanged = true;
}
