#include "platform/IdleTimeLastInput.h"

#include <limits>
#include <utility>

IdleTimeLastInput::IdleTimeLastInput()
{
    m_clock.start();
}

std::optional<qint64> IdleTimeLastInput::lastInputMs()
{
    if (m_quiet)
        return m_lastInputMs; // no input since: the platform would have said so

    const std::optional<qint64> idle = idleMs();
    if (!idle)
        return std::nullopt;
    const qint64 nowMs = m_clock.elapsed();
    if (!m_known || *idle < m_lastIdleMs) {
        m_lastInputMs = nowMs - *idle;
        m_known = true;
    }
    m_lastIdleMs = *idle;

    if (*idle >= QuietMs && catchNextInput())
        m_quiet = true;
    return m_lastInputMs;
}

bool IdleTimeLastInput::notifyAtNextInput(std::function<void()> resumed)
{
    if (!m_quiet)
        return false;
    m_resumed = std::move(resumed);
    return true;
}

void IdleTimeLastInput::inputResumed()
{
    if (!m_quiet)
        return;
    m_quiet = false;
    // Input happened: the next reading takes its moment, however late the
    // report was delivered.
    m_lastIdleMs = std::numeric_limits<qint64>::max();
    if (const std::function<void()> resumed = std::exchange(m_resumed, nullptr))
        resumed();
}
