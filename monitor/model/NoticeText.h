#pragma once

#include <QList>
#include <QString>

/// The words of every notice the program raises that is not about a changed
/// team or task (those are messageText()'s). The code that raises a notice
/// and the check that each one fits its popup read them here.
namespace NoticeText {

QString chooseTask();
QString recordingOn();
QString recordingStopped();
/// What the user works on, when Play is pressed; the times as "1ч. 5мин".
QString workingOn(const QString &task, const QString &team, const QString &todayActive, const QString &taskActive);
/// \a reason is empty, connectionLost() or siteUnavailable().
QString onlineState(const QString &reason, bool online);
QString connectionLost();
QString siteUnavailable();
/// The service's certificate did not verify; \a host is the service's.
QString untrusted(const QString &host);
QString noInputSeen();
QString passwordNotKept();

QString noDeadlineMove();
QString deadlineReasonMissing();
QString deadlineRequestSent();
QString deadlineRequestRefused(const QString &serviceMessage);
QString deadlineRequestNotSent();
QString descriptionRefused(const QString &serviceMessage);

QString screenshotNotEncoded();
QString screenshotNotReceived();
QString screenshotsRefused();
QString screenshotsUnanswered();
QString activityNotSaved();
QString activitySavedAgain();

QString updateInstalled();
QString downloadPage(const QString &address);

/// A notice as it reaches the popup: its type and the text the type is
/// shown with.
struct Example
{
    const char *name;
    int type;
    QString text;
};

/// Every notice the program can raise, with the longest arguments it meets
/// in use: a version like "10.12.3", a long task title, a long path.
QList<Example> examples();

} // namespace NoticeText
