#include "notifications/NotificationManager.h"

#include "common/Singleton.h"
#include "model/NotificationType.h"
#include "model/Session.h"
#include "notifications/NotificationForm.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace {

void (*beepFunction)() = nullptr;

void beep()
{
    if (beepFunction)
        beepFunction();
    else
        QApplication::beep();
}

} // namespace

NotificationManager *NotificationManager::instance()
{
    // Popups are widgets: the manager ends with the application object.
    return &Singleton<NotificationManager>::instance();
}

NotificationManager::NotificationManager(QObject *parent)
    : QObject(parent)
{}

NotificationManager::~NotificationManager()
{
    qDeleteAll(m_shown);
    for (const Waiting &waiting : qAsConst(m_pending))
        delete waiting.form;
}

void NotificationManager::setBeep(void (*beep)())
{
    beepFunction = beep;
}

void NotificationManager::addNotification(const QString &text, int type, const QString &taskId)
{
    qDebug() << "NotificationManager addNotification" << text << type << taskId;
    if (type == UpdateAvailable) {
        const QList<NotificationForm *> shown = m_shown;
        for (NotificationForm *form : shown)
            if (form->type() == UpdateAvailable)
                removeForm(form);
    }

    // The same text twice tells the user nothing new, whatever task it came
    // from: a large team whose descriptions the service refuses would
    // otherwise raise one per task. The first keeps its task for the click.
    const Notice notice{text, type, taskId};
    if (isKnown(notice))
        return;

    // Only a notice with room on the stack becomes a window; the rest wait
    // as records.
    NotificationForm *form = fits(NotificationForm::pictureSize().height()) ? createForm(notice) : nullptr;
    if (form && fits(form->height())) {
        show(form);
        beep();
    } else {
        delete form;
        m_pending.append({notice, nullptr});
    }
    emit notificationAdded(text, type, taskId);
}

void NotificationManager::addNotificationOver(QWidget *window, const QString &text, int type)
{
    qDebug() << "NotificationManager addNotificationOver" << text << type;
    if (isKnown({text, type, QString()}))
        return;
    auto *form = new NotificationForm(text, type, QString(), m_mainForm, window);
    form->setAnchor(window);
    connect(form, &NotificationForm::notificationClosed, this, &NotificationManager::hideForm);
    // The window deletes it when it goes first.
    connect(form, &QObject::destroyed, this, [this, form] {
        const int index = m_shown.indexOf(form);
        if (index < 0)
            return;
        m_shown.removeAt(index);
        placeShown(index);
    });
    show(form);
    beep();
    emit notificationAdded(text, type, QString());
}

NotificationForm *NotificationManager::createForm(const Notice &notice)
{
    auto *form = new NotificationForm(notice.text, notice.type, notice.taskId, m_mainForm);
    connect(form, &NotificationForm::notificationClosed, this, &NotificationManager::hideForm);
    return form;
}

bool NotificationManager::isKnown(const Notice &notice) const
{
    const auto same = [&notice](const QString &text, int type) { return type == notice.type && text == notice.text; };
    for (const NotificationForm *form : m_shown) {
        if (!form->isClosing() && same(form->text(), form->type()))
            return true;
    }
    for (const Waiting &waiting : m_pending) {
        if (same(waiting.notice.text, waiting.notice.type))
            return true;
    }
    return false;
}

QList<NotificationManager::Notice> NotificationManager::pendingNotices() const
{
    QList<Notice> notices;
    for (const Waiting &waiting : m_pending)
        notices.append(waiting.notice);
    return notices;
}

bool NotificationManager::fits(int height) const
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return NotificationForm::stackBottom(m_mainForm, area) - stackHeight(m_shown.size()) - height + 1 >= area.top();
}

int NotificationManager::stackHeight(int count) const
{
    int height = 0;
    for (int i = 0; i < count; ++i) {
        if (!m_shown.at(i)->isAnchored())
            height += m_shown.at(i)->height();
    }
    return height;
}

void NotificationManager::placeShown(int from)
{
    int below = stackHeight(from);
    for (int i = from; i < m_shown.size(); ++i) {
        m_shown[i]->place(i, below);
        if (!m_shown[i]->isAnchored())
            below += m_shown[i]->height();
    }
}

void NotificationManager::show(NotificationForm *form)
{
    form->place(m_shown.size(), stackHeight(m_shown.size()));
    form->show();
    m_shown.append(form);
    refreshAttention();
}

void NotificationManager::showFirstPending()
{
    const Waiting waiting = m_pending.takeFirst();
    show(waiting.form ? waiting.form : createForm(waiting.notice));
}

void NotificationManager::setMainForm(QWidget *mainForm)
{
    if (m_mainForm)
        m_mainForm->removeEventFilter(this);
    m_mainForm = mainForm;
    if (m_mainForm)
        m_mainForm->installEventFilter(this);
    // Notices raised while the program started (a settings file set aside,
    // a password the store did not give) stand on the new window too.
    for (NotificationForm *form : qAsConst(m_shown))
        form->setMainForm(mainForm);
    placeShown(0);
}

bool NotificationManager::eventFilter(QObject *watched, QEvent *event)
{
    // The stack stands on the main window while it shows and on the bottom
    // of the screen while it is hidden: every popup moves with it, those
    // that never repaint too.
    if (watched == m_mainForm && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        placeShown(0);
    return QObject::eventFilter(watched, event);
}

void NotificationManager::hideForm()
{
    removeForm(qobject_cast<NotificationForm *>(sender()));
}

void NotificationManager::removeForm(NotificationForm *form)
{
    const int index = m_shown.indexOf(form);
    if (!form || index < 0)
        return;
    m_shown.removeAt(index);
    placeShown(index);
    for (int i = index; i < m_shown.size(); ++i)
        m_shown[i]->update();
    // The first queued notice takes the room freed, when it is room enough.
    if (!m_pending.isEmpty()) {
        const Waiting &next = m_pending.first();
        NotificationForm *waiting = next.form ? next.form : createForm(next.notice);
        m_pending.first().form = waiting;
        if (fits(waiting->height()))
            showFirstPending();
    }
    if (m_shown.isEmpty())
        refreshAttention();
    form->hide();
    form->deleteLater();
}

void NotificationManager::toggleForms()
{
    if (m_shown.isEmpty())
        showPendingForms();
    else
        hideShownForms();
}

void NotificationManager::hideShownForms()
{
    const QList<NotificationForm *> shown = m_shown;
    for (NotificationForm *form : shown) {
        if (form->isClosing() || form->isAnchored())
            continue;
        form->hide();
        m_pending.append({{form->text(), form->type(), form->taskId()}, form});
        m_shown.removeOne(form);
    }
}

void NotificationManager::showPendingForms()
{
    while (!m_pending.isEmpty())
        showFirstPending();
}

void NotificationManager::raiseShownForms()
{
    for (NotificationForm *form : qAsConst(m_shown)) {
        form->update();
        form->activateWindow();
        form->raise();
    }
}

void NotificationManager::deleteShownForms()
{
    qDeleteAll(m_shown);
    m_shown.clear();
}

void NotificationManager::refreshAttention()
{
    emit attentionChanged();
}

void NotificationManager::follow(Session *session)
{
    connect(session, &Session::changeFound, this, &NotificationManager::addChange);
}

void NotificationManager::addChange(const Change &change)
{
    // A removed task has no page, and a deadline notice names no task.
    const bool opensTask = change.type != TaskRemoved && change.type != DeadlineChanged;
    addNotification(change.title, change.type, opensTask ? change.taskId : QString());
}
