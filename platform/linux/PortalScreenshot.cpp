/*
 * Takes screenshots through the desktop portal without blocking. grab() stores a Request under a
 * rising number, starts its timer, listens for Response on the expected request path, and only
 * then calls Screenshot. The call's reply may move the request to another path. Whichever comes
 * first reaches finish(): a Response, the timer, or a failed call. finish() erases the request,
 * stops listening, deletes the timer and calls the callback once, so later arrivals for the same
 * id do nothing. take() reads the answered file within size bounds and removes it. permission()
 * asks the permission store with a blocking call.
 */
#include "platform/linux/PortalScreenshot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString responseSignal = QStringLiteral("Response");
const QString permissionStore = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
} // namespace

PortalScreenshot::PortalScreenshot(const QDBusConnection &bus, int timeoutMs)
    : m_bus(bus)
    , m_timeoutMs(timeoutMs)
{}

PortalScreenshot::~PortalScreenshot()
{
    // Requests still out are dropped unanswered: their callers go with the program.
    for (const auto &request : m_requests)
        listen(request.second.path, false);
}

QString PortalScreenshot::description() const
{
    return QStringLiteral("the desktop portal's Screenshot, not interactive");
}

void PortalScreenshot::grab(Callback done)
{
    // The portal names the request object after the caller and a token of
    // the caller's choice; listening on it before asking leaves no moment in
    // which the answer could pass unheard.
    const quint64 id = ++m_sent;
    const QString token = QStringLiteral("velmora_%1_%2").arg(QCoreApplication::applicationPid()).arg(id);
    // A unique bus name such as ":1.42" becomes "1_42": the leading colon is dropped and dots
    // become underscores, the form used in the request path.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));

    // operator[] creates the entry. std::map does not move its nodes when others are inserted, so
    // the reference stays valid below.
    Request &request = m_requests[id];
    request.path = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    request.done = std::move(done);
    request.sentAtMs = QDateTime::currentMSecsSinceEpoch();
    // The timer is a child of this object; finish() deletes it as soon as the request ends.
    request.timer = new QTimer(this);
    request.timer->setSingleShot(true);
    connect(request.timer, &QTimer::timeout, this, [this, id] {
        qWarning() << "Screenshot portal: unanswered in" << m_timeoutMs
                   << "ms (the desktop asked the user, or could not, and gave no answer)";
        finish(id, QImage(), Outcome::Unanswered);
    });
    request.timer->start(m_timeoutMs);
    listen(request.path, true);

    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("interactive"), false},
                              {QStringLiteral("modal"), false}};
    // An empty parent window identifier, followed by the options.
    call << QString() << options;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        // The portal refused the call itself, so no request object will ever answer; the request
        // ends at once as Failed.
        if (reply.isError()) {
            qWarning() << "Screenshot portal: failed, the request was not taken:" << reply.error().name()
                       << reply.error().message();
            finish(id, QImage(), Outcome::Failed);
            return;
        }
        // Portals older than the token convention answer on a path of their own.
        const auto waiting = m_requests.find(id);
        const QString answered = reply.value().path();
        // Nothing to move when the request has already ended (for example, its timer fired first)
        // or when the portal used the expected path.
        if (waiting == m_requests.end() || answered == waiting->second.path)
            return;
        listen(waiting->second.path, false);
        waiting->second.path = answered;
        listen(answered, true);
    });
}

void PortalScreenshot::listen(const QString &path, bool on)
{
    // The slot takes the QDBusMessage as its last argument, so response() can tell which request
    // path the signal came from.
    const char *slot = SLOT(response(uint, QVariantMap, QDBusMessage));
    if (on)
        m_bus.connect(portalService, path, requestInterface, responseSignal, this, slot);
    else
        m_bus.disconnect(portalService, path, requestInterface, responseSignal, this, slot);
}

void PortalScreenshot::response(uint code, const QVariantMap &results, const QDBusMessage &message)
{
    // Several grabs may be out at once, so the answer is matched to its request by the path it
    // arrived on.
    const auto request = std::find_if(m_requests.cbegin(), m_requests.cend(), [&message](const auto &waiting) {
        return waiting.second.path == message.path();
    });
    if (request == m_requests.cend())
        return;
    const quint64 id = request->first;
    if (code != 0) {
        // 1: the user said no; 2: the request ended otherwise, which is also
        // how GNOME answers once "no" is stored.
        const bool refused = code == 1 || permission() == Permission::Refused;
        qWarning() << "Screenshot portal:" << (refused ? "refused" : "failed") << "- response" << code;
        finish(id, QImage(), refused ? Outcome::Refused : Outcome::Failed);
        return;
    }
    // The request is still in the map here, so its send time can be read; finish() removes it
    // afterwards.
    const QImage image = take(results.value(QStringLiteral("uri")).toString(), request->second.sentAtMs);
    finish(id, image, image.isNull() ? Outcome::Failed : Outcome::Taken);
}

ScreenGrabber::Permission PortalScreenshot::permission()
{
    // The store answers at once (it is started on demand); the wait is
    // bounded all the same. No entry: nobody was asked yet.
    QDBusMessage lookup =
        QDBusMessage::createMethodCall(permissionStore, QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
                                       permissionStore, QStringLiteral("Lookup"));
    lookup << QStringLiteral("screenshot") << QStringLiteral("screenshot");
    // Bounded at 3000 ms even though the store normally answers at once.
    const QDBusMessage reply = m_bus.call(lookup, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return Permission::Unknown;
    QMap<QString, QStringList> byProgram;
    // The first reply argument is a map from program id to its list of answers, unpacked from the
    // QDBusArgument.
    reply.arguments().constFirst().value<QDBusArgument>() >> byProgram;
    // Programs outside a sandbox share the entry of the empty program id.
    const QStringList answer = byProgram.value(QString());
    // Only an exact single-item list counts; anything else, such as an empty list, is Unknown.
    if (answer == QStringList{QStringLiteral("yes")})
        return Permission::Granted;
    if (answer == QStringList{QStringLiteral("no")})
        return Permission::Refused;
    return Permission::Unknown;
}

void PortalScreenshot::finish(quint64 id, const QImage &image, Outcome outcome)
{
    const auto found = m_requests.find(id);
    if (found == m_requests.end())
        return;
    // The entry is gone before the callback runs. A second finish() for the same id then does
    // nothing, and a callback that starts a new grab finds the map consistent.
    Request request = std::move(found->second);
    m_requests.erase(found);
    listen(request.path, false);
    // Deleting the timer also stops it, so a pending timeout cannot fire for a finished request.
    delete request.timer;
    request.done(image, outcome);
}

QImage PortalScreenshot::take(const QString &uri, qint64 sentAtMs)
{
    const QUrl url(uri);
    if (!url.isLocalFile()) {
        qWarning() << "Screenshot portal: the answer names no local file:" << uri.left(512);
        return QImage();
    }
    const QString fileName = url.toLocalFile();
    const QFileInfo file(fileName);
    // The file size is checked before anything is read: at most 512 MiB.
    if (!file.isFile() || file.size() > MaxFileBytes) {
        qWarning() << "Screenshot portal: no file of at most" << MaxFileBytes << "bytes at" << fileName;
        return QImage();
    }
    QImageReader reader(fileName);
    const QSize size = reader.size();
    // reader.size() reads only the header, so oversized pictures are refused before decoding. The
    // product is taken in 64 bits. For example, 20000 × 20000 = 400,000,000 pixels exceeds
    // MaxPixels (268,435,456).
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxPixels) {
        qWarning() << "Screenshot portal: not a picture of at most" << MaxPixels << "pixels:" << fileName
                   << reader.errorString();
        return QImage();
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        qWarning() << "Screenshot portal: cannot read" << fileName << reader.errorString();
        return QImage();
    }
    // The file is the portal's copy for this request; a file older than the
    // request is somebody else's and stays.
    if (file.lastModified().toMSecsSinceEpoch() >= sentAtMs - 2000)
        QFile::remove(fileName);
    else
        qWarning() << "Screenshot portal: left" << fileName << "in place, it is older than the request";
    // The picture is returned whether or not its file could be removed.
    return image;
}
