/*
 * Exercises NotificationManager and NotificationForm as the user sees them: where popups stack
 * above the main window, played by a 392×100 Strip, and how overflow waits as plain records. It
 * also covers how duplicates are dropped and how update notices replace each other. The rest
 * checks text layout and placement, clicks that open task pages, self-closing, the show/hide
 * toggle and the update button. initTestCase sets up one manager, strip and Velmora shared by
 * every test. init resets the counters and recorded pages, and cleanup shows and then deletes
 * every form, so each test starts with no notifications. Helpers at the end add numbered TaskAdded
 * notices and read texts back from the shown and pending lists.
 */
#include "common/BundledFonts.h"
#include "common/StyleSheet.h"
#include "client/UpdateInfo.h"
#include "client/Velmora.h"
#include "common/ProgramFiles.h"
#include "dialogs/AutoScrollLineEdit.h"
#include "model/NoticeText.h"
#include "model/NotificationType.h"
#include "notifications/NotificationForm.h"
#include "notifications/NotificationManager.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "platform/Platform.h"
#include "support/PageRecorder.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QtMath>

namespace {

// Counts calls of countBeep, which initTestCase installs as the manager's beep; init sets it back
// to zero for each test.
int beeps = 0;
void countBeep()
{
    ++beeps;
}

} // namespace

/// Stands in for the main window: a strip of some height that counts how
/// often the manager asks it to refresh its notice signs.
class Strip : public QWidget
{
    Q_OBJECT

public:
    // Connected to attentionChanged in initTestCase, so refreshes counts those signals.
    void refreshAttention() { ++refreshes; }
    int refreshes = 0;
};

class TestNotifications : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The program's own font and look, which the popups are laid out for.
        QVERIFY(BundledFonts::install());
        qApp->setStyleSheet(StyleSheet::application());
        qputenv("VELMORA_SERVICE_URL", "https://127.0.0.1:9");
        NotificationManager::setBeep(countBeep);
        // The strip's 100-pixel height is what lifts the stack: while it is shown, the first popup
        // sits 107 + 100 = 207 pixels above the screen bottom.
        m_strip.resize(392, 100);
        manager()->setMainForm(&m_strip);
        connect(manager(), &NotificationManager::attentionChanged, &m_strip, &Strip::refreshAttention);
        m_velmora = std::make_unique<Velmora>();
        m_velmora->setSkipSaveOnExit(true);
        UpdateInfo::instance()->init(m_velmora->dataFolder());
        // Lets the session's changeFound become notices, as noticesFromChanges checks.
        manager()->follow(m_velmora->session());
    }

    void init()
    {
        m_strip.hide();
        m_strip.refreshes = 0;
        beeps = 0;
        m_pages.pages.clear();
    }

    void cleanup()
    {
        // An empty folder hands ProgramFiles back to the test's own folder after updateButton
        // changed it.
        ProgramFiles::setFolder(QString());
        // Waiting notices are shown first so deleteShownForms removes them too; after that the
        // manager must hold nothing.
        manager()->showPendingForms();
        manager()->deleteShownForms();
        QVERIFY(!manager()->hasNotifications());
    }

    void slotsStackAboveTheMainWindow()
    {
        const int bottom = QGuiApplication::primaryScreen()->availableGeometry().bottom();
        const int right = QGuiApplication::primaryScreen()->availableGeometry().right();
        m_strip.show();
        add(2);
        // Popups are 179 wide and 107 high at the right edge: slot 0 at bottom − 100 − 107 =
        // bottom − 207, slot 1 one popup higher at bottom − 314.
        QCOMPARE(shown(0)->pos(), QPoint(right - 179, bottom - 207));
        QCOMPARE(shown(1)->pos(), QPoint(right - 179, bottom - 314));

        // The stack follows the strip at once, also popups that do not
        // repaint.
        m_strip.hide();
        // Without a visible strip the stack drops to the screen bottom: bottom − 107 and bottom −
        // 214.
        QCOMPARE(shown(0)->y(), bottom - 107);
        QCOMPARE(shown(1)->y(), bottom - 214);
        m_strip.show();
        QCOMPARE(shown(0)->y(), bottom - 207);

        // A notice raised before there was a strip (while the program
        // started) stands on it once it comes.
        manager()->deleteShownForms();
        manager()->setMainForm(nullptr);
        add(1);
        // With no main form the notice first takes the bottom-of-screen place, then moves up once
        // setMainForm gives it the strip.
        QCOMPARE(shown(0)->y(), bottom - 107);
        manager()->setMainForm(&m_strip);
        QCOMPARE(shown(0)->y(), bottom - 207);
        m_strip.hide();
        QCOMPARE(shown(0)->y(), bottom - 107);
    }

    void overflowWaitsSilentlyAndTakesTheFreedTopSlot()
    {
        m_strip.show();
        // Slots above the strip, e.g. with 1040 pixels available (1040 − 100) / 107 = 8 popups
        // fit, so 10 added leave 2 waiting.
        const int fitting = (QGuiApplication::primaryScreen()->availableGeometry().height() - 100) / 107;
        const int topLevels = QApplication::topLevelWidgets().size();
        add(fitting + 2);
        QCOMPARE(manager()->shownForms().size(), fitting);
        QCOMPARE(manager()->pendingNotices().size(), 2);
        // Only shown notices beep and refresh the strip; the two waiting ones have done neither.
        QCOMPARE(beeps, fitting);
        QCOMPARE(m_strip.refreshes, fitting);
        // Waiting notices are records: no window is made before a slot is free.
        QCOMPARE(QApplication::topLevelWidgets().size(), topLevels + fitting);

        NotificationForm *second = shown(1);
        NotificationForm *third = shown(2);
        const NotificationManager::Notice firstQueued = manager()->pendingNotices().first();
        QPointer<NotificationForm> removed = second;
        // Removing slot 1 moves every later popup down one slot, and the first waiting notice
        // fills the top slot without a new beep.
        manager()->removeForm(second);
        QCOMPARE(shown(1), third);
        QCOMPARE(third->index(), 1);
        QCOMPARE(shown(fitting - 1)->text(), firstQueued.text);
        QCOMPARE(shown(fitting - 1)->index(), fitting - 1);
        QVERIFY(shown(fitting - 1)->isVisible());
        QCOMPARE(manager()->pendingNotices().size(), 1);
        QCOMPARE(beeps, fitting);
        // QTRY keeps processing events until the removed form's guard turns null.
        QTRY_VERIFY(removed.isNull());
    }

    // A notice with the text and type of one shown or waiting is not added
    // again, whatever its task; one that differs in text or type is.
    void identicalNoticesAreAddedOnce()
    {
        m_strip.show();
        const int fitting = (QGuiApplication::primaryScreen()->availableGeometry().height() - 100) / 107;
        add(fitting + 1);
        const int shownCount = manager()->shownForms().size();
        // With fitting + 1 added, task 0 is shown and task fitting is the one waiting.
        manager()->addNotification(QStringLiteral("Задача 0"), TaskAdded, QStringLiteral("0")); // shown
        manager()->addNotification(QStringLiteral("Задача %1").arg(fitting), TaskAdded,
                                   QString::number(fitting)); // waiting
        QCOMPARE(manager()->shownForms().size(), shownCount);
        QCOMPARE(manager()->pendingNotices().size(), 1);

        // The same text and type under another task id is still a duplicate, and the shown form
        // keeps task 0.
        manager()->addNotification(QStringLiteral("Задача 0"), TaskAdded, QStringLiteral("1")); // another task
        QCOMPARE(manager()->pendingNotices().size(), 1);
        QCOMPARE(shown(0)->taskId(), QStringLiteral("0"));
        // Differing only in type or only in text, both are new and wait, as the stack is full.
        manager()->addNotification(QStringLiteral("Задача 0"), CommentAdded, QStringLiteral("0"));
        manager()->addNotification(QStringLiteral("Задача 00"), TaskAdded, QStringLiteral("0"));
        QCOMPARE(manager()->pendingNotices().size(), 3);

        // Once it has gone, the same notice may come again.
        NotificationForm *first = shown(0);
        // Once fading, the form no longer counts as a duplicate; the copy waits because its slot
        // is still taken.
        first->closeAnimated();
        manager()->addNotification(QStringLiteral("Задача 0"), TaskAdded, QStringLiteral("0"));
        QCOMPARE(manager()->pendingNotices().size(), 4);
    }

    void newUpdateNoticeReplacesTheShownOneAtOnce()
    {
        // The first update notice takes slot 0 and the task notice slot 1.
        manager()->addNotification(QStringLiteral("1.2.0"), UpdateAvailable, QString());
        add(1);
        QPointer<NotificationForm> first = shown(0);
        // The newer version removes the older popup without a fade; the task notice moves down to
        // slot 0 and the new update notice takes slot 1.
        manager()->addNotification(QStringLiteral("1.3.0"), UpdateAvailable, QString());
        QCOMPARE(manager()->shownForms().size(), 2);
        QCOMPARE(shown(0)->type(), int(TaskAdded));
        QCOMPARE(shown(0)->index(), 0);
        QCOMPARE(shown(1)->type(), int(UpdateAvailable));
        QVERIFY(!first->isClosing()); // gone without a fade
        QVERIFY(!first->isVisible());
        QTRY_VERIFY(first.isNull());
    }

    void popupLayout_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("buttons");
        QTest::newRow("comment") << int(CommentAdded) << QStringLiteral("К задаче \"Отчёт\" добавлен новый комментарий")
                                 << false;
        QTest::newRow("update") << int(UpdateAvailable)
                                << QStringLiteral("Доступно новое обновление Velmora Team Отчёт") << true;
    }

    void popupLayout()
    {
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(bool, buttons);
        // The form builds its message from the type and the given word, as the message column
        // shows.
        NotificationForm form(QStringLiteral("Отчёт"), type, QString(), &m_strip);
        // Base size 179×107, plus the extraHeight the form adds when its text needs more room.
        QCOMPARE(form.size(), QSize(179, 107 + form.extraHeight()));
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(form.windowType(), Qt::Tool);
        auto *text = form.findChild<QTextEdit *>(QStringLiteral("leMessage"));
        QCOMPARE(text->toPlainText(), message);
        // The text box is 70 high, or 40 when the buttons take the lower part, each plus the same
        // extraHeight.
        QCOMPARE(text->height(), (buttons ? 40 : 70) + form.extraHeight());
        form.show();
        const QList<QPushButton *> pushButtons = form.findChildren<QPushButton *>(QStringLiteral("pbVelmora"));
        // Both buttons exist for every type; only their visibility follows it.
        QCOMPARE(pushButtons.size(), 2);
        QCOMPARE(pushButtons[0]->text(), QStringLiteral("Обновить"));
        QCOMPARE(pushButtons[1]->text(), QStringLiteral("Позже"));
        for (QPushButton *button : pushButtons)
            QCOMPARE(button->isVisible(), buttons);
    }

    // A text that fits stands in the middle of the box; a longer one starts
    // below the header band and scrolls there, never over it, showing whole
    // lines at rest.
    void messagePlacement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::newRow("short") << QStringLiteral("Переход в онлайн-режим.") << true;
        QTest::newRow("long: the popup grows")
            << QStringLiteral("Вы работаете по задаче \"Сверстать форму входа\" в команде "
                              "\"Разработка\". Активное время за сегодня 2ч. 5мин. Активное "
                              "время по задаче 1ч. 0мин.")
            << true;
        QTest::newRow("longer than three popups")
            << QStringLiteral("Очень длинное уведомление. ").repeated(40) << false;
    }

    void messagePlacement()
    {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        NotificationForm form(text, Message, QString(), &m_strip);
        form.show();
        auto *box = form.findChild<AutoScrollLineEdit *>(QStringLiteral("leMessage"));
        const int bandBottom = 23; // of the background picture, in popup pixels
        const QRect area = box->textArea().translated(box->pos());
        QVERIFY(area.top() >= bandBottom);
        // Rounded up so a fractional document height counts as a whole pixel against the area.
        const int textHeight = qCeil(box->document()->size().height());
        QCOMPARE(textHeight <= area.height(), fits);
        if (fits) {
            // A fitting text's middle must lie within 3 pixels of the box's vertical centre.
            QVERIFY(qAbs((area.top() + textHeight / 2) - box->geometry().center().y()) <= 3);
        } else {
            // An overflowing text starts 3 pixels below the box's top.
            QCOMPARE(area.top(), box->y() + 3);
            // Resting at the top or the bottom, no line is cut in half.
            const int margin = qRound(box->document()->documentMargin());
            QVERIFY(box->lineHeight() > 0);
            // Area height minus margin must be a whole number of lines, e.g. with 15-pixel lines
            // and margin 4 an area of 94 gives 90 = 6 lines.
            QCOMPARE((area.height() - margin) % box->lineHeight(), 0);
        }
    }

    // Every notice the program raises is read whole, with its longest
    // realistic arguments: the popup grows with its text (the width and the
    // picture's header stay), the update notice's buttons stay below it, and
    // taller popups stack without overlapping.
    // Every notice the program raises, with the longest arguments it meets.
    void everyNoticeIsWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        // One row for each example NoticeText provides, named after it.
        for (const NoticeText::Example &example : NoticeText::examples())
            QTest::newRow(example.name) << example.text << example.type;
    }

    void everyNoticeIsWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        NotificationForm form(text, type, QString(), &m_strip);
        form.show();
        auto *box = form.findChild<AutoScrollLineEdit *>(QStringLiteral("leMessage"));
        QCOMPARE(form.width(), 179);
        QVERIFY(form.height() >= 107);
        const QRect area = box->textArea().translated(box->pos());
        QVERIFY(area.top() >= 23); // below the picture's header band
        // On failure the message gives both heights.
        QVERIFY2(qCeil(box->document()->size().height()) <= area.height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(box->document()->size().height()).arg(area.height())));
        QCOMPARE(box->verticalScrollBar()->maximum(), 0); // nothing to scroll
        for (const QPushButton *button : form.findChildren<QPushButton *>(QStringLiteral("pbVelmora"))) {
            if (button->isVisible())
                QVERIFY(button->y() >= box->geometry().bottom());
        }

        // Three of them stack above the strip, each whole (a new update
        // notice replaces the one before).
        manager()->addNotification(text, type, QString());
        manager()->addNotification(text + QStringLiteral(" 2"), type, QString());
        manager()->addNotification(text + QStringLiteral(" 3"), type, QString());
        // What does not fit the screen waits.
        const int stacked = type == UpdateAvailable ? 1 : 3;
        const int shownCount = manager()->shownForms().size();
        QCOMPARE(shownCount + manager()->pendingNotices().size(), stacked);
        QVERIFY(shownCount >= 1);
        for (int i = 1; i < shownCount; ++i)
            QCOMPARE(shown(i)->geometry().bottom() + 1, shown(i - 1)->y());
        // The topmost popup still starts on the screen.
        QVERIFY(shown(shownCount - 1)->y() >= QGuiApplication::primaryScreen()->availableGeometry().top());
    }

    // A dialog's warning stands over the dialog, as its child, takes no
    // slot of the stack, and goes with the dialog.
    void aNoticeOverADialog()
    {
        m_strip.show();
        auto dialog = std::make_unique<QDialog>();
        dialog->setGeometry(100, 100, 300, 200);
        dialog->show();
        manager()->addNotificationOver(dialog.get(), QStringLiteral("Введите причину переноса!"), Message);
        // The repeat is dropped like any duplicate, leaving one form.
        manager()->addNotificationOver(dialog.get(), QStringLiteral("Введите причину переноса!"), Message);
        QCOMPARE(manager()->shownForms().size(), 1);
        NotificationForm *warning = shown(0);
        QCOMPARE(warning->parentWidget(), dialog.get());
        QVERIFY(dialog->frameGeometry().contains(warning->geometry().center()));
        add(1);
        const int bottom = QGuiApplication::primaryScreen()->availableGeometry().bottom();
        // The dialog's warning took no stack slot: the first stack notice still sits at bottom −
        // 207.
        QCOMPARE(shown(1)->y(), bottom - 207); // the stack's first slot
        // Destroying the dialog takes its child warning with it; the stack notice becomes shown(0)
        // and keeps its slot.
        dialog.reset();
        QCOMPARE(manager()->shownForms().size(), 1);
        QCOMPARE(shown(0)->y(), bottom - 207);
    }

    // What a download changed becomes a notice; only the popups of tasks
    // still listed carry the task, for the click.
    void noticesFromChanges_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("noticeTaskId");
        QTest::newRow("a new comment") << int(CommentAdded) << QStringLiteral("55");
        QTest::newRow("a new blocking task") << int(BlockingTaskAdded) << QStringLiteral("55");
        QTest::newRow("a removed task") << int(TaskRemoved) << QString();
        QTest::newRow("a changed deadline") << int(DeadlineChanged) << QString();
    }

    void noticesFromChanges()
    {
        QFETCH(int, type);
        QFETCH(QString, noticeTaskId);
        QSignalSpy added(manager(), &NotificationManager::notificationAdded);
        // Emitting changeFound directly plays a download's result; the manager, following the
        // session since initTestCase, must turn it into exactly one notice.
        emit m_velmora->session()->changeFound(
            {NotificationType(type), QStringLiteral("Отчёт"), QStringLiteral("55"), QDateTime()});
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toString(), QStringLiteral("Отчёт"));
        QCOMPARE(added.at(0).at(1).toInt(), type);
        // Comment and blocking-task notices keep task 55; removed-task and deadline notices come
        // with an empty id.
        QCOMPARE(added.at(0).at(2).toString(), noticeTaskId);
    }

    void clicks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("opensPage");
        QTest::newRow("comment, left") << int(CommentAdded) << QStringLiteral("55") << int(Qt::LeftButton) << true;
        QTest::newRow("comment, right") << int(CommentAdded) << QStringLiteral("55") << int(Qt::RightButton) << false;
        QTest::newRow("blocked task, left") << int(TaskBlocked) << QStringLiteral("7") << int(Qt::LeftButton) << true;
        QTest::newRow("task without id") << int(TaskAdded) << QString() << int(Qt::LeftButton) << false;
        QTest::newRow("team") << int(TeamAdded) << QStringLiteral("55") << int(Qt::LeftButton) << false;
        QTest::newRow("task removed") << int(TaskRemoved) << QStringLiteral("55") << int(Qt::LeftButton) << false;
    }

    void clicks()
    {
        QFETCH(int, type);
        QFETCH(QString, taskId);
        QFETCH(int, button);
        QFETCH(bool, opensPage);
        manager()->addNotification(QStringLiteral("Отчёт"), type, taskId);
        NotificationForm *form = shown(0);
        // The popup must be exposed before a click can reach it.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // The press lands on the text, which passes it on to the popup.
        QTest::mouseClick(form->findChild<QAbstractScrollArea *>()->viewport(), Qt::MouseButton(button));
        QCOMPARE(m_pages.pages,
                 opensPage ? QStringList(QStringLiteral("https://127.0.0.1:9/task?id=") + taskId) : QStringList());
        // Every click starts the fade, whether or not it opened a page.
        QVERIFY(form->isClosing());
        QPointer<NotificationForm> fading = form;
        QTRY_VERIFY(fading.isNull());
        QVERIFY(!manager()->hasNotifications());
        // Two refreshes: one when the notice was added and one when it went.
        QCOMPARE(m_strip.refreshes, 2);
    }

    void popupClickedTwiceFadesOnce()
    {
        add(1);
        NotificationForm *form = shown(0);
        QSignalSpy closed(form, &NotificationForm::notificationClosed);
        QTest::mouseClick(form, Qt::LeftButton);
        QTest::mouseClick(form, Qt::LeftButton);
        // The second click starts no second animation.
        QCOMPARE(form->findChildren<QPropertyAnimation *>().size(), 1);
        QTRY_COMPARE(closed.size(), 1);
        // Waiting 400 ms more shows that no late second notificationClosed follows.
        QTest::qWait(400);
        QCOMPARE(closed.size(), 1);
    }

    void onlyMessagesOfPassingNewsCloseByThemselves_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("closesByItself");
        for (int type = -1; type <= 11; ++type) {
            // Types −1 to 11 cover 0–10 plus one value outside on each side; 0, 2, 4, 7 and any
            // outside type close by themselves.
            const bool passing = type == 0 || type == 2 || type == 4 || type == 7 || type < 0 || type > 10;
            QTest::addRow("type %d", type) << type << passing;
        }
    }

    void onlyMessagesOfPassingNewsCloseByThemselves()
    {
        QFETCH(int, type);
        QFETCH(bool, closesByItself);
        QCOMPARE(NotificationForm::closesByItself(type), closesByItself);
        // Types outside the range are checked only through the static function; no form is made
        // for them.
        if (type < 0 || type > 10)
            return;
        manager()->addNotification(QStringLiteral("x"), type, QString());
        NotificationForm *form = shown(0);
        auto *timer = form->findChild<QTimer *>(QStringLiteral("autoCloseTimer"));
        QVERIFY(timer);
        // Each in-range form has a 5000 ms autoCloseTimer, running only for self-closing types.
        QCOMPARE(timer->interval(), 5000);
        QCOMPARE(timer->isActive(), closesByItself);
        if (!closesByItself)
            return;
        form->hide(); // queued popups wait without a clock
        QVERIFY(!timer->isActive());
        form->show();
        QVERIFY(timer->isActive());
        // Invoking timeout directly skips the five-second wait and must start the fade.
        QMetaObject::invokeMethod(timer, "timeout");
        QVERIFY(form->isClosing());
    }

    void toggleHidesAllButFadingAndShowsTheQueueInOrder()
    {
        m_strip.hide();
        // No strip here, so the whole height counts, e.g. 1040 / 107 = 9 slots, with one more
        // notice waiting.
        const int fitting = QGuiApplication::primaryScreen()->availableGeometry().height() / 107;
        add(fitting + 1);
        const QList<NotificationForm *> shownBefore = manager()->shownForms();
        const QStringList waiting = pendingTexts();
        QCOMPARE(waiting.size(), 1);
        NotificationForm *fading = shownBefore.last();
        // The last shown popup starts fading before the toggle.
        fading->closeAnimated();
        const int refreshes = m_strip.refreshes;

        manager()->toggleForms();
        // Toggling off keeps only the fading popup; the others go back to the queue after the
        // notices already waiting, in slot order, and the strip is not refreshed.
        QCOMPARE(manager()->shownForms(), QList<NotificationForm *>{fading});
        QCOMPARE(pendingTexts(), waiting + texts(shownBefore.mid(0, fitting - 1)));
        QVERIFY(fading->isVisible());
        QVERIFY(!shownBefore.first()->isVisible());
        QCOMPARE(m_strip.refreshes, refreshes);

        // The fade ends; the first waiting notice takes its slot.
        QTRY_COMPARE(texts(manager()->shownForms()), waiting);
        const QList<NotificationForm *> waitingForms = manager()->shownForms();
        // With only the freshly shown popup up, toggling off leaves nothing shown.
        manager()->toggleForms();
        QVERIFY(manager()->shownForms().isEmpty());
        manager()->toggleForms();
        // Hidden popups come back as the same windows.
        QCOMPARE(manager()->shownForms(), shownBefore.mid(0, fitting - 1) + waitingForms);
        // Indexes run 0, 1, 2 … in the restored order, and the queue ends empty.
        for (int i = 0; i < manager()->shownForms().size(); ++i) {
            QCOMPARE(shown(i)->index(), i);
            QVERIFY(shown(i)->isVisible());
        }
        QVERIFY(manager()->pendingNotices().isEmpty());
    }

    void updateButton_data()
    {
        QTest::addColumn<QByteArray>("versionFile");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<int>("updaterStarts");
        QTest::addColumn<bool>("fades");
        QTest::addColumn<QString>("programFolder"); // empty: the test's own
        QTest::addColumn<QString>("notice");        // raised by the click
        // Used by the rows with files to fetch: a version entry followed by a file entry.
        const QByteArray files("[{\"version\":\"1.2.0\"},{\"file\":\"TALV\"}]");
        const QStringList downloadPage(QStringLiteral("https://127.0.0.1:9/monitor/"));
        // Empty info: no page, no updater and no fade, and updateButton expects a debug message.
        QTest::newRow("no entries") << QByteArray("[]") << QStringList() << 0 << false << QString() << QString();
        // Only a version: the click opens the download page and fades.
        QTest::newRow("one entry") << QByteArray("[{\"version\":\"1.2.0\"}]") << downloadPage << 0 << true << QString()
                                   << QString();
        // With files, the updater starts once and no page opens.
        QTest::newRow("files to fetch") << files << QStringList() << 1 << true << QString() << QString();
        // Installed by the system: the updater could replace nothing there.
        // (Not even root may create a file in /sys.)
        QTest::newRow("files to fetch, in a folder the user cannot write")
            << files << downloadPage << 0 << true << QStringLiteral("/sys")
            << QStringLiteral("Новая версия устанавливается так же, как текущая: скачайте её со страницы загрузки "
                              "https://127.0.0.1:9/monitor/");
    }

    void updateButton()
    {
        QFETCH(QByteArray, versionFile);
        QFETCH(QStringList, pages);
        QFETCH(int, updaterStarts);
        QFETCH(bool, fades);
        QFETCH(QString, programFolder);
        QFETCH(QString, notice);
        ProgramFiles::setFolder(programFolder);
        auto launcher = std::make_unique<FakeProgramLauncher>();
        FakeProgramLauncher *fake = launcher.get();
        // Ownership moves to Platform; the raw pointer is kept to read the recorded calls
        // afterwards.
        Platform::setLauncher(std::move(launcher));
        UpdateInfo::instance()->setUpdateInfo(versionFile);

        manager()->addNotification(QStringLiteral("1.2.0"), UpdateAvailable, QString());
        NotificationForm *form = shown(0);
        if (!fades)
            QTest::ignoreMessage(QtDebugMsg, "Error! There is no update info ()");
        // The first button is Обновить, as popupLayout shows.
        QTest::mouseClick(form->findChildren<QPushButton *>().first(), Qt::LeftButton);
        QCOMPARE(m_pages.pages, pages);
        QCOMPARE(fake->calls.size(), updaterStarts);
        if (updaterStarts)
            QCOMPARE(fake->calls.first(), ProgramFiles::pathOf(ProgramFiles::updaterFileName()) + QLatin1Char(' '));
        QCOMPARE(form->isClosing(), fades);
        // Any notice after the update popup comes from the click; only the /sys row expects one.
        QCOMPARE(texts(manager()->shownForms()).mid(1).join(QString()), notice);
    }

private:
    static NotificationManager *manager() { return NotificationManager::instance(); }
    static NotificationForm *shown(int i) { return manager()->shownForms().at(i); }
    static QStringList texts(const QList<NotificationForm *> &forms)
    {
        QStringList result;
        for (const NotificationForm *form : forms)
            result << form->text();
        return result;
    }

    static QStringList pendingTexts()
    {
        QStringList result;
        for (const NotificationManager::Notice &notice : manager()->pendingNotices())
            result << notice.text;
        return result;
    }

    // Adds count TaskAdded notices with texts Задача 0, Задача 1, … and matching task ids; the
    // distinct texts keep any of them from being dropped as duplicates.
    static void add(int count)
    {
        for (int i = 0; i < count; ++i)
            manager()->addNotification(QStringLiteral("Задача %1").arg(i), TaskAdded, QString::number(i));
    }

    // Lives for the whole run, as the manager holds it as main form from initTestCase on.
    Strip m_strip;
    // Records the pages the program is asked to open; init clears it.
    PageRecorder m_pages;
    std::unique_ptr<Velmora> m_velmora;
};

QTEST_MAIN(TestNotifications)
#include "TestNotifications.moc"
