/*
 * Gives the names the log shows for a grab's outcome and for the stored screenshot permission.
 */
#include "platform/ScreenGrabber.h"

QString ScreenGrabber::name(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Taken:
        return QStringLiteral("taken");
    case Outcome::Refused:
        return QStringLiteral("refused");
    case Outcome::Unanswered:
        return QStringLiteral("unanswered");
    case Outcome::Failed:
        // Failed leaves the switch to share the closing return, which also catches a value outside
        // the enum.
        break;
    }
    return QStringLiteral("failed");
}

QString ScreenGrabber::name(Permission permission)
{
    switch (permission) {
    case Permission::NotNeeded:
        return QStringLiteral("not needed");
    case Permission::Granted:
        return QStringLiteral("granted");
    case Permission::Refused:
        return QStringLiteral("refused");
    case Permission::Unknown:
        break;
    }
    return QStringLiteral("not known (not asked yet, or unreadable)");
}
