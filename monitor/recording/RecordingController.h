#pragma once

#include "capture/ScreenshotAccess.h"

#include <QObject>
#include <QTimer>

class Velmora;

/// Records work while the session's "active" flag is on.
///
/// Every six seconds is a tick; ten ticks make a minute of work, active when
/// input was seen in at least one of its ticks. Each completed minute goes to
/// the client as one activity, and the first completed minute at or after
/// five minutes from the last screenshot takes the next one. While recording,
/// the day's clock moves every second, and every half hour a notice says what
/// is being recorded. A tick that comes long after the one before (the
/// machine slept) starts the minute in progress again.
///
/// It has no window: the strip starts and stops it and shows what it emits.
class RecordingController : public QObject
{
    Q_OBJECT

public:
    explicit RecordingController(Velmora *velmora, QObject *parent = nullptr);
    ~RecordingController() override;

    bool isRecording() const;

    /// How much later than due a tick must come to count as the end of a
    /// pause (a machine that slept, a stopped process).
    static constexpr qint64 PauseMSecs = 30000;

signals:
    /// Recording was started or stopped.
    void recordingChanged(bool recording);
    /// A minute was handed to the client, with its active ticks.
    void minuteCompleted(int activeTicks);
    /// The day's clock moved on by a second.
    void secondPassed();

public slots:
    void start();
    void stop();
    /// Input was seen: the current tick is active.
    void setHasActivity();
    /// The six-second tick; the tenth completes a minute.
    void tick();
    /// The clock's second.
    void clock();
    /// Five minutes since the last screenshot: the next minute takes one.
    void screenshotTimeout();
    void showActivityMessage();
    /// The task \a taskId is gone: when it is the chosen one, the choice is
    /// cleared and recording ends, with a notice.
    void closeTask(const QString &taskId);

private:
    /// True when the tick comes after a pause of the timers (a machine that
    /// slept, a stopped process): the minute in progress starts again.
    bool resumedAfterGap();
    void takeScreenshot();

    Velmora *m_velmora;
    ScreenshotAccess m_screenshots;
    // Named after their jobs, so that tests find them.
    QTimer m_sendTimer;
    QTimer m_clockTimer;
    QTimer m_activityMessageTimer;
    QTimer m_screenshotTimer;

    bool m_hasActivity = false;
    int m_tickCount = 0;
    int m_activeTicks = 0;
    /// When the last tick came (or recording started), in Clock::elapsedMSecs().
    qint64 m_lastTickAt = 0;
    bool m_screenshotDue = true;

    Q_DISABLE_COPY(RecordingController)
};
