#pragma once

#include "platform/SecretStore.h"

#include <QMap>
#include <QPair>
#include <QStringList>

/// A secret store kept in memory; \a available false makes it answer like a
/// desktop without one. Records every call.
class FakeSecretStore : public SecretStore
{
public:
    Result read(const QString &service, const QString &key, QString *secret) override
    {
        calls << QStringLiteral("read ") + key;
        if (!available)
            return Result::Unavailable;
        if (!secrets.contains({service, key}))
            return Result::NotFound;
        *secret = secrets.value({service, key});
        return Result::Done;
    }
    Result write(const QString &service, const QString &key, const QString &secret) override
    {
        calls << QStringLiteral("write ") + key;
        if (!available)
            return Result::Unavailable;
        secrets.insert({service, key}, secret);
        return Result::Done;
    }
    Result remove(const QString &service, const QString &key) override
    {
        calls << QStringLiteral("remove ") + key;
        if (!available)
            return Result::Unavailable;
        return secrets.remove({service, key}) > 0 ? Result::Done : Result::NotFound;
    }
    QString error() const override { return QStringLiteral("no store in this test"); }

    bool available = true;
    QMap<QPair<QString, QString>, QString> secrets;
    QStringList calls;
};
