/*
 * Runs the always-on-top strip. It reflects the session's task, recording state, clock and overdue
 * time, and wires the tray icon, menu and child windows to the client. Session and client signals
 * call update methods that restyle the play button and refresh the tray icon and tooltip. The play
 * button's checked state starts and stops recording, and the menu's start/stop goes through it
 * too. hideAll and showAll are signals fanned out to the strip and the task list, and the
 * notification manager holds this strip from construction until the destructor.
 */
#include "mainwindow/MainForm.h"

#include "client/UpdateHandOff.h"
#include "client/Velmora.h"
#include "common/ProgramFiles.h"
#include "dialogs/AboutForm.h"
#include "dialogs/AbstractVelmoraForm.h"
#include "dialogs/CalendarForm.h"
#include "dialogs/LoginForm.h"
#include "dialogs/ScrollText.h"
#include "dialogs/TaskForm.h"
#include "dialogs/TaskListForm.h"
#include "mainwindow/StripLook.h"
#include "mainwindow/StripMenu.h"
#include "model/NoticeText.h"
#include "model/NotificationType.h"
#include "notifications/NotificationManager.h"
#include "recording/RecordingController.h"
#include "ui_MainForm.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <algorithm>

using namespace StripLook;

MainForm::MainForm(Velmora *velmora, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::MainForm>())
    , m_velmora(velmora)
{
    // Must run first: it creates m_lbTask, which updateTrayToolTip reads as soon as createTrayIcon
    // runs.
    setUpForm();

    // The recorder's timers are found among the window's children, by name.
    m_recording = new RecordingController(m_velmora, this);
    connect(m_recording, &RecordingController::recordingChanged, this, &MainForm::showRecording);
    connect(m_recording, &RecordingController::secondPassed, this, &MainForm::showSecondPassed);

    Velmora::Session *session = m_velmora->session();
    connect(m_velmora, &Velmora::loginOk, this, &MainForm::updateForNewLogin);
    connect(m_velmora, &Velmora::accountChanging, this, [this] { m_ui->pbPlay->setChecked(false); });
    connect(m_velmora, &Velmora::onlineChanged, this, &MainForm::updateOnlineState);
    connect(m_velmora, &Velmora::queuedRecordsChanged, this, &MainForm::updateQueuedRecords);
    connect(session, &Session::taskChanged, this, &MainForm::onTaskChange);
    connect(session, &Session::timeUpdated, this, &MainForm::updateTimerLbl);
    connect(session, &Session::taskClosed, this, &MainForm::closeTask);
    connect(session, &Session::overdueTimeChanged, this, &MainForm::updateOverdueTime);
    connect(session, &Session::tasksUpdated, this, &MainForm::onTaskUpdated);
    connect(this, &MainForm::hideAll, this, &MainForm::hideAllHandler);
    connect(this, &MainForm::showAll, this, &MainForm::showAllHandler);

    createTrayIcon();
    m_taskListForm = std::make_unique<TaskListForm>(m_velmora, this);
    // The task list hides and shows along with the strip through the same two signals.
    connect(this, &MainForm::hideAll, m_taskListForm.get(), &TaskListForm::hideAll);
    connect(this, &MainForm::showAll, m_taskListForm.get(), &TaskListForm::showAll);
    m_taskForm = std::make_unique<TaskForm>(m_velmora);
    connect(m_taskForm.get(), &QDialog::accepted, this, &MainForm::onTaskFormAccepted);
    m_aboutForm = std::make_unique<AboutForm>(m_velmora);

    // Brings the strip in line with the session as it stands now, since the signals above report
    // only later changes.
    updateNoticeButton();
    updatePlayButton();
    updateQueuedRecords();
    updateTimerLbl();
    updateOverdueTime();
    NotificationManager::instance()->setMainForm(this);
    connect(NotificationManager::instance(), &NotificationManager::attentionChanged, this, &MainForm::refreshAttention);
    onTaskChange();
    if (session->taskID().isEmpty())
        NotificationManager::instance()->addNotification(NoticeText::chooseTask(), Message, QString());

    // The caption's icon does what the caption does.
    connect(m_ui->pbComment, &QPushButton::clicked, this, &MainForm::toggleTaskList);

    // Esc while the strip is active emits hideAll, which hides the strip, the task list and its
    // description windows.
    auto *escape = new QShortcut(QKeySequence(QStringLiteral("Esc")), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &MainForm::hideAll);
}

MainForm::~MainForm()
{
    // The manager drops its pointer to this strip, and the notification windows it shows are
    // deleted.
    NotificationManager::instance()->setMainForm(nullptr);
    NotificationManager::instance()->deleteShownForms();
}

void MainForm::setUpForm()
{
    m_ui->setupUi(this);
    // The strip's geometry is fixed to the pixel, so its text has a fixed
    // size (in the bundled font, the application's).
    const QFont stripFont = useFixedFont(this, 11);
    // The captions and the overdue time are a pixel smaller, so that their
    // longest texts ("Активного: ", "99д. 23ч. 59 мин.") fit their places.
    QFont smaller = stripFont;
    smaller.setPixelSize(10);
    for (QLabel *label : {m_ui->lbOverdue, m_ui->lbActivity, m_ui->lbOverdueTime})
        label->setFont(smaller);

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint);
    // Only the opaque parts of the background image are seen, as paintEvent draws it over a
    // transparent window.
    setAttribute(Qt::WA_TranslucentBackground);
    // The strip is drawn for one size. Said so, a tiling Wayland compositor
    // floats it instead of stretching it over the screen.
    setFixedSize(size());
    // Bottom right of the primary screen's available area; with no primary screen the strip stays
    // where it is.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.right() - width(), available.bottom() - height());
    }
    // The clock's text changes every second. A label of one size asks the
    // strip for no new layout each time. It lies over the caption's last
    // column of pixels: masked off there, the caption no longer meets the
    // clock, so the clock's repaint leaves the caption alone (it looks the
    // same, as the clock covers that column).
    m_ui->lbClock->setFixedSize(m_ui->lbClock->size());
    const QRect caption = m_ui->lbActivity->geometry();
    // Both rectangles are in the strip's coordinates, so the result is moved into the caption's
    // own. A caption at x 100, 60 wide, under a clock that starts at x 159, keeps local columns 0
    // to 58.
    m_ui->lbActivity->setMask(QRegion(caption).subtracted(m_ui->lbClock->geometry()).translated(-caption.topLeft()));

    m_lbTask = new ScrollText(true, this);
    m_lbTask->setObjectName(QStringLiteral("lbTask"));
    m_lbTask->setGeometry(34, 33, 171, 13);
    // Presses on these four are acted on in eventFilter: the marquee opens the task form, the
    // comment caption toggles the task list, and the caption and clock switch the shown time.
    for (QWidget *watched : {static_cast<QWidget *>(m_lbTask), static_cast<QWidget *>(m_ui->lbComment),
                             static_cast<QWidget *>(m_ui->lbActivity), static_cast<QWidget *>(m_ui->lbClock)})
        watched->installEventFilter(this);
    m_ui->pbTimeExtend->setStyleSheet(timeExtendButton());
}

void MainForm::createTrayIcon()
{
    auto *menu = new StripMenu(m_ui->pbMenu,
                               {m_ui->actionStartStop, m_ui->actionToggleVisible, m_ui->actionChangeAccount,
                                m_ui->actionAutostart, nullptr, m_ui->actionAbout, nullptr, m_ui->actionExit},
                               m_ui->actionAutostart, this);
    // The tray icon comes from the menu; its icon and tooltip are set before it becomes visible.
    m_trayIcon = menu->trayIcon();
    updateTrayIcon();
    m_trayIcon->setVisible(true);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MainForm::trayActivated);
}

void MainForm::showRecording(bool recording)
{
    m_ui->actionStartStop->setText(recording ? QStringLiteral("Стоп") : QStringLiteral("Старт"));
    updateTrayIcon();
    updatePlayButton();
    // Blocked so that this setChecked does not run on_pbPlay_toggled and start or stop tracking
    // again for a change the recorder itself reported.
    const QSignalBlocker blocker(m_ui->pbPlay);
    m_ui->pbPlay->setChecked(recording);
}

void MainForm::on_pbPlay_toggled(bool checked)
{
    qDebug() << "MainForm on_pbPlay_toggled";
    // Clicks and the menu action both arrive here through the button's toggled signal.
    if (checked)
        startTracking();
    else
        stopTracking();
}

void MainForm::on_actionStartStop_triggered()
{
    qDebug() << "MainForm on_actionStartStop_triggered";
    // setChecked is ignored while the button is not checkable, as onTaskChange leaves it with no
    // task chosen, so the menu cannot start recording then.
    m_ui->pbPlay->setChecked(!m_ui->pbPlay->isChecked());
}

void MainForm::onTaskChange()
{
    Velmora::Session *session = m_velmora->session();
    const QString teamId = session->teamID();
    QString taskId = session->taskID();
    const Task task = session->findTask(teamId, taskId);

    const QList<Task> teamTasks = session->tasks(teamId);
    const bool known = std::any_of(teamTasks.cbegin(), teamTasks.cend(),
                                   [&task](const Task &candidate) { return candidate.id == task.id; });
    // A task missing from a non-empty list of its team's tasks is dropped from the session; an
    // empty list leaves the choice as it is.
    if (!teamTasks.isEmpty() && !known) {
        taskId.clear();
        session->setTaskID(QString());
    }

    if (taskId.isEmpty()) {
        m_ui->pbPlay->setChecked(false);
        // Uncheckable, so that neither a click nor the menu can start recording without a task.
        m_ui->pbPlay->setCheckable(false);
        m_lbTask->setText(QStringLiteral("Выбрать задачу"));
        m_ui->pbTask->setIcon(QIcon(taskIcon(Task()))); // no longer the icon of the task before
    } else {
        if (m_lbTask->text() != task.title)
            m_lbTask->setText(task.title);
        m_ui->pbTask->setIcon(QIcon(taskIcon(task)));
        updateOverdueTime();
        // Made checkable before setChecked, which a non-checkable button ignores.
        if (!m_ui->pbPlay->isCheckable())
            m_ui->pbPlay->setCheckable(true);
        // Not blocked: when the session's active flag differs from the button, on_pbPlay_toggled
        // follows.
        m_ui->pbPlay->setChecked(session->active());
    }
    m_lbTask->setToolTip(m_lbTask->text());
    updatePlayButton();
    updateTrayToolTip();
}

void MainForm::updateForNewLogin()
{
    onTaskChange();
    updateTimerLbl();
    updateOverdueTime();
}

void MainForm::updateOnlineState(const QString &message)
{
    const bool online = m_velmora->session()->isOnline();
    qDebug() << "Online state is " << (online ? "true" : "false");
    updatePlayButton();
    updateTrayToolTip();
    NotificationManager::instance()->addNotification(NoticeText::onlineState(message, online), Message, QString());
}

void MainForm::checkNeedCloseToUpdate()
{
    // Leaves through the exit action when the update hand-off requires the program to exit.
    if (UpdateHandOff::mustExit())
        on_actionExit_triggered();
}

void MainForm::on_pbTimeExtend_clicked()
{
    Velmora::Session *session = m_velmora->session();
    // The pseudo task and the exempt team have no deadline to move, so a notice is shown instead
    // of the calendar.
    if (session->taskID() == pseudoTaskId() || session->teamID() == exemptTeamId()) {
        NotificationManager::instance()->addNotification(NoticeText::noDeadlineMove(), Message, QString());
        return;
    }
    // Recording goes on while the dialog runs: its event loop serves the
    // timers. Leaving the program quits that loop too, and the dialog goes
    // with this call.
    CalendarForm calendar;
    // onRequestDeadlineAccepted reads the date, time and reason from the calendar while it still
    // exists inside exec.
    connect(&calendar, &QDialog::accepted, this, &MainForm::onRequestDeadlineAccepted);
    calendar.exec();
}

void MainForm::onRequestDeadlineAccepted()
{
    // sender() is a calendar only when called by its accepted signal; any other caller changes
    // nothing.
    if (const auto *calendar = qobject_cast<CalendarForm *>(sender()))
        m_velmora->requestDeadlineChange(calendar->selectedDate(), calendar->getReason(), calendar->selectedTime());
}

void MainForm::updatePlayButton()
{
    const Velmora::Session *session = m_velmora->session();
    restyle(m_ui->pbPlay, playButton(!session->taskID().isEmpty(), session->active(), session->isOnline()));
}

void MainForm::updateTrayIcon()
{
    const QString icon = trayIcon(NotificationManager::instance()->hasNotifications(), m_velmora->session()->active());
    updateTrayToolTip();
    // The path last set is kept as a property, so the icon file is loaded only when the path
    // changes.
    if (m_trayIcon->property("iconPath").toString() == icon)
        return;
    m_trayIcon->setIcon(QIcon(icon));
    m_trayIcon->setProperty("iconPath", icon);
}

void MainForm::updateTrayToolTip()
{
    if (!m_trayIcon)
        return;
    const Velmora::Session *session = m_velmora->session();
    const QTime work = session->shownWorkTime();
    // Remembers the minute the tooltip was built for; updateTimerLbl compares against it every
    // second.
    m_tipMinute = minuteOfDay(work);
    const QString toolTip =
        trayToolTip(session->active(), m_lbTask->text(), session->isOnline(), m_velmora->queuedRecords(), work);
    if (m_trayIcon->toolTip() != toolTip)
        m_trayIcon->setToolTip(toolTip);
}

void MainForm::updateQueuedRecords()
{
    // Offline, this is what tells the user that nothing recorded is lost.
    const int queued = m_velmora->queuedRecords();
    // With nothing queued, the strip's tooltip is cleared.
    setToolTip(queued > 0 ? queuedText(queued) : QString());
    updateTrayToolTip();
}

void MainForm::updateNoticeButton()
{
    restyle(m_ui->pbNotice, noticeButton(NotificationManager::instance()->hasNotifications()));
}

void MainForm::updateTimerLbl()
{
    Velmora::Session *session = m_velmora->session();
    // The clock shows either active time or today's work time, while the tooltip check always uses
    // work time.
    const QTime shown = m_showActive ? session->shownActiveTime() : session->shownWorkTime();
    m_ui->lbClock->setText(clockText(shown));
    // The tip shows whole minutes of work: worked out again only when the
    // minute changes (or the recording, task or connection, by their own calls).
    if (minuteOfDay(session->shownWorkTime()) != m_tipMinute)
        updateTrayToolTip();
}

void MainForm::toggleTimeMode()
{
    m_showActive = !m_showActive;
    // The caption names which of the two times the clock shows, and the clock switches at once.
    m_ui->lbActivity->setText(m_showActive ? QStringLiteral("Активного: ") : QStringLiteral("Сегодня: "));
    updateTimerLbl();
}

void MainForm::updateOverdueTime()
{
    m_overdue.show(*m_velmora->session(), m_ui->lbOverdue, m_ui->lbOverdueTime);
}

void MainForm::exitProgram()
{
    qDebug() << "MainForm on_actExit_activated";
    // accept closes the strip as a dialog before exitRequested is emitted.
    accept();
    emit exitRequested();
}

void MainForm::on_actionToggleVisible_triggered()
{
    // The strip's visibility decides for all windows; the notification windows are raised either
    // way.
    if (isVisible())
        emit hideAll();
    else
        emit showAll();
    NotificationManager::instance()->raiseShownForms();
}

void MainForm::showWindows()
{
    // Unlike the toggle, this only shows: a visible strip is just raised and activated.
    if (!isVisible())
        emit showAll();
    raise();
    activateWindow();
    NotificationManager::instance()->raiseShownForms();
}

void MainForm::on_pbMinimize_clicked()
{
    qDebug() << "MainForm on_pbMinimize_clicked";
    emit hideAll();
}

void MainForm::on_pbTask_clicked()
{
    m_taskForm->show();
    m_taskForm->activateWindow();
    m_taskForm->reload();
}

void MainForm::on_actionAbout_triggered()
{
    // A check for updates starts every time the about window is opened.
    m_aboutForm->checkForUpdates();
    m_aboutForm->show();
}

void MainForm::onTaskFormAccepted()
{
    m_velmora->setTeamAndTask(m_taskForm->currentTeamId(), m_taskForm->currentTaskId());
}

void MainForm::on_actionChangeAccount_triggered()
{
    // Recording stops once another user's sign-in is accepted, before the
    // session changes hands (accountChanging); signing in again as the same
    // user, or not at all, leaves it running.
    LoginForm login(m_velmora);
    // exec returns once the login window closes.
    login.exec();
}

void MainForm::on_pbNotice_clicked()
{
    NotificationManager::instance()->toggleForms();
}

void MainForm::trayActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Only a click or a double click toggles; other activations, such as the context menu, do
    // nothing here.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        on_actionToggleVisible_triggered();
}

void MainForm::hideAllHandler()
{
    qDebug() << "MainForm hideAllHandler";
    hide();
}

void MainForm::showAllHandler()
{
    qDebug() << "MainForm showAllHandler";
    show();
}

bool MainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == m_ui->lbActivity || watched == m_ui->lbClock))
        toggleTimeMode();
    if (event->type() == QEvent::MouseButtonPress && watched == m_lbTask)
        on_pbTask_clicked();
    if (event->type() == QEvent::MouseButtonPress && watched == m_ui->lbComment)
        toggleTaskList();
    // Handled presses are still passed on, so the watched labels receive them as well.
    return QDialog::eventFilter(watched, event);
}

void MainForm::toggleTaskList()
{
    if (m_taskListForm->isVisible()) {
        // Hidden through its hide handler, which hides its description windows as well; showing
        // the list again shows none of them.
        m_taskListForm->on_pbHide_clicked();
    } else {
        m_taskListForm->show();
        NotificationManager::instance()->raiseShownForms();
    }
}

void MainForm::paintEvent(QPaintEvent *event)
{
    // Scaled to the strip, in the pixels of its screen, once: not at every
    // repaint of the clock.
    const qreal ratio = devicePixelRatioF();
    // Rebuilt when the strip reaches a screen with another pixel ratio: a strip of 300 by 50 at
    // ratio 2 gets a 600 by 100 image drawn over 300 by 50.
    if (m_background.isNull() || m_background.devicePixelRatio() != ratio) {
        m_background = QImage(QStringLiteral(":/images/main.png")).scaled(size() * ratio);
        m_background.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_background);
    QDialog::paintEvent(event);
}

void MainForm::showEvent(QShowEvent *event)
{
    // The menu's show/hide text follows the strip's visibility, however it changed.
    m_ui->actionToggleVisible->setText(QStringLiteral("Спрятать"));
    QDialog::showEvent(event);
}

void MainForm::hideEvent(QHideEvent *event)
{
    m_ui->actionToggleVisible->setText(QStringLiteral("Показать"));
    QDialog::hideEvent(event);
}

void MainForm::keyPressEvent(QKeyEvent *event)
{
    // Esc never closes the strip: its shortcut hides the window instead.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
