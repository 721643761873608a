#pragma once

#include <QObject>
#include <QString>

class Session;

/// Whether the service answered the last request, kept in the session's
/// isOnline flag. It flips only on the first request that ends the other way.
class OnlineState : public QObject
{
    Q_OBJECT

public:
    explicit OnlineState(Session *session, QObject *parent = nullptr);

    /// A request ended: the service \a answered, or not, which the user is
    /// told with \a reason (may be empty) when it makes the monitor go offline.
    void requestEnded(bool answered, const QString &reason);

signals:
    /// The flag flipped; \a reason is empty when coming back online.
    void changed(const QString &reason);

private:
    Session *m_session;

    Q_DISABLE_COPY(OnlineState)
};
