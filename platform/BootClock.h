#pragma once

#include <QtGlobal>

/// A clock for measuring how long something took, whatever happens to the
/// time of day: it never jumps when the clock of the desktop is set, and it
/// keeps counting while the machine sleeps (which the toolkit's timers and
/// its monotonic clock do not see).
namespace BootClock {

/// Milliseconds since the machine started.
qint64 msecs();

} // namespace BootClock
