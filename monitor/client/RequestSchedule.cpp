#include "client/RequestSchedule.h"

#include "client/Velmora.h"

RequestSchedule::RequestSchedule(Velmora *velmora, QObject *parent)
    : QObject(parent)
    , m_velmora(velmora)
{
    const struct
    {
        QTimer *timer;
        const char *name;
        int interval;
        void (RequestSchedule::*slot)();
    } timers[] = {{&m_commentsTimer, "commentsTimer", 60000, &RequestSchedule::updateComments},
                  {&m_syncTimer, "syncTimer", 1740000, &RequestSchedule::syncTime},
                  {&m_updateCheckTimer, "updateCheckTimer", 3600000, &RequestSchedule::checkUpdate}};
    for (const auto &entry : timers) {
        entry.timer->setParent(this);
        entry.timer->setObjectName(QLatin1String(entry.name));
        entry.timer->setInterval(entry.interval);
        connect(entry.timer, &QTimer::timeout, this, entry.slot);
    }
}

void RequestSchedule::start()
{
    for (QTimer *timer : {&m_commentsTimer, &m_syncTimer, &m_updateCheckTimer})
        timer->start();
    syncTime();
    checkUpdate();
}

void RequestSchedule::updateComments()
{
    m_velmora->requestTeamsAndTasks();
}

void RequestSchedule::checkUpdate()
{
    m_velmora->requestVersion();
}

void RequestSchedule::syncTime()
{
    m_velmora->requestActiveTime(m_velmora->session()->taskID());
}
