/*
 * Maps the secret store's read, write and remove calls onto QtKeychain jobs. Each public method
 * builds a job for the service, sets the key (and the text for a write), then hands it to run. run
 * translates the finished job's error into an Answer and passes it to the caller's callback.
 */
#include "platform/KeychainSecretStore.h"

#include <qt5keychain/keychain.h>

void KeychainSecretStore::read(const QString &service, const QString &key, Callback done)
{
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    run(job, std::move(done));
}

void KeychainSecretStore::write(const QString &service, const QString &key, const QString &secret, Callback done)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(secret);
    run(job, std::move(done));
}

void KeychainSecretStore::remove(const QString &service, const QString &key, Callback done)
{
    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    run(job, std::move(done));
}

void KeychainSecretStore::run(QKeychain::Job *job, Callback done)
{
    // Never the plain-text file the library can fall back to: where no store
    // answers, the caller decides what to do.
    job->setInsecureFallback(false);
    // The job frees itself after it finishes, so nothing here keeps the pointer once it has
    // started.
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job *finished) {
        Answer answer;
        switch (finished->error()) {
        case QKeychain::NoError:
            answer.result = Result::Done;
            // Only a read job carries text, so answers to writes and removals leave secret empty.
            if (auto *reading = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
                answer.secret = reading->textData();
            break;
        case QKeychain::EntryNotFound:
            answer.result = Result::NotFound;
            break;
        // Every other error leaves result at Answer's default, Unavailable, and passes on the
        // library's own message.
        default:
            answer.error = finished->errorString();
            break;
        }
        done(answer);
    });
    job->start();
}
