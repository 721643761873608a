#pragma once

#include <QObject>
#include <QTimer>

class Velmora;

/// What the monitor asks the service for on its own, and how often: the
/// teams and tasks every minute, the day's times every 29 minutes and the
/// version file every hour. The day's times and the version are asked for
/// once at start too.
class RequestSchedule : public QObject
{
    Q_OBJECT

public:
    explicit RequestSchedule(Velmora *velmora, QObject *parent = nullptr);

    /// Sends the first requests and starts the timers.
    void start();

public slots:
    void updateComments();
    void checkUpdate();
    void syncTime();

private:
    Velmora *m_velmora;
    QTimer m_commentsTimer;
    QTimer m_syncTimer;
    QTimer m_updateCheckTimer;

    Q_DISABLE_COPY(RequestSchedule)
};
