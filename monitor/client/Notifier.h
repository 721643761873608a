#pragma once

#include <QString>

class QWidget;

/// Where the client sends the notices it raises.
///
/// It sits below the windows that show notices, so it cannot call the
/// notification manager itself. The program installs the manager here at
/// start-up; tests install a recorder. With nothing installed a notice is
/// only logged.
class Notifier
{
public:
    /// A notice as raised.
    struct Notice
    {
        QString text;
        int type = 0;
        QString taskId;

        bool operator==(const Notice &other) const
        {
            return type == other.type && text == other.text && taskId == other.taskId;
        }
    };

    /// Shows (or queues) a notice of \a type about \a text; \a taskId names
    /// the task it concerns and may be empty.
    virtual void addNotification(const QString &text, int type, const QString &taskId) = 0;

    /// A notice about what the user does in \a window (a dialog's warning):
    /// shown over that window, and gone with it. Elsewhere than on screen it
    /// is an ordinary notice.
    virtual void addNotificationOver(QWidget *window, const QString &text, int type)
    {
        Q_UNUSED(window)
        addNotification(text, type, QString());
    }

    /// Makes \a notifier the receiver of every notice; nullptr uninstalls.
    static void install(Notifier *notifier);
    /// Hands a notice to the installed receiver.
    static void raise(const QString &text, int type, const QString &taskId = QString());
    /// Hands a notice about \a window to the installed receiver.
    static void raiseOver(QWidget *window, const QString &text, int type);

protected:
    /// A receiver that goes away uninstalls itself.
    ~Notifier();
};
