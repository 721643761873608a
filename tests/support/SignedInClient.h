#pragma once

// A client for tests of what drives it, without a service: the service
// address leads nowhere, so every upload stays in the activity folder.

#include "client/Notifier.h"
#include "client/Velmora.h"
#include "notifications/NotificationManager.h"
#include "support/TaskRecords.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace SignedInClient {

/// What every such test case sets once: the version the uploads carry, an
/// address that leads nowhere, and the client's notices shown as popups.
inline void setUpTestCase()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1.0"));
    qputenv("VELMORA_SERVICE_URL", "https://127.0.0.1:9");
    Notifier::install(NotificationManager::instance());
}

/// A client over an empty data folder, signed in as \a user, with the team
/// "7" ("Команда") and its task "101" ("Отчёт", due \a deadline); it does
/// not save the session when it goes.
inline std::unique_ptr<Velmora> make(const QString &user, const char *deadline = "")
{
    if (!Velmora::removeFolder(QDir::homePath() + QStringLiteral("/.velmora")))
        return nullptr;
    auto velmora = std::make_unique<Velmora>();
    velmora->setSkipSaveOnExit(true);
    Velmora::Session *session = velmora->session();
    session->load(user, QStringLiteral("pw"));
    session->setTasks(QStringLiteral("7"),
                      {makeTask(QStringLiteral("101"), QStringLiteral("Отчёт"), deadline), pseudoTask()});
    session->setTeams({{QStringLiteral("7"), QStringLiteral("Команда")}});
    return velmora;
}

} // namespace SignedInClient
