/*
 * Drives a Session through two successive downloads and checks four things: the change notices it
 * emits through changeFound, the task ids it reports through taskClosed, how often
 * overdueTimeChanged fires, and which task lists it keeps. Each data row gives a before and an
 * after download as lists of TeamTasks. apply feeds a download to the session team by team,
 * setting tasks before the team list. record collects the emitted changes into m_found as Notice
 * values in emission order, so the order of the expected notices is part of what each row asserts.
 * A second table checks the message text built for each notification type, including types outside
 * the known range.
 */
#include "model/NotificationType.h"
#include "model/Session.h"
#include "support/SessionFixture.h"
#include "support/TaskRecords.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

/// A change as the test compares it: the name or title, the type, the task.
struct Notice
{
    // Holds Change::title for task notices and the team name for team notices; a renamed task must
    // still show the title it had before.
    QString text;
    // Compared against NotificationType enumerators cast to int, so the table can hold enum values
    // in a plain int column.
    int type = 0;
    QString taskId;
};

/// One team of a download: its id, its name and its tasks (the pseudo-task
/// is appended, as the client does).
struct TeamTasks
{
    QString id;
    QString name;
    // Listed without the pseudo-task: apply and the stored-list check in changes() each append
    // pseudoTask() themselves.
    QList<Task> tasks;
};

using Download = QList<TeamTasks>;

// The stand-in for a download: every team's tasks, then the team list.
void apply(Session &session, const Download &download)
{
    // Teams are collected here and handed over in one setTeams call only after every team's tasks
    // are set; the moved-task rows expect notices in exactly this order of steps.
    QList<Team> teams;
    for (const TeamTasks &team : download) {
        // Every team's list ends with pseudoTask(), so no row can leave it out, and the
        // pseudo-task row can check it is never reported.
        session.setTasks(team.id, team.tasks + QList<Task>{pseudoTask()});
        teams.append({team.id, team.name});
    }
    session.setTeams(teams);
}

// tasks defaults to empty, which still leaves the pseudo-task in the team once applied.
TeamTasks team(const char *id, const char *name, const QList<Task> &tasks = {})
{
    return {QString::fromUtf8(id), QString::fromUtf8(name), tasks};
}

// Deadline, block and comment default to empty. block is converted to QString, while deadline and
// comment reach makeTask as raw char pointers.
Task task(const char *id, const char *title, const char *deadline = "", const char *block = "",
          const char *comment = "")
{
    return makeTask(QString::fromUtf8(id), QString::fromUtf8(title), deadline, QString::fromUtf8(block), comment);
}

// taskId defaults to empty, which is what team notices carry.
Notice notice(const char *text, int type, const char *taskId = "")
{
    return {QString::fromUtf8(text), type, QString::fromUtf8(taskId)};
}

// later is one day after noon, so the comment rows can tell a newer comment from the same or an
// older one.
const char *const noon = "2026-12-10 12:00:00";
const char *const later = "2026-12-11 12:00:00";

} // namespace

// Registers the row types so QTest::addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(Download)
Q_DECLARE_METATYPE(QList<Notice>)

class TestChangeNotices : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives: whether the before state is saved first, the two downloads, the notices
    // expected in order, the ids expected from taskClosed, and the expected count of
    // overdueTimeChanged.
    void changes_data()
    {
        QTest::addColumn<bool>("filesExist");
        QTest::addColumn<Download>("before");
        QTest::addColumn<Download>("after");
        QTest::addColumn<QList<Notice>>("expected");
        QTest::addColumn<QStringList>("closed");
        QTest::addColumn<int>("overdueChanges");
        QTest::addColumn<Download>("stored"); // lists to check afterwards

        // An empty download. It serves both as an empty before state and as "no stored lists to
        // check".
        const Download none;
        const Task t5 = task("5", "T5");

        // filesExist is false only here. With no saved before state, the after download yields no
        // notices, even for a blocking task.
        QTest::newRow("the first download after a fresh sign-in raises nothing")
            << false << none << Download{team("1", "Alpha", {task("5", "T5", "", "1"), task("6", "T6")})}
            << QList<Notice>() << QStringList() << 0 << none;
        // Teams are matched by id, so a new name alone is not a change.
        QTest::newRow("a renamed team raises nothing")
            << true << Download{team("1", "Alpha")} << Download{team("1", "Alpha 2")} << QList<Notice>()
            << QStringList() << 0 << none;
        // TeamAdded for the new team is expected before TeamRemoved for the lost one.
        QTest::newRow("a team added and a team lost")
            << true << Download{team("1", "Alpha"), team("2", "Beta")}
            << Download{team("1", "Alpha"), team("3", "Gamma")}
            << QList<Notice>{notice("Gamma", TeamAdded), notice("Beta", TeamRemoved)} << QStringList() << 0 << none;
        // Same name under a new id: identity follows the id, not the name.
        QTest::newRow("a team whose id changed is one added and one lost")
            << true << Download{team("1", "Alpha")} << Download{team("9", "Alpha")}
            << QList<Notice>{notice("Alpha", TeamAdded), notice("Alpha", TeamRemoved)} << QStringList() << 0 << none;
        // The block goes from empty to "1", which counts as becoming blocking.
        QTest::newRow("a task becomes blocking")
            << true << Download{team("1", "A", {t5})} << Download{team("1", "A", {task("5", "T5", "", "1")})}
            << QList<Notice>{notice("T5", TaskBlocked, "5")} << QStringList() << 0 << none;
        QTest::newRow("a task stops blocking")
            << true << Download{team("1", "A", {task("5", "T5", "", "1")})}
            << Download{team("1", "A", {task("5", "T5", "", "0")})} << QList<Notice>{notice("T5", TaskUnblocked, "5")}
            << QStringList() << 0 << none;
        // "0" and an empty block both count as not blocking, so this transition is silent.
        QTest::newRow("a block of 0 becoming empty raises nothing")
            << true << Download{team("1", "A", {task("5", "T5", "", "0")})} << Download{team("1", "A", {t5})}
            << QList<Notice>() << QStringList() << 0 << none;
        // A new task with a non-zero block ("2") yields BlockingTaskAdded alone, without a
        // TaskAdded as well.
        QTest::newRow("a new blocking task raises only the blocking notice")
            << true << Download{team("1", "A", {t5})} << Download{team("1", "A", {t5, task("6", "T6", "", "2")})}
            << QList<Notice>{notice("T6", BlockingTaskAdded, "6")} << QStringList() << 0 << none;
        // With block "0" the new task is open and yields TaskAdded; listing it before t5 changes
        // nothing.
        QTest::newRow("a new open task") << true << Download{team("1", "A", {t5})}
                                         << Download{team("1", "A", {task("6", "T6", "", "0"), t5})}
                                         << QList<Notice>{notice("T6", TaskAdded, "6")} << QStringList() << 0 << none;
        QTest::newRow("a later comment") << true << Download{team("1", "A", {task("5", "T5", "", "", noon)})}
                                         << Download{team("1", "A", {task("5", "T5", "", "", later)})}
                                         << QList<Notice>{notice("T5", CommentAdded, "5")} << QStringList() << 0
                                         << none;
        // A comment time appearing where there was none counts as a new comment.
        QTest::newRow("a first comment") << true << Download{team("1", "A", {t5})}
                                         << Download{team("1", "A", {task("5", "T5", "", "", noon)})}
                                         << QList<Notice>{notice("T5", CommentAdded, "5")} << QStringList() << 0
                                         << none;
        // T5's comment time moves back and T6's stays the same, so neither counts as a new
        // comment.
        QTest::newRow("the same or an earlier comment raises nothing")
            << true << Download{team("1", "A", {task("5", "T5", "", "", later), task("6", "T6", "", "", noon)})}
            << Download{team("1", "A", {task("5", "T5", "", "", noon), task("6", "T6", "", "", noon)})}
            << QList<Notice>() << QStringList() << 0 << none;
        // One task can raise several notices in one download; the block change is expected before
        // the comment.
        QTest::newRow("blocking and a new comment together, blocking first")
            << true << Download{team("1", "A", {t5})} << Download{team("1", "A", {task("5", "T5", "", "1", noon)})}
            << QList<Notice>{notice("T5", TaskBlocked, "5"), notice("T5", CommentAdded, "5")} << QStringList() << 0
            << none;
        // This task would be new, blocking and commented, with a deadline, yet nothing is expected
        // for it.
        QTest::newRow("the pseudo-task is never reported")
            << true << Download{team("1", "A")} << Download{team("1", "A", {task("0", "other", later, "1", noon)})}
            << QList<Notice>() << QStringList() << 0 << none;
        // Title and deadline change together; the notice carries the title from the before
        // download.
        QTest::newRow("a changed deadline is announced under the old title")
            << true << Download{team("1", "A", {task("5", "T5", noon)})}
            << Download{team("1", "A", {task("5", "T5 renamed", later)})}
            << QList<Notice>{notice("T5", DeadlineChanged, "5")} << QStringList() << 0 << none;
        // changes() selects team 1 and task 1, so changing this task's deadline also fires
        // overdueTimeChanged once.
        QTest::newRow("the chosen task's deadline moves the overdue time")
            << true << Download{team("1", "A", {task("1", "T1", noon)})} << Download{team("1", "A", {task("1", "T1")})}
            << QList<Notice>{notice("T1", DeadlineChanged, "1")} << QStringList() << 1 << none;
        // The same kind of deadline change as the row above, but for this team id no notice is
        // expected.
        QTest::newRow("a deadline change in team 2192 raises nothing")
            << true << Download{team("2192", "S", {task("1", "T1", noon)})}
            << Download{team("2192", "S", {task("1", "T1", later)})} << QList<Notice>() << QStringList() << 0 << none;
        // Task 5 is in both teams. Only one DeadlineChanged is expected, and team 2's stored list
        // must carry the new deadline.
        QTest::newRow("a deadline shared by two teams is announced once and copied")
            << true << Download{team("1", "A", {task("5", "T5", noon)}), team("2", "B", {task("5", "T5", noon)})}
            << Download{team("1", "A", {task("5", "T5", later)}), team("2", "B", {task("5", "T5", later)})}
            << QList<Notice>{notice("T5", DeadlineChanged, "5")} << QStringList() << 0
            << Download{team("2", "B", {task("5", "T5", later)})};
        // A task missing from its team's new list yields TaskRemoved and one taskClosed carrying
        // its id.
        QTest::newRow("a vanished task is closed")
            << true << Download{team("1", "A", {t5, task("6", "T6")})} << Download{team("1", "A", {task("6", "T6")})}
            << QList<Notice>{notice("T5", TaskRemoved, "5")} << QStringList{"5"} << 0 << none;
        // Team 2 is gone from the download, yet its stored list loses task 5 and keeps task 6. The
        // task's removal is reported before the team's.
        QTest::newRow("a vanished task leaves every team")
            << true << Download{team("1", "A", {t5}), team("2", "B", {t5, task("6", "T6")})} << Download{team("1", "A")}
            << QList<Notice>{notice("T5", TaskRemoved, "5"), notice("B", TeamRemoved)} << QStringList{"5"} << 0
            << Download{team("2", "B", {task("6", "T6")})};
        // Team 1 is applied first and gains task 5 while team 2 still holds it, so it is not new.
        // Applying team 2 then drops it, which closes it and, as the stored check shows, takes it
        // out of team 1's list too.
        QTest::newRow("a task moved to a team listed earlier is not new, but closed by its old team")
            << true << Download{team("1", "A"), team("2", "B", {t5})} << Download{team("1", "A", {t5}), team("2", "B")}
            << QList<Notice>{notice("T5", TaskRemoved, "5")} << QStringList{"5"} << 0 << Download{team("1", "A")};
        // Team 1 is applied first and loses task 5, which closes it. Team 2 then gains a task no
        // team holds any more, so TaskAdded follows TaskRemoved.
        QTest::newRow("a task moved to a team listed later is closed, then new")
            << true << Download{team("1", "A", {t5}), team("2", "B")} << Download{team("1", "A"), team("2", "B", {t5})}
            << QList<Notice>{notice("T5", TaskRemoved, "5"), notice("T5", TaskAdded, "5")} << QStringList{"5"} << 0
            << Download{team("2", "B", {t5})};
    }

    void changes()
    {
        QFETCH(bool, filesExist);
        QFETCH(Download, before);
        QFETCH(Download, after);
        QFETCH(QList<Notice>, expected);
        QFETCH(QStringList, closed);
        QFETCH(int, overdueChanges);
        QFETCH(Download, stored);

        // Each row gets its own data folder, so saved files never carry over between rows.
        TemporaryDataFolder folder;
        Session session(folder.dataFolder(), nullptr);
        session.load(QStringLiteral("user@example.com"), QStringLiteral("secret"));
        // Team 1 and task 1 become the chosen ones, which the overdue row relies on.
        session.setTeamID(QStringLiteral("1"));
        session.setTaskID(QStringLiteral("1"));
        apply(session, before);
        // With filesExist, the before state is written to disk first. Only the first row skips
        // this, leaving nothing to compare the after download against.
        if (filesExist)
            session.save();
        // Recording starts only after the before download, so its notices are ignored. The
        // reference stays valid because it refers to the member m_found.
        const QList<Notice> &found = record(session);

        // The spies are attached here too, so they count only what the after download emits.
        QSignalSpy closedSpy(&session, &Session::taskClosed);
        QSignalSpy overdueSpy(&session, &Session::overdueTimeChanged);
        apply(session, after);

        QCOMPARE(found.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(found.at(i).text, expected.at(i).text);
            QCOMPARE(found.at(i).type, expected.at(i).type);
            QCOMPARE(found.at(i).taskId, expected.at(i).taskId);
        }
        QStringList closedIds;
        // Each taskClosed emission carries the closed id as its first argument.
        for (const QList<QVariant> &arguments : qAsConst(closedSpy))
            closedIds << arguments.at(0).toString();
        QCOMPARE(closedIds, closed);
        QCOMPARE(overdueSpy.count(), overdueChanges);
        // Stored lists are compared with the pseudo-task appended, the same way apply appends it.
        for (const TeamTasks &expectedTeam : stored)
            QVERIFY(session.tasks(expectedTeam.id) == expectedTeam.tasks + QList<Task>{pseudoTask()});
    }

    // Without a tasks.ini nothing is compared; the first complete download
    // is therefore stored at once when the next one begins.
    void firstCompleteDownloadIsStored()
    {
        TemporaryDataFolder folder;
        Session session(folder.dataFolder(), nullptr);
        session.load(QStringLiteral("user@example.com"), QStringLiteral("secret"));
        const QList<Notice> &found = record(session);
        const QString tasksFile = folder.path(QStringLiteral("user@example.com/tasks.ini"));

        // A whole download arrives while no tasks.ini exists yet: nothing is compared and nothing
        // is written.
        apply(session, {team("1", "A", {task("5", "T5")}), team("2", "B")});
        QVERIFY(!QFile::exists(tasksFile));

        // Starting the next download writes tasks.ini. The block change made here to task 5 is not
        // among the recorded notices; only team 2's new task is.
        session.setTasks(QStringLiteral("1"), {task("5", "T5", "", "1"), pseudoTask()});
        QVERIFY(QFile::exists(tasksFile));
        session.setTasks(QStringLiteral("2"), {task("6", "T6"), pseudoTask()});
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).type, int(TaskAdded));
    }

    // Types 0, 11 and -1 return the name unchanged, and the others embed it in a fixed message, so
    // the table pins both the known range and what lies outside it.
    void messageText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 message") << 0 << "Name";
        QTest::newRow("1 team added") << 1 << "Добавлена новая команда \"Name\"";
        QTest::newRow("2 team removed") << 2 << "Вы больше не являетесь членом команды \"Name\"";
        QTest::newRow("3 task added") << 3 << "Добавлена новая задача \"Name\"";
        QTest::newRow("4 task removed") << 4 << "Задача \"Name\" более недоступна";
        QTest::newRow("5 comment added") << 5 << "К задаче \"Name\" добавлен новый комментарий";
        QTest::newRow("6 update available") << 6 << "Доступно новое обновление Velmora Team Name";
        QTest::newRow("7 deadline changed") << 7 << "Дедлайн задачи \"Name\" был изменён";
        QTest::newRow("8 task blocked") << 8 << "Задача \"Name\" помечена как блокирующая";
        QTest::newRow("9 task unblocked") << 9 << "Задача \"Name\" более не является блокирующей";
        QTest::newRow("10 blocking task added") << 10 << "Добавлена новая блокируюшая задача \"Name\"";
        QTest::newRow("11 unknown") << 11 << "Name";
        QTest::newRow("-1 unknown") << -1 << "Name";
    }

    void messageText()
    {
        QFETCH(int, type);
        QFETCH(QString, expected);
        // The leading :: selects the free function rather than this slot of the same name.
        QCOMPARE(::messageText(QStringLiteral("Name"), type), expected);
    }

private:
    /// The changes \a session emits from now on, in order; the list lives
    /// as long as the test object.
    const QList<Notice> &record(Session &session)
    {
        // Starts an empty list, so only changes from this call onward are kept.
        m_found.clear();
        // The connection has this as its context object, so it ends when either the session or the
        // test object is destroyed.
        connect(&session, &Session::changeFound, this, [this](const Change &change) {
            // The type is stored as int to match the int column of the table.
            m_found.append({change.title, int(change.type), change.taskId});
        });
        return m_found;
    }

    QList<Notice> m_found;
};

QTEST_GUILESS_MAIN(TestChangeNotices)
#include "TestChangeNotices.moc"
