#include "platform/BootClock.h"

#include <windows.h>

qint64 BootClock::msecs()
{
    // Counts the time the machine slept, unlike the unbiased interrupt time.
    return qint64(GetTickCount64());
}
