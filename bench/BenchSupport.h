#pragma once

// What the in-process benchmarks share: this process's memory, and letting
// the event loop run for a while.

#include "support/ProcessFigures.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace BenchSupport {

/// This process's resident memory in megabytes; -1 where /proc is missing.
inline double rssMb()
{
    return ProcessFigures::memoryMb(QCoreApplication::applicationPid());
}

/// This process's peak resident memory so far (VmHWM) in megabytes; -1
/// where /proc is missing.
inline double peakRssMb()
{
    return ProcessFigures::memoryMb(QCoreApplication::applicationPid(), "VmHWM");
}

/// Runs the event loop for \a msecs: pending paints, deferred deletes and
/// timers happen.
inline void settle(int msecs)
{
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace BenchSupport
