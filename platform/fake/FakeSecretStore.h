#pragma once

#include "platform/SecretStore.h"

#include <QList>
#include <QMap>
#include <QPair>

/// A secret store kept in memory. It answers at once; with \a available
/// false like a desktop without one, with \a held true not until answerHeld()
/// (a store waiting for the user to unlock it).
class FakeSecretStore : public SecretStore
{
public:
    void read(const QString &service, const QString &key, Callback done) override
    {
        answer(done, [=] {
            if (!secrets.contains({service, key}))
                return Answer{Result::NotFound, {}, {}};
            return Answer{Result::Done, secrets.value({service, key}), {}};
        });
    }
    void write(const QString &service, const QString &key, const QString &secret, Callback done) override
    {
        answer(done, [=] {
            secrets.insert({service, key}, secret);
            return Answer{Result::Done, {}, {}};
        });
    }
    void remove(const QString &service, const QString &key, Callback done) override
    {
        answer(done, [=] {
            return Answer{secrets.remove({service, key}) > 0 ? Result::Done : Result::NotFound, {}, {}};
        });
    }

    /// Gives the answers held back so far.
    void answerHeld()
    {
        held = false;
        const QList<std::function<void()>> waiting = m_held;
        m_held.clear();
        for (const auto &give : waiting)
            give();
    }

    bool available = true;
    bool held = false;
    QMap<QPair<QString, QString>, QString> secrets;

private:
    void answer(const Callback &done, const std::function<Answer()> &work)
    {
        const auto give = [this, done, work] {
            done(available ? work() : Answer{Result::Unavailable, {}, QStringLiteral("no store in this test")});
        };
        if (held)
            m_held << give;
        else
            give();
    }

    QList<std::function<void()>> m_held;
};
