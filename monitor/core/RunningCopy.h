#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

/// The copy of the monitor that holds the single-instance lock, as a second
/// start reaches it: on a local socket of the current user's own.
///
/// Without a notification area (plain GNOME has none) a hidden strip has no
/// way back but this one: the second start asks the running copy to show
/// its windows, then ends as it always did.
class RunningCopy : public QObject
{
    Q_OBJECT

public:
    /// Listens on \a channelName. Only the lock's holder may call it: a
    /// socket left behind by a copy that was killed is removed first.
    explicit RunningCopy(const QString &channelName, QObject *parent = nullptr);

    /// Asks the copy listening on \a channelName to show its windows, waiting
    /// up to \a timeoutMs for each step; a copy that cannot be reached is
    /// logged.
    static void askToShow(const QString &channelName, int timeoutMs = 2000);

signals:
    /// A second start asked to see the windows.
    void showRequested();

private:
    void readRequest(class QLocalSocket *socket);

    QLocalServer m_server;

    Q_DISABLE_COPY(RunningCopy)
};
