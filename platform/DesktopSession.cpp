#include "platform/DesktopSession.h"

#include <QStringList>

DesktopSession DesktopSession::from(const QProcessEnvironment &environment)
{
    const QString waylandDisplay = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    const QString sessionType = environment.value(QStringLiteral("XDG_SESSION_TYPE")).toLower();
    const QString display = environment.value(QStringLiteral("DISPLAY"));

    DesktopSession session;
    session.m_desktop = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    // A Wayland compositor names its socket even to the X11 programs it
    // runs through XWayland, which also see DISPLAY: WAYLAND_DISPLAY wins.
    if (!waylandDisplay.isEmpty() || sessionType == QLatin1String("wayland"))
        session.m_kind = Kind::Wayland;
    else if (sessionType == QLatin1String("x11") || !display.isEmpty())
        session.m_kind = Kind::X11;

    QStringList evidence;
    const auto note = [&evidence](const char *name, const QString &value) {
        if (!value.isEmpty())
            evidence << QLatin1String(name) + QLatin1Char('=') + value;
    };
    note("WAYLAND_DISPLAY", waylandDisplay);
    note("XDG_SESSION_TYPE", sessionType);
    note("DISPLAY", display);
    note("XDG_CURRENT_DESKTOP", session.m_desktop);
    session.m_evidence = evidence.join(QLatin1String(", "));
    return session;
}

DesktopSession DesktopSession::current()
{
    return from(QProcessEnvironment::systemEnvironment());
}

QString DesktopSession::description() const
{
    static const char *const names[] = {"no display", "X11", "Wayland"};
    const QString name = QLatin1String(names[static_cast<int>(m_kind)]);
    return m_evidence.isEmpty() ? name : name + QStringLiteral(" (") + m_evidence + QLatin1Char(')');
}

DesktopSession::InputSource DesktopSession::inputSource(bool toolkitOnWayland, bool compositorReportsIdle,
                                                        const std::function<bool()> &mutterAnswers) const
{
    if (m_kind != Kind::Wayland)
        return InputSource::X11IdleTime;
    if (toolkitOnWayland && compositorReportsIdle)
        return InputSource::IdleNotifications;
    if (mutterAnswers())
        return InputSource::MutterIdleMonitor;
    return InputSource::None;
}
