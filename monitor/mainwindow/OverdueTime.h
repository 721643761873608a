#pragma once

#include <QDateTime>
#include <QString>

class QLabel;
class Session;

/// The strip's overdue time: the labels that show it, their text, and
/// whether the text shown is still the one for the chosen task's deadline
/// and the current minute.
///
/// Working the text out takes local-time conversions, each a look at the
/// time zone; once a second only the task, its deadline and the minute are
/// compared.
class OverdueTime
{
public:
    /// The text for a deadline \a deadline at \a now, such as
    /// "1д. 2ч. 5 мин."; empty under a minute.
    static QString text(const QDateTime &deadline, const QDateTime &now);

    /// Shows the overdue time of \a session's task in \a caption and \a time,
    /// or hides them when the task is not overdue (a task without a deadline
    /// never is), and remembers what it showed.
    void show(const Session &session, QLabel *caption, QLabel *time);
    /// Whether what was shown is still right for \a session's task now.
    bool isCurrent(const Session &session) const;

private:
    /// Whole minutes since \a deadlineMsecs, rounded down.
    static qint64 minuteSince(qint64 deadlineMsecs);

    QString m_taskId;
    QDateTime m_deadline;
    qint64 m_deadlineMsecs = 0;
    qint64 m_minute = 0;
};
