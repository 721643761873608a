#pragma once

#include "client/Velmora.h"
#include "mainwindow/OverdueTime.h"
#include "model/Task.h"
#include "recording/RecordingController.h"

#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>

class AboutForm;
class ScrollText;
class TaskForm;
class TaskListForm;

namespace Ui {
class MainForm;
}

/// The main window: the strip at the bottom right of the screen with its
/// tray icon and menu. It starts and stops the recording (RecordingController)
/// and shows its state; its recording slots are the recorder's.
class MainForm : public QDialog
{
    Q_OBJECT

public:
    explicit MainForm(Velmora *velmora, QWidget *parent = nullptr);
    ~MainForm() override;

    void updatePlayButton();
    void updateTrayIcon();
    /// The tray's tool tip: the product, whether it records (and what),
    /// whether it is offline, and the day's work time.
    void updateTrayToolTip();
    /// The strip's and the tray's tool tips say how many records wait to be
    /// sent, while any do.
    void updateQueuedRecords();
    void updateNoticeButton();
    /// The tray icon and the notice button follow whether notices wait.
    void refreshAttention()
    {
        updateTrayIcon();
        updateNoticeButton();
    }
    /// Ends the program the way the menu's exit does (a logout or a signal
    /// asks for it).
    void exitProgram();
    /// Brings the strip back with the windows its hiding took along, in
    /// front (a second start of the program asks for it).
    void showWindows();
    /// Switches the clock between the day's work time and active time.
    void toggleTimeMode();
    /// The text of the overdue label (OverdueTime::text()).
    static QString overdueText(const QDateTime &deadline, const QDateTime &now)
    {
        return OverdueTime::text(deadline, now);
    }

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void hideAll();
    void showAll();
    /// The user (or the end of the session, or an update) asked the program
    /// to end; the window is already accepted. The program quits on it.
    void exitRequested();

public slots:
    // The recorder's and the request schedule's jobs, as the window offers
    // them.
    void setHasActivity() { m_recording->setHasActivity(); }
    void sendActivity() { m_recording->tick(); }
    void clock() { m_recording->clock(); }
    void startTracking() { m_recording->start(); }
    void stopTracking() { m_recording->stop(); }
    void screenshotTimeout() { m_recording->screenshotTimeout(); }
    void showActivityMessage() { m_recording->showActivityMessage(); }
    void checkNeedCloseToUpdate();
    void updateComments() { m_velmora->requestTeamsAndTasks(); }
    void checkUpdate() { m_velmora->requestVersion(); }
    void syncTime() { m_velmora->requestActiveTime(m_velmora->session()->taskID()); }
    void updateTimerLbl();
    void updateOverdueTime();

private slots:
    void showRecording(bool recording);
    /// The overdue time changes with the minute, not the second.
    void showSecondPassed()
    {
        if (!m_overdue.isCurrent(*m_velmora->session()))
            updateOverdueTime();
    }
    void updateOnlineState(const QString &message);
    void onTaskChange();
    void updateForNewLogin();
    void trayActivated(QSystemTrayIcon::ActivationReason reason);
    void on_actionExit_triggered() { exitProgram(); }
    void on_actionToggleVisible_triggered();
    void on_pbMinimize_clicked();
    void on_actionStartStop_triggered();
    void on_pbPlay_toggled(bool checked);
    void on_pbNotice_clicked();
    void on_pbTimeExtend_clicked();
    void on_pbTask_clicked();
    void on_actionChangeAccount_triggered();
    void on_actionAbout_triggered();
    void onTaskFormAccepted();
    void closeTask(const QString &task_id) { m_recording->closeTask(task_id); }
    void hideAllHandler();
    void showAllHandler();
    void onTaskUpdated(const QString &teamId)
    {
        if (teamId == m_velmora->session()->teamID())
            onTaskChange();
    }
    void onRequestDeadlineAccepted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setUpForm();
    void createTrayIcon();
    /// Opens the team's task list, or hides it when open ("Задачи").
    void toggleTaskList();

    std::unique_ptr<Ui::MainForm> m_ui;
    QImage m_background;
    QSystemTrayIcon *m_trayIcon = nullptr;
    std::unique_ptr<AboutForm> m_aboutForm;
    std::unique_ptr<TaskListForm> m_taskListForm;
    std::unique_ptr<TaskForm> m_taskForm;
    bool m_showActive = false;
    /// The minute of the day's work time the tray's tip shows (-1: none).
    int m_tipMinute = -1;
    OverdueTime m_overdue;
    RecordingController *m_recording = nullptr;
    Velmora *m_velmora;

    /// The chosen task's title, added outside the form.
    ScrollText *m_lbTask = nullptr;

    Q_DISABLE_COPY(MainForm)
};
