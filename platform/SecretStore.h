#pragma once

#include <QString>

#include <functional>

/// The desktop's store of secrets: the Secret Service (GNOME Keyring,
/// KWallet) on Linux, the Credential Manager on Windows. A secret is filed
/// under a service and a key; the store keeps it encrypted, out of the
/// program's own files.
///
/// Calls answer later, through the event loop: a locked store may first ask
/// the user to unlock it, and nothing else waits for that.
class SecretStore
{
public:
    enum class Result
    {
        Done,
        NotFound,   ///< the store answers, but holds no such secret
        Unavailable ///< no store answers, or it refused (see Answer::error)
    };

    struct Answer
    {
        Result result = Result::Unavailable;
        QString secret; ///< what read() found
        QString error;  ///< what the store said, when Unavailable
    };
    using Callback = std::function<void(const Answer &answer)>;

    virtual ~SecretStore() = default;

    /// The secret filed under \a service and \a key.
    virtual void read(const QString &service, const QString &key, Callback done) = 0;
    /// Files \a secret under \a service and \a key, replacing an older one.
    virtual void write(const QString &service, const QString &key, const QString &secret, Callback done) = 0;
    /// Removes the secret filed under \a service and \a key; NotFound when
    /// there was none.
    virtual void remove(const QString &service, const QString &key, Callback done) = 0;

    /// Runs \a call and waits for its answer in a local event loop (input to
    /// windows waits), at most \a timeoutMs; for command-line work and tests.
    static Answer waitFor(const std::function<void(const Callback &done)> &call, int timeoutMs);
};
