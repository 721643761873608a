#pragma once

#include <QDir>
#include <QString>

#include <functional>

class Session;

/// Keeps the signed-in user's password in the desktop's secret store
/// (Platform::secretStore()), filed under the service address and the
/// login, and out of session.ini.
///
/// The store answers later (a locked one may ask the user first), and
/// nothing waits for it: until it has taken the password, session.ini keeps
/// it as before. Where no store answers (a bare session without one, a
/// locked store the user declined), the password stays in session.ini,
/// readable only by its owner, as earlier versions kept it; the log says so
/// once. A store that fails later never signs the user out: recording and
/// uploads need no password, and the user can sign in again.
namespace PasswordStore {

/// At start: a password still in session.ini (an earlier version, or a
/// desktop that had no store) moves into the store; an empty one is read
/// from it. \a answered runs once the session's password is what it will
/// be until the next sign-in (at once when there is nothing to read), as
/// long as \a session lives.
void restore(Session *session, const QString &service, std::function<void()> answered);

/// After a sign-in: the session's password goes into the store, and then
/// session.ini keeps none. \a previousLogin, the user signed in before (may
/// be empty), loses their entry when it is another user.
void keep(Session *session, const QString &service, const QString &previousLogin);

/// Removes the entries of every user with a folder in \a dataFolder (before
/// the folder itself goes), waiting at most \a timeoutMs for the store.
void forgetAll(const QDir &dataFolder, const QString &service, int timeoutMs);

} // namespace PasswordStore
