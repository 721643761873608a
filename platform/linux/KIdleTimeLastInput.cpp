#include "platform/linux/KIdleTimeLastInput.h"

#include <KIdleTime>
#include <QGuiApplication>

KIdleTimeLastInput::KIdleTimeLastInput()
{
    QObject::connect(KIdleTime::instance(), &KIdleTime::resumingFromIdle, &m_receiver, [this] { inputResumed(); });
}

bool KIdleTimeLastInput::isAvailable() const
{
    // Polled idle times come from KIdleTime's X11 back-end only; elsewhere
    // (the offscreen platform, no display) it always answers 0.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QString KIdleTimeLastInput::description() const
{
    return QStringLiteral("KIdleTime, idle time polled from the X server");
}

std::optional<qint64> KIdleTimeLastInput::idleMs()
{
    return KIdleTime::instance()->idleTime();
}

bool KIdleTimeLastInput::catchNextInput()
{
    KIdleTime::instance()->catchNextResumeEvent();
    return true;
}
