/*
 * Builds the Russian text of each user-facing notice, one function per notice. Most return fixed
 * text, and the rest splice in a task, team, times, host, service message or address.
 * onlineState() prefixes a reason from connectionLost(), siteUnavailable() or untrusted() to the
 * mode sentence. examples() gathers every notice with long sample arguments, each paired with its
 * notification type, so the popup's fit can be checked against the worst case.
 */
#include "model/NoticeText.h"

#include "common/SettingsFile.h"
#include "model/NotificationType.h"

namespace NoticeText {

QString chooseTask()
{
    return QStringLiteral("Выберите задачу для начала работы.");
}

QString recordingOn()
{
    return QStringLiteral("Запись активности включена");
}

QString recordingStopped()
{
    return QStringLiteral("Запись активности остановлена!");
}

// The multi-argument arg() fills %1 to %4 at once. So a task titled "A%2" stays "A%2", where
// chained arg() calls would put the team name into it.
QString workingOn(const QString &task, const QString &team, const QString &todayActive, const QString &taskActive)
{
    // One pass: a "%1" in a title stays as it is.
    return QStringLiteral("Вы работаете по задаче \"%1\" в команде \"%2\". Активное время за сегодня %3. "
                          "Активное время по задаче %4.")
        .arg(task, team, todayActive, taskActive);
}

// The reason is joined with no separator, so each reason text ends with a space and the result
// reads as two sentences. An empty reason leaves only the mode sentence.
QString onlineState(const QString &reason, bool online)
{
    return reason + (online ? QStringLiteral("Переход в онлайн-режим.") : QStringLiteral("Переход в оффлайн-режим."));
}

// The trailing space is part of the text: onlineState() relies on it to separate this from the
// mode sentence.
QString connectionLost()
{
    return QStringLiteral("Ошибка соединения. ");
}

QString siteUnavailable()
{
    return QStringLiteral("Сайт недоступен. ");
}

// The result ends with a space for the same reason as connectionLost(); \a host goes in as given.
QString untrusted(const QString &host)
{
    return QStringLiteral("Сертификат сервера %1 не является доверенным. ").arg(host);
}

QString noInputSeen()
{
    return QStringLiteral("Монитор не видит ввод с клавиатуры и мыши в этом сеансе: активное время не записывается");
}

QString passwordNotKept()
{
    return QStringLiteral("Не удалось получить пароль из хранилища паролей. Войдите снова: меню, «Сменить учетную "
                          "запись». Запись активности продолжается.");
}

QString noDeadlineMove()
{
    return QStringLiteral("Для данной задачи невозможно выполнить перенос дедлайна.");
}

QString deadlineReasonMissing()
{
    return QStringLiteral("Введите причину переноса!");
}

QString deadlineRequestSent()
{
    return QStringLiteral("Запрос на продление задачи успешно отправлен");
}

// \a serviceMessage is appended right after the colon, exactly as the service sent it.
QString deadlineRequestRefused(const QString &serviceMessage)
{
    return QStringLiteral("Ошибка переноса задачи:") + serviceMessage;
}

QString deadlineRequestNotSent()
{
    return QStringLiteral("Запрос на продление задачи не удалось отправить, повторите попытку позже.");
}

QString descriptionRefused(const QString &serviceMessage)
{
    return QStringLiteral("Ошибка получения данных по задаче: ") + serviceMessage;
}

QString screenshotNotEncoded()
{
    return QStringLiteral("При отправке снимка экрана произошла ошибка. Обратитесь в техподдержку");
}

QString screenshotNotReceived()
{
    return QStringLiteral("Сделать снимок экрана не удалось. Свяжитесь с техподдержкой.");
}

QString screenshotsRefused()
{
    return QStringLiteral("Рабочий стол запретил снимки экрана; время записывается. Разрешить: выполните "
                          "«flatpak permission-remove screenshot screenshot» и нажмите Play.");
}

QString screenshotsUnanswered()
{
    return QStringLiteral("Рабочий стол спросил разрешение на снимки экрана, ответа не было. Он спросит снова при "
                          "следующем снимке.");
}

QString activityNotSaved()
{
    return QStringLiteral("Не удаётся сохранить запись активности на диск. Она хранится в памяти и будет "
                          "сохранена, когда место освободится");
}

QString activitySavedAgain()
{
    return QStringLiteral("Запись активности снова сохраняется на диск");
}

QString updateInstalled()
{
    return QStringLiteral("Обновление успешно установлено");
}

// \a address follows the text's trailing space unchanged.
QString downloadPage(const QString &address)
{
    return QStringLiteral("Новая версия устанавливается так же, как текущая: скачайте её со страницы загрузки ") +
           address;
}

// Fixed notices come first, in the order listed, followed by one entry per team or task change
// type. Every fixed entry is of type Message except "update available", whose text is the bare
// version string.
QList<Example> examples()
{
    // Titles and names as long as teams write them; the service's own
    // messages as it words them.
    const QString task = QStringLiteral("Подготовить квартальный отчёт для отдела продаж и маркетинга");
    const QString team = QStringLiteral("Отдел продаж и маркетинга Северо-Западного региона");
    const QString refusal = QStringLiteral("У вас нет доступа к этой задаче");
    // One sample time serves as both today's active time and the task's active time in the
    // "working on" entry.
    const QString time = QStringLiteral("10ч. 59мин");
    // The set-aside example takes its wording from SettingsFile::setAsideNotice(), so it matches
    // what Session raises for a damaged file.
    QList<Example> all = {
        {"choose a task", Message, chooseTask()},
        {"recording on", Message, recordingOn()},
        {"recording stopped", Message, recordingStopped()},
        {"working on", Message, workingOn(task, team, time, time)},
        {"online", Message, onlineState(QString(), true)},
        {"offline, no connection", Message, onlineState(connectionLost(), false)},
        {"offline, site unavailable", Message, onlineState(siteUnavailable(), false)},
        {"offline, not trusted", Message,
         onlineState(untrusted(QStringLiteral("monitor.velmora-team.example.com:8443")), false)},
        {"no input seen", Message, noInputSeen()},
        {"password not kept", Message, passwordNotKept()},
        {"no deadline move", Message, noDeadlineMove()},
        {"deadline reason missing", Message, deadlineReasonMissing()},
        {"deadline request sent", Message, deadlineRequestSent()},
        {"deadline request refused", Message, deadlineRequestRefused(refusal)},
        {"deadline request not sent", Message, deadlineRequestNotSent()},
        {"description refused", Message, descriptionRefused(refusal)},
        {"screenshot not encoded", Message, screenshotNotEncoded()},
        {"screenshot not received", Message, screenshotNotReceived()},
        {"screenshots refused", Message, screenshotsRefused()},
        {"screenshots unanswered", Message, screenshotsUnanswered()},
        {"activity not saved", Message, activityNotSaved()},
        {"activity saved again", Message, activitySavedAgain()},
        {"update installed", Message, updateInstalled()},
        {"download page", Message, downloadPage(QStringLiteral("https://monitor.velmora-team.example.com/downloads/"))},
        {"damaged file", Message,
         SettingsFile::setAsideNotice(QStringLiteral("taskInfo.ini"),
                                      QStringLiteral("taskInfo.ini.damaged-31-12-2026-23-59-59-99"))},
        {"update available", UpdateAvailable, QStringLiteral("10.12.3")},
    };
    // The nine change types, each with the name its example is listed under.
    const QList<std::pair<const char *, NotificationType>> changes = {
        {"team added", TeamAdded},     {"team removed", TeamRemoved},     {"task added", TaskAdded},
        {"task removed", TaskRemoved}, {"comment added", CommentAdded},   {"deadline changed", DeadlineChanged},
        {"task blocked", TaskBlocked}, {"task unblocked", TaskUnblocked}, {"blocking task added", BlockingTaskAdded},
    };
    // Team additions and removals carry the team name; every other change carries the task title.
    for (const auto &change : changes)
        all.append(
            {change.first, change.second, change.second == TeamAdded || change.second == TeamRemoved ? team : task});
    return all;
}

} // namespace NoticeText
