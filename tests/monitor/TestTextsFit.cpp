/*
 * Builds each monitor window in each state that changes its texts, over a client whose session is
 * filled from the service's demo seed, and checks that no text is clipped and that every control
 * has an accessible name. A Scene is a factory: it creates the window, places every widget it
 * makes into a keep list the test owns, and returns the window to show. Both test functions share
 * one data table, so every scene is checked for both properties. The clock is fixed so the seed's
 * relative deadlines and the time texts come out the same on every run.
 */
#include "client/Notifier.h"
#include "client/UpdateInfo.h"
#include "client/Velmora.h"
#include "common/BundledFonts.h"
#include "common/Clock.h"
#include "common/StyleSheet.h"
#include "dialogs/AboutForm.h"
#include "dialogs/CalendarForm.h"
#include "dialogs/DeadlineComboBox.h"
#include "dialogs/LoginForm.h"
#include "dialogs/ScrollText.h"
#include "dialogs/TaskDescriptionForm.h"
#include "dialogs/TaskForm.h"
#include "dialogs/TaskListForm.h"
#include "mainwindow/MainForm.h"
#include "model/NotificationType.h"
#include "model/TaskReader.h"
#include "notifications/NotificationForm.h"
#include "notifications/NotificationManager.h"
#include "support/AccessibleNames.h"
#include "support/ClippedTexts.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The fixed moment given to Clock and used as the base day for the seed's relative deadlines.
const QDateTime now(QDate(2026, 12, 10), QTime(12, 0, 0));

/// "+3d 18:00:00" of the demo seed: days from today and a time of day.
QDateTime seedTime(const QString &text)
{
    // For "+3d 18:00:00", d is 2, left(2) gives "+3" and so 3 days, and mid(4) skips the "d " to
    // give 18:00:00, three days after the base day at 18:00. Text that is empty or has no 'd'
    // gives an invalid QDateTime, meaning no deadline.
    const int d = text.indexOf(QLatin1Char('d'));
    if (text.isEmpty() || d < 0)
        return QDateTime();
    return QDateTime(now.date().addDays(text.left(d).toInt()),
                     QTime::fromString(text.mid(d + 2), QStringLiteral("HH:mm:ss")));
}

/// The demo seed's teams, tasks and descriptions, as the service gives them.
struct DemoSeed
{
    QList<Team> teams;
    QHash<QString, QList<Task>> tasks;
    QHash<QString, TaskInfo> infos;

    // Should the seed file fail to open, readAll returns nothing, the parsed object is empty, and
    // every list stays empty.
    DemoSeed()
    {
        QFile file(QStringLiteral(VELMORA_SOURCE_DIR "/service/seed/demo.json"));
        file.open(QIODevice::ReadOnly);
        const QJsonObject seed = QJsonDocument::fromJson(file.readAll()).object();
        for (const QJsonValue team : seed.value(QStringLiteral("teams")).toArray())
            teams.append({team[QStringLiteral("id")].toString(), team[QStringLiteral("name")].toString()});
        TaskReader reader;
        for (const QJsonValue value : seed.value(QStringLiteral("tasks")).toArray()) {
            const QJsonObject object = value.toObject();
            Task task;
            task.id = object.value(QStringLiteral("id")).toString();
            task.title = object.value(QStringLiteral("title")).toString();
            task.deadline = seedTime(object.value(QStringLiteral("deadline")).toString());
            task.block = object.value(QStringLiteral("block")).toString();
            task.importance = object.value(QStringLiteral("importance")).toInt();
            // A task listed under several teams is copied into each team's list.
            for (const QJsonValue team : object.value(QStringLiteral("teams")).toArray())
                tasks[team.toString()].append(task);
            // The seed's details are merged with the id, the title and the deadline as
            // deadlineText formats it, so TaskReader builds TaskInfo from the same fields the
            // service sends.
            QVariantMap details = object.value(QStringLiteral("details")).toObject().toVariantMap();
            details.insert(QStringLiteral("id"), task.id);
            details.insert(QStringLiteral("title"), task.title);
            details.insert(QStringLiteral("deadline"), deadlineText(task.deadline));
            infos.insert(task.id, reader.taskInfo(details));
        }
        // Each team's list ends with the entry pseudoTask() returns.
        for (auto it = tasks.begin(); it != tasks.end(); ++it)
            it->append(pseudoTask());
    }

    /// The task whose row is the widest in \a font.
    Task widestTask(const QFont &font) const
    {
        const QFontMetrics metrics(font);
        // The default task's empty title measures 0, so the first titled task wins at once; on a
        // tie the earlier one stays, and with no tasks the default, with an empty id, is returned.
        Task widest;
        for (const QList<Task> &list : tasks) {
            for (const Task &task : list) {
                if (metrics.horizontalAdvance(task.title) > metrics.horizontalAdvance(widest.title))
                    widest = task;
            }
        }
        return widest;
    }
};

/// The widgets of the monitor that scroll or shorten their text on purpose:
/// a marquee that is too narrow must scroll, and the task box must keep the
/// deadline whole.
std::optional<QString> monitorMisfit(QWidget *widget)
{
    // Returns std::nullopt for widgets it does not handle, an empty string when a handled widget
    // is fine, and a message naming the widget when it is not.
    if (auto *marquee = qobject_cast<ScrollText *>(widget)) {
        const bool tooWide = marquee->fontMetrics().horizontalAdvance(marquee->text()) > marquee->width();
        // A marquee fails only when its text is wider than itself and it is not scrolling; text
        // that fits may stand still.
        if (tooWide && !marquee->isScrolling())
            return marquee->objectName() + QStringLiteral(" does not scroll: ") + marquee->text();
        return QString();
    }
    auto *box = qobject_cast<DeadlineComboBox *>(widget);
    if (!box)
        return std::nullopt;
    const QString text = box->currentText();
    // The deadline is everything from the last " | " on: for "Title | 12.12 18:00" the shown text
    // must end with " | 12.12 18:00", so only the title may be shortened. With no separator, or
    // one at the start, this check is skipped.
    const int split = text.lastIndexOf(QLatin1String(" | "));
    const QRect field = ClippedTexts::comboBoxField(box);
    const QString shown = DeadlineComboBox::shownText(text, box->fontMetrics(), field.width());
    if (split > 0 && !shown.endsWith(text.mid(split)))
        return box->objectName() + QStringLiteral(" cuts the deadline: ") + shown;
    // Once the deadline survives, the shortened text itself must still fit the combo box's text
    // field at the font's height.
    const QSize need(box->fontMetrics().horizontalAdvance(shown), box->fontMetrics().height());
    return ClippedTexts::misfit(box, shown, need, field);
}

// The long text each popup type gets in its "long" row, so popups must wrap or size for a
// multi-sentence notice.
const QString longNotice = QStringLiteral("Вы работаете по задаче \"Разобрать отзывы из магазина приложений\" в "
                                          "команде \"Разработка\". Активное время за сегодня 7ч. 45мин. Активное "
                                          "время по задаче 3ч. 10мин.");

} // namespace

/// One window in one state, built over a client whose session holds the
/// demo seed.
using Scene = std::function<QWidget *(Velmora *client, std::vector<std::unique_ptr<QWidget>> &keep)>;
// Registered so Scene can be a QTest column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Scene)

// Every window in every state that changes a text: nothing cut, and every
// control named for a screen reader. Offscreen, with the fonts and style
// sheet the programs use.
class TestTextsFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before any client is made in init, so each client takes this service address from
        // the environment.
        qputenv("VELMORA_SERVICE_URL", "https://127.0.0.1:9");
        // The bundled fonts and the programs' style sheet decide text widths, so they must be in
        // place before any window is measured.
        QVERIFY(BundledFonts::install());
        qApp->setStyleSheet(StyleSheet::application());
        Notifier::install(NotificationManager::instance());
        Clock::setNow(now);
    }

    void cleanupTestCase() { Clock::reset(); }

    void init()
    {
        // A new client per row, so no state set by one scene reaches the next.
        m_velmora = std::make_unique<Velmora>();
        m_velmora->setSkipSaveOnExit(true);
        Velmora::Session *session = m_velmora->session();
        // The session is loaded for the demo login, marked offline, and filled from the seed, so
        // windows read teams, tasks and descriptions without any request.
        session->load(QStringLiteral("demo@velmora.local"), QStringLiteral("demo"));
        session->setOnline(false);
        session->setTeams(m_seed.teams);
        for (auto it = m_seed.tasks.cbegin(); it != m_seed.tasks.cend(); ++it)
            session->setTasks(it.key(), it.value());
        for (const TaskInfo &info : qAsConst(m_seed.infos))
            session->setTaskInfo(info.id, info);
        // UpdateInfo is pointed at this row's client data folder, since the previous client is
        // gone.
        UpdateInfo::instance()->init(m_velmora->dataFolder());
    }

    void cleanup()
    {
        // The last made first: a window may use one made before it.
        while (!m_keep.empty())
            m_keep.pop_back();
        // Pending popups are shown and then deleted, so none outlive the row or show up in the
        // next one.
        NotificationManager::instance()->showPendingForms();
        NotificationManager::instance()->deleteShownForms();
        // The client goes last because the windows deleted above were made over it.
        m_velmora.reset();
    }

    void nothingIsCut_data()
    {
        QTest::addColumn<Scene>("scene");
        // Measured with the application font once the bundled fonts and style sheet are in place,
        // so the title chosen is the widest as the windows draw it.
        const Task widest = m_seed.widestTask(QApplication::font());

        const auto strip = [](std::function<void(Velmora *, MainForm *)> state) -> Scene {
            // The form is kept before its state is applied, so it is deleted at cleanup even if
            // applying the state goes wrong.
            return [state](Velmora *client, std::vector<std::unique_ptr<QWidget>> &keep) {
                auto *form = new MainForm(client);
                keep.emplace_back(form);
                state(client, form);
                return form;
            };
        };
        QTest::newRow("strip, no task chosen") << strip([](Velmora *, MainForm *) {});
        QTest::newRow("strip, work clock") << strip([](Velmora *client, MainForm *form) {
            client->setTeamAndTask(QStringLiteral("17"), QStringLiteral("101"));
            // 23:59 is the largest time a day's total can show, so the clock is checked with its
            // widest digits.
            client->session()->setTodayTotal(QTime(23, 59));
            form->updateTimerLbl();
        });
        QTest::newRow("strip, active clock") << strip([](Velmora *client, MainForm *form) {
            client->session()->setTodayActive(QTime(23, 59));
            form->toggleTimeMode();
        });
        QTest::newRow("strip, overdue a long time") << strip([](Velmora *client, MainForm *form) {
            // Task 102 is two days overdue; make it 99 days, 23 hours and 59 minutes.
            client->setTeamAndTask(QStringLiteral("17"), QStringLiteral("102"));
            Clock::setNow(client->session()->currentDeadline().addDays(99).addSecs(23 * 3600 + 59 * 60));
            form->updateOverdueTime();
            // The fixed moment is restored right after the overdue text is computed, so later code
            // and rows see the usual time.
            Clock::setNow(now);
        });
        QTest::newRow("strip, offline and recording") << strip([](Velmora *client, MainForm *form) {
            client->setTeamAndTask(QStringLiteral("17"), QStringLiteral("101"));
            form->findChild<QPushButton *>(QStringLiteral("pbPlay"))->setChecked(true);
            // The play button checked together with a connection error shows the recording and
            // offline texts at the same time.
            emit client->onlineChanged(QStringLiteral("Ошибка соединения. "));
        });
        QTest::newRow("strip, the widest task title") << strip(
            [widest](Velmora *client, MainForm *) { client->setTeamAndTask(QStringLiteral("17"), widest.id); });

        const auto signIn = [](int error, bool empty) -> Scene {
            return [error, empty](Velmora *client, std::vector<std::unique_ptr<QWidget>> &keep) {
                auto *form = new LoginForm(client);
                keep.emplace_back(form);
                // With an error code the client reports that error; with -1 the sign-in button is
                // clicked instead, so the form shows its own complaint about the cleared e-mail.
                if (empty)
                    form->findChild<QLineEdit *>(QStringLiteral("lbEmail"))->clear();
                if (error >= 0)
                    emit client->error(error);
                else
                    form->findChild<QPushButton *>(QStringLiteral("pbVelmora"))->click();
                return form;
            };
        };
        QTest::newRow("sign-in, wrong password") << signIn(Velmora::InvalidLogin, false);
        QTest::newRow("sign-in, no connection") << signIn(Velmora::HostNotFound, false);
        QTest::newRow("sign-in, no database") << signIn(Velmora::DatabaseUnavailable, false);
        QTest::newRow("sign-in, no e-mail") << signIn(-1, true);

        const auto taskChoice = [](const QString &taskId, int error) -> Scene {
            return [taskId, error](Velmora *client, std::vector<std::unique_ptr<QWidget>> &keep) {
                // Team and task are chosen before the form is made, so reload shows that task as
                // the selection.
                client->setTeamAndTask(QStringLiteral("17"), taskId);
                auto *form = new TaskForm(client);
                keep.emplace_back(form);
                form->reload();
                if (error >= 0)
                    emit client->error(error);
                return form;
            };
        };
        QTest::newRow("task choice, the widest task") << taskChoice(widest.id, -1);
        QTest::newRow("task choice, no connection") << taskChoice(QStringLiteral("103"), Velmora::NetworkFailed);

        const auto popup = [](int type, const QString &text) -> Scene {
            return [type, text](Velmora *, std::vector<std::unique_ptr<QWidget>> &keep) {
                // Popups are made without a parent; cleanup deletes any of them through the
                // notification manager as well.
                auto *form = new NotificationForm(text, type, QStringLiteral("101"), nullptr);
                keep.emplace_back(form);
                return form;
            };
        };
        // Two rows for each notification type from Message to BlockingTaskAdded; an update notice
        // gets version numbers in place of prose, a short one and a long one.
        for (int type = Message; type <= BlockingTaskAdded; ++type) {
            const QString name = QString::number(type);
            QTest::newRow(qPrintable(QStringLiteral("popup %1, short").arg(name)))
                << popup(type, type == UpdateAvailable ? QStringLiteral("1.1.1") : QStringLiteral("Отчёт"));
            QTest::newRow(qPrintable(QStringLiteral("popup %1, long").arg(name)))
                << popup(type, type == UpdateAvailable ? QStringLiteral("10.10.10") : longNotice);
        }

        QTest::newRow("team task list") << Scene([](Velmora *client, std::vector<std::unique_ptr<QWidget>> &keep) {
            client->setTeamAndTask(QStringLiteral("17"), QStringLiteral("101"));
            // The list is made with a parent widget of fixed size; the parent is kept first, so
            // cleanup pops and deletes the form before the parent that would otherwise delete it a
            // second time.
            auto *mainWindow = new QWidget;
            mainWindow->resize(392, 73);
            keep.emplace_back(mainWindow);
            auto *form = new TaskListForm(client, mainWindow);
            keep.emplace_back(form);
            return form;
        });
        for (const char *taskId : {"101", "105"}) {
            // Tasks 101 and 105 each get a row with their own seed description, loaded through
            // requestUpdateTask.
            QTest::newRow(qPrintable(QStringLiteral("task description %1").arg(QLatin1String(taskId))))
                << Scene([taskId](Velmora *client, std::vector<std::unique_ptr<QWidget>> &keep) {
                       auto *list = new QWidget;
                       list->resize(394, 565);
                       keep.emplace_back(list);
                       auto *form = new TaskDescriptionForm(QLatin1String(taskId), client, list);
                       keep.emplace_back(form);
                       form->requestUpdateTask(QLatin1String(taskId));
                       return form;
                   });
        }
        QTest::newRow("deadline request") << Scene([](Velmora *, std::vector<std::unique_ptr<QWidget>> &keep) {
            auto *form = new CalendarForm;
            keep.emplace_back(form);
            return form;
        });
        QTest::newRow("about") << Scene([](Velmora *client, std::vector<std::unique_ptr<QWidget>> &keep) {
            auto *form = new AboutForm(client);
            keep.emplace_back(form);
            return form;
        });
    }

    void nothingIsCut()
    {
        QFETCH(Scene, scene);
        QWidget *window = scene(m_velmora.get(), m_keep);
        window->show();
        // Waiting until the window is exposed lets layouts settle to their final sizes before any
        // text is measured.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Every widget of the window goes through ClippedTexts::of, which also takes
        // monitorMisfit's verdict on marquees and deadline boxes.
        const QStringList clipped = ClippedTexts::of(window, monitorMisfit);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("\n"))));
    }

    // The same windows as a screen reader meets them: every control named.
    void everyControlHasAName_data() { nothingIsCut_data(); }

    void everyControlHasAName()
    {
        QFETCH(Scene, scene);
        QWidget *window = scene(m_velmora.get(), m_keep);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Unnamed controls are listed together, so a single failure names all of them at once.
        const QStringList unnamed = AccessibleNames::unnamedControls(window);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("\n"))));
    }

private:
    // Read once when the test object is made and shared by every row.
    DemoSeed m_seed;
    std::unique_ptr<Velmora> m_velmora;
    // Owns every widget the current row's scene made, in order of making; cleanup empties it from
    // the back.
    std::vector<std::unique_ptr<QWidget>> m_keep;
};

QTEST_MAIN(TestTextsFit)
#include "TestTextsFit.moc"
