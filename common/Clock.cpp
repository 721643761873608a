/*
 * Keeps one process-wide frozen time: while fixedNow() is valid, every reader derives its answer
 * from it and elapsedMSecs() returns a counter that only advance() moves; otherwise they read the
 * system clock or BootClock. advance() and jump() do nothing until setNow() has frozen the clock.
 */
#include "common/Clock.h"

#include "platform/BootClock.h"

namespace {
QDateTime &fixedNow()
{
    static QDateTime value;
    return value;
}

/// The elapsed time while the clock is frozen.
qint64 &fixedElapsed()
{
    static qint64 value = 0;
    return value;
}
} // namespace

QDateTime Clock::now()
{
    const QDateTime &fixed = fixedNow();
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

qint64 Clock::currentMSecsSinceEpoch()
{
    const QDateTime &fixed = fixedNow();
    return fixed.isValid() ? fixed.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

QDateTime Clock::nowUtc()
{
    const QDateTime &fixed = fixedNow();
    return fixed.isValid() ? fixed.toUTC() : QDateTime::currentDateTimeUtc();
}

qint64 Clock::elapsedMSecs()
{
    return fixedNow().isValid() ? fixedElapsed() : BootClock::msecs();
}

void Clock::setNow(const QDateTime &dateTime)
{
    // The counter is seeded from the boot clock only at the first freeze, so elapsed differences
    // stay continuous; a later setNow() keeps it as it is.
    if (!fixedNow().isValid())
        fixedElapsed() = BootClock::msecs();
    fixedNow() = dateTime;
}

void Clock::advance(qint64 msecs)
{
    QDateTime &fixed = fixedNow();
    if (!fixed.isValid())
        return;
    fixed = fixed.addMSecs(msecs);
    fixedElapsed() += msecs;
}

void Clock::jump(qint64 msecs)
{
    QDateTime &fixed = fixedNow();
    if (fixed.isValid())
        fixed = fixed.addMSecs(msecs);
}

void Clock::reset()
{
    fixedNow() = QDateTime();
}
