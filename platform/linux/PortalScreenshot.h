#pragma once

#include "platform/ScreenGrabber.h"

#include <QDBusConnection>
#include <QObject>

#include <map>

class QDBusMessage;
class QTimer;

/// Screenshots through the desktop portal (org.freedesktop.portal.Screenshot,
/// not interactive), the one way a Wayland client may see the whole screen.
///
/// The portal answers each request later, with a signal on a request object
/// of its own, and hands back the URI of an image file it wrote; that file
/// is read, bounded in size, and removed.
///
/// A desktop may ask the user first (GNOME shows "Allow Applications to Take
/// Screenshots?" and stores the answer in the portal's permission store, for
/// every program outside a sandbox at once). A "no" there is Refused; a
/// dialog nobody answered is Unanswered: GNOME's portal then gives up after
/// 25 s without ever answering the request, so the wait is bounded a little
/// above that.
class PortalScreenshot : public QObject, public ScreenGrabber
{
    Q_OBJECT

public:
    /// On \a bus; a request not answered within \a timeoutMs is Unanswered.
    explicit PortalScreenshot(const QDBusConnection &bus, int timeoutMs = DefaultTimeoutMs);
    ~PortalScreenshot() override;

    QString description() const override;
    void grab(Callback done) override;
    /// The permission store's entry for programs outside a sandbox.
    Permission permission() override;

    /// GNOME's portal waits 25 s for its dialog (the bus's default time-out).
    static constexpr int DefaultTimeoutMs = 30000;

    /// Larger files or pictures are not read.
    static constexpr qint64 MaxFileBytes = 512LL * 1024 * 1024;
    static constexpr qint64 MaxPixels = 256LL * 1024 * 1024;

private slots:
    void response(uint code, const QVariantMap &results, const QDBusMessage &message);

private:
    struct Request
    {
        QString path; ///< of the portal's request object, which answers
        Callback done;
        QTimer *timer = nullptr;
        qint64 sentAtMs = 0; ///< since the epoch, to compare with the file's time
    };

    void listen(const QString &path, bool on);
    void finish(quint64 id, const QImage &image, Outcome outcome);
    static QImage take(const QString &uri, qint64 sentAtMs);

    QDBusConnection m_bus;
    int m_timeoutMs;
    quint64 m_sent = 0;
    std::map<quint64, Request> m_requests; ///< by the number of the request

    Q_DISABLE_COPY(PortalScreenshot)
};
