#include "client/ServiceRequests.h"

#include "client/LogText.h"
#include "common/ServiceAddress.h"
#include "common/TlsTrust.h"
#include "model/Session.h"

#include <QCoreApplication>
#include <QDate>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

constexpr int DefaultTransferTimeout = 60000;
int transferTimeoutMs = DefaultTransferTimeout;

// Far above a real download of fifty teams (a few megabytes), far below
// what would hurt: a larger reply is refused unread.
constexpr qint64 DefaultReplyLimit = 32 * 1024 * 1024;
qint64 replyLimitBytes = DefaultReplyLimit;

} // namespace

ServiceRequests::ServiceRequests(QNetworkAccessManager *network)
    : m_network(network)
    , m_ssl(TlsTrust::configuration())
{}

QString ServiceRequests::serviceUrl()
{
    return ServiceAddress::url().value;
}

QString ServiceRequests::loggedUrl(const QUrl &url)
{
    return LogText::withoutPasswords(url.toString());
}

QUrl ServiceRequests::url(const QString &path, const QueryItems &items)
{
    QUrl url(serviceUrl() + path);
    // Every value fully percent-encoded: a "+" left as it is would reach the
    // service as a blank.
    QByteArray query;
    for (const auto &item : items) {
        if (!query.isEmpty())
            query.append('&');
        query.append(QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second));
    }
    if (!items.isEmpty())
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

ServiceRequests::QueryItems ServiceRequests::credentials(const Session *session)
{
    // The password goes through UTF-8 as a C string: it ends at a zero.
    return {{QStringLiteral("login"), session->login()},
            {QStringLiteral("password"), QString::fromUtf8(session->password().toUtf8().constData())}};
}

QUrl ServiceRequests::deadlineChangeUrl(const Session *session, const QDate &date, const QString &message,
                                        const QTime &time)
{
    QueryItems items = credentials(session);
    items << qMakePair(QStringLiteral("task_id"), session->taskID())
          << qMakePair(QStringLiteral("dl_date"), date.toString(QStringLiteral("yyyy-MM-dd")));
    if (time != QTime(23, 59, 0, 0))
        items << qMakePair(QStringLiteral("dl_time"), time.toString(QStringLiteral("HH:mm")));
    items << qMakePair(QStringLiteral("message"), message);
    return url(QStringLiteral("/api_task_deadline_request"), items);
}

QVariantMap ServiceRequests::uploadBody(const Session *session)
{
    return {{QStringLiteral("email"), session->login()},
            {QStringLiteral("past"), QStringLiteral("0")},
            {QStringLiteral("task_id"), session->taskID()},
            {QStringLiteral("team_id"), session->teamID()},
            {QStringLiteral("version"), QCoreApplication::applicationVersion()}};
}

int ServiceRequests::transferTimeout()
{
    return transferTimeoutMs;
}

void ServiceRequests::setTransferTimeout(int msecs)
{
    transferTimeoutMs = msecs > 0 ? msecs : DefaultTransferTimeout;
}

qint64 ServiceRequests::replyLimit()
{
    return replyLimitBytes;
}

void ServiceRequests::setReplyLimit(qint64 bytes)
{
    replyLimitBytes = bytes > 0 ? bytes : DefaultReplyLimit;
}

QNetworkReply *ServiceRequests::get(const QUrl &url, int stage)
{
    return tagged(m_network->get(request(url)), stage);
}

QNetworkReply *ServiceRequests::post(const QUrl &url, const QByteArray &body, int stage)
{
    QNetworkRequest form = request(url);
    form.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    const bool expectContinue = m_expectContinue && !body.isEmpty(); // never asked without a body
    if (expectContinue) {
        // The toolkit writes a POST's headers and its body as two TCP
        // segments, and holds the second back until the first is
        // acknowledged; a service that waits for the body delays that
        // acknowledgement (40 ms on Linux, up to 200 ms on Windows) for every
        // upload. Asked to expect a body, the service answers "100 Continue"
        // at once, which acknowledges the headers. The toolkit sends the body
        // without waiting for that answer, so a service that never gives one
        // costs nothing.
        form.setRawHeader(QByteArrayLiteral("Expect"), QByteArrayLiteral("100-continue"));
        // The toolkit stops decoding a compressed reply that follows a
        // "100 Continue"; the replies to posts are a few bytes.
        form.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    }
    QNetworkReply *reply = tagged(m_network->post(form, body), stage);
    reply->setProperty("expectContinue", expectContinue);
    return reply;
}

void ServiceRequests::answered(const QNetworkReply *reply)
{
    // A service (or a proxy before it) that refuses the expectation answers
    // 417: the post failed as a refusal, its file waits, and from now on
    // posts go without it.
    if (m_expectContinue && reply->property("expectContinue").toBool() &&
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 417) {
        m_expectContinue = false;
        qWarning() << "The service refused \"Expect: 100-continue\"; posts go without it from now on";
    }
}

QNetworkRequest ServiceRequests::request(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setSslConfiguration(m_ssl);
    request.setTransferTimeout(transferTimeoutMs);
    return request;
}

QNetworkReply *ServiceRequests::tagged(QNetworkReply *reply, int stage) const
{
    reply->setProperty("stage", stage);
    // A body that grows past the limit is not downloaded any further.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        const qint64 size = qMax(received, total);
        if (size > replyLimitBytes && !reply->property("tooLarge").isValid()) {
            reply->setProperty("tooLarge", size);
            reply->abort();
        }
    });
    return reply;
}
