#include "client/UploadQueue.h"

#include "client/LogText.h"
#include "client/Notifier.h"
#include "client/ServiceRequests.h"
#include "common/Clock.h"
#include "model/Json.h"
#include "model/NoticeText.h"
#include "model/NotificationType.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

using Json::text;

/// The content of queue file \a file, or empty when it is too large to be one
/// of ours (then \a head holds its first bytes for the log).
QVariantMap readQueueFile(QFile &file, QByteArray &head)
{
    // A queue file holds one report and names its screenshot: a few hundred
    // bytes. Anything far larger is not one of ours.
    if (file.size() > ActivityFolder::FileSizeLimit) {
        head = file.read(LogText::BodyBytes);
        return QVariantMap();
    }
    head = file.readAll();
    return Json::parseUtf8(head).toMap();
}

/// The service address the stored upload URL \a stored was written for
/// (without any credentials it carried).
QString serviceOf(const QString &stored)
{
    QUrl url(stored);
    url.setQuery(QString());
    url.setPath(url.path().section(QLatin1Char('/'), 0, -2));
    return url.toString(QUrl::RemoveUserInfo);
}

} // namespace

UploadQueue::UploadQueue(Poster post, QObject *parent)
    : QObject(parent)
    , m_post(std::move(post))
{
    // Reports the disk refused are tried again every minute, recording or not.
    m_retryWrites = new QTimer(this);
    m_retryWrites->setInterval(60000);
    connect(m_retryWrites, &QTimer::timeout, this, &UploadQueue::writeWaiting);
}

UploadQueue::~UploadQueue()
{
    if (!m_folder.writeWaiting())
        qWarning() << "Error!" << m_folder.waitingCount() << "reports could not be saved before the exit: lost";
}

void UploadQueue::setFolder(const QString &path)
{
    m_folder.setPath(path);
    tellCount();
}

void UploadQueue::add(const ActivityFolder::Report &report)
{
    const QString file = m_folder.add(report);
    if (m_folder.waitingCount() > 0 && !m_retryWrites->isActive())
        m_retryWrites->start();
    tellCount();
    if (!file.isEmpty())
        send(file);
}

void UploadQueue::tellCount()
{
    const int count = queuedCount();
    if (count == m_toldCount)
        return;
    m_toldCount = count;
    emit queuedCountChanged(count);
}

void UploadQueue::writeWaiting()
{
    const bool written = m_folder.writeWaiting();
    tellCount();
    if (!written)
        return;
    m_retryWrites->stop();
    // What was just written goes out with the next round.
    if (m_inFlight == 0) {
        m_mayStartRound = true;
        sendNext();
    }
}

qint64 UploadQueue::pastSeconds(const QVariantMap &activity, const QDateTime &now)
{
    // The UTC time is right across a change of summer time; a file of an
    // earlier version has only its local time.
    QDateTime written =
        QDateTime::fromString(activity.value(ActivityFolder::utcTimestampKey()).toString(), Qt::ISODate);
    if (!written.isValid() || written.timeSpec() != Qt::UTC)
        written = QDateTime::fromString(text(activity, "timestamp"), ActivityFolder::timeForm());
    // A clock set back since the writing must not date the record in the
    // future: a negative age counts as none.
    const qint64 waited = written.isValid() ? std::max<qint64>(0, written.secsTo(now)) : 0;
    const qint64 stored =
        std::max<qint64>(0, text(activity.value(QStringLiteral("body")).toMap(), "past").toLongLong());
    return stored > std::numeric_limits<qint64>::max() - waited ? std::numeric_limits<qint64>::max() : stored + waited;
}

bool UploadQueue::send(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ++m_inFlight;
    QByteArray content;
    const QVariantMap activity = readQueueFile(file, content);
    file.close();
    const QString service = ServiceRequests::serviceUrl();
    const QString stored = text(activity, "api-url");
    const QUrl apiUrl = uploadUrl(stored, service);
    if (!apiUrl.isValid()) {
        // Never deleted: kept aside for support, and never tried again.
        qDebug() << "Error!  Invalid activity file! " << LogText::body(content);
        m_folder.setAside(path, content);
        tellCount();
        ended();
        return false;
    }

    QVariantMap body = activity.value(QStringLiteral("body")).toMap();
    body.insert(QStringLiteral("past"), QString::number(pastSeconds(activity, Clock::nowUtc())));
    if (activity.contains(QStringLiteral("version")) && body.contains(QStringLiteral("fileName"))) {
        QFile screenshot(text(body, "fileName"));
        if (screenshot.open(QIODevice::ReadOnly))
            body.insert(QStringLiteral("file"), QString::fromLatin1(screenshot.readAll().toBase64()));
        else
            qDebug() << "Error! Screenshot can't be opened: " << text(body, "fileName");
    }

    const QString earlier = serviceOf(stored);
    if (earlier != service && !m_earlierServices.contains(earlier)) {
        m_earlierServices.insert(earlier);
        qWarning().noquote() << "Records written for" << earlier << "go to the current service" << service;
    }
    qDebug().noquote() << LogText::withoutPasswords(apiUrl.toString());
    for (auto it = body.cbegin(); it != body.cend(); ++it) {
        if (it.key() != QLatin1String("file"))
            qDebug().noquote() << it.key() + QStringLiteral(": ") + it.value().toString();
    }
    if (body.contains(QStringLiteral("fileName")) && text(body, "fileName").isEmpty()) {
        qDebug() << "Error! Screenshot is missed!";
        Notifier::raise(NoticeText::screenshotNotReceived(), Message);
    }

    m_post(apiUrl, "data=" + QUrl::toPercentEncoding(Json::serialize(QVariantList{body})), path);
    return true;
}

void UploadQueue::confirmed(const QString &path)
{
    QFile file(path);
    QString screenshot;
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray content;
        screenshot = text(readQueueFile(file, content).value(QStringLiteral("body")).toMap(), "fileName");
        file.close();
    }
    m_folder.removeSent(path, screenshot);
    tellCount();
    ended();
}

QUrl UploadQueue::uploadUrl(const QString &stored, const QString &service)
{
    const QUrl written(stored, QUrl::StrictMode);
    // The service's path is the last part of the stored one; a name of
    // anything else is no record of ours.
    const QString path = written.path().section(QLatin1Char('/'), -1);
    static const QRegularExpression servicePath(QStringLiteral("^[A-Za-z0-9_.-]{1,128}$"));
    if (!written.isValid() || written.host().isEmpty() || !servicePath.match(path).hasMatch() ||
        path == QLatin1String(".") || path == QLatin1String(".."))
        return QUrl();
    QUrl url(service + QLatin1Char('/') + path, QUrl::StrictMode);
    url.setQuery(written.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

bool UploadQueue::confirms(const QUrl &url, const QByteArray &body)
{
    // The path decides: a service address with a port has no host directly
    // followed by the path.
    if (url.path().endsWith(QLatin1String("/api_active2"))) {
        const QString status = text(Json::parseUtf8As(body, QMetaType::QVariantMap).toMap(), "status");
        if (status != QLatin1String("ok"))
            return false;
        qDebug() << "Activity sended " << status;
        return true;
    }
    if (body != "ok")
        return false;
    qDebug() << "ver 1.0 activity sended " << body;
    return true;
}

void UploadQueue::ended()
{
    if (--m_inFlight == 0) {
        // Through the event loop: a run of invalid files is walked without
        // growing the stack.
        m_mayStartRound = true;
        QTimer::singleShot(0, this, &UploadQueue::sendNext);
    }
}

void UploadQueue::failed(bool refused)
{
    --m_inFlight;
    // A file the service refuses would otherwise stay at the head of the
    // queue and hold back every file behind it. So a refusal moves on to the
    // next file of the current round; the refused one is tried again in a
    // later round. A network failure stops the drain until an upload gets
    // through again.
    if (refused && m_inFlight == 0) {
        m_mayStartRound = false;
        QTimer::singleShot(0, this, &UploadQueue::sendNext);
    }
}

void UploadQueue::sendNext()
{
    if (m_inFlight > 0)
        return;
    m_folder.writeWaiting();
    QString file = m_folder.next();
    if (file.isEmpty() && m_mayStartRound) {
        // A new round starts only after a confirmed upload, so refused files
        // are tried once per round, never in a tight loop.
        m_folder.startRound();
        m_earlierServices.clear();
        file = m_folder.next();
    }
    tellCount();
    if (file.isEmpty())
        return;
    qDebug() << "file prepared:" << QFileInfo(file).fileName();
    send(file);
}
