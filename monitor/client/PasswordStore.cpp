#include "client/PasswordStore.h"

#include "client/Notifier.h"
#include "model/NotificationType.h"
#include "model/Session.h"
#include "model/SessionFiles.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"

#include <QDebug>
#include <QFileInfo>

namespace {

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

} // namespace

void PasswordStore::restore(Session *session, const QString &service)
{
    const QString login = session->login();
    if (login.isEmpty())
        return;
    SecretStore &store = Platform::secretStore();
    if (!session->password().isEmpty()) {
        if (store.write(service, login, session->password()) != Result::Done) {
            storeUnavailable(store.error());
            return;
        }
        session->setPasswordInStore(true);
        session->save();
        qDebug() << "The password moved from session.ini to the secret store";
        return;
    }
    QString password;
    const Result read = store.read(service, login, &password);
    if (read == Result::Done) {
        session->setPassword(password);
        session->setPasswordInStore(true);
        return;
    }
    if (!session->logged())
        return; // the sign-in dialog asks for it anyway
    // The user stays signed in: what is recorded is sent all the same (the
    // uploads need no password); the tasks wait for the next sign-in.
    qWarning().noquote() << (read == Result::NotFound ? QStringLiteral("The secret store holds no password for "
                                                                       "this user")
                                                      : "The secret store does not answer (" + store.error() + ")")
                         << "- the password is unknown until the user signs in again";
    Notifier::raise(QStringLiteral("Не удалось получить пароль из хранилища паролей. Войдите снова: меню, "
                                   "«Сменить учетную запись». Запись активности продолжается."),
                    Message);
}

void PasswordStore::keep(Session *session, const QString &service, const QString &previousLogin)
{
    SecretStore &store = Platform::secretStore();
    if (!previousLogin.isEmpty() && previousLogin != session->login())
        store.remove(service, previousLogin);
    const bool stored = store.write(service, session->login(), session->password()) == Result::Done;
    if (!stored)
        storeUnavailable(store.error());
    session->setPasswordInStore(stored);
    session->save();
}

void PasswordStore::forgetAll(const QDir &dataFolder, const QString &service)
{
    // Each user folder is named by its login and holds a session.ini.
    const QStringList folders = dataFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    SecretStore &store = Platform::secretStore();
    for (const QString &login : folders) {
        if (!QFileInfo::exists(dataFolder.filePath(login + QLatin1Char('/') + SessionFile::name)))
            continue;
        if (store.remove(service, login) == Result::Unavailable) {
            qWarning().noquote() << "The secret store does not answer (" + store.error() +
                                        "): no stored password removed";
            return;
        }
    }
}
