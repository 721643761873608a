#include "client/ActivityFolder.h"
#include "client/Notifier.h"
#include "client/RequestSchedule.h"
#include "client/ServiceRequests.h"
#include "client/UpdateInfo.h"
#include "client/Velmora.h"
#include "common/Clock.h"
#include "model/NotificationType.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/Platform.h"
#include "support/CapturedLog.h"
#include "support/Files.h"
#include "support/RaisedNotices.h"
#include "support/StandInService.h"
#include "support/TaskRecords.h"

#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <algorithm>

namespace {

const QString user = QStringLiteral("client@velmora.local");
// Every character the query encoding must carry: "+" (a blank if left as
// it is), "&", "=", "%", "#", a blank and non-ASCII letters.
const QString password = QStringLiteral("Pa+ss&w=rd%2B #Жук");

// The exact body returned for a rejected sign-in; checkReply_data expects this body alone to give
// code 0.
QByteArray envelope()
{
    return QByteArrayLiteral("{\"status\":-1,\"err_msg\":\"Invalid email|pswd|client\"}");
}

// The envelope with one trailing blank, which must no longer be recognised as the rejection
// envelope; the rows expect code 6 for it.
QByteArray envelopeAndOneByte()
{
    QByteArray body = envelope();
    body.append(' ');
    return body;
}

} // namespace

class TestVelmora : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Capture starts before the service and the client exist, so every line they log goes
        // through the password check at the end.
        CapturedLog::install();
        // Uploads carry this version, which uploads() checks, and versions() puts it back after
        // each row.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.1.0"));
        m_service = std::make_unique<StandInService>();
        QVERIFY2(m_service->isRunning(), m_service->output().constData());
        useService();
        // The account gets the test password and membership of teams 17 and 2192, which
        // teamsAndTasks and the other tests rely on.
        QVERIFY(m_service->control(QStringLiteral("/control/account"),
                                   {{QStringLiteral("email"), user}, {QStringLiteral("password"), password}}));
        for (const char *team : {"17", "2192"})
            QVERIFY(m_service->control(
                QStringLiteral("/control/member"),
                {{QStringLiteral("email"), user}, {QStringLiteral("team_id"), QLatin1String(team)}}));
        // Notices go to m_notices instead of the desktop, so tests can read their type and text.
        Notifier::install(&m_notices);
        // Registering the type lets QSignalSpy record the QNetworkReply pointer argument of
        // finished.
        qRegisterMetaType<QNetworkReply *>();
    }

    // Every test starts from a data folder of nothing and a client freshly
    // signed in, so that none depends on what another left behind.
    void init()
    {
        // Each test reads only the requests it caused.
        m_requestMark = m_service->read(QStringLiteral("/control/requests")).size();
        // Removing the whole data folder means no saved session or queued file from an earlier
        // test carries over; the test fails if removal fails.
        QVERIFY(Velmora::removeFolder(QDir::home().filePath(QStringLiteral(".velmora"))));
        m_velmora = std::make_unique<Velmora>();
        // UpdateInfo is a singleton, so it must be pointed again at each new client's data folder.
        UpdateInfo::instance()->init(m_velmora->dataFolder());
        // The spy watches the client's own network manager and exists before the sign-in, so that
        // reply is counted too.
        m_finished = std::make_unique<QSignalSpy>(m_velmora->findChild<QNetworkAccessManager *>(),
                                                  &QNetworkAccessManager::finished);
        QSignalSpy loginOk(m_velmora.get(), &Velmora::loginOk);
        m_velmora->login(user, password);
        QVERIFY(loginOk.wait(20000));
        // Every test starts on team 17 and task 101 unless it changes them.
        m_velmora->setTeamAndTask(QStringLiteral("17"), QStringLiteral("101"));
    }

    void cleanup()
    {
        Clock::reset();
        // Tests that stop the service get it restarted here, and faults they left armed are
        // cleared, so the next init can sign in.
        QVERIFY(m_service->isRunning() || m_service->restart());
        QVERIFY(m_service->control(QStringLiteral("/control/faults/clear"), {}));
        // The spy goes first because it watches a child of the client destroyed on the next line.
        m_finished.reset();
        m_velmora.reset();
    }

    void cleanupTestCase()
    {
        Notifier::install(nullptr);
        CapturedLog::uninstall();
        // The password travels percent-encoded in queries, so both the raw and the encoded form
        // are searched for.
        const QByteArray encoded = QUrl::toPercentEncoding(password);
        for (const QString &line : qAsConst(CapturedLog::lines())) {
            QVERIFY2(!line.contains(password) && !line.contains(QString::fromLatin1(encoded)), qPrintable(line));
        }
        QVERIFY(!CapturedLog::lines().isEmpty()); // the check above saw the log
    }

    void checkReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("error"); // -1: the body may be parsed
        // Each row gives the code Velmora::error must carry for its body, or -1 when checkReply
        // must accept the body.
        QTest::newRow("the invalid-login envelope") << envelope() << 0;
        QTest::newRow("the envelope and one byte more") << envelopeAndOneByte() << 6;
        QTest::newRow("a status of error") << QByteArray("{\"status\":\"error\",\"message\":\"x\"}") << 6;
        QTest::newRow("a status of -1") << QByteArray("{\"status\":-1}") << 6;
        QTest::newRow("an HTML page") << QByteArray("\t<!DOCTYPE html><html></html>") << 4;
        // The database message is given as Windows-1251 bytes, not UTF-8, and checkReply must
        // recognise it in that encoding.
        QTest::newRow("the database error") << QTextCodec::codecForName("Windows-1251")
                                                   ->fromUnicode(QStringLiteral("Не могу соединится с базой данных"))
                                            << 5;
        QTest::newRow("an ordinary answer") << QByteArray("{\"status\":\"ok\"}") << -1;
        // Without the leading tab the same markup is not taken for an error page, so it may be
        // parsed.
        QTest::newRow("HTML without the tab") << QByteArray("<!DOCTYPE html>") << -1;
    }

    void checkReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, error);
        QSignalSpy errors(m_velmora.get(), &Velmora::error);
        // checkReply returns true only for a parseable body and then emits nothing; otherwise
        // exactly one error with the row's code.
        QCOMPARE(m_velmora->checkReply(body), error < 0);
        QCOMPARE(errors.count(), error < 0 ? 0 : 1);
        if (error >= 0)
            QCOMPARE(errors.at(0).at(0).toInt(), error);
    }

    // The password reaches the service exactly as typed.
    void signIn()
    {
        QSignalSpy loginOk(m_velmora.get(), &Velmora::loginOk);
        m_velmora->login(user, password);
        QVERIFY(loginOk.wait(20000));
        QCOMPARE(m_velmora->session()->login(), user);
        QCOMPARE(m_velmora->session()->password(), password);
        QVERIFY(m_velmora->session()->logged());
        const QJsonObject query = lastRequest(QStringLiteral("/api_teams"))[QStringLiteral("query")].toObject();
        QCOMPARE(query[QStringLiteral("password")].toString(), password);
        QCOMPARE(query[QStringLiteral("login")].toString(), user);
    }

    // The query's own characters in a password reach the service as typed;
    // a zero character ends the password, as the service has always had it.
    void signInWithAZeroInThePassword()
    {
        const QString email = QStringLiteral("zero@velmora.local");
        const QString sent = QStringLiteral("a&b=c+d%e");
        QVERIFY(m_service->control(QStringLiteral("/control/account"),
                                   {{QStringLiteral("email"), email}, {QStringLiteral("password"), sent}}));
        Velmora other;
        other.setSkipSaveOnExit(true);
        QSignalSpy loginOk(&other, &Velmora::loginOk);
        // Everything after the zero character is dropped, so the service must record exactly the
        // registered password.
        other.login(email, sent + QChar(0) + QStringLiteral("f"));
        QVERIFY(loginOk.wait(20000));
        QCOMPARE(lastRequest(QStringLiteral("/api_teams"))[QStringLiteral("query")]
                     .toObject()[QStringLiteral("password")]
                     .toString(),
                 sent);
    }

    void signInErrors_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("error");
        QTest::newRow("a wrong password") << QString() << QByteArray() << 0;
        QTest::newRow("the envelope and one byte more") << "body" << envelopeAndOneByte() << 6;
        QTest::newRow("an HTML page") << "html" << QByteArray() << 4;
        QTest::newRow("the database error") << "dberror" << QByteArray() << 5;
        QTest::newRow("the connection dropped") << "close" << QByteArray() << 3;
    }

    void signInErrors()
    {
        QFETCH(QString, fault);
        QFETCH(QByteArray, body);
        QFETCH(int, error);
        if (!fault.isEmpty())
            armFault(QStringLiteral("/api_teams"), fault, QString::fromUtf8(body));
        QSignalSpy errors(m_velmora.get(), &Velmora::error);
        QSignalSpy loginOk(m_velmora.get(), &Velmora::loginOk);
        m_velmora->login(user, fault.isEmpty() ? QStringLiteral("wrong") : password);
        QVERIFY(errors.wait(20000));
        QCOMPARE(errors.at(0).at(0).toInt(), error);
        QCOMPARE(loginOk.count(), 0);
        // A failed sign-in must leave the session of the user signed in by init untouched.
        QCOMPARE(m_velmora->session()->password(), password); // still the signed-in user
    }

    // The task dialog waits for the download: a failed one must say so.
    void teamsAndTasksNetworkFailure()
    {
        armFault(QStringLiteral("/api_teams_tasks"), QStringLiteral("close"), QString());
        QSignalSpy errors(m_velmora.get(), &Velmora::error);
        m_velmora->requestTeamsAndTasks();
        QVERIFY(errors.wait(20000));
        // A dropped connection gives code 3, as the matching row of signInErrors does.
        QCOMPARE(errors.at(0).at(0).toInt(), 3);
    }

    void teamsAndTasks()
    {
        QSignalSpy teamsUpdated(m_velmora->session(), &Session::teamsUpdated);
        QSignalSpy tasksUpdated(m_velmora->session(), &Session::tasksUpdated);
        m_velmora->requestTeamsAndTasks();
        QVERIFY(teamsUpdated.wait(20000));
        // One download gives one teamsUpdated and two tasksUpdated, one for each team of the
        // account.
        QCOMPARE(tasksUpdated.count(), 2);
        const QList<Task> tasks = m_velmora->session()->tasks(QStringLiteral("17"));
        QCOMPARE(tasks.size(), 16);
        QCOMPARE(tasks.last().id, QStringLiteral("0"));
        QCOMPARE(tasks.first().title, QStringLiteral("Сверстать форму входа"));
        QVERIFY(tasks.first().deadline.isValid());
        QCOMPARE(m_velmora->session()->teamName(QStringLiteral("2192")).second, QStringLiteral("Сопровождение"));

        // Descriptions are fetched for every task not cached, except in 2192.
        QTRY_COMPARE_WITH_TIMEOUT(m_velmora->session()->taskInfo(QStringLiteral("101")).title,
                                  QStringLiteral("Сверстать форму входа"), 20000);
        QSet<QString> team17;
        for (const Task &task : tasks) {
            // The pseudo task is left out because it never gets a description request, as
            // noRequestForThePseudoTask checks.
            if (task.id != pseudoTaskId())
                team17 << task.id;
        }
        for (const QString &id : qAsConst(team17))
            QTRY_VERIFY_WITH_TIMEOUT(!m_velmora->session()->taskInfo(id).id.isEmpty(), 20000);
        QSet<QString> requested;
        for (const QJsonValue &entry : requestsSinceMark()) {
            if (entry[QStringLiteral("path")].toString() == QLatin1String("/api_get_task"))
                requested << entry[QStringLiteral("query")][QStringLiteral("task_id")].toString();
        }
        QCOMPARE(requested, team17); // 201, of team 2192 alone, is not asked for

        // A reply cut short changes nothing.
        armFault(QStringLiteral("/api_teams_tasks"), QStringLiteral("body"),
                 QStringLiteral("[{\"id\":\"17\",\"name\":"));
        // A cut-off reply emits no teamsUpdated, so the wait is on the reply itself.
        runAndWait([&] { m_velmora->requestTeamsAndTasks(); });
        QCOMPARE(teamsUpdated.count(), 1);
        QCOMPARE(m_velmora->session()->teams().size(), 2);
    }

    void onlineState()
    {
        QSignalSpy changed(m_velmora.get(), &Velmora::onlineChanged);
        QVERIFY(m_velmora->session()->isOnline());

        // An unresolvable host makes the next request fail on the network, which must turn the
        // client offline with the connection-error text.
        qputenv("VELMORA_SERVICE_URL", "https://host.invalid");
        m_velmora->requestTeamsAndTasks();
        QVERIFY(changed.wait(30000));
        QCOMPARE(changed.last().at(0).toString(), QStringLiteral("Ошибка соединения. "));
        QVERIFY(!m_velmora->session()->isOnline());
        // The service address is restored for the rest of the test.
        useService();

        // Back online; the download asks for every description, and each
        // answer would tell "online" again: wait until they are all in.
        downloadTeams();
        // Exactly one more change follows, the return to online with an empty message, however
        // many description answers arrive.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(0).toString(), QString());

        // Two failures while online say so once; the next success once more.
        // (Stalls past the transfer timeout, and a wait for the two failed
        // downloads themselves: nothing else is in flight then.)
        ServiceRequests::setTransferTimeout(300);
        // Two stalls of 2 s each outlast the 300 ms transfer timeout, so both downloads time out.
        armFault(QStringLiteral("/api_teams_tasks"), QStringLiteral("stall"), QString(), 2, 2);
        const int logged = CapturedLog::lines().size();
        m_velmora->requestTeamsAndTasks();
        m_velmora->requestTeamsAndTasks();
        // Each failed download logs a line starting with "Request: " and its path; two such lines
        // mean both have failed.
        const QRegularExpression failedDownload(QStringLiteral("^Request: .*/api_teams_tasks"));
        QTRY_COMPARE_WITH_TIMEOUT(CapturedLog::lines().mid(logged).filter(failedDownload).size(), 2, 20000);
        // Set back to 0 before any further request, so later requests are not cut at 300 ms.
        ServiceRequests::setTransferTimeout(0);
        // Two failures while online add a single change, from two to three.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.last().at(0).toString(), QString());
        // The next successful download adds the fourth change, back to online.
        runAndWait([&] { m_velmora->requestTeamsAndTasks(); });
        QCOMPARE(changed.count(), 4);
        QVERIFY(m_velmora->session()->isOnline());
    }

    // A reply that is no request of the client's only tells it is online.
    void replyWithoutStage()
    {
        // Starting offline means any reply the client handles must produce exactly one change.
        m_velmora->session()->setOnline(false);
        QSignalSpy changed(m_velmora.get(), &Velmora::onlineChanged);
        QNetworkAccessManager manager;
        QNetworkRequest request(m_service->url(QStringLiteral("/monitor/")));
        QSslConfiguration ssl = request.sslConfiguration();
        ssl.setCaCertificates(ssl.caCertificates() + QSslCertificate::fromPath(m_service->caFile()));
        request.setSslConfiguration(ssl);
        QNetworkReply *reply = manager.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        // The reply came from another manager and carries no stage of the client's, so
        // replyFinished may only mark the client online, with an empty message.
        m_velmora->replyFinished(reply);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString());
        QVERIFY(m_velmora->session()->isOnline());
    }

    void uploads()
    {
        m_velmora->setTeamAndTask(QStringLiteral("17"), QStringLiteral("101"));
        // Counts taken first let the checks look only at the rows this test adds.
        const int activities = m_service->read(QStringLiteral("/control/activities")).size();
        const int screenshots = m_service->read(QStringLiteral("/control/screenshots")).size();
        m_velmora->sendActivity(4);
        QImage screen(640, 360, QImage::Format_RGB32);
        screen.fill(Qt::darkGreen);
        m_velmora->sendScreenshot(screen);
        // Both waits are needed: no queue file left, and no upload still in flight; only then is
        // it checked that no screenshot file remains.
        QTRY_COMPARE_WITH_TIMEOUT(activityFiles().size(), 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_velmora->uploadsInFlight(), 0, 20000);
        QCOMPARE(QDir(activityFolder()).entryList({QStringLiteral("screenshot*")}), QStringList());

        const QJsonArray rows = m_service->read(QStringLiteral("/control/activities"));
        QCOMPARE(rows.size(), activities + 1);
        const QJsonObject row = rows.last().toObject();
        QCOMPARE(row[QStringLiteral("active")].toInt(), 4);
        QCOMPARE(row[QStringLiteral("email")].toString(), user);
        QCOMPARE(row[QStringLiteral("task_id")].toString(), QStringLiteral("101"));
        QCOMPARE(row[QStringLiteral("team_id")].toString(), QStringLiteral("17"));
        QCOMPARE(row[QStringLiteral("version")].toString(), QStringLiteral("1.1.0"));
        const QJsonArray pictures = m_service->read(QStringLiteral("/control/screenshots"));
        QCOMPARE(pictures.size(), screenshots + 1);
        QImage received;
        QVERIFY(received.loadFromData(
            QByteArray::fromBase64(pictures.last()[QStringLiteral("file")].toString().toLatin1())));
        QCOMPARE(received.size(), screen.size());
    }

    // Posts ask the service to acknowledge their headers at once; a service
    // that refuses the expectation (417) keeps that minute waiting, and it
    // goes out with the next ones, which no longer ask.
    void expectContinueUntilRefused()
    {
        m_velmora->setTeamAndTask(QStringLiteral("17"), QStringLiteral("101"));
        const int before = m_service->read(QStringLiteral("/control/activities")).size();
        runAndWait([&] { m_velmora->sendActivity(1); });
        QCOMPARE(lastRequest(QStringLiteral("/api_active2"))[QStringLiteral("expect")].toString(),
                 QStringLiteral("100-continue"));

        // A single 417 answer on /api_active2 refuses the next post's expectation.
        QVERIFY(m_service->control(QStringLiteral("/control/fault"),
                                   {{QStringLiteral("path"), QStringLiteral("/api_active2")},
                                    {QStringLiteral("kind"), QStringLiteral("status")},
                                    {QStringLiteral("status"), 417},
                                    {QStringLiteral("body"), QStringLiteral("Expectation Failed")}}));
        runAndWait([&] { m_velmora->sendActivity(2); });
        // The refused minute stays behind as one queue file.
        QCOMPARE(activityFiles().size(), 1);
        // Minute 0 goes first, then the waiting minute 2, and none of them asks for 100-continue
        // any more; the rows read 1, 0, 2.
        drain();
        QCOMPARE(lastRequest(QStringLiteral("/api_active2"))[QStringLiteral("expect")].toString(), QString());
        QStringList delivered;
        const QJsonArray rows = m_service->read(QStringLiteral("/control/activities"));
        for (int i = before; i < rows.size(); ++i)
            delivered << QString::number(rows.at(i)[QStringLiteral("active")].toInt());
        QCOMPARE(delivered, QStringList({QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2")}));
    }

    // The screenshot path must answer exactly "ok": JSON that says ok keeps
    // the files for a later attempt.
    void screenshotRefusedWithJson()
    {
        // A JSON body saying ok counts as a refusal on the screenshot path, because only a plain
        // "ok" confirms it.
        armFault(QStringLiteral("/api_screenshot"), QStringLiteral("body"), QStringLiteral("{\"status\":\"ok\"}"));
        QImage screen(64, 64, QImage::Format_RGB32);
        screen.fill(Qt::red);
        runAndWait([&] { m_velmora->sendScreenshot(screen); });
        // Both the queue file and its picture are kept, and nothing is left in flight.
        QCOMPARE(activityFiles().size(), 1);
        QCOMPARE(QDir(activityFolder()).entryList({QStringLiteral("screenshot*")}).size(), 1);
        QCOMPARE(m_velmora->uploadsInFlight(), 0);
        // The fault covered one reply, so the drain now sends the kept files.
        drain();
    }

    // With the service gone every minute stays as a file; when it is back,
    // the first confirmed upload pulls the rest, oldest listing first, each
    // telling how long it waited.
    void offlineQueue()
    {
        // A fixed clock makes each file's waiting time exact.
        Clock::setNow(QDateTime(QDate(2026, 12, 10), QTime(10, 0, 0)));
        // With the service stopped, each of the three minutes fails, stays on disk and leaves the
        // client offline.
        m_service->stop();
        for (int active = 1; active <= 3; ++active)
            runAndWait([&] { m_velmora->sendActivity(active); });
        QCOMPARE(activityFiles().size(), 3);
        QVERIFY(!m_velmora->session()->isOnline());
        QStringList listingOrder;
        // QDir::Unsorted gives the raw listing order, which the queue must follow when it drains.
        for (const QString &name :
             QDir(activityFolder()).entryList({QStringLiteral("json*")}, QDir::Files, QDir::Unsorted)) {
            QFile file(QDir(activityFolder()).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            listingOrder
                << QJsonDocument::fromJson(file.readAll())[QStringLiteral("body")][QStringLiteral("active")].toString();
        }

        QVERIFY(m_service->restart());
        const int before = m_service->read(QStringLiteral("/control/activities")).size();
        // Moving the clock 330 s ahead means each waiting file must report past 330, while the new
        // minute reports 0.
        Clock::advance(330 * 1000);
        m_velmora->sendActivity(7);
        QTRY_COMPARE_WITH_TIMEOUT(activityFiles().size(), 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_velmora->uploadsInFlight(), 0, 20000);
        // Reset once the queue is empty, before the rows are read.
        Clock::reset();

        const QJsonArray rows = m_service->read(QStringLiteral("/control/activities"));
        QCOMPARE(rows.size(), before + 4);
        // The new minute arrives first, with past 0, and the three waiting ones follow in listing
        // order.
        QCOMPARE(rows.at(before)[QStringLiteral("active")].toInt(), 7);
        QCOMPARE(rows.at(before)[QStringLiteral("past")].toInt(), 0);
        QStringList sentOrder;
        for (int i = before + 1; i < rows.size(); ++i) {
            sentOrder << QString::number(rows.at(i)[QStringLiteral("active")].toInt());
            QCOMPARE(rows.at(i)[QStringLiteral("past")].toInt(), 330);
        }
        QCOMPARE(sentOrder, listingOrder);
    }

    // The admin moved the service: what was queued for the earlier address
    // arrives at the current one, said once in the log, and the monitor
    // stays online throughout.
    void recordsFollowTheService()
    {
        m_velmora->setTeamAndTask(QStringLiteral("17"), QStringLiteral("101"));
        const QString earlier = QStringLiteral("https://old-service.invalid/velmora");
        // A separate ActivityFolder writes three records aimed at an earlier service address into
        // the client's own activity folder.
        ActivityFolder written;
        written.setPath(activityFolder());
        for (int active = 1; active <= 3; ++active) {
            // uploadBody supplies the session's fields, so only the stored address differs from a
            // normal record.
            QVariantMap body = ServiceRequests::uploadBody(m_velmora->session());
            body.insert(QStringLiteral("active"), QString::number(active));
            written.add({earlier + QStringLiteral("/api_active2"), body, Clock::now(), QByteArray()});
        }
        QCOMPARE(activityFiles().size(), 3);
        QSignalSpy changed(m_velmora.get(), &Velmora::onlineChanged);
        const int before = m_service->read(QStringLiteral("/control/activities")).size();
        const int logged = CapturedLog::lines().size();

        // The drain's minute 0 pulls in the three records written for the earlier address.
        drain();
        const QJsonArray rows = m_service->read(QStringLiteral("/control/activities"));
        QCOMPARE(rows.size(), before + 4);
        QList<int> actives;
        for (int i = before; i < rows.size(); ++i)
            actives << rows.at(i)[QStringLiteral("active")].toInt();
        // Only the arrival of all four is checked here, not their order.
        std::sort(actives.begin(), actives.end());
        QCOMPARE(actives, QList<int>({0, 1, 2, 3}));
        // No online change, and exactly one log line naming both the earlier and the current
        // address.
        QCOMPARE(changed.count(), 0);
        QVERIFY(m_velmora->session()->isOnline());
        QCOMPARE(CapturedLog::lines()
                     .mid(logged)
                     .filter(QStringLiteral("Records written for ") + earlier +
                             QStringLiteral(" go to the current service ") + m_service->baseUrl())
                     .size(),
                 1);
    }

    // A file the service keeps refusing does not hold back those behind it.
    void refusedFileDoesNotBlockTheQueue()
    {
        // The three minutes sent for task 999 are later refused.
        m_velmora->setTeamAndTask(QStringLiteral("17"), QStringLiteral("999")); // not a task of the account
        // The next three posts have their connection dropped, so those minutes stay queued.
        armFault(QStringLiteral("/api_active2"), QStringLiteral("close"), QString(), 3);
        for (int i = 0; i < 3; ++i)
            runAndWait([&] { m_velmora->sendActivity(1); });
        m_velmora->setTeamAndTask(QStringLiteral("17"), QStringLiteral("101"));
        // Two minutes for task 101 are queued the same way, making five files in all.
        armFault(QStringLiteral("/api_active2"), QStringLiteral("close"), QString(), 2);
        for (int i = 0; i < 2; ++i)
            runAndWait([&] { m_velmora->sendActivity(2); });
        QCOMPARE(activityFiles().size(), 5);

        // Minute 3 succeeds and starts the drain; the two task 101 files go, and the three refused
        // ones stay whatever their position.
        m_velmora->sendActivity(3);
        // Only the three refused ones remain, whatever their place in the listing.
        QTRY_COMPARE_WITH_TIMEOUT(activityFiles().size(), 3, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_velmora->uploadsInFlight(), 0, 20000);
        // The refused files are removed by hand, as the queue would go on trying them.
        for (const QString &name : activityFiles())
            QFile::remove(QDir(activityFolder()).filePath(name));
    }

    void stalledRequestTimesOut()
    {
        // A 500 ms timeout against a 3 s stall makes the one post time out.
        ServiceRequests::setTransferTimeout(500);
        armFault(QStringLiteral("/api_active2"), QStringLiteral("stall"), QString(), 1, 3);
        QSignalSpy changed(m_velmora.get(), &Velmora::onlineChanged);
        runAndWait([&] { m_velmora->sendActivity(5); });
        ServiceRequests::setTransferTimeout(0);
        // The timed-out upload is no longer in flight, its minute is kept on disk, and the client
        // went offline once.
        QCOMPARE(m_velmora->uploadsInFlight(), 0);
        QCOMPARE(activityFiles().size(), 1);
        QCOMPARE(changed.count(), 1);
        drain();
    }

    void untrustedCertificate()
    {
        const int logged = CapturedLog::lines().size();
        qunsetenv("VELMORA_CA_FILE");
        Velmora untrusting;
        untrusting.setSkipSaveOnExit(true);
        qputenv("VELMORA_CA_FILE", m_service->caFile().toLocal8Bit());
        QSignalSpy finished(untrusting.findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished);
        QSignalSpy loginOk(&untrusting, &Velmora::loginOk);
        QSignalSpy errors(&untrusting, &Velmora::error);
        QSignalSpy changed(&untrusting, &Velmora::onlineChanged);
        // Starting online means the failure must show as exactly one change.
        untrusting.session()->setOnline(true);
        untrusting.login(user, password);
        QVERIFY(finished.wait(20000));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toInt(), int(Velmora::Untrusted));
        // The user is told what an admin can act on; the log names the
        // certificate and why it failed.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(),
                 QStringLiteral("Сертификат сервера 127.0.0.1:%1 не является доверенным. ")
                     .arg(QUrl(m_service->baseUrl()).port()));
        const QStringList log = CapturedLog::lines().mid(logged);
        // The log needs one line naming the refused URL and at least one detail line naming the
        // certificate and its issuer.
        QCOMPARE(log.filter(QRegularExpression(QStringLiteral("^SSL errors, request refused: https://"))).size(), 1);
        QVERIFY2(!log.filter(QRegularExpression(QStringLiteral("^  The issuer certificate of a locally looked up "
                                                               "certificate could not be found - certificate of "
                                                               "\".+\", issued by \".+\"$")))
                      .isEmpty(),
                 qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(loginOk.count(), 0);
        QVERIFY(!untrusting.session()->isOnline());
    }

    void timeSync()
    {
        Session *session = m_velmora->session();
        // The next two /api_get_active requests get minutes as strings: 90 active, 125 in total
        // and 30 for the id asked about.
        armFault(QStringLiteral("/api_get_active"), QStringLiteral("body"),
                 QStringLiteral("{\"today_active\":\"90\",\"today_total\":\"125\",\"today_task\":\"30\"}"), 2);
        runAndWait([&] { m_velmora->requestActiveTime(QStringLiteral("17")); });
        // 90 minutes read as 1:30, 125 as 2:05, and the 30 is stored as 0:30 under id 17.
        QCOMPARE(session->todayActivetime(), QTime(1, 30));
        QCOMPARE(session->todayWorktime(), QTime(2, 5));
        QCOMPARE(session->shownWorkTime(), QTime(2, 5));
        QCOMPARE(session->todayActiveTime(QStringLiteral("17")), QTime(0, 30));

        // Asking for the pseudo id 0 must leave the stored 0:10 of id 17 alone, give 0 no time,
        // and send no task_id at all.
        session->setTaskActiveTime(QStringLiteral("17"), QTime(0, 10));
        runAndWait([&] { m_velmora->requestActiveTime(QStringLiteral("0")); });
        QCOMPARE(session->todayActiveTime(QStringLiteral("17")), QTime(0, 10));
        QCOMPARE(session->todayActiveTime(QStringLiteral("0")), QTime(0, 0));
        QVERIFY(!lastRequest(QStringLiteral("/api_get_active"))[QStringLiteral("query")].toObject().contains(
            QStringLiteral("task_id")));
    }

    void taskDetails()
    {
        // The descriptions are cached first, so the fault is spent only by the explicit request.
        downloadTeams();
        QSignalSpy updated(m_velmora.get(), &Velmora::taskInfoUpdated);
        // The reply names id 555, so it is stored under 555 and the cached description of 101
        // stays.
        armFault(QStringLiteral("/api_get_task"), QStringLiteral("body"),
                 QStringLiteral("{\"status\":\"ok\",\"message\":{\"id\":\"555\",\"title\":\"Другая\",\"deadline\":"
                                "\"2026-12-24 18:30:00\",\"files\":[{\"id\":7,\"size\":2048}],\"texts\":[{\"page\":"
                                "\"http://example.com/a b\",\"keywords\":[{\"keyword\":\"к\"}]}]}}"));
        runAndWait([&] { m_velmora->requestTaskInfo(QStringLiteral("101")); });
        QCOMPARE(updated.count(), 1);
        const TaskInfo stored = m_velmora->session()->taskInfo(QStringLiteral("555"));
        QCOMPARE(stored.title, QStringLiteral("Другая"));
        QCOMPARE(stored.deadline, QDateTime(QDate(2026, 12, 24), QTime(18, 30)));
        QCOMPARE(stored.files.at(0).size, QStringLiteral("2048"));
        QCOMPARE(stored.texts.at(0).keywords.at(0).keyword, QStringLiteral("к"));
        // A page address containing a blank must still give a valid URL.
        QVERIFY(stored.texts.at(0).page.isValid());
        QCOMPARE(m_velmora->session()->taskInfo(QStringLiteral("101")).title, QStringLiteral("Сверстать форму входа"));

        // A fail status raises a notice that ends with the service's message.
        armFault(QStringLiteral("/api_get_task"), QStringLiteral("body"),
                 QStringLiteral("{\"status\":\"fail\",\"message\":\"Нет доступа\"}"));
        runAndWait([&] { m_velmora->requestTaskInfo(QStringLiteral("101")); });
        QCOMPARE(m_notices.notices.last().text, QStringLiteral("Ошибка получения данных по задаче: Нет доступа"));

        // A failed request still answers, with what the cache holds.
        armFault(QStringLiteral("/api_get_task"), QStringLiteral("close"));
        // A dropped connection still emits taskInfoUpdated, with the cached description of 101.
        runAndWait([&] { m_velmora->requestTaskInfo(QStringLiteral("101")); });
        QCOMPARE(updated.count(), 2);
        QCOMPARE(updated.last().at(0).value<TaskInfo>().title, QStringLiteral("Сверстать форму входа"));
        // A last successful request puts the client back online after the dropped one.
        runAndWait([&] { m_velmora->requestTeamsAndTasks(); }); // back online
    }

    void noRequestForThePseudoTask()
    {
        // For the pseudo id nothing is requested, so after the version request only the sign-in
        // and the version file appear since the mark.
        m_velmora->requestTaskInfo(QStringLiteral("0"));
        waitForVersion();
        QCOMPARE(pathsSinceMark(), (QStringList{"/api_teams", "/monitor/talv.version"}));
    }

    // What the monitor asks for on its own: the day's times and the version
    // at once, then the teams every minute, the times every 29 minutes and
    // the version every hour.
    void requestSchedule()
    {
        // The first path after the mark is init's sign-in; right after start, the day's times and
        // then the version must follow.
        RequestSchedule schedule(m_velmora.get());
        QSignalSpy times(m_velmora->session(), &Session::timeUpdated);
        schedule.start();
        waitForVersion();
        QTRY_VERIFY_WITH_TIMEOUT(pathsSinceMark().contains(QStringLiteral("/api_get_active")), 20000);
        QCOMPARE(pathsSinceMark().mid(1, 2), (QStringList{"/api_get_active", "/monitor/talv.version"}));
        const struct
        {
            const char *name;
            int interval;
        } timers[] = {{"commentsTimer", 60000}, {"syncTimer", 1740000}, {"updateCheckTimer", 3600000}};
        for (const auto &expected : timers) {
            const auto *timer = schedule.findChild<QTimer *>(QLatin1String(expected.name));
            QVERIFY2(timer && timer->isActive() && timer->interval() == expected.interval, expected.name);
        }
    }

    void deadlineRequests_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QJsonValue>("sentTime");
        // The dialog's default of 23:59 leaves dl_time out entirely; any other time is sent as
        // hours and minutes.
        QTest::newRow("the dialog's initial 23:59 sends no time") << QTime(23, 59) << QJsonValue();
        QTest::newRow("23:58 is sent") << QTime(23, 58) << QJsonValue(QStringLiteral("23:58"));
    }

    void deadlineRequests()
    {
        QFETCH(QTime, time);
        QFETCH(QJsonValue, sentTime);
        m_velmora->setTeamAndTask(QStringLiteral("17"), QStringLiteral("101"));
        runAndWait(
            [&] { m_velmora->requestDeadlineChange(QDate(2026, 12, 31), QStringLiteral("Нужно + время"), time); });
        QCOMPARE(m_notices.notices.last().text, QStringLiteral("Запрос на продление задачи успешно отправлен"));
        const QJsonObject row = m_service->read(QStringLiteral("/control/deadline_requests")).last().toObject();
        QCOMPARE(row[QStringLiteral("dl_date")].toString(), QStringLiteral("2026-12-31"));
        QCOMPARE(row[QStringLiteral("dl_time")], sentTime);
        QCOMPARE(row[QStringLiteral("message")].toString(), QStringLiteral("Нужно + время"));
    }

    void versions_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("available");
        QTest::newRow("1.1.1 is offered") << "1.1.0"
                                          << "1.1.1" << true;
        QTest::newRow("1.10.0 is offered to 1.9.0") << "1.9.0"
                                                    << "1.10.0" << true;
        QTest::newRow("the same version is not offered") << "1.1.0"
                                                         << "1.1.0" << false;
    }

    void versions()
    {
        QFETCH(QString, installed);
        QFETCH(QString, offered);
        QFETCH(bool, available);
        QCoreApplication::setApplicationVersion(installed);
        // The raw version file is a two-entry list, a download entry and a version entry, so
        // updateInfo must hold both.
        const QString versionFile = QStringLiteral("[{\"name\":\"TALV\",\"url\":\"https://x/TALV\"},{\"version\":\"") +
                                    offered + QStringLiteral("\"}]");
        QVERIFY(m_service->control(QStringLiteral("/control/version"), {{QStringLiteral("raw"), versionFile}}));
        QSignalSpy updateAvailable(m_velmora.get(), &Velmora::updateAvailable);
        const int notices = m_notices.notices.size();
        runAndWait([&] { m_velmora->requestVersion(); });
        // The installed version is put back before any check, so a failed compare cannot leave it
        // changed.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.1.0"));
        QCOMPARE(updateAvailable.count(), 1);
        // updateAvailable is emitted once either way and is true only for a newer offer; a notice,
        // of type UpdateAvailable with the offer as text, comes only then.
        QCOMPARE(updateAvailable.at(0).at(0).toBool(), available);
        QCOMPARE(UpdateInfo::instance()->version(), offered);
        QCOMPARE(UpdateInfo::instance()->updateInfo().size(), 2);
        QCOMPARE(m_notices.notices.size(), notices + (available ? 1 : 0));
        if (available) {
            QCOMPARE(m_notices.notices.last().type, int(UpdateAvailable));
            QCOMPARE(m_notices.notices.last().text, offered);
        }
    }

    void newerVersions_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("newer");
        const auto row = [](const char *name, const QString &installed, const QString &offered, bool newer) {
            QTest::newRow(name) << installed << offered << newer;
        };
        row("a later patch", "1.1.0", "1.1.1", true);
        row("an earlier patch", "1.1.1", "1.1.0", false);
        row("1.10.0 after 1.9.0", "1.9.0", "1.10.0", true);
        row("1.9.0 before 1.10.0", "1.10.0", "1.9.0", false);
        row("1.1.10 after 1.1.9", "1.1.9", "1.1.10", true);
        // Dotted numbers compare part by part, with missing parts counting as zero, so 1.1 equals
        // 1.1.0 and 1.01 equals 1.1.
        row("2.0 after 1.99.99", "1.99.99", "2.0", true);
        row("the same version", "1.1.0", "1.1.0", false);
        row("the same version with a part less", "1.1.0", "1.1", false);
        row("the same version with a part more", "1.1", "1.1.0", false);
        row("the same version with two zero parts more", "1", "1.0.0", false);
        row("a leading zero is the same number", "1.01", "1.1", false);
        row("a fourth part counts", "1.1.0", "1.1.0.1", true);
        row("parts of nine digits", "1.999999999", "2.0", true);
        // Anything else compares as text, as before.
        row("a suffix compares as text", "1.1.0", "1.1.0-rc1", true);
        // As text, "1.9.0" is after "1.10.0-rc1", because '9' sorts above '1' at the third
        // character, so it counts as newer.
        row("text before a suffix", "1.10.0-rc1", "1.9.0", true);
        // Ten digits are not read as a number; as text the longer "1.1000000000" is after "1.1".
        row("a part of ten digits is text", "1.1", "1.1000000000", true);
        // With the line feed the offer is text, and "1.10\n" sorts before "1.9", so it is not
        // newer.
        row("a trailing line feed is text", "1.9", "1.10\n", false);
        row("digits of another script are text", "1.1", QStringLiteral("1.\u0662"), true);
        // An empty offer is never newer.
        row("an empty offer", "1.1.0", "", false);
    }

    void newerVersions()
    {
        QFETCH(QString, installed);
        QFETCH(QString, offered);
        QFETCH(bool, newer);
        // The offered version comes first, the installed one second.
        QCOMPARE(UpdateInfo::isNewer(offered, installed), newer);
    }

    // Ids with characters a writer must escape reach the service whole, from
    // the queue too: a NUL once cut the file, which was then deleted unsent.
    void hostileTextsAreSentWhole_data()
    {
        QTest::addColumn<QString>("taskId");
        // The explicit length of 4 keeps the NUL and the "1" after it inside the id.
        QTest::newRow("NUL") << QString::fromUtf8("10\0"
                                                  "1",
                                                  4);
        QTest::newRow("line feed, quote, backslash") << QStringLiteral("1\n\"0\\1");
        QTest::newRow("other control characters") << QStringLiteral("\x01\x1f\x7f");
        QTest::newRow("beyond the BMP") << QStringLiteral("\U0001F600 задача");
    }

    void hostileTextsAreSentWhole()
    {
        QFETCH(QString, taskId);
        QVERIFY(
            m_service->control(QStringLiteral("/control/task"),
                               {{QStringLiteral("id"), taskId}, {QStringLiteral("team_id"), QStringLiteral("17")}}));
        m_velmora->setTeamAndTask(QStringLiteral("17"), taskId);
        const int before = m_service->read(QStringLiteral("/control/activities")).size();
        const int screenshotsBefore = m_service->read(QStringLiteral("/control/screenshots")).size();
        // With the service stopped, both minutes and the screenshot are written to queue files
        // before any is sent.
        m_service->stop();
        QImage screen(32, 32, QImage::Format_RGB32);
        screen.fill(Qt::blue);
        runAndWait([&] { m_velmora->sendActivity(1); });
        runAndWait([&] { m_velmora->sendScreenshot(screen); });
        runAndWait([&] { m_velmora->sendActivity(2); });
        QCOMPARE(activityFiles().size(), 3);
        QVERIFY(m_service->restart());
        // Switching back first sends the drain's minute under 101, so exactly two rows must carry
        // the hostile id.
        m_velmora->setTeamAndTask(QStringLiteral("17"), QStringLiteral("101"));
        drain();

        const QJsonArray rows = m_service->read(QStringLiteral("/control/activities"));
        int sent = 0;
        for (int i = before; i < rows.size(); ++i)
            sent += rows.at(i)[QStringLiteral("task_id")].toString() == taskId ? 1 : 0;
        QCOMPARE(sent, 2);
        const QJsonArray pictures = m_service->read(QStringLiteral("/control/screenshots"));
        QCOMPARE(pictures.size(), screenshotsBefore + 1);
        QCOMPARE(pictures.last()[QStringLiteral("task_id")].toString(), taskId);
        QCOMPARE(QDir(activityFolder()).entryList({QStringLiteral("screenshot*")}), QStringList());
        QVERIFY(m_service->control(QStringLiteral("/control/task/remove"), {{QStringLiteral("id"), taskId}}));
    }

    // A queue file that cannot be read is kept aside with its screenshot,
    // never deleted and never tried again; a screenshot left without its file
    // is kept aside too once the queue is empty.
    void unreadableQueueFilesAreSetAside()
    {
        const QDir folder(activityFolder());
        const QString damagedName = QStringLiteral("json10-12-2026-10-00-00.abcdef");
        // The damaged file is JSON cut short and ending in bytes that are not UTF-8; its fileName
        // names the screenshot beside it, and a second screenshot has no queue file at all.
        const QByteArray damaged = "{\"body\":{\"fileName\":\"" + folder.absolutePath().toUtf8() +
                                   "/screenshot10-12-2026-10-00-00.jpg\"},\"ap\xff\xfe";
        for (const auto &file :
             {qMakePair(damagedName, damaged),
              qMakePair(QStringLiteral("screenshot10-12-2026-10-00-00.jpg"), QByteArray("jpeg")),
              qMakePair(QStringLiteral("screenshot09-12-2026-10-00-00.jpg"), QByteArray("orphan"))}) {
            QFile out(folder.filePath(file.first));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file.second);
        }
        drain();
        // All three end up under damaged: the unreadable file, its screenshot and the orphan.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(folder.filePath(QStringLiteral("damaged"))).entryList(QDir::Files).size(), 3,
                                  20000);
        QFile kept(folder.filePath(QStringLiteral("damaged/") + damagedName));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The set-aside file keeps its bytes exactly.
        QCOMPARE(kept.readAll(), damaged);
        QCOMPARE(folder.entryList({QStringLiteral("screenshot*")}), QStringList());
        QVERIFY(QDir(folder.filePath(QStringLiteral("damaged"))).removeRecursively());
    }

    // A reply that cannot be read changes nothing it would have changed; log
    // lines quote a few kilobytes of a body and its size.
    void unreadableRepliesChangeNothing()
    {
        downloadTeams();
        Session *session = m_velmora->session();
        // Known times are set, and each unreadable body (a list, text that is not JSON, an empty
        // object) must leave them as they are.
        session->setTodayTotal(QTime(2, 5));
        session->setTodayActive(QTime(1, 30));
        for (const QString &body : {QStringLiteral("[]"), QStringLiteral("не JSON"), QStringLiteral("{}")}) {
            armFault(QStringLiteral("/api_get_active"), QStringLiteral("body"), body);
            runAndWait([&] { m_velmora->requestActiveTime(QStringLiteral("101")); });
            QCOMPARE(session->todayWorktime(), QTime(2, 5));
            QCOMPARE(session->todayActivetime(), QTime(1, 30));
        }

        const QVariantList updateInfo = UpdateInfo::instance()->updateInfo();
        // A version file that is an object rather than a list must leave updateInfo unchanged.
        QVERIFY(m_service->control(QStringLiteral("/control/version"), {{QStringLiteral("raw"), "{\"version\":1}"}}));
        runAndWait([&] { m_velmora->requestVersion(); });
        QCOMPARE(UpdateInfo::instance()->updateInfo(), updateInfo);

        // A message that is a string rather than an object must not replace the cached
        // description.
        armFault(QStringLiteral("/api_get_task"), QStringLiteral("body"),
                 QStringLiteral("{\"status\":\"ok\",\"message\":\"not a task\"}"));
        runAndWait([&] { m_velmora->requestTaskInfo(QStringLiteral("101")); });
        QCOMPARE(session->taskInfo(QStringLiteral("101")).title, QStringLiteral("Сверстать форму входа"));

        // A reply above the limit is not read at all.
        const QList<Team> teams = session->teams();
        const QList<Task> tasks = session->tasks(QStringLiteral("17"));
        QSignalSpy errors(m_velmora.get(), &Velmora::error);
        // With a 100-byte limit the teams reply is not read: teams and tasks stay, one error is
        // emitted, the client stays online and one log line names the limit.
        ServiceRequests::setReplyLimit(100);
        const int logged = CapturedLog::lines().size();
        runAndWait([&] { m_velmora->requestTeamsAndTasks(); });
        ServiceRequests::setReplyLimit(0);
        QCOMPARE(session->teams(), teams);
        QVERIFY(session->tasks(QStringLiteral("17")) == tasks);
        QCOMPARE(errors.count(), 1);
        QVERIFY(session->isOnline());
        QCOMPARE(CapturedLog::lines().mid(logged).filter(QStringLiteral("larger than 100 bytes")).size(), 1);

        // Padding of 7000 blanks makes the body longer than the log quotes: the line stays under
        // 4200 characters but states the full size.
        const QString padded =
            QStringLiteral("{\"today_active\":\"90\",\"today_total\":\"125\"}") + QString(7000, QLatin1Char(' '));
        armFault(QStringLiteral("/api_get_active"), QStringLiteral("body"), padded);
        runAndWait([&] { m_velmora->requestActiveTime(QStringLiteral("101")); });
        const QStringList lines = CapturedLog::lines().mid(logged).filter(QStringLiteral("time sync : "));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().size() < 4200);
        QVERIFY2(lines.first().contains(QStringLiteral("(%1 bytes in all)").arg(padded.size())),
                 qPrintable(lines.first().right(40)));
        QCOMPARE(session->todayWorktime(), QTime(2, 5));
    }

    // With the activity folder unwritable (a file stands in its place),
    // minutes and screenshots wait in memory under one notice; once it can be
    // written again they all go, each with its own time, under one more.
    void unwritableReportsWaitInMemory()
    {
        m_velmora->setTeamAndTask(QStringLiteral("17"), QStringLiteral("101"));
        // A plain file in place of the activity folder makes every queue write fail.
        QVERIFY(QDir(activityFolder()).removeRecursively());
        QFile blocker(activityFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const int notices = m_notices.notices.size();
        const int before = m_service->read(QStringLiteral("/control/activities")).size();
        const int screenshots = m_service->read(QStringLiteral("/control/screenshots")).size();

        Clock::setNow(QDateTime(QDate(2026, 12, 10), QTime(10, 0, 0)));
        QImage screen(32, 32, QImage::Format_RGB32);
        screen.fill(Qt::yellow);
        m_velmora->sendActivity(1);
        Clock::advance(60 * 1000);
        m_velmora->sendScreenshot(screen);
        m_velmora->sendActivity(2);
        QCOMPARE(m_velmora->uploadsInFlight(), 0);
        // The two minutes and the screenshot wait in memory under a single notice.
        QCOMPARE(m_notices.notices.size(), notices + 1);

        // Once the blocker is gone, the next minute can be written and pulls the reports from
        // memory after it.
        QVERIFY(QFile::remove(activityFolder()));
        Clock::advance(60 * 1000);
        m_velmora->sendActivity(3);
        QTRY_COMPARE_WITH_TIMEOUT(activityFiles().size(), 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_velmora->uploadsInFlight(), 0, 20000);
        Clock::reset();
        QCOMPARE(m_notices.notices.size(), notices + 2);
        QCOMPARE(m_notices.notices.last().text, QStringLiteral("Запись активности снова сохраняется на диск"));

        const QJsonArray rows = m_service->read(QStringLiteral("/control/activities"));
        QMap<int, int> pastByActive;
        for (int i = before; i < rows.size(); ++i)
            pastByActive.insert(rows.at(i)[QStringLiteral("active")].toInt(),
                                rows.at(i)[QStringLiteral("past")].toInt());
        // Minute 1 was made at 10:00 and sent at 10:02, so 120; the screenshot and minute 2 at
        // 10:01, so 60; minute 3, so 0.
        QCOMPARE(pastByActive, (QMap<int, int>{{1, 120}, {2, 60}, {3, 0}}));
        const QJsonArray pictures = m_service->read(QStringLiteral("/control/screenshots"));
        QCOMPARE(pictures.size(), screenshots + 1);
        QCOMPARE(pictures.last()[QStringLiteral("past")].toInt(), 60);
        QCOMPARE(QDir(activityFolder()).entryList({QStringLiteral("screenshot*")}), QStringList());
    }

    // A description the service refused is asked for again only once its
    // task changed or an hour has passed.
    void refusedDescriptionsAreNotAskedEveryMinute()
    {
        downloadTeams();
        // Task 901's description requests will all fail, through a fault covering 100 replies; its
        // last_comment marks when the task last changed.
        QVERIFY(m_service->control(QStringLiteral("/control/task"),
                                   {{QStringLiteral("id"), QStringLiteral("901")},
                                    {QStringLiteral("team_id"), QStringLiteral("17")},
                                    {QStringLiteral("title"), QStringLiteral("Без описания")},
                                    {QStringLiteral("last_comment"), QStringLiteral("2026-12-09 10:00:00")}}));
        // Every answer for 901 is logged once.
        const auto asked = [] { return CapturedLog::lines().filter(QStringLiteral("TaskInfo for 901:")).size(); };
        // Replies come back in order, so waiting for the version reply also waits for the
        // descriptions the download asked for.
        const auto download = [this] {
            runAndWait([&] { m_velmora->requestTeamsAndTasks(); });
            // A request sent after the descriptions it started comes back
            // after them.
            waitForVersion();
        };
        // Every other description is cached by now: only 901 is asked for.
        armFault(QStringLiteral("/api_get_task"), QStringLiteral("body"),
                 QStringLiteral("{\"status\":\"fail\",\"message\":\"Нет доступа\"}"), 100);
        // The clock stands at 10:00 of the day after last_comment, so the first download asks
        // once.
        Clock::setNow(QDateTime(QDate(2026, 12, 10), QTime(10, 0)));
        const int before = asked();
        download();
        QTRY_COMPARE_WITH_TIMEOUT(asked(), before + 1, 20000);
        // Three more downloads, each a minute later, must not ask again.
        for (int minute = 1; minute <= 3; ++minute) {
            Clock::advance(60 * 1000);
            download();
        }
        QCOMPARE(asked(), before + 1);

        // A later last_comment counts as a change of the task: the next download asks once more,
        // and the one after does not.
        QVERIFY(m_service->control(QStringLiteral("/control/task"),
                                   {{QStringLiteral("id"), QStringLiteral("901")},
                                    {QStringLiteral("team_id"), QStringLiteral("17")},
                                    {QStringLiteral("last_comment"), QStringLiteral("2026-12-10 10:02:00")}}));
        download();
        QTRY_COMPARE_WITH_TIMEOUT(asked(), before + 2, 20000);
        download();
        QCOMPARE(asked(), before + 2);
        // Once an hour has passed, it asks again.
        Clock::advance(3600 * 1000);
        download();
        QTRY_COMPARE_WITH_TIMEOUT(asked(), before + 3, 20000);
        Clock::reset();
        QVERIFY(m_service->control(QStringLiteral("/control/faults/clear"), {}));
        QVERIFY(m_service->control(QStringLiteral("/control/task/remove"),
                                   {{QStringLiteral("id"), QStringLiteral("901")}}));
        runAndWait([&] { m_velmora->requestTeamsAndTasks(); });
    }

    // Another user signs in on the same monitor: the first user's state is
    // saved for their return, and none of it shows for the second.
    void anotherAccountStartsClean()
    {
        Session *session = m_velmora->session();
        runAndWait([&] { m_velmora->requestTeamsAndTasks(); });
        QVERIFY(!session->teams().isEmpty());
        session->setTeamID(QStringLiteral("17"));
        session->setTaskID(QStringLiteral("101"));
        // A work minute and an active minute give the first user recorded time to compare later.
        session->addWorkMinute();
        session->addActiveMinute();
        const QTime worked = session->todayWorktime();

        QSignalSpy loginOk(m_velmora.get(), &Velmora::loginOk);
        // The same Session object now belongs to the second user and must show none of the first
        // user's teams, ids or times.
        m_velmora->login(QStringLiteral("demo@velmora.local"), QStringLiteral("demo"));
        QVERIFY(loginOk.wait(20000));
        QCOMPARE(session->login(), QStringLiteral("demo@velmora.local"));
        QVERIFY(session->teams().isEmpty());
        QVERIFY(session->tasks(QStringLiteral("17")).isEmpty());
        QCOMPARE(session->teamID(), QString());
        QCOMPARE(session->taskID(), QString());
        QCOMPARE(session->todayWorktime(), QTime(0, 0));
        QCOMPARE(session->todayActiveTime(QStringLiteral("101")), QTime(0, 0));

        // Signing back in as the first user restores the saved team, task, worked time and teams.
        m_velmora->login(user, password);
        QVERIFY(loginOk.wait(20000));
        QCOMPARE(session->teamID(), QStringLiteral("17"));
        QCOMPARE(session->taskID(), QStringLiteral("101"));
        QCOMPARE(session->todayWorktime(), worked);
        QVERIFY(!session->teams().isEmpty());
    }

    // At start the password comes from the secret store, later: the
    // requests that carry it wait for it, and none goes out without it.
    void requestsWaitForThePassword()
    {
        // Marked as kept in the store, the password is left out of the session that is saved when
        // the client is destroyed.
        m_velmora->session()->setPasswordInStore(true);
        m_velmora.reset(); // session.ini keeps no password
        auto fake = std::make_unique<FakeSecretStore>();
        FakeSecretStore *store = fake.get();
        // held makes the store keep its answer until answerHeld() is called.
        store->held = true;
        // The secret is keyed by the service URL and the user.
        store->secrets.insert({Velmora::serviceUrl(), user}, password);
        Platform::setSecretStore(std::move(fake));
        // The guard puts the default store back however the test ends.
        const auto restoreStore = qScopeGuard([] { Platform::setSecretStore(nullptr); });
        m_velmora = std::make_unique<Velmora>();
        m_finished = std::make_unique<QSignalSpy>(m_velmora->findChild<QNetworkAccessManager *>(),
                                                  &QNetworkAccessManager::finished);
        QCOMPARE(m_velmora->session()->password(), QString());
        // The mark is taken after the new client starts, so only requests made from here on count.
        m_requestMark = m_service->read(QStringLiteral("/control/requests")).size(); // after the sign-in

        m_velmora->requestTeamsAndTasks();
        m_velmora->requestActiveTime(QStringLiteral("101"));
        // The second teams request joins the waiting one, so only one /api_teams_tasks goes out
        // once the password arrives.
        m_velmora->requestTeamsAndTasks(); // one of a kind waits
        waitForVersion();                  // needs no password, and goes out after the two
        // Until the password arrives, no /api_ request has gone out; the version request, which
        // needs none, has.
        QCOMPARE(pathsSinceMark().filter(QStringLiteral("/api_")), QStringList());

        QSignalSpy teamsUpdated(m_velmora->session(), &Session::teamsUpdated);
        store->answerHeld();
        QVERIFY(teamsUpdated.wait(20000));
        QTRY_VERIFY_WITH_TIMEOUT(pathsSinceMark().contains(QStringLiteral("/api_get_active")), 20000);
        QCOMPARE(pathsSinceMark().filter(QStringLiteral("/api_teams_tasks")).size(), 1);
        // Every request that carries the login also carries the password from the store.
        for (const QJsonValue &request : requestsSinceMark()) {
            const QJsonObject query = request[QStringLiteral("query")].toObject();
            if (query.contains(QStringLiteral("login")))
                QCOMPARE(query[QStringLiteral("password")].toString(), password);
        }
    }

    // A user last here while offline signs in: the sign-in itself was an
    // answer, so nothing reads as coming back online.
    void anotherAccountSignsInOnline()
    {
        const QString other = QStringLiteral("demo@velmora.local");
        // The other user's saved session says offline, but the sign-in reply itself counts as
        // online, so no change follows.
        Files::write(m_velmora->dataFolder().filePath(other + QStringLiteral("/session.ini")),
                     "[General]\nisOnline=false\n");
        QSignalSpy loginOk(m_velmora.get(), &Velmora::loginOk);
        QSignalSpy onlineChanged(m_velmora.get(), &Velmora::onlineChanged);
        m_velmora->login(other, QStringLiteral("demo"));
        QVERIFY(loginOk.wait(20000));
        QVERIFY(m_velmora->session()->isOnline());
        runAndWait([&] { m_velmora->requestTeamsAndTasks(); });
        QCOMPARE(onlineChanged.count(), 0);
    }

    // Signing in again as the same user (the store lost the password) keeps
    // the session as it was, recording included; another user's sign-in is
    // announced before the session changes hands.
    void signingInAgainKeepsTheSession()
    {
        Session *session = m_velmora->session();
        session->setActive(true);
        session->addWorkMinute();
        const QTime worked = session->todayWorktime();
        QStringList changingFrom;
        // The handler records who is signed in at the moment accountChanging is emitted.
        connect(m_velmora.get(), &Velmora::accountChanging, this,
                [&changingFrom, session] { changingFrom << session->login(); });

        QSignalSpy loginOk(m_velmora.get(), &Velmora::loginOk);
        // Signing in again as the same user keeps recording, task and worked time, and emits no
        // accountChanging.
        m_velmora->login(user, password);
        QVERIFY(loginOk.wait(20000));
        QVERIFY(session->active());
        QCOMPARE(session->taskID(), QStringLiteral("101"));
        QCOMPARE(session->todayWorktime(), worked);
        QCOMPARE(changingFrom, QStringList());

        m_velmora->login(QStringLiteral("demo@velmora.local"), QStringLiteral("demo"));
        QVERIFY(loginOk.wait(20000));
        // Another user's sign-in announces the change while the session still belongs to the first
        // user; afterwards recording is off.
        QCOMPARE(changingFrom, QStringList{user});
        QVERIFY(!session->active());
    }

private:
    void useService() { m_service->exportAddress(); }

    void armFault(const QString &path, const QString &kind, const QString &body = QString(), int count = 1,
                  double seconds = 0)
    {
        QVERIFY(m_service->control(QStringLiteral("/control/fault"), {{QStringLiteral("path"), path},
                                                                      {QStringLiteral("kind"), kind},
                                                                      {QStringLiteral("body"), body},
                                                                      {QStringLiteral("count"), count},
                                                                      {QStringLiteral("seconds"), seconds}}));
    }

    /// Runs \a start and waits until every reply it caused has been handled.
    template<typename Start>
    void runAndWait(Start start)
    {
        const int before = m_finished->count();
        const int inFlightBefore = m_velmora->uploadsInFlight();
        start();
        // Waits for at least one reply, or one for each upload the action added; three new uploads
        // in flight means waiting for three more finished signals.
        const int expected = before + qMax(1, m_velmora->uploadsInFlight() - inFlightBefore);
        QTRY_VERIFY_WITH_TIMEOUT(m_finished->count() >= expected, 30000);
        // Lets slots queued by the last reply run before the test checks the result.
        QCoreApplication::processEvents();
    }

    /// Downloads the teams and waits until every description is cached.
    void downloadTeams()
    {
        QSignalSpy teamsUpdated(m_velmora->session(), &Session::teamsUpdated);
        m_velmora->requestTeamsAndTasks();
        QVERIFY(teamsUpdated.wait(20000));
        for (const Task &task : m_velmora->session()->tasks(QStringLiteral("17"))) {
            if (task.id != pseudoTaskId())
                QTRY_VERIFY_WITH_TIMEOUT(!m_velmora->session()->taskInfo(task.id).id.isEmpty(), 20000);
        }
    }

    /// Sends one more minute and waits until the whole queue has gone.
    void drain()
    {
        // Minute 0 is easy to tell apart from test minutes, and a confirmed upload pulls the whole
        // queue after it.
        m_velmora->sendActivity(0);
        QTRY_COMPARE_WITH_TIMEOUT(activityFiles().size(), 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_velmora->uploadsInFlight(), 0, 20000);
    }

    QString activityFolder() const { return m_velmora->dataFolder().filePath(user + QStringLiteral("/activity")); }
    QStringList activityFiles() const
    {
        return QDir(activityFolder()).entryList({QStringLiteral("json*")}, QDir::Files);
    }

    /// Sends a request for the version file and waits until its reply,
    /// whatever it holds, has been handled.
    void waitForVersion()
    {
        QObject guard; // the connection goes with it, however this ends
        // The lambda holds a copy of the shared flag; only a reply for the version path sets it,
        // so earlier replies are ignored.
        auto answered = std::make_shared<bool>(false);
        connect(m_velmora->findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished, &guard,
                [answered](QNetworkReply *reply) {
                    *answered = *answered || reply->url().path() == QLatin1String("/monitor/talv.version");
                });
        m_velmora->requestVersion();
        QTRY_VERIFY_WITH_TIMEOUT(*answered, 20000);
    }

    /// The requests the stand-in received since this test began.
    QJsonArray requestsSinceMark()
    {
        const QJsonArray all = m_service->read(QStringLiteral("/control/requests"));
        QJsonArray since;
        for (int i = m_requestMark; i < all.size(); ++i)
            since.append(all.at(i));
        return since;
    }

    QStringList pathsSinceMark()
    {
        QStringList paths;
        for (const QJsonValue &request : requestsSinceMark())
            paths << request[QStringLiteral("path")].toString();
        return paths;
    }

    QJsonObject lastRequest(const QString &path)
    {
        const QJsonArray requests = m_service->read(QStringLiteral("/control/requests"));
        // Searches from the end, so the newest request for the path is returned.
        for (int i = requests.size() - 1; i >= 0; --i) {
            if (requests.at(i)[QStringLiteral("path")].toString() == path)
                return requests.at(i).toObject();
        }
        // An empty object when no request for the path was recorded.
        return QJsonObject();
    }

    // Held by pointer so the service starts in initTestCase, after log capture, and the client can
    // be rebuilt in every init.
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<Velmora> m_velmora;
    std::unique_ptr<QSignalSpy> m_finished;
    RaisedNotices m_notices;
    int m_requestMark = 0;
};

QTEST_MAIN(TestVelmora)
#include "TestVelmora.moc"
