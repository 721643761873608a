/*
 * Exercises MainForm by calling its slots directly and by clicking its children, which are found
 * by their object names. The fake Clock is pinned to noon on 2026-12-10. init signs in a new
 * client with SignedInClient::make, and its date string is the deadline that the overdue tests
 * read back. Uploads go nowhere, so completed minutes stay as files in the user's activity folder,
 * where the tests count them. cleanup undoes the process-wide fakes (the form, the client, the
 * process list, the force-update flag and the clock) even when a test fails midway.
 */
#include "client/Notifier.h"
#include "client/UpdateHandOff.h"
#include "client/UpdateInfo.h"
#include "client/Velmora.h"
#include "common/Clock.h"
#include "common/ProgramFiles.h"
#include "dialogs/ScrollText.h"
#include "mainwindow/MainForm.h"
#include "notifications/NotificationManager.h"
#include "platform/fake/FakeProcessList.h"
#include "platform/Platform.h"
#include "support/CapturedLog.h"
#include "support/NoticeRecorder.h"
#include "support/SignedInClient.h"
#include "support/TaskRecords.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The login also names the per-user folder that activityFolder reads.
const QString user = QStringLiteral("main@velmora.local");
} // namespace

// The controller's slots driven directly, with the clock helper; the
// service address leads nowhere, so every upload stays in the activity
// folder where the test reads it.
class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The log is captured for the whole case, so restartResumesRecording can find lines
        // written while a form is being built.
        CapturedLog::install();
        SignedInClient::setUpTestCase();
    }

    // Every test starts with no saved session.
    void init()
    {
        // Against this noon, the deadline 2026-12-09 09:55:00 is 26 h 5 min in the past, which
        // overdueLabels expects as "1д. 2ч. 5 мин.".
        Clock::setNow(QDateTime(QDate(2026, 12, 10), QTime(12, 0, 0)));
        m_notices.clear();
        m_velmora = SignedInClient::make(user, "2026-12-09 09:55:00");
        QVERIFY(m_velmora);
    }

    // Process-wide fakes go back here, so that a failed test leaves none.
    void cleanup()
    {
        m_form.reset();
        m_velmora.reset();
        // The fake process list is dropped on every path, and the force-update flag is reset only
        // when the test opened UpdateInfo.
        Platform::setProcesses(nullptr);
        if (m_updateInfoOpened)
            UpdateInfo::instance()->setForceUpdate(false);
        Clock::reset();
    }

    void cleanupTestCase() { CapturedLog::uninstall(); }

    void restartResumesRecording()
    {
        Velmora::Session *session = m_velmora->session();
        session->setTeamID(QStringLiteral("7"));
        session->setTaskID(QStringLiteral("101"));
        session->setActive(true);
        // The line count is taken before construction, so only lines logged by this construction
        // are searched.
        const int logged = CapturedLog::lines().size();
        // The session is already active before the form exists, so the form has to resume
        // recording from it: timers running, play checked and the start logged.
        m_form = std::make_unique<MainForm>(m_velmora.get());
        QVERIFY(timer("sendTimer")->isActive());
        QVERIFY(timer("clockTimer")->isActive());
        QVERIFY(button("pbPlay")->isChecked());
        QVERIFY(CapturedLog::lines().mid(logged).contains(QStringLiteral("Monitor started")));
        QCOMPARE(taskLine()->text(), QStringLiteral("Отчёт"));
    }

    // A blocked task's lock leaves the task line with the choice (another
    // account's session has none).
    void theTaskIconFollowsTheChoice()
    {
        Velmora::Session *session = m_velmora->session();
        Task blocked = makeTask(QStringLiteral("101"), QStringLiteral("Отчёт"), "");
        // Setting block to "1" gives the blocked state that the locked icon stands for.
        blocked.block = QStringLiteral("1");
        session->setTasks(QStringLiteral("7"), {blocked, pseudoTask()});
        session->setTeamID(QStringLiteral("7"));
        session->setTaskID(QStringLiteral("101"));
        m_form = std::make_unique<MainForm>(m_velmora.get());
        const auto icon = [this] { return button("pbTask")->icon().pixmap(16, 16).toImage(); };
        QCOMPARE(icon(), QIcon(QStringLiteral(":/images/pbTaskBlocked.png")).pixmap(16, 16).toImage());
        // Clearing the task on the session changes the icon without building a new form, so the
        // form follows the session as it changes.
        session->setTaskID(QString());
        QCOMPARE(icon(), QIcon(QStringLiteral(":/images/pbTask.png")).pixmap(16, 16).toImage());
    }

    void stateAfterConstruction()
    {
        m_form = std::make_unique<MainForm>(m_velmora.get());
        // With no task chosen, nothing is recording yet.
        QVERIFY(!timer("sendTimer")->isActive());
        // No task yet: the play button cannot be pressed and the user is told.
        QVERIFY(!button("pbPlay")->isCheckable());
        QCOMPARE(taskLine()->text(), QStringLiteral("Выбрать задачу"));
        QCOMPARE(m_notices.notices().last().text, QStringLiteral("Выберите задачу для начала работы."));
    }

    void deadlineButtonRefusal_data()
    {
        QTest::addColumn<QString>("team");
        QTest::addColumn<QString>("task");
        // Both rows expect the same refusal notice from the deadline button.
        QTest::newRow("the pseudo-task") << "7"
                                         << "0";
        QTest::newRow("team 2192") << "2192"
                                   << "101";
    }

    void deadlineButtonRefusal()
    {
        QFETCH(QString, team);
        QFETCH(QString, task);
        m_velmora->setTeamAndTask(team, task);
        m_form = std::make_unique<MainForm>(m_velmora.get());
        // click() runs synchronously, so the notice is already recorded when the next line reads
        // it.
        button("pbTimeExtend")->click();
        QCOMPARE(m_notices.notices().last().text,
                 QStringLiteral("Для данной задачи невозможно выполнить перенос дедлайна."));
    }

    void overdueText_data()
    {
        QTest::addColumn<QDateTime>("deadline");
        QTest::addColumn<QString>("text");
        // Worked rows: 86400 + 7200 + 300 s gives "1д. 2ч. 5 мин."; 7200 s gives "2ч. " with its
        // trailing space and no minutes; 40 s gives an empty string; 23:00 the day before until
        // noon is 13 h, which gives "13ч. ".
        const QDateTime now(QDate(2026, 12, 10), QTime(12, 0, 0));
        QTest::newRow("a day, two hours and five minutes")
            << now.addSecs(-(86400 + 2 * 3600 + 5 * 60)) << "1д. 2ч. 5 мин.";
        QTest::newRow("exactly two hours") << now.addSecs(-7200) << "2ч. ";
        QTest::newRow("under a minute") << now.addSecs(-40) << "";
        QTest::newRow("a deadline late yesterday") << QDateTime(QDate(2026, 12, 9), QTime(23, 0)) << "13ч. ";
    }

    void overdueText()
    {
        QFETCH(QDateTime, deadline);
        QFETCH(QString, text);
        // overdueText is static and takes "now" as an argument, so this test does not use the fake
        // clock at all.
        QCOMPARE(MainForm::overdueText(deadline, QDateTime(QDate(2026, 12, 10), QTime(12, 0, 0))), text);
    }

    void overdueLabels()
    {
        m_velmora->setTeamAndTask(QStringLiteral("7"), QStringLiteral("101"));
        m_form = std::make_unique<MainForm>(m_velmora.get());
        // The form must be shown, because isVisible on a child is false while its window is
        // hidden.
        m_form->show();
        QVERIFY(label("lbOverdueTime")->isVisible());
        // The text counts from the task's deadline to the pinned noon, and the tooltip shows the
        // deadline as given to SignedInClient::make.
        QCOMPARE(label("lbOverdueTime")->text(), QStringLiteral("1д. 2ч. 5 мин."));
        QCOMPARE(label("lbOverdueTime")->toolTip(), QStringLiteral("2026-12-09 09:55:00"));
        // Moving the clock to before the deadline hides both labels at the next update.
        Clock::setNow(QDateTime(QDate(2026, 12, 8), QTime(12, 0)));
        m_form->updateOverdueTime();
        QVERIFY(!label("lbOverdue")->isVisible() && !label("lbOverdueTime")->isVisible());

        // A task without a deadline is never overdue.
        Clock::setNow(QDateTime(QDate(2026, 12, 10), QTime(12, 0)));
        // Task 102 is made without a deadline argument, and choosing it has to hide the labels
        // even though task 101 is overdue.
        m_velmora->session()->setTasks(QStringLiteral("7"),
                                       {makeTask(QStringLiteral("101"), QStringLiteral("Отчёт"), "2026-12-09 09:55:00"),
                                        makeTask(QStringLiteral("102"), QStringLiteral("Без срока")), pseudoTask()});
        m_velmora->setTeamAndTask(QStringLiteral("7"), QStringLiteral("102"));
        m_form->updateOverdueTime();
        QVERIFY(!label("lbOverdue")->isVisible() && !label("lbOverdueTime")->isVisible());
    }

    // Each second of recording the labels follow the clock: they appear as
    // the deadline passes and count each whole minute after it.
    void overdueLabelsFollowTheClock()
    {
        m_velmora->setTeamAndTask(QStringLiteral("7"), QStringLiteral("101"));
        const QDateTime deadline(QDate(2026, 12, 9), QTime(9, 55));
        // The form is built two seconds before the deadline, so it starts with the labels hidden.
        Clock::setNow(deadline.addSecs(-2));
        m_form = std::make_unique<MainForm>(m_velmora.get());
        m_form->show();
        struct Second
        {
            int sinceDeadline;
            bool shown;
            const char *text;
        };
        // Worked seconds: -1 is hidden; 0 and 59 are shown with empty text; 60 and 119 both read
        // "1 мин.", because only whole minutes count; 120 reads "2 мин."; 3600 reads "1ч. ", with
        // zero minutes left out.
        for (const Second &second :
             {Second{-1, false, ""}, Second{0, true, ""}, Second{59, true, ""}, Second{60, true, "1 мин."},
              Second{119, true, "1 мин."}, Second{120, true, "2 мин."}, Second{3600, true, "1ч. "}}) {
            Clock::setNow(deadline.addSecs(second.sinceDeadline));
            // clock() is the per-second slot, so calling it directly stands for one tick.
            m_form->clock();
            QCOMPARE(label("lbOverdueTime")->isVisible(), second.shown);
            if (second.shown)
                QCOMPARE(label("lbOverdueTime")->text(), QString::fromUtf8(second.text));
        }
        Clock::setNow(deadline.addSecs(-30)); // the clock set back
        m_form->clock();
        // A clock set back before the deadline hides the labels again.
        QVERIFY(!label("lbOverdueTime")->isVisible());
    }

    void buttonAndTrayVariants()
    {
        m_form = std::make_unique<MainForm>(m_velmora.get());
        // Without a task the play button shows its disabled picture.
        QCOMPARE(button("pbPlay")->styleSheet(),
                 QStringLiteral("background-image: url(:/images/pbPlay_Disabled.png);"));
        // The notice from construction is dropped so that it does not affect what follows.
        m_notices.clear();
        startRecording();
        QVERIFY(button("pbPlay")->styleSheet().startsWith(
            QStringLiteral("QPushButton{background-image: url(:/images/pbPause_Online.png);}")));
        QCOMPARE(trayIcon()->property("iconPath").toString(), QStringLiteral(":/icons/trayActive.png"));
        // After going offline and stopping, the play button shows its offline picture.
        m_velmora->session()->setOnline(false);
        m_form->stopTracking();
        QVERIFY(button("pbPlay")->styleSheet().contains(QStringLiteral("pbPlay_Offline_hovered.png")));
        // One new notice switches both the tray icon and the notice button to their attention
        // pictures.
        NotificationManager::instance()->addNotification(QStringLiteral("x"), 0, QString());
        QCOMPARE(trayIcon()->property("iconPath").toString(), QStringLiteral(":/icons/trayNotactive_attention.png"));
        QVERIFY(button("pbNotice")->styleSheet().contains(QStringLiteral("pbAttention_Active_normal.png")));
        // Hidden notices still wait; the signs go when the last one is closed.
        button("pbNotice")->click();
        QCOMPARE(trayIcon()->property("iconPath").toString(), QStringLiteral(":/icons/trayNotactive_attention.png"));
        button("pbNotice")->click();
        NotificationManager::instance()->removeForm(NotificationManager::instance()->shownForms().first());
        QCOMPARE(trayIcon()->property("iconPath").toString(), QStringLiteral(":/icons/trayNotActive.png"));
        QVERIFY(button("pbNotice")->styleSheet().contains(QStringLiteral("pbAttention_NoActive_normal.png")));
    }

    void trayToolTipSaysWhatIsGoingOn()
    {
        m_form = std::make_unique<MainForm>(m_velmora.get());
        // The tip has three lines: the program's name, the recording state and today's total.
        QCOMPARE(trayIcon()->toolTip(), QStringLiteral("Velmora Team Monitor\nЗапись остановлена\nСегодня: 00:00"));
        startRecording();
        m_velmora->session()->setTodayTotal(QTime(2, 30));
        m_velmora->session()->setOnline(false);
        // onlineChanged is emitted by hand with an empty message, so the tip is rebuilt with the
        // offline line.
        emit m_velmora->onlineChanged(QString());
        QCOMPARE(trayIcon()->toolTip(), QStringLiteral("Velmora Team Monitor\nИдёт запись: Отчёт\nОффлайн-режим: "
                                                       "активность отправится позже\nСегодня: 02:30"));
        // The seconds run on; the tip follows the minute.
        for (int second = 0; second < 59; ++second)
            m_form->clock();
        QVERIFY(trayIcon()->toolTip().endsWith(QStringLiteral("Сегодня: 02:30")));
        m_form->clock();
        QVERIFY(trayIcon()->toolTip().endsWith(QStringLiteral("Сегодня: 02:31")));
    }

    // Offline, the tips say that the minutes are kept, and how many.
    void toolTipsCountTheRecordsWaitingToBeSent()
    {
        startRecording();
        QVERIFY(!trayIcon()->toolTip().contains(QStringLiteral("Ожидают отправки")));
        QCOMPARE(m_form->toolTip(), QString());
        // Ten sendActivity calls complete one minute. With no reachable service the record stays
        // waiting. In the tray tip the count is a line in the middle, while the form's own tooltip
        // is exactly that line.
        completeMinute();
        QVERIFY2(trayIcon()->toolTip().contains(QStringLiteral("\nОжидают отправки: 1\n")),
                 qPrintable(trayIcon()->toolTip()));
        QCOMPARE(m_form->toolTip(), QStringLiteral("Ожидают отправки: 1"));
        completeMinute();
        QCOMPARE(m_form->toolTip(), QStringLiteral("Ожидают отправки: 2"));
        QVERIFY(trayIcon()->toolTip().contains(QStringLiteral("\nОжидают отправки: 2\n")));

        // The next start finds them in the folder.
        m_form.reset();
        m_velmora.reset();
        m_velmora = std::make_unique<Velmora>();
        m_velmora->setSkipSaveOnExit(true);
        QCOMPARE(m_velmora->session()->login(), user);
        m_form = std::make_unique<MainForm>(m_velmora.get());
        QCOMPARE(m_form->toolTip(), QStringLiteral("Ожидают отправки: 2"));
    }

    // The open menu holds the pointer; once it closes, the button rests
    // again instead of staying lit until the pointer crosses it.
    void menuButtonRestsWhenTheMenuCloses()
    {
        m_form = std::make_unique<MainForm>(m_velmora.get());
        m_form->show();
        QPushButton *menuButton = button("pbMenu");
        QMenu *menu = menuButton->menu();
        QVERIFY(menu);
        // The attribute is set by hand to stand for a press, and the pointer is moved away from
        // the button. The zero timer hides the menu once exec's loop runs, and after exec returns
        // the button must no longer count as under the mouse.
        menuButton->setAttribute(Qt::WA_UnderMouse, true); // as after a press on it
        QCursor::setPos(0, 0);
        QTimer::singleShot(0, menu, &QMenu::hide);
        menu->exec(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
        QVERIFY(!menuButton->testAttribute(Qt::WA_UnderMouse));
    }

    void clockToggle()
    {
        m_form = std::make_unique<MainForm>(m_velmora.get());
        m_form->show();
        m_velmora->session()->setTodayTotal(QTime(2, 30));
        m_velmora->session()->setTodayActive(QTime(1, 15));
        // updateTimerLbl reads the totals just set on the session.
        m_form->updateTimerLbl();
        QCOMPARE(label("lbClock")->text(), QStringLiteral("02:30:00"));
        // Clicking the clock switches the display to active time, and clicking the caption
        // switches it back, so either label toggles it.
        QTest::mouseClick(label("lbClock"), Qt::LeftButton);
        QCOMPARE(label("lbActivity")->text(), QStringLiteral("Активного: "));
        QCOMPARE(label("lbClock")->text(), QStringLiteral("01:15:00"));
        QTest::mouseClick(label("lbActivity"), Qt::LeftButton);
        QCOMPARE(label("lbActivity")->text(), QStringLiteral("Сегодня: "));
        QCOMPARE(label("lbClock")->text(), QStringLiteral("02:30:00"));
    }

    void onlineStateNotices()
    {
        m_form = std::make_unique<MainForm>(m_velmora.get());
        m_velmora->session()->setOnline(false);
        // The message passed with the signal comes before the offline notice's own text.
        emit m_velmora->onlineChanged(QStringLiteral("Ошибка соединения. "));
        QCOMPARE(m_notices.notices().last().text, QStringLiteral("Ошибка соединения. Переход в оффлайн-режим."));
        m_velmora->session()->setOnline(true);
        emit m_velmora->onlineChanged(QString());
        QCOMPARE(m_notices.notices().last().text, QStringLiteral("Переход в онлайн-режим."));
    }

    // The task line opens the task dialog; its OK makes the choice the
    // session's task.
    void taskChoice()
    {
        m_velmora->session()->setOnline(false);
        m_velmora->session()->setTeams({{QStringLiteral("7"), QStringLiteral("Команда")}});
        m_velmora->session()->setTasks(QStringLiteral("7"), {pseudoTask()});
        m_form = std::make_unique<MainForm>(m_velmora.get());
        // The task dialog exists as a hidden top-level window from construction on, and it is
        // found by its object name.
        auto *taskForm = qobject_cast<QDialog *>(topLevel(QStringLiteral("TaskForm")));
        QVERIFY(taskForm);
        QVERIFY(!taskForm->isVisible());
        QTest::mouseClick(taskLine(), Qt::LeftButton);
        QVERIFY(taskForm->isVisible());
        // The first pbVelmora button picks the pseudo-task, the only task given for team 7.
        QTest::mouseClick(taskForm->findChildren<QPushButton *>(QStringLiteral("pbVelmora")).first(), Qt::LeftButton);
        QCOMPARE(m_velmora->session()->teamID(), QStringLiteral("7"));
        QCOMPARE(m_velmora->session()->taskID(), pseudoTaskId());
        // Once a task is chosen, the play button can be pressed.
        QVERIFY(button("pbPlay")->isCheckable());
    }

    // The sign-in dialog of "change account" leaves recording alone while
    // it shows and when it is cancelled; another user's accepted sign-in
    // stops it before the session changes hands.
    void changeAccountStopsRecordingForAnotherUser()
    {
        startRecording();
        bool wasRecording = false;
        QString dialog;
        // The callback has no context object and runs inside the sign-in dialog's loop while
        // trigger blocks. It records whether recording was still on while the dialog showed, and
        // then cancels the dialog.
        QTimer::singleShot(0, [&] {
            wasRecording = m_velmora->session()->active();
            auto *login = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            dialog = login ? login->objectName() : QString();
            if (login)
                login->reject();
        });
        action("actionChangeAccount")->trigger();
        QCOMPARE(dialog, QStringLiteral("LoginForm"));
        QVERIFY(wasRecording);
        QVERIFY(button("pbPlay")->isChecked());
        QVERIFY(timer("sendTimer")->isActive());

        // Emitting accountChanging by hand stands for another user's accepted sign-in; recording
        // must stop on that signal alone.
        emit m_velmora->accountChanging();
        QVERIFY(!button("pbPlay")->isChecked());
        QVERIFY(!timer("sendTimer")->isActive());
        QVERIFY(!m_velmora->session()->active());
    }

    void aMinuteCompletesWhileTheCalendarIsOpen()
    {
        startRecording();
        // With ten ticks to a minute (as in completeMinute), a 5 ms interval completes a minute in
        // about 50 ms.
        timer("sendTimer")->setInterval(5); // ten ticks in a moment
        // The dialog is always closed, so that a failing check cannot hang.
        int filesWhileOpen = -1;
        QTimer::singleShot(0, this, [&] {
            auto *calendar = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!calendar)
                return;
            // The tick timer runs meanwhile.
            (void)QTest::qWaitFor([&] { return activityFiles().size() == 1; }, 10000);
            filesWhileOpen = activityFiles().size();
            calendar->reject();
        });
        button("pbTimeExtend")->click();
        QCOMPARE(filesWhileOpen, 1);
        // The one completed minute is also added to today's work time.
        QCOMPARE(m_velmora->session()->todayWorktime(), QTime(0, 1));
    }

    // An update asks the monitor to close: it does while the updater runs,
    // and a stale request is cleared.
    void closeForUpdate()
    {
        m_form = std::make_unique<MainForm>(m_velmora.get());
        QSignalSpy exit(m_form.get(), &MainForm::exitRequested);
        // UpdateInfo is opened on this client's data folder, and the flag tells cleanup to reset
        // the force-update state.
        UpdateInfo::instance()->init(m_velmora->dataFolder());
        m_updateInfoOpened = true;
        auto processes = std::make_unique<FakeProcessList>();
        FakeProcessList *running = processes.get();
        // Platform takes ownership of the fake process list. The raw pointer stays valid until
        // cleanup replaces it, and it is used to add running paths.
        Platform::setProcesses(std::move(processes));
        m_form->show();

        // With no updater running, the request is cleared and the form stays open.
        UpdateInfo::instance()->setForceUpdate(true);
        m_form->checkNeedCloseToUpdate();
        QVERIFY(!UpdateInfo::instance()->forceUpdate());
        QVERIFY(m_form->isVisible());
        QCOMPARE(exit.count(), 0);

        // The updater of another program folder is not this monitor's.
        UpdateInfo::instance()->setForceUpdate(true);
        // An updater with the same file name in another folder does not count, so the form stays
        // open.
        running->running.insert(QStringLiteral("/elsewhere/") + ProgramFiles::updaterFileName());
        m_form->checkNeedCloseToUpdate();
        QVERIFY(m_form->isVisible());
        QCOMPARE(exit.count(), 0);

        UpdateInfo::instance()->setForceUpdate(true);
        // The updater path inside this program's folder makes the form accept, hide itself and
        // emit exitRequested exactly once.
        running->running.insert(ProgramFiles::pathOf(ProgramFiles::updaterFileName()));
        m_form->checkNeedCloseToUpdate();
        QVERIFY(!m_form->isVisible()); // accepted
        QCOMPARE(exit.count(), 1);
        QCOMPARE(m_form->result(), int(QDialog::Accepted));

        // The program's watch does the same every second.
        UpdateHandOff handOff;
        QSignalSpy handOffExit(&handOff, &UpdateHandOff::exitRequested);
        handOff.start();
        // The three-second wait leaves room for more than one of the watch's once-a-second checks.
        QVERIFY(handOffExit.wait(3000));
    }

    void trayClicksToggleTheStrip()
    {
        m_form = std::make_unique<MainForm>(m_velmora.get());
        m_form->show();
        // A single click hides the strip, a double click shows it, and a context click leaves it
        // as it is.
        emit trayIcon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(!m_form->isVisible());
        emit trayIcon()->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(m_form->isVisible());
        emit trayIcon()->activated(QSystemTrayIcon::Context);
        QVERIFY(m_form->isVisible());
    }

    void escapeHidesAndNeverCloses()
    {
        m_form = std::make_unique<MainForm>(m_velmora.get());
        m_form->show();
        // The popup of the first notice would take the activation.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        // Notices from construction are dropped only after the window is exposed.
        m_notices.clear();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QSignalSpy finished(m_form.get(), &QDialog::finished);
        // Escape hides the form without finishing the dialog, so finished is never emitted. The
        // menu action then offers to show the form and does so.
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
        QTRY_VERIFY(!m_form->isVisible());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(action("actionToggleVisible")->text(), QStringLiteral("Показать"));
        action("actionToggleVisible")->trigger();
        QVERIFY(m_form->isVisible());
    }

    void tasksCaptionTogglesTheTaskList()
    {
        m_velmora->session()->setTeamID(QStringLiteral("7"));
        m_form = std::make_unique<MainForm>(m_velmora.get());
        m_form->show();
        // The team's task list is found among the top-level windows by its title, and it starts
        // hidden.
        auto *list = qobject_cast<QDialog *>(windowTitled(QStringLiteral("Задачи команды \"Команда\"")));
        QVERIFY(list && !list->isVisible());
        QLabel *tasks = m_form->findChild<QLabel *>(QStringLiteral("lbComment"));
        QTest::mouseClick(tasks, Qt::LeftButton);
        QVERIFY(list->isVisible());
        QTest::mouseClick(tasks, Qt::LeftButton);
        QVERIFY(!list->isVisible());
        // The caption's icon does the same.
        button("pbComment")->click();
        QVERIFY(list->isVisible());
        button("pbComment")->click();
        QVERIFY(!list->isVisible());

        // The whole group hides and shows again together, from the menu or
        // at a second start of the program.
        QTest::mouseClick(tasks, Qt::LeftButton);
        button("pbMinimize")->click();
        QVERIFY(!m_form->isVisible() && !list->isVisible());
        action("actionToggleVisible")->trigger();
        QVERIFY(m_form->isVisible() && list->isVisible());
        button("pbMinimize")->click();
        m_form->showWindows();
        QVERIFY(m_form->isVisible() && list->isVisible());
    }

private:
    // The window's parts, found by the names the form gives them.
    QPushButton *button(const char *name) const { return m_form->findChild<QPushButton *>(QLatin1String(name)); }
    QLabel *label(const char *name) const { return m_form->findChild<QLabel *>(QLatin1String(name)); }
    QTimer *timer(const char *name) const { return m_form->findChild<QTimer *>(QLatin1String(name)); }
    QAction *action(const char *name) const { return m_form->findChild<QAction *>(QLatin1String(name)); }
    ScrollText *taskLine() const { return m_form->findChild<ScrollText *>(QStringLiteral("lbTask")); }
    QSystemTrayIcon *trayIcon() const { return m_form->findChild<QSystemTrayIcon *>(); }

    // Returns the first top-level widget with that object name, or nullptr if there is none.
    static QWidget *topLevel(const QString &objectName)
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == objectName)
                return widget;
        }
        return nullptr;
    }

    // Returns the first top-level widget with that title, or nullptr if there is none.
    static QWidget *windowTitled(const QString &title)
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->windowTitle() == title)
                return widget;
        }
        return nullptr;
    }

    void startRecording()
    {
        m_velmora->setTeamAndTask(QStringLiteral("7"), QStringLiteral("101"));
        // The form is built only when none exists, so a test that built one earlier keeps it.
        if (!m_form)
            m_form = std::make_unique<MainForm>(m_velmora.get());
        // Checking the play button must make the session active and start sendTimer.
        button("pbPlay")->setChecked(true);
        QVERIFY(m_velmora->session()->active());
        QVERIFY(timer("sendTimer")->isActive());
    }

    void completeMinute()
    {
        // Ten calls complete one minute record, as the tooltip counts and the single file in
        // aMinuteCompletesWhileTheCalendarIsOpen show.
        for (int i = 0; i < 10; ++i)
            m_form->sendActivity();
    }

    QString activityFolder() const { return m_velmora->dataFolder().filePath(user + QStringLiteral("/activity")); }
    QStringList activityFiles() const
    {
        // Counts the files in the activity folder whose names start with "json".
        return QDir(activityFolder()).entryList({QStringLiteral("json*")}, QDir::Files);
    }

    NoticeRecorder m_notices;
    bool m_updateInfoOpened = false;
    std::unique_ptr<Velmora> m_velmora;
    std::unique_ptr<MainForm> m_form;
};

QTEST_MAIN(TestMainForm)
#include "TestMainForm.moc"
