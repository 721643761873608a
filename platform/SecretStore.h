#pragma once

#include <QString>

/// The desktop's store of secrets: the Secret Service (GNOME Keyring,
/// KWallet) on Linux, the Credential Manager on Windows. A secret is filed
/// under a service and a key; the store keeps it encrypted, out of the
/// program's own files.
///
/// Calls wait for the store's answer (a locked store may ask the user to
/// unlock it first), but never longer than a bound.
class SecretStore
{
public:
    enum class Result
    {
        Done,
        NotFound,   ///< the store answers, but holds no such secret
        Unavailable ///< no store answers, or it refused (see error())
    };

    virtual ~SecretStore() = default;

    /// The secret filed under \a service and \a key, in \a secret.
    virtual Result read(const QString &service, const QString &key, QString *secret) = 0;
    /// Files \a secret under \a service and \a key, replacing an older one.
    virtual Result write(const QString &service, const QString &key, const QString &secret) = 0;
    /// Removes the secret filed under \a service and \a key; NotFound when
    /// there was none.
    virtual Result remove(const QString &service, const QString &key) = 0;
    /// What the store said when the last call was Unavailable.
    virtual QString error() const = 0;
};
