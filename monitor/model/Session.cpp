#include "model/Session.h"

#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "model/SessionFiles.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

namespace {

const QTime midnight(0, 0, 0);

// Qt's text form of a date uses the system language's day and month names,
// so a date written before the user changed the language would no longer
// read back, and the day's counters would start again. Dates are therefore
// written in the English form (what Qt writes under an English locale) and
// read in that form or, for files written by other runs, in the local one.
const QString dateForm = QStringLiteral("ddd MMM d yyyy");

QString dateText(const QDate &date)
{
    return QLocale::c().toString(date, dateForm);
}

QDate dateFromText(const QString &text)
{
    const QDate date = QLocale::c().toDate(text, dateForm);
    return date.isValid() ? date : QDate::fromString(text, Qt::TextDate);
}

QVariant read(const QSettings &file, const SettingKey &key)
{
    return file.value(key.name, key.fallback);
}

void write(QSettings &file, const SettingKey &key, const QVariant &value)
{
    file.setValue(key.name, value);
}

void syncOwnerOnly(QSettings &settings)
{
    SettingsFile::sync(settings);
    QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

Session::Session(const QDir &dataFolder, QObject *parent)
    : QObject(parent)
    , m_dataFolder(dataFolder)
{
    // The stored records are checked by their own readers: registered first.
    registerTaskMetaTypes();
    const int notices = m_fileNotices.size();
    m_configFile = openChecked(m_dataFolder.filePath(ConfigFile::name), ConfigFile::name);
    m_configSetAside = m_fileNotices.size() > notices;
}

Session::~Session() = default;

std::unique_ptr<QSettings> Session::openChecked(const QString &path, const QString &fileName)
{
    QString setAsideAs;
    std::unique_ptr<QSettings> settings = SettingsFile::open(path, QByteArray(), &setAsideAs);
    if (!setAsideAs.isEmpty())
        m_fileNotices.append(SettingsFile::setAsideNotice(fileName, setAsideAs));
    return settings;
}

QStringList Session::takeFileNotices()
{
    return std::exchange(m_fileNotices, QStringList());
}

void Session::restoreLastLogin()
{
    QString lastLogin = read(*m_configFile, ConfigFile::lastLogin).toString();
    // A config.ini that could not be read no longer names the user, but the
    // user folders are intact: the one whose session was written last is
    // the one who signed in last.
    if (lastLogin.isEmpty() && m_configSetAside) {
        lastLogin = lastWrittenUser();
        if (!lastLogin.isEmpty())
            qWarning().noquote() << "config.ini could not be read; the user whose session was written last resumes:"
                                 << lastLogin;
    }
    if (!lastLogin.isEmpty())
        load(lastLogin, QString());
}

QStringList Session::userLogins(const QDir &dataFolder)
{
    QStringList logins;
    const QStringList folders = dataFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &folder : folders) {
        if (QFileInfo(dataFolder.filePath(folder + QLatin1Char('/') + SessionFile::name)).isFile())
            logins << folder;
    }
    return logins;
}

QString Session::lastWrittenUser() const
{
    QString last;
    QDateTime latest;
    for (const QString &login : userLogins(m_dataFolder)) {
        const QDateTime written =
            QFileInfo(m_dataFolder.filePath(login + QLatin1Char('/') + SessionFile::name)).lastModified();
        if (latest.isNull() || written > latest) {
            latest = written;
            last = login;
        }
    }
    return last;
}

QString Session::userFolder() const
{
    return m_dataFolder.filePath(m_login);
}

void Session::load(const QString &login, const QString &password)
{
    const bool keepStoredPassword = password.isEmpty();
    m_login = login;
    if (!keepStoredPassword)
        m_password = password;

    QDir().mkpath(userFolder() + QStringLiteral("/activity"));

    m_sessionFile = openChecked(userFolder() + QLatin1Char('/') + SessionFile::name, SessionFile::name);
    if (QFile::exists(m_sessionFile->fileName())) {
        if (keepStoredPassword)
            m_password = read(*m_sessionFile, SessionFile::password).toString();
        readSessionFile();
    } else {
        // A user new to this computer starts the day from nothing, dated
        // today, so the first save keeps the day's counters readable.
        m_day.resetDay();
    }
    m_cache.load(userFolder(), &m_fileNotices);
}

void Session::readSessionFile()
{
    const QSettings &file = *m_sessionFile;
    m_logged = read(file, SessionFile::logged).toBool();
    m_active = read(file, SessionFile::active).toBool();
    m_teamID = read(file, SessionFile::teamID).toString();
    m_taskID = read(file, SessionFile::taskID).toString();
    m_isOnline = read(file, SessionFile::isOnline).toBool();

    if (dateFromText(read(file, SessionFile::worktimeDate).toString()) != Clock::today()) {
        // Another day: its counters are not today's.
        m_day.resetDay();
        return;
    }
    QMap<QString, QTime> taskTimes;
    const QVariantMap stored = read(file, SessionFile::task2activeTimeMap).toMap();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        taskTimes.insert(it.key(), it.value().toTime());
    m_day.restore(Clock::today(), QTime::fromString(read(file, SessionFile::todayWorktime).toString(), Qt::TextDate),
                  QTime::fromString(read(file, SessionFile::todayActivetime).toString(), Qt::TextDate), taskTimes);
    emit timeUpdated();
}

void Session::save()
{
    // Written only when it changes: every save would otherwise rewrite it.
    const QString storedLogin = read(*m_configFile, ConfigFile::lastLogin).toString();
    if (storedLogin != m_login || !QFile::exists(m_configFile->fileName())) {
        write(*m_configFile, ConfigFile::lastLogin, m_login);
        SettingsFile::sync(*m_configFile);
    }

    if (m_sessionFile && !m_login.isEmpty()) {
        QSettings &file = *m_sessionFile;
        write(file, SessionFile::password, m_passwordInStore ? QString() : m_password);
        write(file, SessionFile::logged, m_logged);
        write(file, SessionFile::active, m_active);
        write(file, SessionFile::teamID, m_teamID);
        write(file, SessionFile::taskID, m_taskID);
        write(file, SessionFile::isOnline, m_isOnline);
        write(file, SessionFile::worktimeDate, dateText(m_day.date()));
        write(file, SessionFile::todayWorktime, m_day.todayWorktime().toString(Qt::TextDate));
        write(file, SessionFile::todayActivetime, m_day.todayActivetime().toString(Qt::TextDate));
        QVariantMap times;
        const QMap<QString, QTime> &taskTimes = m_day.taskTimes();
        for (auto it = taskTimes.cbegin(); it != taskTimes.cend(); ++it)
            times.insert(it.key(), it.value());
        write(file, SessionFile::task2activeTimeMap, times);
        syncOwnerOnly(file);
    }
    m_cache.save();
}

void Session::clear()
{
    m_login.clear();
    m_password.clear();
    m_passwordInStore = false;
    m_teamID.clear();
    m_taskID.clear();
    m_active = false;
    m_logged = false;
    m_isOnline = false;
    m_day.resetDay();
    m_cache.clear();
    m_sessionFile.reset();
}

void Session::setTaskID(const QString &taskId)
{
    if (taskId == m_taskID)
        return;
    m_taskID = taskId;
    emit taskChanged(taskId);
}

Team Session::teamName(const QString &teamId) const
{
    for (const Team &team : m_cache.teams()) {
        if (team.first == teamId)
            return team;
    }
    return Team();
}

QList<Task> Session::blockedTasks(const QString &teamId) const
{
    QList<Task> blocked;
    const QList<Task> teamTasks = tasks(teamId);
    for (const Task &task : teamTasks) {
        if (isBlocking(task))
            blocked.append(task);
    }
    return blocked;
}

Task Session::findTask(const QString &teamId, const QString &taskId) const
{
    if (teamId.isEmpty() || taskId.isEmpty())
        return Task();
    const QList<Task> teamTasks = tasks(teamId);
    for (const Task &task : teamTasks) {
        if (task.id == taskId)
            return task;
    }
    return Task();
}

QDateTime Session::currentDeadline() const
{
    if (m_taskID == pseudoTaskId())
        return Clock::now();
    return findTask(m_teamID, m_taskID).deadline;
}

qint64 Session::overdueSeconds() const
{
    return currentDeadline().secsTo(Clock::now());
}

void Session::setTeams(const QList<Team> &teams)
{
    if (m_cache.teamsStored()) {
        const QVector<Change> changes = ChangeDetector::teams(m_cache.teams(), teams);
        for (const Change &change : changes)
            emit changeFound(change);
    }
    m_cache.setTeams(teams);
    emit teamsUpdated();
}

void Session::setTasks(const QString &teamId, const QList<Task> &tasks)
{
    // One look at the disk per list: a download sets every team's list.
    const bool stored = m_cache.tasksStored();
    if (stored)
        applyChanges(teamId,
                     ChangeDetector::tasks(teamId, m_cache.taskLists(), m_cache.taskLists().tasks(teamId), tasks));
    m_cache.setTasks(teamId, tasks);
    // The first complete download after a fresh sign-in is stored at once, so
    // that the next one has something to compare with.
    if (!stored && m_cache.teams().size() == m_cache.taskLists().size())
        save();
    emit tasksUpdated(teamId);
}

void Session::applyChanges(const QString &teamId, const QVector<Change> &changes)
{
    // Each change is told before it takes effect, so that the user reads
    // that a task went before recording on it stops.
    for (const Change &change : changes) {
        if (change.type == TaskAdded || change.type == BlockingTaskAdded)
            qDebug() << (change.type == TaskAdded ? "Task added " : "Task blocked added ") << change.title
                     << change.taskId;
        emit changeFound(change);
        if (change.type == TaskRemoved) {
            // A task that vanished from this team is closed everywhere.
            removeTask(change.taskId);
            emit taskClosed(change.taskId);
        } else if (change.type == DeadlineChanged) {
            m_cache.setDeadline(teamId, change.taskId, change.deadline);
            if (change.taskId == m_taskID)
                emit overdueTimeChanged();
        }
    }
}

void Session::setTaskInfo(const QString &taskId, const TaskInfo &info)
{
    m_cache.setTaskInfo(taskId, info);
}

TaskInfo Session::taskInfo(const QString &taskId) const
{
    return m_cache.taskInfo(taskId);
}

void Session::removeTask(const QString &taskId)
{
    m_cache.removeTask(taskId);
}

void Session::updateTaskDeadline(const QString &teamId, const Task &task)
{
    m_cache.setDeadline(teamId, task.id, task.deadline);
}

void Session::tickSecond()
{
    m_day.tickSecond();
    emit timeUpdated();
}

void Session::addWorkMinute()
{
    m_day.addWorkMinute();
    save();
}

void Session::addActiveMinute()
{
    m_day.addActiveMinute(m_taskID);
}

void Session::showStoredWork()
{
    m_day.showStoredWork();
    emit timeUpdated();
}

void Session::showStoredActive()
{
    m_day.showStoredActive();
    emit timeUpdated();
}

void Session::setTodayTotal(const QTime &time)
{
    // With Play off no second ticks: the strip learns of it here.
    if (m_day.setTodayTotal(time))
        emit timeUpdated();
}

void Session::setTodayActive(const QTime &time)
{
    if (m_day.setTodayActive(time))
        emit timeUpdated();
}

void Session::setTaskActiveTime(const QString &taskId, const QTime &time)
{
    m_day.setTaskActiveTime(taskId, time);
}

QTime Session::todayActiveTime(const QString &taskId) const
{
    qDebug() << "Session todayActiveTime";
    return m_day.taskActiveTime(taskId);
}
