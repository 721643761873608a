#include "capture/ScreenshotAccess.h"

#include "client/Notifier.h"
#include "model/NoticeText.h"
#include "model/NotificationType.h"
#include "platform/Platform.h"

#include <QDebug>
#include <QPointer>

#include <utility>

using Outcome = ScreenGrabber::Outcome;
using Permission = ScreenGrabber::Permission;

void ScreenshotAccess::recordingStarted()
{
    m_refused = false;
    if (m_allowed || m_asking)
        return;
    const Permission permission = Platform::screenGrabber().permission();
    if (permission == Permission::NotNeeded || permission == Permission::Granted)
        return;
    qDebug().noquote() << "Screenshots: the desktop's permission is" << ScreenGrabber::name(permission)
                       << "- asking now, while the user is here (that picture is not sent)";
    m_asking = true;
    QPointer<ScreenshotAccess> guarded(this);
    Platform::screenGrabber().grab([guarded](const QImage &, Outcome outcome) {
        if (!guarded)
            return;
        guarded->m_asking = false;
        guarded->learn(outcome);
    });
}

void ScreenshotAccess::grab(std::function<void(const QImage &)> done)
{
    if (m_refused) {
        qDebug() << "Screenshot skipped: the desktop refused screenshots; it is asked again when recording starts";
        return;
    }
    QPointer<ScreenshotAccess> guarded(this);
    Platform::screenGrabber().grab([guarded, done = std::move(done)](const QImage &image, Outcome outcome) {
        if (!guarded)
            return; // the program is ending: nobody takes the picture
        guarded->learn(outcome);
        if (outcome == Outcome::Taken || outcome == Outcome::Failed)
            done(image);
    });
}

void ScreenshotAccess::learn(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Taken:
        m_allowed = true;
        break;
    case Outcome::Refused:
        m_refused = true;
        qWarning().noquote()
            << "Screenshots are off until recording starts again: the desktop refused them. "
               "On GNOME its stored answer is reset by 'flatpak permission-remove screenshot "
               "screenshot', or without flatpak by 'gdbus call --session --dest "
               "org.freedesktop.impl.portal.PermissionStore --object-path "
               "/org/freedesktop/impl/portal/PermissionStore --method "
               "org.freedesktop.impl.portal.PermissionStore.DeletePermission screenshot screenshot \"\"'";
        if (!std::exchange(m_toldRefused, true))
            Notifier::raise(NoticeText::screenshotsRefused(), Message);
        break;
    case Outcome::Unanswered:
        if (!std::exchange(m_toldUnanswered, true))
            Notifier::raise(NoticeText::screenshotsUnanswered(), Message);
        break;
    case Outcome::Failed:
        break;
    }
}
