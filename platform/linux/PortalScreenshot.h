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
/// is read, bounded in size, and removed. A refusal, a failure, a file that
/// cannot be read or no answer within the time-out gives a null image.
class PortalScreenshot : public QObject, public ScreenGrabber
{
    Q_OBJECT

public:
    /// On \a bus; a request not answered within \a timeoutMs gives a null
    /// image (the first request may wait for the user to allow it).
    explicit PortalScreenshot(const QDBusConnection &bus, int timeoutMs = 60000);
    ~PortalScreenshot() override;

    QString description() const override;
    void grab(std::function<void(const QImage &)> done) override;

    /// Larger files or pictures are not read.
    static constexpr qint64 MaxFileBytes = 512LL * 1024 * 1024;
    static constexpr qint64 MaxPixels = 256LL * 1024 * 1024;

private slots:
    void response(uint code, const QVariantMap &results, const QDBusMessage &message);

private:
    struct Request
    {
        QString path; ///< of the portal's request object, which answers
        std::function<void(const QImage &)> done;
        QTimer *timer = nullptr;
        qint64 sentAtMs = 0; ///< since the epoch, to compare with the file's time
    };

    void listen(const QString &path, bool on);
    void finish(quint64 id, const QImage &image);
    static QImage take(const QString &uri, qint64 sentAtMs);

    QDBusConnection m_bus;
    int m_timeoutMs;
    quint64 m_sent = 0;
    std::map<quint64, Request> m_requests; ///< by the number of the request

    Q_DISABLE_COPY(PortalScreenshot)
};
