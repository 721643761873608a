#pragma once

#include <QTimer>

/// Makes \a timer a child of \a owner named \a name (tests find it so), with
/// \a interval milliseconds, calling \a slot of \a owner at each timeout. It
/// does not start it.
template<typename Owner>
void setUpTimer(QTimer &timer, Owner *owner, const char *name, int interval, void (Owner::*slot)())
{
    timer.setParent(owner);
    timer.setObjectName(QLatin1String(name));
    timer.setInterval(interval);
    QObject::connect(&timer, &QTimer::timeout, owner, slot);
}
