/*
 * Reports only real changes: a request that ends the way the session already is emits nothing.
 */
#include "client/OnlineState.h"

#include "model/Session.h"

OnlineState::OnlineState(Session *session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{}

void OnlineState::requestEnded(bool answered, const QString &reason)
{
    if (answered == m_session->isOnline())
        return;
    m_session->setOnline(answered);
    emit changed(answered ? QString() : reason);
}
