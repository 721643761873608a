#pragma once

#include "platform/SecretStore.h"

namespace QKeychain {
class Job;
}

/// The secret store through QtKeychain, which picks the platform's own.
class KeychainSecretStore : public SecretStore
{
public:
    void read(const QString &service, const QString &key, Callback done) override;
    void write(const QString &service, const QString &key, const QString &secret, Callback done) override;
    void remove(const QString &service, const QString &key, Callback done) override;

private:
    /// Starts \a job; \a done gets its result, and the job deletes itself.
    static void run(QKeychain::Job *job, Callback done);
};
