#include "client/PasswordStore.h"

#include "client/Notifier.h"
#include "model/NoticeText.h"
#include "model/NotificationType.h"
#include "model/Session.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"

#include <QDebug>
#include <QPointer>

namespace {

using Answer = SecretStore::Answer;
using Result = SecretStore::Result;

/// The fallback is logged once per run, not at every sign-in.
void storeUnavailable(const QString &why)
{
    static bool said = false;
    if (said)
        return;
    said = true;
    qWarning().noquote() << "No secret store answers (" + why +
                                "): the password is kept in session.ini, readable only by its owner";
}

/// Files the session's password in the store; once the store has it,
/// session.ini is written without it. An answer that comes after the user
/// or the password changed is for a session that is no more, and is dropped.
void store(Session *session, const QString &service, const QString &logged)
{
    const QPointer<Session> guarded(session);
    const QString login = session->login();
    const QString password = session->password();
    Platform::secretStore().write(service, login, password, [=](const Answer &answer) {
        if (!guarded || guarded->login() != login || guarded->password() != password)
            return;
        if (answer.result != Result::Done) {
            storeUnavailable(answer.error);
            return;
        }
        guarded->setPasswordInStore(true);
        guarded->save();
        if (!logged.isEmpty())
            qDebug().noquote() << logged;
    });
}

} // namespace

void PasswordStore::restore(Session *session, const QString &service, std::function<void()> answered)
{
    const QString login = session->login();
    if (login.isEmpty()) {
        answered();
        return;
    }
    if (!session->password().isEmpty()) {
        answered();
        store(session, service, QStringLiteral("The password moved from session.ini to the secret store"));
        return;
    }
    const QPointer<Session> guarded(session);
    Platform::secretStore().read(service, login, [guarded, login, answered](const Answer &answer) {
        if (!guarded)
            return;
        // A sign-in meanwhile brought its own password.
        if (guarded->login() != login || !guarded->password().isEmpty()) {
            answered();
            return;
        }
        if (answer.result == Result::Done) {
            guarded->setPassword(answer.secret);
            guarded->setPasswordInStore(true);
            answered();
            return;
        }
        answered();
        if (!guarded->logged())
            return; // the sign-in dialog asks for it anyway
        // The user stays signed in: what is recorded is sent all the same
        // (the uploads need no password); the tasks wait for the next
        // sign-in.
        qWarning().noquote() << (answer.result == Result::NotFound
                                     ? QStringLiteral("The secret store holds no password for this user")
                                     : "The secret store does not answer (" + answer.error + ")")
                             << "- the password is unknown until the user signs in again";
        Notifier::raise(NoticeText::passwordNotKept(), Message);
    });
}

void PasswordStore::keep(Session *session, const QString &service, const QString &previousLogin)
{
    if (!previousLogin.isEmpty() && previousLogin != session->login())
        Platform::secretStore().remove(service, previousLogin, [](const Answer &) {});
    // Until the store has it, session.ini keeps it, as before.
    session->setPasswordInStore(false);
    store(session, service, QString());
}

void PasswordStore::forgetAll(const QDir &dataFolder, const QString &service, int timeoutMs)
{
    SecretStore &secrets = Platform::secretStore();
    for (const QString &login : Session::userLogins(dataFolder)) {
        const Answer answer = SecretStore::waitFor(
            [&](const SecretStore::Callback &done) { secrets.remove(service, login, done); }, timeoutMs);
        if (answer.result == Result::Unavailable) {
            qWarning().noquote() << "The secret store does not answer (" + answer.error +
                                        "): no stored password removed";
            return;
        }
    }
}
