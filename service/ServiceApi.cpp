/*
 * Serves an HTTP backend on an httplib server for client tests. install binds each endpoint
 * through route, which stamps the arrival time, logs the request and lets an armed fault replace
 * or delay the handler. Handlers check credentials against the Database, validate form or query
 * parameters, store uploads and requests, and answer with JSON, plain text or HTML. The request
 * log is a bounded queue that requests() reads. stop() wakes stalled handlers so the server can
 * shut down.
 */
#include "ServiceApi.h"

#include "FormBody.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>
#include <QUrl>

#include <httplib.h>

#include <chrono>

namespace {

// Sent for a failed sign-in, for an upload from an unknown account and by the InvalidLogin fault.
const char *const invalidLogin = R"({"status":-1,"err_msg":"Invalid email|pswd|client"})";
const char *const jsonType = "application/json; charset=utf-8";
// Cap on the request log; once it is reached, each new entry drops the oldest.
const int maxLoggedRequests = 5000;

/// When the request the current thread handles arrived. A stall fault waits
/// in front of the handler; an upload is still stored as received when it
/// came in, so that a stalled copy and its resent twin tell the same time.
thread_local QDateTime requestArrived;

QString param(const httplib::Request &request, const char *name)
{
    // get_param_value yields an empty string for a missing parameter, so an absent parameter and
    // an empty one look the same here.
    return QString::fromStdString(request.get_param_value(name));
}

void answer(httplib::Response &response, const QByteArray &body, const char *type = jsonType)
{
    response.set_content(body.constData(), size_t(body.size()), type);
}

void answerJson(httplib::Response &response, const QJsonValue &value)
{
    // A non-array value goes through toObject, so anything that is neither an array nor an object
    // is sent as {}.
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    answer(response, document.toJson(QJsonDocument::Compact));
}

/// {"status":status,"message":message}, in that order: the client tells
/// error bodies by how they start.
void answerStatus(httplib::Response &response, const char *status, const QString &message)
{
    // Escapes the message as JSON by wrapping it in a one-element array and cutting off the
    // brackets: ab becomes ["ab"], and mid(1, size - 2) keeps "ab" with its quotes.
    const QByteArray quoted = QJsonDocument(QJsonArray{message}).toJson(QJsonDocument::Compact);
    answer(response,
           "{\"status\":\"" + QByteArray(status) + "\",\"message\":" + quoted.mid(1, quoted.size() - 2) + "}");
}

void badRequest(httplib::Response &response, const char *why)
{
    response.status = 400;
    answer(response, QByteArray(why) + '\n', "text/plain; charset=utf-8");
}

QByteArray htmlEscaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// True only for 1 to maxLength ASCII digits; signs, spaces and digits from other scripts fail.
bool isDigits(const QString &text, int maxLength)
{
    if (text.isEmpty() || text.size() > maxLength)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

ServiceApi::ServiceApi(Database &database, const QString &filesFolder)
    : m_database(database)
    , m_filesFolder(filesFolder)
{}

void ServiceApi::install(httplib::Server &server)
{
    // The bool picks POST over GET. The pattern is what httplib matches, while the name is the
    // fault key and holds no regex, so one fault on /monitor/files/ hits every file.
    route(server, false, "/api_teams", QStringLiteral("/api_teams"), &ServiceApi::signIn);
    route(server, false, "/api_teams_tasks", QStringLiteral("/api_teams_tasks"), &ServiceApi::teamsAndTasks);
    route(server, true, "/api_active2", QStringLiteral("/api_active2"), &ServiceApi::activity);
    route(server, true, "/api_screenshot", QStringLiteral("/api_screenshot"), &ServiceApi::screenshot);
    route(server, false, "/api_get_task", QStringLiteral("/api_get_task"), &ServiceApi::taskDetails);
    route(server, true, "/api_task_deadline_request", QStringLiteral("/api_task_deadline_request"),
          &ServiceApi::deadlineRequest);
    route(server, false, "/api_get_active", QStringLiteral("/api_get_active"), &ServiceApi::activeTime);
    route(server, false, "/monitor/talv.version", QStringLiteral("/monitor/talv.version"), &ServiceApi::versionFile);
    route(server, false, "/monitor/files/([^/]+)", QStringLiteral("/monitor/files/"), &ServiceApi::updateFile);
    route(server, false, "/monitor/", QStringLiteral("/monitor/"), &ServiceApi::downloadPage);
    route(server, false, "/task", QStringLiteral("/task"), &ServiceApi::taskPage);
}

void ServiceApi::route(httplib::Server &server, bool post, const char *pattern, const QString &name, Handler handler)
{
    auto wrapped = [this, name, handler](const httplib::Request &request, httplib::Response &response) {
        // Stamped first, before logging and before a stall fault waits, so the stored arrival time
        // does not include the stall.
        requestArrived = QDateTime::currentDateTime();
        record(request);
        // A fault that answered returns true and the real handler is skipped. A stall returns
        // false after it waits, so the handler still runs.
        if (!applyFault(name, response))
            (this->*handler)(request, response);
    };
    if (post) {
        // Read through a content reader: the library's own reading of form
        // bodies refuses any above 8 KiB, and a screenshot is megabytes.
        server.Post(pattern, [wrapped](const httplib::Request &request, httplib::Response &response,
                                       const httplib::ContentReader &reader) {
            // The incoming request is const, so the body is gathered into a copy that the handlers
            // then read.
            httplib::Request withBody = request;
            const bool read = reader([&withBody](const char *data, size_t length) {
                withBody.body.append(data, length);
                // Returning true asks the reader for more data; the whole body is held in memory.
                return true;
            });
            if (!read) {
                // Too large (the library has set 413) or cut off.
                if (response.status < 400)
                    response.status = 413;
                return;
            }
            wrapped(withBody, response);
        });
    } else {
        server.Get(pattern, wrapped);
    }
}

void ServiceApi::record(const httplib::Request &request)
{
    QJsonObject query;
    // Every parameter except data is logged as a string; body_size records the body's length
    // instead.
    for (const auto &item : request.params) {
        if (item.first != "data") // an upload's body: its size is enough
            query.insert(QString::fromStdString(item.first), QString::fromStdString(item.second));
    }
    const QJsonObject entry{{QStringLiteral("method"), QString::fromStdString(request.method)},
                            {QStringLiteral("path"), QString::fromStdString(request.path)},
                            {QStringLiteral("query"), query},
                            {QStringLiteral("body_size"), qint64(request.body.size())},
                            {QStringLiteral("expect"), QString::fromStdString(request.get_header_value("Expect"))}};
    std::lock_guard<std::mutex> lock(m_logMutex);
    // Oldest-first queue: the 5001st entry pushes out the first.
    if (m_requests.size() >= maxLoggedRequests)
        m_requests.pop_front();
    m_requests.push_back(entry);
}

QJsonArray ServiceApi::requests()
{
    std::lock_guard<std::mutex> lock(m_logMutex);
    QJsonArray result;
    // Copies the log under the lock, so the caller gets a snapshot that later requests cannot
    // change.
    for (const QJsonObject &entry : m_requests)
        result.append(entry);
    return result;
}

void ServiceApi::stop()
{
    std::lock_guard<std::mutex> lock(m_stopMutex);
    // Set under the same mutex the stall waits on, so a waiting stall cannot miss the wake-up.
    // Stalls that start later also return at once while m_stopping stays true.
    m_stopping = true;
    m_stopped.notify_all();
}

bool ServiceApi::applyFault(const QString &path, httplib::Response &response)
{
    // take counts the fault down, so a fault armed with count 3 alters the next three requests of
    // this route.
    const std::optional<Faults::Fault> fault = m_faults.take(path);
    if (!fault)
        return false;
    switch (fault->kind) {
    case Faults::Kind::Stall: {
        std::unique_lock<std::mutex> lock(m_stopMutex);
        // Waits fault->seconds and ends early only when stop() sets m_stopping; a zero-second
        // stall returns immediately.
        m_stopped.wait_for(lock, std::chrono::duration<double>(fault->seconds), [this] { return m_stopping; });
        return false;
    }
    case Faults::Kind::Close:
        // A body is promised and never sent: the client sees the connection
        // end in the middle of the reply.
        response.set_content_provider(
            1024, "text/plain", [](size_t, size_t, httplib::DataSink &) { return false; }, nullptr);
        return true;
    case Faults::Kind::Html:
        answer(response, "\t<!DOCTYPE html>\n<html><body>Internal error</body></html>\n", "text/html");
        return true;
    case Faults::Kind::DatabaseError:
        // Encoded to Windows-1251 bytes to match the charset in the content type, unlike the UTF-8
        // used elsewhere.
        answer(
            response,
            QTextCodec::codecForName("Windows-1251")->fromUnicode(QStringLiteral("Не могу соединится с базой данных")),
            "text/plain; charset=windows-1251");
        return true;
    case Faults::Kind::InvalidLogin:
        answer(response, invalidLogin);
        return true;
    case Faults::Kind::Body:
        answer(response, fault->body);
        return true;
    case Faults::Kind::Status:
        // Unlike Body, Status also replaces the response code, which is 500 unless the fault sets
        // another.
        answer(response, fault->body);
        response.status = fault->status;
        return true;
    }
    // Reached only if kind holds a value outside the enum; the handler then runs normally.
    return false;
}

QString ServiceApi::authenticate(const httplib::Request &request, httplib::Response &response)
{
    const QString login = param(request, "login");
    // An empty login fails without asking the database. On failure the invalid-login body is
    // already written, and the caller only gets an empty string.
    if (login.isEmpty() || !m_database.checkLogin(login, param(request, "password"))) {
        answer(response, invalidLogin);
        return QString();
    }
    return login;
}

void ServiceApi::signIn(const httplib::Request &request, httplib::Response &response)
{
    const QString login = authenticate(request, response);
    if (!login.isEmpty())
        answerJson(response, m_database.teams(login));
}

void ServiceApi::teamsAndTasks(const httplib::Request &request, httplib::Response &response)
{
    const QString login = authenticate(request, response);
    if (!login.isEmpty())
        answerJson(response, m_database.teamsWithTasks(login));
}

void ServiceApi::activity(const httplib::Request &request, httplib::Response &response)
{
    upload(request, response, false);
}

void ServiceApi::screenshot(const httplib::Request &request, httplib::Response &response)
{
    upload(request, response, true);
}

void ServiceApi::upload(const httplib::Request &request, httplib::Response &response, bool isScreenshot)
{
    // Checks run in a fixed order, and the first failure answers: form shape, JSON shape, required
    // string fields, numeric ranges, account, team and task ownership, then the image.
    const std::optional<QMap<QString, QString>> form = parseFormBody(QByteArray::fromStdString(request.body));
    if (!form || !form->contains(QStringLiteral("data")))
        return badRequest(response, "the body must be data= and percent-encoded JSON");
    const QJsonDocument data = QJsonDocument::fromJson(form->value(QStringLiteral("data")).toUtf8());
    // Only the first array element is used; any further elements are ignored.
    if (!data.isArray() || data.array().isEmpty() || !data.array().first().isObject())
        return badRequest(response, "data must be a JSON array holding one object");
    const QJsonObject body = data.array().first().toObject();

    QStringList required{"email", "past", "task_id", "team_id", "version"};
    // Screenshots need fileName and activity needs active. Every required field must be a JSON
    // string, so a numeric past such as 5 fails here.
    required << (isScreenshot ? QStringLiteral("fileName") : QStringLiteral("active"));
    for (const QString &key : qAsConst(required)) {
        if (!body.value(key).isString())
            return answerStatus(response, "error", QStringLiteral("Не хватает поля ") + key);
    }

    Database::Upload upload;
    upload.email = body.value(QStringLiteral("email")).toString();
    upload.teamId = body.value(QStringLiteral("team_id")).toString();
    upload.taskId = body.value(QStringLiteral("task_id")).toString();
    upload.version = body.value(QStringLiteral("version")).toString();
    const QString past = body.value(QStringLiteral("past")).toString();
    const QString active = body.value(QStringLiteral("active")).toString();
    // past must be 1 to 12 digits. active must be 1 or 2 digits and at most 10, so "07" passes as
    // 7 while "11" and "100" fail.
    if (!isDigits(past, 12) || (!isScreenshot && (!isDigits(active, 2) || active.toInt() > 10)))
        return answerStatus(response, "error", QStringLiteral("Неверные значения полей past или active"));
    upload.past = past.toLongLong();
    // Screenshots carry no activity value and store -1 instead.
    upload.active = isScreenshot ? -1 : active.toLongLong();

    if (!m_database.hasAccount(upload.email)) {
        // Unknown accounts get the same answer as a failed sign-in.
        answer(response, invalidLogin);
        return;
    }
    if (!m_database.ownsTeamTask(upload.email, upload.teamId, upload.taskId))
        return answerStatus(response, "error", QStringLiteral("Команда или задача недоступна"));

    // Uses the arrival stamp set in route, not the current time, so a stalled request is stored
    // with the time it came in.
    const QDateTime received = requestArrived;
    if (isScreenshot) {
        upload.fileName = body.value(QStringLiteral("fileName")).toString();
        // file is optional, and decoding is skipped when it is absent.
        if (body.contains(QStringLiteral("file"))) {
            const QByteArray::FromBase64Result image = QByteArray::fromBase64Encoding(
                body.value(QStringLiteral("file")).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            // Decoding aborts on any character outside Base64, and the decoded bytes must start
            // with the fixed three-byte prefix checked here.
            if (!image || !image.decoded.startsWith("\xff\xd8\xff"))
                return answerStatus(response, "error", QStringLiteral("Файл снимка не является JPEG"));
            upload.image = image.decoded;
        }
        if (!m_database.storeScreenshot(upload, received))
            return answerStatus(response, "error", QStringLiteral("Снимок не сохранён"));
        // A stored screenshot is answered with plain-text ok, while a stored activity below gets a
        // JSON status object.
        answer(response, "ok", "text/plain");
    } else {
        if (!m_database.storeActivity(upload, received))
            return answerStatus(response, "error", QStringLiteral("Активность не сохранена"));
        answer(response, R"({"status":"ok"})");
    }
}

void ServiceApi::taskDetails(const httplib::Request &request, httplib::Response &response)
{
    const QString login = authenticate(request, response);
    if (login.isEmpty())
        return;
    const QString taskId = param(request, "task_id");
    // Ownership is checked first, so a task that exists but belongs to others gets the same fail
    // answer as a missing one.
    const std::optional<QJsonObject> task =
        m_database.ownsTask(login, taskId) ? m_database.taskDetails(taskId) : std::nullopt;
    if (!task)
        return answerStatus(response, "fail", QStringLiteral("Задача не найдена"));
    answerJson(response,
               QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}, {QStringLiteral("message"), *task}});
}

void ServiceApi::deadlineRequest(const httplib::Request &request, httplib::Response &response)
{
    const QString login = authenticate(request, response);
    if (login.isEmpty())
        return;
    const QString taskId = param(request, "task_id");
    const QString date = param(request, "dl_date");
    // A missing dl_time leaves time null, which skips the time check; dl_date is always checked.
    const QString time = request.has_param("dl_time") ? param(request, "dl_time") : QString();
    if (!m_database.ownsTask(login, taskId))
        return answerStatus(response, "fail", QStringLiteral("Задача не найдена"));
    if (!QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).isValid())
        return answerStatus(response, "fail", QStringLiteral("Неверная дата"));
    // Format HH:mm: 09:30 is valid, while 9:30 and 24:00 are not.
    if (!time.isNull() && !QTime::fromString(time, QStringLiteral("HH:mm")).isValid())
        return answerStatus(response, "fail", QStringLiteral("Неверное время"));
    // message must be present but may be empty.
    if (!request.has_param("message"))
        return answerStatus(response, "fail", QStringLiteral("Укажите причину переноса"));
    // The deadline request is stamped with the current time, not the arrival time.
    if (!m_database.storeDeadlineRequest(login, taskId, date, time, param(request, "message"),
                                         QDateTime::currentDateTime()))
        return answerStatus(response, "fail", QStringLiteral("Запрос не сохранён"));
    answer(response, R"({"status":"ok"})");
}

void ServiceApi::activeTime(const httplib::Request &request, httplib::Response &response)
{
    const QString login = authenticate(request, response);
    if (login.isEmpty())
        return;
    const Database::Minutes minutes = m_database.minutes(login, QDate::currentDate(), param(request, "task_id"));
    // Each count is sent as a decimal string, not as a JSON number.
    answerJson(response, QJsonObject{{QStringLiteral("today_active"), QString::number(minutes.active)},
                                     {QStringLiteral("today_total"), QString::number(minutes.total)},
                                     {QStringLiteral("today_task"), QString::number(minutes.task)}});
}

void ServiceApi::versionFile(const httplib::Request &, httplib::Response &response)
{
    answer(response, m_database.versionFile());
}

void ServiceApi::updateFile(const httplib::Request &request, httplib::Response &response)
{
    // The path segment is percent-decoded before the checks; a failed decode gives an empty name,
    // which then answers 404.
    const std::optional<QByteArray> name = percentDecode(QByteArray::fromStdString(request.matches[1].str()));
    const QString fileName = name ? QString::fromUtf8(*name) : QString();
    QFile file(QDir(m_filesFolder).filePath(fileName));
    // Rejects names holding a slash or starting with a dot, which rules out .. and hidden files,
    // and any file that cannot be opened. Each of these gets a bare 404 with no body.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.startsWith(QLatin1Char('.')) ||
        !file.open(QIODevice::ReadOnly)) {
        response.status = 404;
        return;
    }
    answer(response, file.readAll(), "application/octet-stream");
}

void ServiceApi::downloadPage(const httplib::Request &, httplib::Response &response)
{
    // The version file's bytes are read as UTF-8 and HTML-escaped before they go into the page.
    answer(response,
           "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Velmora Team Monitor</title></head>"
           "<body><h1>Velmora Team Monitor</h1><p>Download the newest version: " +
               htmlEscaped(QString::fromUtf8(m_database.versionFile())) + "</p></body></html>\n",
           "text/html; charset=utf-8");
}

void ServiceApi::taskPage(const httplib::Request &request, httplib::Response &response)
{
    const QString taskId = param(request, "id");
    // Reads only the id parameter; no credentials are checked.
    const std::optional<QJsonObject> task = m_database.taskDetails(taskId);
    if (!task) {
        response.status = 404;
        answer(response, "<!DOCTYPE html>\n<html><body>No such task</body></html>\n", "text/html; charset=utf-8");
        return;
    }
    // Title and text are HTML-escaped, so any markup in them shows as text.
    answer(response,
           "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
               htmlEscaped(task->value(QStringLiteral("title")).toString()) + "</title></head><body><h1>" +
               htmlEscaped(task->value(QStringLiteral("title")).toString()) + "</h1><p>" +
               htmlEscaped(task->value(QStringLiteral("text")).toString()) + "</p></body></html>\n",
           "text/html; charset=utf-8");
}
