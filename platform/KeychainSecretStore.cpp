#include "platform/KeychainSecretStore.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <memory>

#include <qt5keychain/keychain.h>

namespace {

/// What a job reported, shared with its finished() handler, which may come
/// after the caller stopped waiting.
struct Outcome
{
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString secret;
    QPointer<QEventLoop> waiting;
};

} // namespace

SecretStore::Result KeychainSecretStore::read(const QString &service, const QString &key, QString *secret)
{
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    return run(job, secret);
}

SecretStore::Result KeychainSecretStore::write(const QString &service, const QString &key, const QString &secret)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(secret);
    return run(job);
}

SecretStore::Result KeychainSecretStore::remove(const QString &service, const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    return run(job);
}

SecretStore::Result KeychainSecretStore::run(QKeychain::Job *job, QString *secret)
{
    // Never the plain-text file the library can fall back to: where no store
    // answers, the caller decides what to do.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    const auto outcome = std::make_shared<Outcome>();
    QObject::connect(job, &QKeychain::Job::finished, [outcome](QKeychain::Job *done) {
        outcome->finished = true;
        outcome->error = done->error();
        outcome->errorText = done->errorString();
        if (auto *reading = qobject_cast<QKeychain::ReadPasswordJob *>(done))
            outcome->secret = reading->textData();
        if (outcome->waiting)
            outcome->waiting->quit();
    });

    QEventLoop loop;
    outcome->waiting = &loop;
    QTimer::singleShot(TimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // The store answers through the event loop; input to the windows waits.
    if (!outcome->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    outcome->waiting = nullptr;

    if (!outcome->finished) {
        m_error = QStringLiteral("no answer within %1 s").arg(TimeoutMs / 1000);
        return Result::Unavailable;
    }
    switch (outcome->error) {
    case QKeychain::NoError:
        if (secret)
            *secret = outcome->secret;
        return Result::Done;
    case QKeychain::EntryNotFound:
        return Result::NotFound;
    default:
        m_error = outcome->errorText;
        return Result::Unavailable;
    }
}
