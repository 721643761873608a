#include "client/Velmora.h"

#include "client/LogText.h"
#include "client/Notifier.h"
#include "client/OldLayout.h"
#include "client/OnlineState.h"
#include "client/PasswordStore.h"
#include "client/ServiceRequests.h"
#include "client/UpdateInfo.h"
#include "client/UploadQueue.h"
#include "common/Clock.h"
#include "common/DataFolder.h"
#include "common/Desktop.h"
#include "model/Json.h"
#include "model/NoticeText.h"
#include "model/NotificationType.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QImage>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

using Json::text;

QString loggedUrl(const QNetworkReply *reply)
{
    return ServiceRequests::loggedUrl(reply->request().url());
}

} // namespace

Velmora::Velmora(QObject *parent)
    : QObject(parent)
    , m_dataFolder(DataFolder::ensure())
    , m_network(new QNetworkAccessManager(this))
    , m_requests(m_network)
{
    m_uploads = new UploadQueue(
        [this](const QUrl &url, const QByteArray &body, const QString &file) {
            m_requests.post(url, body, UploadStage)->setProperty("activityFile", file);
        },
        this);
    connect(m_uploads, &UploadQueue::queuedCountChanged, this, &Velmora::queuedRecordsChanged);

    registerTaskMetaTypes();
    m_session = new Session(m_dataFolder, this);
    m_session->restoreLastLogin();
    PasswordStore::restore(m_session, serviceUrl(), [this] { sendWaitingForPassword(); });
    m_pendingSession = new Session(m_dataFolder, this);
    removeObsoleteFiles();
    raiseFileNotices();
    useActivityFolder();
    m_online = new OnlineState(m_session, this);
    connect(m_online, &OnlineState::changed, this, &Velmora::onlineChanged);

    connect(m_network, &QNetworkAccessManager::finished, this, &Velmora::replyFinished);
    connect(m_network, &QNetworkAccessManager::sslErrors, this, &Velmora::sslErrorHandler);
}

Velmora::~Velmora()
{
    if (!m_skipSaveOnExit)
        m_session->save();
    delete m_session;
    delete m_pendingSession;
    qDebug() << "Exit Velmora Team Monitor OK";
}

void Velmora::removeObsoleteFiles()
{
    OldLayout::removeFrom(m_dataFolder);
    const QString login = m_session->login();
    if (!login.isEmpty())
        OldLayout::removeFromUserFolder(QDir(m_dataFolder.filePath(login)), m_session->teams());
}

void Velmora::raiseFileNotices()
{
    const QStringList notices = m_session->takeFileNotices();
    for (const QString &notice : notices)
        Notifier::raise(notice, Message);
}

void Velmora::setTeamAndTask(const QString &teamId, const QString &taskId)
{
    if (teamId != m_session->teamID()) {
        m_session->setTeamID(teamId);
        emit teamChanged(teamId);
    }
    m_session->setTaskID(taskId);
}

void Velmora::login(const QString &login, const QString &password)
{
    m_pendingSession->setLogin(login);
    m_pendingSession->setPassword(password);
    m_requests.get(ServiceRequests::url(QStringLiteral("/api_teams"), ServiceRequests::credentials(m_pendingSession)),
                   LoginStage);
}

void Velmora::sendWithPassword(const QString &kind, std::function<void()> send)
{
    if (!m_session->password().isEmpty()) {
        send();
        return;
    }
    // At start the secret store answers later: until then the latest
    // request of each kind waits.
    if (m_passwordPending) {
        if (m_waitingForPassword.empty())
            qDebug() << "The password is not known yet: requests that need it wait for it";
        m_waitingForPassword[kind] = std::move(send);
        return;
    }
    // No password at all (the store had none to give): the service would
    // refuse the request, so it is not sent, and whoever waits for its
    // answer gets that refusal. A new sign-in brings the password.
    qDebug() << "No password until the user signs in again: the request is not sent";
    QMetaObject::invokeMethod(
        this, [this] { emit error(InvalidLogin); }, Qt::QueuedConnection);
}

void Velmora::sendWaitingForPassword()
{
    m_passwordPending = false;
    const auto waiting = std::exchange(m_waitingForPassword, {});
    if (!waiting.empty())
        qDebug() << "The password is" << (m_session->password().isEmpty() ? "not in the store:" : "known:")
                 << waiting.size() << "waiting requests go on";
    for (const auto &request : waiting)
        sendWithPassword(request.first, request.second);
}

void Velmora::requestTeamsAndTasks()
{
    sendWithPassword(QStringLiteral("teams"), [this] {
        m_requests.get(
            ServiceRequests::url(QStringLiteral("/api_teams_tasks"), ServiceRequests::credentials(m_session)),
            TeamsAndTasksStage);
    });
}

void Velmora::requestVersion()
{
    m_requests.get(ServiceRequests::url(QStringLiteral("/monitor/talv.version")), VersionStage);
}

void Velmora::requestDeadlineChange(const QDate &date, const QString &message, const QTime &time)
{
    sendWithPassword(QStringLiteral("deadline"), [this, date, message, time] {
        m_requests.post(ServiceRequests::deadlineChangeUrl(m_session, date, message, time), QByteArray(),
                        DeadlineStage);
    });
}

void Velmora::requestTaskInfo(const QString &taskId)
{
    if (taskId == pseudoTaskId())
        return;
    sendWithPassword(QStringLiteral("task ") + taskId, [this, taskId] {
        ServiceRequests::QueryItems items = ServiceRequests::credentials(m_session);
        items << qMakePair(QStringLiteral("task_id"), taskId);
        m_requests.get(ServiceRequests::url(QStringLiteral("/api_get_task"), items), TaskInfoStage)
            ->setProperty("task_id", taskId);
    });
}

void Velmora::requestActiveTime(const QString &taskId)
{
    sendWithPassword(QStringLiteral("times"), [this, taskId] {
        ServiceRequests::QueryItems items = ServiceRequests::credentials(m_session);
        if (taskId != pseudoTaskId())
            items << qMakePair(QStringLiteral("task_id"), taskId);
        m_requests.get(ServiceRequests::url(QStringLiteral("/api_get_active"), items), ActiveTimeStage)
            ->setProperty("task_id", taskId);
    });
}

bool Velmora::checkReply(const QByteArray &body)
{
    switch (ReplyReader::errorBody(body)) {
    case ReplyReader::ErrorBody::None:
        return true;
    case ReplyReader::ErrorBody::InvalidLogin:
        qDebug() << "Invalid email/pswd/client";
        emit error(InvalidLogin);
        break;
    case ReplyReader::ErrorBody::Unknown:
        qDebug() << "Unknown error!" << LogText::body(body);
        emit error(UnknownError);
        break;
    case ReplyReader::ErrorBody::InvalidUrl:
        qDebug() << "Error! Invalid URL!";
        emit error(InvalidUrl);
        break;
    case ReplyReader::ErrorBody::DatabaseUnavailable:
        qDebug() << "Не могу соединиться с базой данных";
        emit error(DatabaseUnavailable);
        break;
    }
    return false;
}

void Velmora::replyFinished(QNetworkReply *reply)
{
    const int stage = reply->property("stage").toInt();
    m_requests.answered(reply);
    // A handshake that failed on the certificate (not on a server that
    // speaks no TLS, say) is the admin's matter.
    const bool untrusted = m_untrustedReplies.remove(reply);
    Outcome outcome = Answered;
    const QVariant tooLarge = reply->property("tooLarge");
    if (tooLarge.isValid()) {
        // The service answered, with something no handler can use: it
        // changes nothing, as an unreadable reply.
        qDebug().noquote() << "Request: " + loggedUrl(reply);
        qDebug() << "Error! The reply is larger than" << ServiceRequests::replyLimit() << "bytes ("
                 << tooLarge.toLongLong() << "); it is not read";
        replyUnusable(reply, stage, UnknownError);
    } else if (reply->error() != QNetworkReply::NoError) {
        switch (reply->error()) {
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::UnknownNetworkError:
            outcome = HostNotFound;
            break;
        case QNetworkReply::ProtocolUnknownError:
            outcome = SiteUnavailable;
            break;
        case QNetworkReply::SslHandshakeFailedError:
            outcome = untrusted ? Untrusted : NetworkFailed;
            break;
        default:
            outcome = NetworkFailed;
        }
        qDebug().noquote() << "Request: " + loggedUrl(reply);
        qDebug() << "Reply finished:" << reply->error() << " - " << LogText::withoutPasswords(reply->errorString());
        replyUnusable(reply, stage, outcome);
    } else {
        // Whole: what arrived is within the limit, or the download was
        // stopped above.
        const QByteArray body = reply->readAll();
        // The time sync logs every answer, error bodies too.
        if (stage == ActiveTimeStage)
            qDebug() << "time sync : " << LogText::body(body);
        if (stage == UploadStage) {
            uploadReply(reply, body);
        } else if (!checkReply(body)) {
            // The sign-in and the teams download say nothing more: their
            // dialogs have error(int).
            if (stage != LoginStage && stage != TeamsAndTasksStage)
                qDebug().noquote() << loggedUrl(reply);
        } else {
            switch (stage) {
            case LoginStage:
                loginReply();
                break;
            case TeamsAndTasksStage:
                teamsAndTasksReply(body);
                break;
            case VersionStage:
                versionReply(body);
                break;
            case DeadlineStage:
                deadlineReply(reply, body);
                break;
            case TaskInfoStage:
                taskInfoReply(reply, body);
                break;
            case ActiveTimeStage:
                activeTimeReply(reply, body);
                break;
            default:
                break;
            }
        }
    }
    updateOnlineState(outcome);
    reply->deleteLater();
}

void Velmora::replyUnusable(QNetworkReply *reply, int stage, int errorCode)
{
    switch (stage) {
    case LoginStage:
    case TeamsAndTasksStage:
        // The sign-in and task dialogs wait for an answer; without one
        // they would stay disabled ("Загрузка...") for good.
        emit error(errorCode);
        break;
    case DeadlineStage:
        Notifier::raise(NoticeText::deadlineRequestNotSent(), Message);
        break;
    case TaskInfoStage:
        emit taskInfoUpdated(m_session->taskInfo(reply->property("task_id").toString()));
        break;
    case UploadStage:
        // An answer with an HTTP error status is the service refusing
        // this file, not the network failing.
        m_uploads->failed(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
        break;
    default:
        break;
    }
}

void Velmora::sslErrorHandler(QNetworkReply *reply, const QList<QSslError> &errors)
{
    // Never ignored: the request fails as a network error, so neither the
    // password nor the activity goes to a server that is not the service.
    qWarning().noquote() << "SSL errors, request refused: " + loggedUrl(reply);
    m_untrustedReplies.insert(reply);
    connect(reply, &QObject::destroyed, this, [this, reply] { m_untrustedReplies.remove(reply); });
    for (const QSslError &sslError : errors) {
        const QSslCertificate certificate = sslError.certificate();
        qWarning().noquote() << "  " + sslError.errorString()
                             << (certificate.isNull()
                                     ? QStringLiteral("(no certificate)")
                                     : QStringLiteral("- certificate of \"%1\", issued by \"%2\"")
                                           .arg(certificate.subjectDisplayName(), certificate.issuerDisplayName()));
    }
}

void Velmora::updateOnlineState(Outcome outcome)
{
    QString reason;
    if (outcome == HostNotFound)
        reason = NoticeText::connectionLost();
    else if (outcome == SiteUnavailable)
        reason = NoticeText::siteUnavailable();
    else if (outcome == Untrusted)
        reason = NoticeText::untrusted(serviceHost());
    m_online->requestEnded(outcome == Answered, reason);
}

QString Velmora::serviceHost()
{
    // The address never carries a user (ServiceAddress refuses one).
    return QUrl(serviceUrl()).authority();
}

void Velmora::loginReply()
{
    qDebug() << "Login as " << m_pendingSession->login();
    const QString previousLogin = m_session->login();
    if (m_session->logged() && previousLogin == m_pendingSession->login()) {
        // The same user again (a password the store could not give back):
        // the session, its choice and its recording go on as they were.
        m_session->setPassword(m_pendingSession->password());
        m_session->save();
        PasswordStore::keep(m_session, serviceUrl(), previousLogin);
        m_pendingSession->clear();
        sendWaitingForPassword();
        emit loginOk();
        return;
    }
    if (!previousLogin.isEmpty()) {
        emit accountChanging();
        m_session->save();
        m_session->clear();
    }
    m_session->load(m_pendingSession->login(), m_pendingSession->password());
    m_session->setLogged(true);
    // The service has just answered: the user's stored state (offline when
    // they were last here) does not make the next answer a change.
    m_session->setOnline(true);
    PasswordStore::keep(m_session, serviceUrl(), previousLogin);
    m_pendingSession->clear();
    removeObsoleteFiles();
    raiseFileNotices();
    useActivityFolder();
    sendWaitingForPassword();
    emit loginOk();
}

void Velmora::teamsAndTasksReply(const QByteArray &body)
{
    qDebug() << "Teams and tasks data: " << LogText::body(body);
    // A reply that is not a list of teams (cut short, say) must not read as
    // "no teams any more": the cached teams stay until a readable reply.
    const auto teamTasks = m_replies.teams(body);
    if (!teamTasks) {
        qDebug() << "Error! The teams and tasks reply is no JSON list; the cached teams stay";
        return;
    }
    QList<Team> teams;
    m_descriptions.beginRound();
    for (const ReplyReader::TeamTasks &team : *teamTasks) {
        teams.append({team.id, team.name});
        m_session->setTasks(team.id, team.tasks);
        if (team.id == exemptTeamId())
            continue;
        for (const Task &task : team.tasks) {
            if (m_session->taskInfo(task.id).id.isEmpty() && m_descriptions.mayAsk(task)) {
                m_descriptions.asked(task);
                requestTaskInfo(task.id);
            }
        }
    }
    m_session->setTeams(teams);
}

void Velmora::versionReply(const QByteArray &body)
{
    qDebug() << "Update data: " << LogText::body(body);
    UpdateInfo *info = UpdateInfo::instance();
    if (!info->setUpdateInfo(body)) {
        // The stored version information stays as it was.
        qDebug() << "Error! The version file is no JSON list";
        return;
    }
    const QString version = info->version();
    const bool newer = UpdateInfo::isNewer(version, QCoreApplication::applicationVersion());
    emit updateAvailable(newer);
    if (newer)
        Notifier::raise(version, UpdateAvailable);
}

void Velmora::deadlineReply(QNetworkReply *reply, const QByteArray &body)
{
    const ReplyReader::Status answer = ReplyReader::status(body);
    if (!answer.ok)
        qDebug().noquote() << loggedUrl(reply);
    qDebug() << "Request for deadline change: " << LogText::body(body);
    Notifier::raise(answer.ok ? NoticeText::deadlineRequestSent()
                              : NoticeText::deadlineRequestRefused(answer.messageText()),
                    Message);
}

void Velmora::taskInfoReply(QNetworkReply *reply, const QByteArray &body)
{
    const QString requested = reply->property("task_id").toString();
    qDebug() << "TaskInfo for " + requested + ":" << LogText::body(body);
    const ReplyReader::Status answer = ReplyReader::status(body);
    if (const auto info = m_replies.taskInfo(answer)) {
        m_descriptions.answered(requested);
        m_session->setTaskInfo(info->id, *info);
        emit taskInfoUpdated(*info);
        return;
    }
    qDebug().noquote() << loggedUrl(reply);
    qDebug() << LogText::body(body);
    // The notice of one refusal closes after seconds, while a large team's
    // other answers may still be arriving: one notice a round is enough.
    if (m_descriptions.refused(requested))
        Notifier::raise(NoticeText::descriptionRefused(answer.messageText()), Message);
}

void Velmora::activeTimeReply(QNetworkReply *reply, const QByteArray &body)
{
    const auto times = ReplyReader::dayTimes(body);
    if (!times) {
        qDebug() << "Error! The time sync reply holds no times; the day's times stay";
        return;
    }
    m_session->setTodayActive(times->active);
    m_session->setTodayTotal(times->total);
    const QString taskId = reply->property("task_id").toString();
    if (taskId != pseudoTaskId())
        m_session->setTaskActiveTime(taskId, times->task);
    qDebug() << "Today active" << times->active << "total" << times->total;
}

int Velmora::uploadsInFlight() const
{
    return m_uploads->uploadsInFlight();
}

int Velmora::queuedRecords() const
{
    return m_uploads->queuedCount();
}

void Velmora::useActivityFolder()
{
    const QString login = m_session->login();
    m_uploads->setFolder(login.isEmpty() ? QString() : m_dataFolder.filePath(login + QStringLiteral("/activity")));
}

void Velmora::sendActivity(int activeTicks)
{
    useActivityFolder();
    QVariantMap body = ServiceRequests::uploadBody(m_session);
    body.insert(QStringLiteral("active"), QString::number(activeTicks));
    const QString url = serviceUrl() + QStringLiteral("/api_active2");
    qDebug().noquote() << "Activity data prepared " + url + " (" + text(body, "active") + ", " + text(body, "email") +
                              ", " + text(body, "task_id") + ", " + text(body, "team_id") + ", " +
                              text(body, "version") + ")";
    m_uploads->add({url, body, Clock::now(), QByteArray()});
}

void Velmora::sendScreenshot(const QImage &image)
{
    useActivityFolder();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "JPG")) {
        qDebug() << "Error! Can't convert to JPG format!";
        Notifier::raise(NoticeText::screenshotNotEncoded(), Message);
        return;
    }
    qDebug() << "Screenshot prepared";
    m_uploads->add(
        {serviceUrl() + QStringLiteral("/api_screenshot"), ServiceRequests::uploadBody(m_session), Clock::now(), jpeg});
}

void Velmora::uploadReply(QNetworkReply *reply, const QByteArray &body)
{
    if (checkReply(body) && UploadQueue::confirms(reply->request().url(), body)) {
        m_uploads->confirmed(reply->property("activityFile").toString());
        return;
    }
    qDebug().noquote() << loggedUrl(reply);
    qDebug() << "Activity not sended " << LogText::body(body);
    m_uploads->failed(true);
}

void Velmora::openTaskUrl()
{
    if (sender())
        openTaskPage(sender()->property("task_id").toString());
}

void Velmora::openTaskPage(const QString &taskId)
{
    openUrl(serviceUrl() + QStringLiteral("/task?id=") + taskId);
}

int Velmora::runWinAppAsAdmin(const QString &file, const QString &arguments)
{
    return Desktop::startProgram(file, arguments, serviceUrl() + QStringLiteral("/monitor/"));
}
