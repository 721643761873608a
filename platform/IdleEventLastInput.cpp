#include "platform/IdleEventLastInput.h"

#include <algorithm>
#include <utility>

IdleEventLastInput::IdleEventLastInput()
{
    m_clock.start();
}

qint64 IdleEventLastInput::nowMs() const
{
    return m_clock.elapsed();
}

std::optional<qint64> IdleEventLastInput::lastInputMs()
{
    if (m_idle)
        return m_lastInputMs;
    const qint64 bound = nowMs() - TimeoutMs;
    m_lastInputMs = m_known ? std::max(m_lastInputMs, bound) : bound;
    m_known = true;
    return m_lastInputMs;
}

bool IdleEventLastInput::notifyAtNextInput(std::function<void()> resumed)
{
    if (!m_idle)
        return false;
    m_resumed = std::move(resumed);
    return true;
}

void IdleEventLastInput::idleReached()
{
    // The reading stays at what was last handed out: moving it to the moment
    // the spell began would tell a poll of input it had already seen.
    if (!m_known) {
        m_lastInputMs = nowMs() - TimeoutMs;
        m_known = true;
    }
    m_idle = true;
}

void IdleEventLastInput::inputResumed()
{
    m_lastInputMs = m_known ? std::max(m_lastInputMs, nowMs()) : nowMs();
    m_known = true;
    m_idle = false;
    if (const std::function<void()> resumed = std::exchange(m_resumed, nullptr))
        resumed();
}
