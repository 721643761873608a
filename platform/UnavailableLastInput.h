#pragma once

#include "platform/LastInput.h"

/// Stands where no source of the last input works in this session: never
/// available, and says why.
class UnavailableLastInput : public LastInput
{
public:
    explicit UnavailableLastInput(const QString &why)
        : m_why(why)
    {}

    bool isAvailable() const override { return false; }
    QString description() const override { return m_why; }
    std::optional<qint64> lastInputMs() override { return std::nullopt; }

private:
    QString m_why;
};
