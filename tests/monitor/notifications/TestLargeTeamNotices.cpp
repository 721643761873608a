/*
 * Runs the client against a local service seeded with a 3000-task team and makes every
 * task-description request come back with a failure body. It then checks that the notification
 * manager raises that error notice exactly once. Each notice is closed as soon as it is added, so
 * the check also covers notices that are already gone when later failures arrive. Order matters.
 * The service starts and exports its address before the client is built and logs in, and the
 * manager is installed as notifier before any request goes out.
 */
#include "client/Velmora.h"
#include "notifications/NotificationForm.h"
#include "notifications/NotificationManager.h"
#include "support/Files.h"
#include "support/LargeTeam.h"
#include "support/StandInService.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Used as the manager's beep callback, so no notice makes a sound during the run.
void quiet() {}
} // namespace

// A team of 3000 tasks whose descriptions the service refuses, one by one:
// the user is told once, not once per task, also when the notice is gone
// (it closes by itself after seconds) while the answers are still arriving.
class TestLargeTeamNotices : public QObject
{
    Q_OBJECT

private slots:
    void aRefusalForEveryTaskIsOneNotice()
    {
        QTemporaryDir folder;
        const QString seed = folder.filePath(QStringLiteral("seed.json"));
        // The seed file lives in a temporary folder removed when the test returns; a failed write
        // stops the test before any service starts.
        QVERIFY(Files::write(seed, LargeTeam::seed(3000)));
        StandInService service({QStringLiteral("--seed"), seed});
        // If the service fails to start, its output becomes the failure message.
        QVERIFY2(service.isRunning(), service.output().constData());
        service.exportAddress();
        // Every /api_get_task request gets this failure body; the count is set far above the 3000
        // requests the team produces.
        QVERIFY(service.control(QStringLiteral("/control/fault"),
                                {{QStringLiteral("path"), QStringLiteral("/api_get_task")},
                                 {QStringLiteral("kind"), QStringLiteral("body")},
                                 {QStringLiteral("body"), QStringLiteral("{\"status\":\"fail\",\"message\":"
                                                                         "\"Задача не найдена\"}")},
                                 {QStringLiteral("count"), 100000}}));
        NotificationManager *manager = NotificationManager::instance();
        NotificationManager::setBeep(quiet);
        Notifier::install(manager);
        QSignalSpy added(manager, &NotificationManager::notificationAdded);
        // Closing every shown form whenever a notice is added plays notices that have already
        // closed by themselves, so deduplication cannot count on the first notice still being on
        // screen.
        connect(manager, &NotificationManager::notificationAdded, this, [manager] {
            for (NotificationForm *form : manager->shownForms())
                form->closeAnimated();
        });

        Velmora velmora;
        velmora.setSkipSaveOnExit(true);
        QSignalSpy signedIn(&velmora, &Velmora::loginOk);
        velmora.login(QStringLiteral("big@velmora.local"), QStringLiteral("big"));
        QVERIFY(signedIn.wait(20000));
        velmora.setTeamAndTask(QStringLiteral("30"), QStringLiteral("10000"));
        auto *network = velmora.findChild<QNetworkAccessManager *>();
        QVERIFY(network);
        int finished = 0;
        // Counts every reply of the client's network manager, whatever its outcome.
        connect(network, &QNetworkAccessManager::finished, this, [&finished] { ++finished; });
        velmora.requestTeamsAndTasks();
        // The task list, then one description request a task.
        QTRY_VERIFY_WITH_TIMEOUT(finished >= 3001, 240000);

        const QString refused = QStringLiteral("Ошибка получения данных по задаче: Задача не найдена");
        int raised = 0;
        // Argument 0 of notificationAdded is the notice text; only notices with the refusal text
        // are counted.
        for (const QList<QVariant> &notice : qAsConst(added))
            raised += notice.at(0).toString() == refused ? 1 : 0;
        QCOMPARE(raised, 1);
        // Clears the installed notifier so nothing refers to the manager after this test.
        Notifier::install(nullptr);
    }
};

QTEST_MAIN(TestLargeTeamNotices)
#include "TestLargeTeamNotices.moc"
