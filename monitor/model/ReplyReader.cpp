/*
 * Turns reply bodies into records by parsing them with the Json helpers. teams() reads a list of
 * team objects, sends each task object through the shared task reader and ends each team with the
 * pseudo-task. status() reads a status envelope, and taskInfo() takes one such Status. dayTimes()
 * turns minute counts into clock times, and errorBody() sorts known error bodies by their exact
 * bytes or prefixes.
 */
#include "model/ReplyReader.h"

#include "model/Json.h"

#include <QTextCodec>

namespace {

using Json::text;

// The count is read as text, converted to int and added as seconds to midnight. A missing or
// non-numeric value gives 0, that is 00:00. QTime wraps past a day, so 1500 minutes reads as
// 01:00.
QTime minutesAsTime(const QVariantMap &object, const char *key)
{
    return QTime(0, 0).addSecs(text(object, key).toInt() * 60);
}

} // namespace

std::optional<QList<ReplyReader::TeamTasks>> ReplyReader::teams(const QByteArray &body)
{
    // An invalid result means the body was not a JSON list; nothing is read and the task reader is
    // left as it was.
    const QVariant reply = Json::parseUtf8As(body, QMetaType::QVariantList);
    if (!reply.isValid())
        return std::nullopt;
    QList<TeamTasks> teams;
    const QVariantList teamObjects = reply.toList();
    for (const QVariant &entry : teamObjects) {
        const QVariantMap object = entry.toMap();
        TeamTasks team{text(object, "id"), text(object, "name"), {}};
        // An entry that is not an object reads as an empty map, has no id and is skipped.
        if (team.id.isEmpty())
            continue;
        const QVariantList taskObjects = object.value(QStringLiteral("tasks")).toList();
        for (const QVariant &task : taskObjects)
            team.tasks.append(m_tasks.task(task.toMap()));
        team.tasks.append(pseudoTask());
        teams.append(team);
    }
    // The task reader moves on once per teams reply, after all of its tasks, and only when the
    // body parsed.
    m_tasks.nextReply();
    return teams;
}

ReplyReader::Status ReplyReader::status(const QByteArray &body)
{
    const QVariantMap answer = Json::parseUtf8As(body, QMetaType::QVariantMap).toMap();
    // A body that is not an object reads as an empty map: not ok, with a null message.
    return {text(answer, "status") == QLatin1String("ok"), answer.value(QStringLiteral("message"))};
}

std::optional<TaskInfo> ReplyReader::taskInfo(const Status &reply)
{
    // Only an object message carries a description; a text message, even with an ok status, gives
    // nothing.
    if (!reply.ok || reply.message.userType() != QMetaType::QVariantMap)
        return std::nullopt;
    return m_tasks.taskInfo(reply.message.toMap());
}

std::optional<ReplyReader::DayTimes> ReplyReader::dayTimes(const QByteArray &body)
{
    const QVariantMap answer = Json::parseUtf8As(body, QMetaType::QVariantMap).toMap();
    // Either key is enough, and the missing ones read as 00:00.
    if (!answer.contains(QStringLiteral("today_active")) && !answer.contains(QStringLiteral("today_total")))
        return std::nullopt;
    return DayTimes{minutesAsTime(answer, "today_active"), minutesAsTime(answer, "today_total"),
                    minutesAsTime(answer, "today_task")};
}

ReplyReader::ErrorBody ReplyReader::errorBody(const QByteArray &body)
{
    // The exact envelope is checked first because it also starts with the -1 prefix and would
    // otherwise be sorted as Unknown.
    if (body == QByteArrayLiteral("{\"status\":-1,\"err_msg\":\"Invalid email|pswd|client\"}"))
        return ErrorBody::InvalidLogin;
    if (body.startsWith("{\"status\":\"error\"") || body.startsWith("{\"status\":-1"))
        return ErrorBody::Unknown;
    if (body.startsWith("\t<!DOCTYPE"))
        return ErrorBody::InvalidUrl;
    // The database error comes in Windows-1251, one byte a letter: a body of
    // another length is something else, and is not decoded (the codec is
    // costly to load and to run over a large reply).
    static const QString databaseDown = QStringLiteral("Не могу соединится с базой данных");
    if (body.size() == databaseDown.size() && QTextCodec::codecForName("Windows-1251")->toUnicode(body) == databaseDown)
        return ErrorBody::DatabaseUnavailable;
    return ErrorBody::None;
}
