#include "model/DayClock.h"

#include "common/Clock.h"

namespace {

const QTime midnight(0, 0, 0);

QTime wholeMinutes(const QTime &time)
{
    return QTime(time.hour(), time.minute());
}

int minutesOf(const QTime &time)
{
    return time.msecsSinceStartOfDay() / 60000;
}

} // namespace

DayClock::DayClock()
    : m_todayWorktime(midnight)
    , m_shownWorkTime(midnight)
    , m_todayActivetime(midnight)
    , m_shownActiveTime(midnight)
{}

QTime DayClock::taskActiveTime(const QString &taskId) const
{
    return m_taskTimes.value(taskId, midnight);
}

void DayClock::resetDay()
{
    m_date = Clock::today();
    m_todayWorktime = m_shownWorkTime = m_todayActivetime = m_shownActiveTime = midnight;
    m_taskTimes.clear();
}

void DayClock::restore(const QDate &date, const QTime &work, const QTime &active, const QMap<QString, QTime> &taskTimes)
{
    m_date = date;
    if (work.isValid())
        m_todayWorktime = m_shownWorkTime = wholeMinutes(work);
    if (active.isValid())
        m_todayActivetime = m_shownActiveTime = wholeMinutes(active);
    m_taskTimes = taskTimes;
}

void DayClock::tickSecond()
{
    // The date changes only with the minute (time zones are whole minutes
    // apart), so the local date, a look at the time zone, is asked for once
    // a minute and not every second.
    const qint64 minute = Clock::currentMSecsSinceEpoch() / 60000;
    const bool dateMayHaveChanged = minute != m_dateCheckedMinute;
    m_dateCheckedMinute = minute;
    const QDate today = dateMayHaveChanged ? Clock::today() : m_date;
    if (today > m_date) {
        resetDay();
    } else {
        // A clock set back before the day's date (after it had run ahead
        // into the next day) takes the day back with it, times kept: the
        // next midnight must still start a new day.
        m_date = today;
        m_shownWorkTime = m_shownWorkTime.addSecs(1);
        m_shownActiveTime = m_shownActiveTime.addSecs(1);
    }
}

void DayClock::addWorkMinute()
{
    m_todayWorktime = m_todayWorktime.addSecs(60);
}

void DayClock::addActiveMinute(const QString &taskId)
{
    m_todayActivetime = m_todayActivetime.addSecs(60);
    m_taskTimes.insert(taskId, taskActiveTime(taskId).addSecs(60));
}

void DayClock::showStoredWork()
{
    m_shownWorkTime = m_todayWorktime;
}

void DayClock::showStoredActive()
{
    m_shownActiveTime = m_todayActivetime;
}

bool DayClock::setTodayTotal(const QTime &time)
{
    const bool changed = m_shownWorkTime != time;
    m_todayWorktime = m_shownWorkTime = time;
    return changed;
}

bool DayClock::setTodayActive(const QTime &time)
{
    m_todayActivetime = time;
    if (minutesOf(m_shownActiveTime) == minutesOf(time))
        return false;
    m_shownActiveTime = time;
    return true;
}

void DayClock::setTaskActiveTime(const QString &taskId, const QTime &time)
{
    m_taskTimes.insert(taskId, time);
}
