#pragma once

#include <QObject>
#include <QTimer>

/// Watches for the updater's request to make way: every second, while
/// update.json says "forceUpdate", the monitor must exit as long as the
/// updater of its program folder runs. An updater that is gone clears the
/// request, so that the next start is a normal one.
class UpdateHandOff : public QObject
{
    Q_OBJECT

public:
    explicit UpdateHandOff(QObject *parent = nullptr);

    /// Starts looking every second.
    void start();

    /// Looks once: true when the monitor must exit now (the request stands
    /// and the updater runs); clears a request whose updater is gone.
    static bool mustExit();

signals:
    void exitRequested();

private:
    void check();

    QTimer m_closeCheckTimer;

    Q_DISABLE_COPY(UpdateHandOff)
};
