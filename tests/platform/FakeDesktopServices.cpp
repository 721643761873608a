// Stand-ins for the desktop's own services on a private session bus, for the
// tests of the Wayland sources: GNOME's idle monitor
// (org.gnome.Mutter.IdleMonitor) and the screenshot portal
// (org.freedesktop.portal.Desktop) with its permission store
// (org.freedesktop.impl.portal.PermissionStore). The test drives them through
// a control object of their own (org.velmora.FakeDesktop at /control).
//
// Arguments name the services to offer: --idle-monitor, --portal (with the
// store).

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <set>

namespace {

class IdleMonitor : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")

public:
    IdleMonitor() { m_sinceInput.start(); }

    /// The user touched something: the idle time starts again, and each
    /// user-active watch fires once.
    void input()
    {
        m_sinceInput.restart();
        m_offsetMs = 0;
        const std::set<uint> watches = std::exchange(m_activeWatches, {});
        for (uint id : watches)
            emit WatchFired(id);
    }

    void setIdleMs(qulonglong ms)
    {
        m_sinceInput.restart();
        m_offsetMs = ms;
    }

    /// The user touches something just as the next user-active watch is
    /// asked for, so that the watch comes too late to see it.
    void inputOnNextWatch() { m_inputOnNextWatch = true; }

    /// Answers the next idle time as text, not as the number the interface defines.
    void answerAsTextOnce() { m_answerAsText = true; }

    /// Answers nothing for \a ms (a hung compositor).
    void hang(int ms) { m_hangMs = ms; }
    int activeWatches() const { return int(m_activeWatches.size()); }

public slots:
    qulonglong GetIdletime()
    {
        if (m_hangMs > 0)
            QThread::msleep(ulong(std::exchange(m_hangMs, 0)));
        const qulonglong idle = m_offsetMs + qulonglong(m_sinceInput.elapsed());
        if (std::exchange(m_answerAsText, false)) {
            setDelayedReply(true);
            connection().send(message().createReply(QString::number(idle)));
        }
        return idle;
    }
    uint AddUserActiveWatch()
    {
        if (std::exchange(m_inputOnNextWatch, false))
            setIdleMs(0);
        m_activeWatches.insert(++m_lastWatch);
        return m_lastWatch;
    }
    void RemoveWatch(uint id) { m_activeWatches.erase(id); }

signals:
    void WatchFired(uint id);

private:
    QElapsedTimer m_sinceInput;
    qulonglong m_offsetMs = 0;
    int m_hangMs = 0;
    bool m_inputOnNextWatch = false;
    bool m_answerAsText = false;
    uint m_lastWatch = 0;
    std::set<uint> m_activeWatches;
};

class ScreenshotPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    /// How the next requests are answered: "picture" (a copy of the file
    /// \a picture, named by a file URI), "refuse", "silent" (never), "error"
    /// (the call itself fails), "remote" (a URI that is no local file),
    /// "own-path" (on a request path of the portal's choosing, as older
    /// portals do), "own-path-silent" (that path, and never an answer),
    /// "original" (the URI of \a picture itself, a file older than the
    /// request), "ended" (response 2, as GNOME's portal answers once "no"
    /// is stored).
    void setAnswer(const QString &mode, const QString &picture)
    {
        m_mode = mode;
        m_picture = picture;
    }
    int requests() const { return m_requests; }
    QString lastOptions() const { return m_lastOptions; }

public slots:
    QDBusObjectPath Screenshot(const QString &parentWindow, const QVariantMap &options)
    {
        Q_UNUSED(parentWindow)
        ++m_requests;
        QStringList described;
        for (auto it = options.cbegin(); it != options.cend(); ++it)
            described << it.key() + QLatin1Char('=') + it.value().toString();
        m_lastOptions = described.join(QLatin1Char(' '));
        if (m_mode == QLatin1String("error")) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"), QStringLiteral("no screens"));
            return {};
        }
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString token = m_mode.startsWith(QLatin1String("own-path"))
                                  ? QStringLiteral("portal%1").arg(m_requests)
                                  : options.value(QStringLiteral("handle_token")).toString();
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') + token;
        if (!m_mode.endsWith(QLatin1String("silent")))
            QTimer::singleShot(50, this, [this, path, request = m_requests] { respond(path, request); });
        return QDBusObjectPath(path);
    }

private:
    void respond(const QString &path, int request)
    {
        QDBusMessage response = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                           QStringLiteral("Response"));
        QVariantMap results;
        uint code = 0;
        if (m_mode == QLatin1String("refuse")) {
            code = 1;
        } else if (m_mode == QLatin1String("ended")) {
            code = 2;
        } else if (m_mode == QLatin1String("remote")) {
            results.insert(QStringLiteral("uri"), QStringLiteral("https://example.invalid/shot.png"));
        } else if (m_mode == QLatin1String("original")) {
            results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(m_picture).toString());
        } else {
            const QString copy = QDir::temp().filePath(QStringLiteral("fake-portal-%1.png").arg(request));
            QFile::remove(copy);
            QFile::copy(m_picture, copy);
            results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(copy).toString());
        }
        response << code << results;
        QDBusConnection::sessionBus().send(response);
    }

    QString m_mode = QStringLiteral("picture");
    QString m_picture;
    int m_requests = 0;
    QString m_lastOptions;
};

/// The portal's permission store, with the screenshot table's entry for
/// programs outside a sandbox (the empty program id) only.
class PermissionStore : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.PermissionStore")

public:
    /// "yes", "no", or empty for no entry.
    void setScreenshotAnswer(const QString &answer) { m_answer = answer; }

public slots:
    QMap<QString, QStringList> Lookup(const QString &table, const QString &id, QDBusVariant &data)
    {
        data = QDBusVariant(QVariant(QString()));
        if (table != QLatin1String("screenshot") || id != QLatin1String("screenshot") || m_answer.isEmpty()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("No entry"));
            return {};
        }
        return {{QString(), {m_answer}}};
    }

private:
    QString m_answer;
};

class Control : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.velmora.FakeDesktop")

public:
    Control(IdleMonitor *idle, ScreenshotPortal *portal, PermissionStore *permissions)
        : m_idle(idle)
        , m_portal(portal)
        , m_permissions(permissions)
    {}

public slots:
    void SetIdletime(qulonglong ms) { m_idle->setIdleMs(ms); }
    void Input() { m_idle->input(); }
    void Hang(int ms) { m_idle->hang(ms); }
    void InputOnNextWatch() { m_idle->inputOnNextWatch(); }
    void AnswerAsTextOnce() { m_idle->answerAsTextOnce(); }
    int ActiveWatches() { return m_idle->activeWatches(); }
    void SetScreenshotAnswer(const QString &mode, const QString &picture) { m_portal->setAnswer(mode, picture); }
    int ScreenshotRequests() { return m_portal->requests(); }
    QString LastScreenshotOptions() { return m_portal->lastOptions(); }
    void SetScreenshotPermission(const QString &answer) { m_permissions->setScreenshotAnswer(answer); }

private:
    IdleMonitor *m_idle;
    ScreenshotPortal *m_portal;
    PermissionStore *m_permissions;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        qFatal("no session bus");
    const QStringList arguments = QCoreApplication::arguments();
    const auto exports = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals;

    qDBusRegisterMetaType<QMap<QString, QStringList>>();
    IdleMonitor idle;
    ScreenshotPortal portal;
    PermissionStore permissions;
    Control control(&idle, &portal, &permissions);
    if (arguments.contains(QLatin1String("--idle-monitor"))) {
        bus.registerObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &idle, exports);
        bus.registerService(QStringLiteral("org.gnome.Mutter.IdleMonitor"));
    }
    if (arguments.contains(QLatin1String("--portal"))) {
        bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal, exports);
        bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus.registerObject(QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"), &permissions, exports);
        bus.registerService(QStringLiteral("org.freedesktop.impl.portal.PermissionStore"));
    }
    // The control name comes last: once it is there, so are the others.
    bus.registerObject(QStringLiteral("/control"), &control, QDBusConnection::ExportAllSlots);
    bus.registerService(QStringLiteral("org.velmora.FakeDesktop"));
    return app.exec();
}

#include "FakeDesktopServices.moc"
