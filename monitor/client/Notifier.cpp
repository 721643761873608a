/*
 * Keeps one global receiver, and the static raise calls forward each notice to it or log it when
 * none is set.
 */
#include "client/Notifier.h"

#include <QDebug>

namespace {
Notifier *installed = nullptr;
}

Notifier::~Notifier()
{
    // The check matters because a newer receiver may already be installed, and that one must stay.
    if (installed == this)
        installed = nullptr;
}

void Notifier::install(Notifier *notifier)
{
    installed = notifier;
}

void Notifier::raise(const QString &text, int type, const QString &taskId)
{
    if (installed)
        installed->addNotification(text, type, taskId);
    else
        qDebug() << "Notice without a receiver" << type << text << taskId;
}

void Notifier::raiseOver(QWidget *window, const QString &text, int type)
{
    if (installed)
        installed->addNotificationOver(window, text, type);
    else
        qDebug() << "Notice without a receiver" << type << text;
}
