#include "mainwindow/StripLook.h"

#include "common/AppIdentity.h"

#include <QStringList>
#include <QWidget>

namespace {

QString imageStyle(const QString &stem)
{
    return StripLook::buttonStyle(QStringLiteral(":/images/") + stem + QStringLiteral(".png"),
                                  QStringLiteral(":/images/") + stem + QStringLiteral("_hovered.png"),
                                  QStringLiteral(":/images/") + stem + QStringLiteral("_hovered_clicked.png"));
}

} // namespace

QString StripLook::buttonStyle(const QString &normal, const QString &hover, const QString &pressed)
{
    return QStringLiteral("QPushButton{background-image: url(") + normal +
           QStringLiteral(");}QPushButton:hover:!pressed{background-image: url(") + hover +
           QStringLiteral(");}QPushButton:pressed{background-image: url(") + pressed + QStringLiteral(");}");
}

void StripLook::restyle(QWidget *widget, const QString &style)
{
    if (widget->styleSheet() != style)
        widget->setStyleSheet(style);
}

QString StripLook::playButton(bool taskChosen, bool recording, bool online)
{
    if (!taskChosen)
        return QStringLiteral("background-image: url(:/images/pbPlay_Disabled.png);");
    const QString state = recording ? QStringLiteral("pbPause") : QStringLiteral("pbPlay");
    return imageStyle(state + (online ? QStringLiteral("_Online") : QStringLiteral("_Offline")));
}

QString StripLook::noticeButton(bool notices)
{
    if (notices)
        return buttonStyle(QStringLiteral(":/images/pbAttention_Active_normal.png"),
                           QStringLiteral(":/images/pbAttention_Active_Hovered.png"),
                           QStringLiteral(":/images/pbAttention_Active_clicked.png"));
    return buttonStyle(QStringLiteral(":/images/pbAttention_NoActive_normal.png"),
                       QStringLiteral(":/images/pbAttention_NoActive_Hoveredl.png"),
                       QStringLiteral(":/images/pbAttention_NoActive_clicked.png"));
}

QString StripLook::timeExtendButton()
{
    return buttonStyle(QStringLiteral(":/icons/res/icons/pbTimeExtend_NoActive_normal.png"),
                       QStringLiteral(":/icons/res/icons/pbTimeExtend_NoActive_Hovered.png"),
                       QStringLiteral(":/icons/res/icons/pbTimeExtend_NoActive_Pressed.png"));
}

QString StripLook::trayIcon(bool notices, bool recording)
{
    if (notices)
        return recording ? QStringLiteral(":/icons/trayActive_attention.png")
                         : QStringLiteral(":/icons/trayNotactive_attention.png");
    return recording ? QStringLiteral(":/icons/trayActive.png") : QStringLiteral(":/icons/trayNotActive.png");
}

QString StripLook::trayToolTip(bool recording, const QString &task, bool online, int queued, const QTime &work)
{
    QStringList lines{AppIdentity::monitorName()};
    lines << (recording ? QStringLiteral("Идёт запись: ") + task : QStringLiteral("Запись остановлена"));
    if (!online)
        lines << QStringLiteral("Оффлайн-режим: активность отправится позже");
    if (queued > 0)
        lines << queuedText(queued);
    lines << QStringLiteral("Сегодня: ") + work.toString(QStringLiteral("hh:mm"));
    return lines.join(QLatin1Char('\n'));
}

QString StripLook::queuedText(int count)
{
    return QStringLiteral("Ожидают отправки: ") + QString::number(count);
}

QString StripLook::clockText(const QTime &time)
{
    if (!time.isValid())
        return QString();
    QString text;
    text.reserve(8);
    for (const int part : {time.hour(), time.minute(), time.second()}) {
        if (!text.isEmpty())
            text += QLatin1Char(':');
        text += QLatin1Char(char('0' + part / 10));
        text += QLatin1Char(char('0' + part % 10));
    }
    return text;
}

int StripLook::minuteOfDay(const QTime &time)
{
    return time.hour() * 60 + time.minute();
}
