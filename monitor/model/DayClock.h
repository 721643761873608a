#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QTime>

/// The day's worked and active time, stored and shown.
///
/// The times are times of day used as durations below 24 hours. The stored
/// ones count whole minutes; the shown ones tick every second in between. A
/// new day starts every time at 00:00:00.
class DayClock
{
public:
    DayClock();

    QDate date() const { return m_date; }
    QTime todayWorktime() const { return m_todayWorktime; }
    QTime shownWorkTime() const { return m_shownWorkTime; }
    QTime todayActivetime() const { return m_todayActivetime; }
    QTime shownActiveTime() const { return m_shownActiveTime; }
    /// The active time of each task today.
    const QMap<QString, QTime> &taskTimes() const { return m_taskTimes; }
    /// The active time of \a taskId today; 00:00:00 when it has none.
    QTime taskActiveTime(const QString &taskId) const;

    /// Today, with every time at 00:00:00.
    void resetDay();
    /// A stored day: \a date, with its worked and active time (an invalid
    /// time leaves that time as it is) and its tasks' active times. Stored
    /// times count whole minutes.
    void restore(const QDate &date, const QTime &work, const QTime &active, const QMap<QString, QTime> &taskTimes);

    /// A second passed: the shown times grow by one second, or, once the day
    /// has rolled over, all times start again.
    void tickSecond();
    void addWorkMinute();
    /// A minute with input, for \a taskId too.
    void addActiveMinute(const QString &taskId);
    void showStoredWork();
    void showStoredActive();
    /// The service's worked time, shown at once; true when the shown one
    /// changed.
    bool setTodayTotal(const QTime &time);
    /// The service's active time; true when the shown one changed too (only
    /// when it is in another minute, so the shown seconds keep running).
    bool setTodayActive(const QTime &time);
    void setTaskActiveTime(const QString &taskId, const QTime &time);

private:
    QDate m_date;
    /// The minute (since the epoch) in which tickSecond() last looked at the date.
    qint64 m_dateCheckedMinute = -1;
    QTime m_todayWorktime;
    QTime m_shownWorkTime;
    QTime m_todayActivetime;
    QTime m_shownActiveTime;
    QMap<QString, QTime> m_taskTimes;
};
