#include "recording/RecordingController.h"

#include "capture/UserActivityWatcher.h"
#include "client/Velmora.h"
#include "common/Clock.h"
#include "common/NamedTimer.h"
#include "model/NoticeText.h"
#include "model/NotificationType.h"
#include "notifications/NotificationManager.h"

#include <QDebug>

namespace {

/// "25мин" under an hour, else "2ч. 5мин".
QString minutesText(const QTime &time)
{
    const QString minutes = QString::number(time.minute()) + QStringLiteral("мин");
    return time.hour() > 0 ? QString::number(time.hour()) + QStringLiteral("ч. ") + minutes : minutes;
}

} // namespace

RecordingController::RecordingController(Velmora *velmora, QObject *parent)
    : QObject(parent)
    , m_velmora(velmora)
{
    setUpTimer(m_sendTimer, this, "sendTimer", 6000, &RecordingController::tick);
    setUpTimer(m_clockTimer, this, "clockTimer", 1000, &RecordingController::clock);
    setUpTimer(m_activityMessageTimer, this, "activityMessageTimer", 1800000,
               &RecordingController::showActivityMessage);
    setUpTimer(m_screenshotTimer, this, "screenshotTimer", 300000, &RecordingController::screenshotTimeout);
    connect(UserActivityWatcher::instance(), &UserActivityWatcher::wasActivity, this,
            &RecordingController::setHasActivity);
}

RecordingController::~RecordingController()
{
    UserActivityWatcher::instance()->release(); // no hold outlives its tick
}

bool RecordingController::isRecording() const
{
    return m_velmora->session()->active();
}

void RecordingController::start()
{
    m_hasActivity = false;
    m_tickCount = 0;
    m_activeTicks = 0;
    m_lastTickAt = Clock::elapsedMSecs();
    qDebug() << "Monitor started";
    m_velmora->session()->setActive(true);
    m_sendTimer.start();
    m_clockTimer.start();
    if (!m_screenshotTimer.isActive() && !m_screenshotDue)
        m_screenshotTimer.start();
    m_activityMessageTimer.start();
    m_screenshots.recordingStarted();
    emit recordingChanged(true);
}

void RecordingController::stop()
{
    qDebug() << "Monitor stopped";
    Velmora::Session *session = m_velmora->session();
    session->setActive(false);
    m_sendTimer.stop();
    UserActivityWatcher::instance()->release();
    m_clockTimer.stop();
    m_screenshotTimer.stop();
    m_activityMessageTimer.stop();
    session->showStoredActive();
    session->showStoredWork();
    emit recordingChanged(false);
}

void RecordingController::setHasActivity()
{
    m_hasActivity = true;
    // The tick is active: more input changes nothing until the next one, so
    // the watcher need not look (a person at work would wake it ten times a
    // second).
    if (m_sendTimer.isActive())
        UserActivityWatcher::instance()->hold();
}

void RecordingController::tick()
{
    if (resumedAfterGap())
        return;
    ++m_tickCount;
    if (m_hasActivity) {
        ++m_activeTicks;
        m_hasActivity = false;
    }
    // A new tick: only input from now on makes it active.
    UserActivityWatcher::instance()->release();
    if (m_tickCount != 10)
        return;
    Velmora::Session *session = m_velmora->session();
    // The active minute first, so that the work minute's save stores both.
    if (m_activeTicks > 0)
        session->addActiveMinute();
    else
        session->showStoredActive();
    session->addWorkMinute();
    const int activeTicks = m_activeTicks;
    m_velmora->sendActivity(activeTicks);
    m_tickCount = 0;
    m_activeTicks = 0;
    takeScreenshot();
    emit minuteCompleted(activeTicks);
}

bool RecordingController::resumedAfterGap()
{
    // The timers do not run while the machine sleeps or the process is
    // stopped, and the first tick after that comes at once. The minute in
    // progress would take in the whole pause, so it starts again, as after
    // a stop, and counting goes on from the next tick.
    const qint64 now = Clock::elapsedMSecs();
    const qint64 since = now - m_lastTickAt;
    m_lastTickAt = now;
    // A busy machine may run a timer some seconds late: that is no pause.
    if (since <= m_sendTimer.interval() + PauseMSecs)
        return false;
    qWarning().noquote() << QStringLiteral("The last tick was %1 s ago (the machine slept or the program was stopped): "
                                           "the minute in progress (%2 ticks) starts again")
                                .arg(since / 1000)
                                .arg(m_tickCount);
    m_tickCount = 0;
    m_activeTicks = 0;
    m_hasActivity = false;
    UserActivityWatcher::instance()->release();
    Velmora::Session *session = m_velmora->session();
    session->showStoredActive();
    session->showStoredWork();
    return true;
}

void RecordingController::takeScreenshot()
{
    if (!m_screenshotDue)
        return;
    m_screenshotDue = false;
    m_screenshotTimer.start();
    // In a Wayland session the desktop answers later; a picture that comes
    // after the recorder went (the program ending) has nobody to take it.
    m_screenshots.grab([velmora = m_velmora](const QImage &image) { velmora->sendScreenshot(image); });
}

void RecordingController::screenshotTimeout()
{
    m_screenshotDue = true;
    m_screenshotTimer.stop();
}

void RecordingController::clock()
{
    m_velmora->session()->tickSecond();
    emit secondPassed();
}

void RecordingController::showActivityMessage()
{
    Velmora::Session *session = m_velmora->session();
    const Task task = session->findTask(session->teamID(), session->taskID());
    NotificationManager::instance()->addNotification(
        NoticeText::workingOn(task.title, session->teamName(session->teamID()).second,
                              minutesText(session->todayActivetime()),
                              minutesText(session->todayActiveTime(session->taskID()))),
        Message, QString());
}

void RecordingController::closeTask(const QString &taskId)
{
    Velmora::Session *session = m_velmora->session();
    if (taskId != session->taskID())
        return;
    const bool wasRecording = session->active();
    // The strip follows the cleared choice, and its play button stops the
    // recording; without a strip it is stopped here.
    session->setTaskID(QString());
    if (wasRecording) {
        if (session->active())
            stop();
        NotificationManager::instance()->addNotification(NoticeText::recordingStopped(), Message, QString());
    }
}
