#pragma once

#include <QDate>
#include <QDateTime>

/// The one source of "now" and "today" for both programs.
///
/// Code that depends on the time of day reads it here, so that tests can set
/// the clock and move it forward instead of waiting for midnight or for a
/// deadline to pass.
class Clock
{
public:
    /// Current local date and time; the fixed time while a test has set one.
    static QDateTime now();
    /// Current local date.
    static QDate today();
    /// now() as milliseconds since 1970-01-01 UTC; without a fixed time it
    /// never looks at the time zone (the system clock is enough).
    static qint64 currentMSecsSinceEpoch();
    /// now() in UTC; like currentMSecsSinceEpoch(), it never looks at the
    /// time zone unless a test fixed the clock.
    static QDateTime nowUtc();

    /// Milliseconds on a clock that never jumps when the time of day is set
    /// and that counts the time the machine slept: for how long something
    /// took. Only differences of its values mean anything.
    static qint64 elapsedMSecs();

    /// Freezes the clock at \a dateTime until it is moved or reset (tests).
    static void setNow(const QDateTime &dateTime);
    /// Moves a frozen clock forward by \a msecs, the time of day and the
    /// elapsed time alike (tests).
    static void advance(qint64 msecs);
    /// Sets a frozen time of day forward (or back, with a negative \a msecs)
    /// while no time passes, as when the desktop's clock is set (tests).
    static void jump(qint64 msecs);
    /// Lets the clock follow the system time again.
    static void reset();
};
