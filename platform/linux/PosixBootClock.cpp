#include "platform/BootClock.h"

#include <ctime>

qint64 BootClock::msecs()
{
    // CLOCK_BOOTTIME is CLOCK_MONOTONIC plus the time spent suspended.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
