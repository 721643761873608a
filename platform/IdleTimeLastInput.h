#pragma once

#include "platform/LastInput.h"

#include <QElapsedTimer>

/// The last input from a polled idle time (the time since the last input):
/// last input = now − idle time.
///
/// Now and the idle time are read a few milliseconds apart, so the derived
/// moment jitters between polls. It is therefore moved only when the idle
/// time has fallen since the previous reading, which only input does: a user
/// who touches nothing never produces a new value.
///
/// Each reading costs a round trip to the display server or the compositor.
/// Once the user has been still for QuietMs, readings stop and the platform
/// is asked to report the next input instead; until it does, the last input
/// stays where it was, and a caller that asked is told when it comes.
class IdleTimeLastInput : public LastInput
{
public:
    std::optional<qint64> lastInputMs() final;
    bool notifyAtNextInput(std::function<void()> resumed) final;

    /// How long the user must be still before readings stop (milliseconds).
    static constexpr qint64 QuietMs = 1000;

protected:
    IdleTimeLastInput();

    /// Milliseconds since the last input; empty when the query failed.
    virtual std::optional<qint64> idleMs() = 0;
    /// Asks the platform to call inputResumed() at the next input; false
    /// when it cannot (readings then go on).
    virtual bool catchNextInput() = 0;
    /// For the platform's report of input after a quiet spell.
    void inputResumed();

private:
    QElapsedTimer m_clock;
    bool m_known = false;
    qint64 m_lastIdleMs = 0;
    qint64 m_lastInputMs = 0;
    /// Still for QuietMs and waiting for the platform's report of input.
    bool m_quiet = false;
    std::function<void()> m_resumed;
};
