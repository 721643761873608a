#pragma once

#include "platform/IdleTimeLastInput.h"

#include <QObject>

/// The last input from KDE's KIdleTime polled for the idle time, on X11
/// (the XSync extension's idle counter).
class KIdleTimeLastInput : public IdleTimeLastInput
{
public:
    KIdleTimeLastInput();

    bool isAvailable() const override;
    QString description() const override;

protected:
    std::optional<qint64> idleMs() override;
    bool catchNextInput() override;

private:
    QObject m_receiver; ///< ties the resume connection to this object's life
};
