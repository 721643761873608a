#pragma once

#include <QString>
#include <QTime>

class QWidget;

/// How the strip and the tray icon look in each state: the buttons' style
/// sheets, the tray icon's picture and tool tip, the clock's text.
namespace StripLook {

/// The style sheet of a button with a normal, a hover and a pressed picture.
QString buttonStyle(const QString &normal, const QString &hover, const QString &pressed);
/// Sets \a style on \a widget unless it has it already: a new style sheet
/// re-polishes and repaints the widget, and the play and notice buttons are
/// refreshed after every download.
void restyle(QWidget *widget, const QString &style);

/// The play button: disabled without a task, else play or pause, online or
/// offline.
QString playButton(bool taskChosen, bool recording, bool online);
/// The notice button, lit while notices wait.
QString noticeButton(bool notices);
QString timeExtendButton();
/// The tray icon's picture.
QString trayIcon(bool notices, bool recording);

/// What the tray's tool tip says at a glance: the product, whether it
/// records (and \a task), whether it is offline, the records waiting to be
/// sent, and the day's work time in minutes (so that the tip changes once a
/// minute, not with every second).
QString trayToolTip(bool recording, const QString &task, bool online, int queued, const QTime &work);
/// The tool tips' line on the records the service has not yet confirmed.
QString queuedText(int count);
/// "hh:mm:ss", digit by digit: the clock asks for it every second.
QString clockText(const QTime &time);
int minuteOfDay(const QTime &time);

} // namespace StripLook
