#pragma once

#include "platform/SecretStore.h"

namespace QKeychain {
class Job;
}

/// The secret store through QtKeychain, which picks the platform's own.
class KeychainSecretStore : public SecretStore
{
public:
    /// How long a call waits for the store (the user may be typing the
    /// password that unlocks it).
    static constexpr int TimeoutMs = 120000;

    Result read(const QString &service, const QString &key, QString *secret) override;
    Result write(const QString &service, const QString &key, const QString &secret) override;
    Result remove(const QString &service, const QString &key) override;
    QString error() const override { return m_error; }

private:
    /// Runs \a job to its end (or the time-out) and gives its result; the
    /// job deletes itself once it is done.
    Result run(QKeychain::Job *job, QString *secret = nullptr);

    QString m_error;
};
