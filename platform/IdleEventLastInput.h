#pragma once

#include "platform/LastInput.h"

#include <QElapsedTimer>

/// The last input from a compositor that reports idle spells instead of an
/// idle time to poll (Wayland's idle notification protocols): it says when
/// the user has been still for TimeoutMs, and when input comes after that.
///
/// Between the two reports the user is at work, and all that is known is
/// that input happened within the last TimeoutMs; the reading is then that
/// bound (now − TimeoutMs, or the resume moment when later), so it moves
/// forward while input goes on and may be up to TimeoutMs early: a poll may
/// see as new an input made at most TimeoutMs before it. Once an idle spell
/// began, the reading stays where it was until the next input, and a caller
/// that asked is told when that comes. Readings cost no round trip.
class IdleEventLastInput : public LastInput
{
public:
    std::optional<qint64> lastInputMs() final;
    bool notifyAtNextInput(std::function<void()> resumed) final;

    /// The idle spell the compositor is asked to report (milliseconds).
    static constexpr qint64 TimeoutMs = 500;

    /// The compositor's report that the user has been still for TimeoutMs.
    void idleReached();
    /// The compositor's report of input after an idle spell.
    void inputResumed();

protected:
    IdleEventLastInput();
    /// Milliseconds since an arbitrary start, monotonic.
    virtual qint64 nowMs() const;

private:
    QElapsedTimer m_clock;
    bool m_idle = false;
    qint64 m_lastInputMs = 0;
    bool m_known = false;
    std::function<void()> m_resumed;
};
