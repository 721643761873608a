#include "client/RequestSchedule.h"

#include "client/Velmora.h"
#include "common/NamedTimer.h"

RequestSchedule::RequestSchedule(Velmora *velmora, QObject *parent)
    : QObject(parent)
    , m_velmora(velmora)
{
    // The intervals are in milliseconds: 60000 is one minute, 1740000 is 29 minutes and 3600000 is
    // one hour.
    setUpTimer(m_commentsTimer, this, "commentsTimer", 60000, &RequestSchedule::updateComments);
    setUpTimer(m_syncTimer, this, "syncTimer", 1740000, &RequestSchedule::syncTime);
    setUpTimer(m_updateCheckTimer, this, "updateCheckTimer", 3600000, &RequestSchedule::checkUpdate);
}

void RequestSchedule::start()
{
    for (QTimer *timer : {&m_commentsTimer, &m_syncTimer, &m_updateCheckTimer})
        timer->start();
    // Time and version are asked for at once, while comments wait for the first minute of their
    // timer.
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
    // Asks for the active time of the task the session holds at this call.
    m_velmora->requestActiveTime(m_velmora->session()->taskID());
}
