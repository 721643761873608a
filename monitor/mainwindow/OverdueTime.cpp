#include "mainwindow/OverdueTime.h"

#include "common/Clock.h"
#include "model/Session.h"

#include <QLabel>

QString OverdueTime::text(const QDateTime &deadline, const QDateTime &now)
{
    qint64 days = deadline.date().daysTo(now.date());
    const int d = now.time().secsTo(deadline.time());
    int rest = -d;
    if (d > 0) {
        rest = 86400 - d;
        --days;
    }
    QString text;
    if (days > 0)
        text += QString::number(days) + QStringLiteral("д. ");
    const QTime t = QTime(0, 0).addSecs(rest);
    if (t.hour() > 0)
        text += QString::number(t.hour()) + QStringLiteral("ч. ");
    if (t.minute() > 0)
        text += QString::number(t.minute()) + QStringLiteral(" мин.");
    return text;
}

void OverdueTime::show(const Session &session, QLabel *caption, QLabel *time)
{
    const QDateTime deadline = session.currentDeadline();
    const QDateTime now = Clock::now();
    m_taskId = session.taskID();
    m_deadline = deadline;
    m_deadlineMsecs = deadline.isValid() ? deadline.toMSecsSinceEpoch() : 0;
    m_minute = minuteSince(m_deadlineMsecs);
    // An invalid deadline would otherwise read as due this very second.
    if (m_taskId == pseudoTaskId() || m_taskId.isEmpty() || !deadline.isValid() || deadline.secsTo(now) < 0) {
        caption->hide();
        time->hide();
        return;
    }
    caption->show();
    time->show();
    time->setText(text(deadline, now));
    const QString toolTip = deadlineText(deadline);
    time->setToolTip(toolTip);
    caption->setToolTip(toolTip);
}

bool OverdueTime::isCurrent(const Session &session) const
{
    if (session.taskID() != m_taskId)
        return false;
    if (session.taskID().isEmpty() || session.taskID() == pseudoTaskId())
        return true; // nothing shown, nothing to count
    return session.currentDeadline() == m_deadline && minuteSince(m_deadlineMsecs) == m_minute;
}

qint64 OverdueTime::minuteSince(qint64 deadlineMsecs)
{
    // Rounded down, so that the minute also changes as the deadline passes.
    const qint64 elapsed = Clock::currentMSecsSinceEpoch() - deadlineMsecs;
    return elapsed >= 0 ? elapsed / 60000 : -((59999 - elapsed) / 60000);
}
