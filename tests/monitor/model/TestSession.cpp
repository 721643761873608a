/*
 * Checks how Session keeps a signed-in user's state on disk and over time. It covers what a
 * restart restores, which keys and file permissions session.ini gets, which caches a save
 * rewrites, how damaged files are set aside and reported, and how worked and active minutes roll
 * over at midnight or when the clock jumps. init fixes Clock at one moment and cleanup resets it,
 * so each test runs on the same day and time unless it moves the clock itself. Each test builds
 * its own TemporaryDataFolder and Session. Files are inspected directly through QSettings,
 * Files::read and stat, so the tests pin the on-disk form as well as the in-memory values.
 */
#include "common/Clock.h"
#include "model/Session.h"
#include "support/Files.h"
#include "support/SessionFixture.h"
#include "support/TaskRecords.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

namespace {

// The login also names the user's folder under the data folder, as every path built from it shows.
const QString user = QStringLiteral("user@example.com");

// Builds a moment on a given day of one fixed month, so tests move whole days by changing only
// day.
QDateTime dayAt(int day, const QTime &time)
{
    return QDateTime(QDate(2026, 12, day), time);
}

// Copies the two checked-in cache files into the login's folder; setPermissions then makes each
// copy owner-readable and writable, whatever the source file allowed.
void copyFixture(const TemporaryDataFolder &folder, const QString &login)
{
    QDir().mkpath(folder.path(login));
    for (const char *name : {"tasks.ini", "taskInfo.ini"}) {
        const QString target = folder.path(login + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(
            QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/tests/data/fixture-user/") + QLatin1String(name), target));
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the clock at 15:00 for every test. The set-aside file names checked in damagedFiles
    // are built from this moment.
    void init() { Clock::setNow(dayAt(10, QTime(15, 0, 0))); }
    // Restores the real clock, so one test's jumps never reach the next test.
    void cleanup() { Clock::reset(); }

    // What a restart brings back depends on whether the stored day is today.
    void restart_data()
    {
        QTest::addColumn<int>("daysLater");
        QTest::addColumn<QTime>("work");
        QTest::addColumn<QTime>("active");
        QTest::addColumn<QTime>("taskActive");
        // Expected timeUpdated emissions during the restore: one when the stored day's times are
        // shown, none when a new day starts at zero.
        QTest::addColumn<int>("timeUpdates");

        // 1:02:33 and 0:45:12 are saved but come back as 1:02:00 and 0:45:00: a restore keeps
        // whole minutes only.
        QTest::newRow("the same day restores whole minutes")
            << 0 << QTime(1, 2, 0) << QTime(0, 45, 0) << QTime(0, 30, 0) << 1;
        // Restoring on the next morning resets every total, including the per-task time of task
        // 101.
        QTest::newRow("a later day starts at midnight with no task times")
            << 1 << QTime(0, 0, 0) << QTime(0, 0, 0) << QTime(0, 0, 0) << 0;
    }

    void restart()
    {
        QFETCH(int, daysLater);
        QFETCH(QTime, work);
        QFETCH(QTime, active);
        QFETCH(QTime, taskActive);
        QFETCH(int, timeUpdates);

        TemporaryDataFolder folder;
        {
            // The first session is destroyed at the closing brace, so the restored one sees only
            // what reached the files.
            Session first(folder.dataFolder(), nullptr);
            // A password with a plus sign and a space must survive the round trip unchanged.
            first.load(user, QStringLiteral("pa+ss word"));
            first.setTeamID(QStringLiteral("7"));
            first.setTaskID(QStringLiteral("101"));
            first.setActive(true);
            first.setLogged(true);
            first.setOnline(false);
            first.tickSecond(); // the first tick starts the day
            // Set after the first tick, so the day these times belong to has already started.
            first.setTodayTotal(QTime(1, 2, 33));
            first.setTodayActive(QTime(0, 45, 12));
            first.setTaskActiveTime(QStringLiteral("101"), QTime(0, 30, 0));
            first.save();
        }

        // Moves to 9:00 of the same or a later day before the second session is built.
        Clock::setNow(dayAt(10 + daysLater, QTime(9, 0, 0)));
        Session restored(folder.dataFolder(), nullptr);
        // Attached before restoreLastLogin, so emissions during the restore are counted.
        QSignalSpy timeUpdated(&restored, &Session::timeUpdated);
        // restoreLastLogin finds the user through the lastLogin key that save wrote to config.ini.
        restored.restoreLastLogin();

        QCOMPARE(restored.login(), user);
        QCOMPARE(restored.password(), QStringLiteral("pa+ss word"));
        QCOMPARE(restored.teamID(), QStringLiteral("7"));
        QCOMPARE(restored.taskID(), QStringLiteral("101"));
        QVERIFY(restored.active());
        QVERIFY(restored.logged());
        QVERIFY(!restored.isOnline());
        // Either way the work day is today: kept when the stored day is today, started anew
        // otherwise.
        QCOMPARE(restored.worktimeDate(), Clock::today());
        QCOMPARE(restored.todayWorktime(), work);
        QCOMPARE(restored.shownWorkTime(), work);
        QCOMPARE(restored.todayActivetime(), active);
        QCOMPARE(restored.shownActiveTime(), active);
        QCOMPARE(restored.todayActiveTime(QStringLiteral("101")), taskActive);
        QCOMPARE(timeUpdated.count(), timeUpdates);
    }

    // The stored keys and their forms, and the password file's permissions.
    void sessionFile()
    {
        TemporaryDataFolder folder;
        Session session(folder.dataFolder(), nullptr);
        session.load(user, QStringLiteral("secret"));
        session.setTaskID(QStringLiteral("101"));
        // The tick starts today, so worktimeDate has a value to write.
        session.tickSecond();
        session.setTodayTotal(QTime(1, 2, 0));
        session.save();

        const QString path = folder.path(user + QStringLiteral("/session.ini"));
        const QByteArray text = Files::read(path);
        // The leading newline makes each key match only at the start of a line. teamID was never
        // set and is written empty; the task map is written as a serialized QVariant.
        for (const char *line : {"password=secret", "logged=false", "active=false", "teamID=", "taskID=101",
                                 "isOnline=true", "worktimeDate=Thu Dec 10 2026", "todayWorktime=01:02:00",
                                 "todayActivetime=00:00:00", "task2activeTimeMap=@Variant("}) {
            QVERIFY2(text.contains("\n" + QByteArray(line)), line);
        }
        // 0x0077 covers the group and other bits of QFileDevice::Permissions, and all of them must
        // be clear on the file that holds the password.
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
        // save also records the login as lastLogin in config.ini, one level above the user folder.
        QCOMPARE(QSettings(folder.path(QStringLiteral("config.ini")), QSettings::IniFormat).value("lastLogin"),
                 QVariant(user));
        // By now the user's activity folder has been created as well.
        QVERIFY(QDir(folder.path(user + QStringLiteral("/activity"))).exists());
    }

    // Files written by hand or by other runs: Qt's text date, a time with
    // seconds, a time that does not read, a missing key.
    void storedTextForms()
    {
        TemporaryDataFolder folder;
        QDir().mkpath(folder.path(user));
        QSettings stored(folder.path(user + QStringLiteral("/session.ini")), QSettings::IniFormat);
        // Today in Qt's text date form must read as today, or the stored times below would be
        // dropped as belonging to another day.
        stored.setValue("worktimeDate", Clock::today().toString(Qt::TextDate));
        // Seconds in a stored time are dropped: 02:10:59 reads as 2:10:00.
        stored.setValue("todayWorktime", "02:10:59");
        // A value that does not parse as a time reads as zero instead of failing the load.
        stored.setValue("todayActivetime", "not a time");
        // sync writes the file before the session opens it.
        stored.sync();

        Session session(folder.dataFolder(), nullptr);
        session.load(user, QString());
        QCOMPARE(session.todayWorktime(), QTime(2, 10, 0));
        QCOMPARE(session.todayActivetime(), QTime(0, 0, 0));
        // With no isOnline key in the file, the session reads it as true.
        QVERIFY(session.isOnline());
    }

    void saveWithoutLogin()
    {
        TemporaryDataFolder folder;
        Session session(folder.dataFolder(), nullptr);
        session.load(user, QStringLiteral("secret"));
        session.save();
        const QString path = folder.path(user + QStringLiteral("/session.ini"));
        const QByteArray before = Files::read(path);

        // With an empty login, save leaves session.ini the same bytes, so the new taskID is not
        // written, and it stores an empty lastLogin.
        session.setLogin(QString());
        session.setTaskID(QStringLiteral("5"));
        session.save();
        QCOMPARE(Files::read(path), before);
        QCOMPARE(QSettings(folder.path(QStringLiteral("config.ini")), QSettings::IniFormat).value("lastLogin"),
                 QVariant(QString()));

        Session fresh(folder.dataFolder(), nullptr);
        // The new session therefore has no login to restore.
        fresh.restoreLastLogin();
        QVERIFY(fresh.login().isEmpty());
    }

    // A worked minute saves the session; config.ini and the task cache are
    // rewritten only when they changed (a rewrite puts a new file in place).
    void saveWritesChangedFilesOnly()
    {
        TemporaryDataFolder folder;
        Session session(folder.dataFolder(), nullptr);
        session.load(user, QStringLiteral("secret"));
        // A team, a task and a description lookup give every cache something to write on the first
        // save.
        session.setTasks(QStringLiteral("7"), {makeTask(QStringLiteral("1"), QStringLiteral("T")), pseudoTask()});
        session.setTeams({{QStringLiteral("7"), QStringLiteral("Team")}});
        session.taskInfo(QStringLiteral("1"));
        session.save();

        // session.ini comes first, so mid(1) compares all files except it. config.ini is reached
        // from the user folder through "..".
        const QStringList files{"session.ini", "teams.ini", "tasks.ini", "taskInfo.ini", "../config.ini"};
        const auto inodes = [&] {
            QList<ino_t> result;
            for (const QString &name : files) {
                // Zero-initialised, so a path that stat cannot find gives inode 0 rather than
                // stale bytes.
                struct stat info
                {
                };
                ::stat(QFile::encodeName(folder.path(user + QLatin1Char('/') + name)).constData(), &info);
                // A rewrite puts a new file in place, so a changed inode shows the file was
                // rewritten.
                result << info.st_ino;
            }
            return result;
        };
        const QList<ino_t> saved = inodes();

        // addWorkMinute saves on its own. The tasks and teams set next are identical to the stored
        // ones, so their caches must not be rewritten.
        session.addWorkMinute();
        session.setTasks(QStringLiteral("7"), {makeTask(QStringLiteral("1"), QStringLiteral("T")), pseudoTask()});
        session.setTeams({{QStringLiteral("7"), QStringLiteral("Team")}});
        session.save();
        // session.ini was rewritten (a freed inode may come back, so its
        // content tells); the unchanged caches kept their files.
        QCOMPARE(
            QSettings(folder.path(user + QStringLiteral("/session.ini")), QSettings::IniFormat).value("todayWorktime"),
            QVariant(QStringLiteral("00:01:00")));
        QList<ino_t> now = inodes();
        QCOMPARE(now.mid(1), saved.mid(1));

        // Renaming task 1 changes tasks.ini. Removing teams.ini checks that an unchanged team list
        // is still written when its file is gone.
        session.setTasks(QStringLiteral("7"),
                         {makeTask(QStringLiteral("1"), QStringLiteral("T renamed")), pseudoTask()});
        QFile::remove(folder.path(user + QStringLiteral("/teams.ini")));
        session.save();
        now = inodes();
        // tasks.ini got a new inode, while taskInfo.ini, untouched, kept its old one.
        QVERIFY(now.at(2) != saved.at(2));
        QCOMPARE(now.at(3), saved.at(3));
        QCOMPARE(QSettings(folder.path(user + QStringLiteral("/teams.ini")), QSettings::IniFormat).value("7"),
                 QVariant(QStringLiteral("Team")));
    }

    void midnightRollover()
    {
        TemporaryDataFolder folder;
        Session session(folder.dataFolder(), nullptr);
        session.load(user, QStringLiteral("secret"));
        // Two seconds before midnight; this tick starts the day.
        Clock::setNow(dayAt(10, QTime(23, 59, 58)));
        session.tickSecond();
        session.setTaskID(QStringLiteral("101"));
        // One active minute for task 101, then totals of 3 h active and 4 h worked.
        session.addActiveMinute();
        session.setTodayActive(QTime(3, 0, 0));
        session.setTodayTotal(QTime(4, 0, 0));

        QSignalSpy timeUpdated(&session, &Session::timeUpdated);
        // One second later, at 23:59:59, the tick adds a second to both shown times: 4:00:00
        // becomes 4:00:01 and 3:00:00 becomes 3:00:01.
        Clock::advance(1000);
        session.tickSecond();
        QCOMPARE(session.shownWorkTime(), QTime(4, 0, 1));
        QCOMPARE(session.shownActiveTime(), QTime(3, 0, 1));

        // The next tick crosses midnight. The date moves on, and every total drops to zero:
        // stored, shown and per task. The spy counts one update per tick, two in all.
        Clock::advance(1000);
        session.tickSecond();
        QCOMPARE(timeUpdated.count(), 2);
        QCOMPARE(session.worktimeDate(), QDate(2026, 12, 11));
        for (const QTime &time : {session.todayWorktime(), session.shownWorkTime(), session.todayActivetime(),
                                  session.shownActiveTime(), session.todayActiveTime(QStringLiteral("101"))})
            QCOMPARE(time, QTime(0, 0, 0));
    }

    // A clock that ran ahead into the next day and is set back: the day
    // goes back with it, its minutes kept, and the real midnight still
    // starts a new day.
    void clockSetBackAcrossMidnight()
    {
        TemporaryDataFolder folder;
        Session session(folder.dataFolder(), nullptr);
        session.load(user, QStringLiteral("secret"));
        Clock::setNow(dayAt(10, QTime(23, 50)));
        session.tickSecond();
        Clock::jump(20 * 60 * 1000); // 00:10 of the 11th: a new day begins
        session.tickSecond();
        QCOMPARE(session.worktimeDate(), QDate(2026, 12, 11));
        // This minute is recorded on the new day.
        session.addWorkMinute();

        Clock::jump(-20 * 60 * 1000); // back to 23:50 of the 10th
        session.tickSecond();
        // The day follows the clock back, yet the minute worked after the forward jump stays in
        // today's total.
        QCOMPARE(session.worktimeDate(), QDate(2026, 12, 10));
        QCOMPARE(session.todayWorktime(), QTime(0, 1));

        // From 23:50, ten minutes and one second later is one second past midnight, so this tick
        // starts a new day with nothing worked.
        Clock::advance(10 * 60 * 1000 + 1000); // the real midnight
        session.tickSecond();
        QCOMPARE(session.worktimeDate(), QDate(2026, 12, 11));
        QCOMPARE(session.todayWorktime(), QTime(0, 0));
    }

    void minutes()
    {
        TemporaryDataFolder folder;
        Session session(folder.dataFolder(), nullptr);
        session.load(user, QStringLiteral("secret"));
        // A user new here starts today: the first save must not store an
        // undated day (it would be dropped as "another day" at the next start).
        QCOMPARE(session.worktimeDate(), Clock::today());
        // Active minutes go to whichever task is chosen when each minute is added: two to 101 and
        // one to 102, three in all.
        session.setTaskID(QStringLiteral("101"));
        session.addActiveMinute();
        session.addActiveMinute();
        session.setTaskID(QStringLiteral("102"));
        session.addActiveMinute();
        QCOMPARE(session.todayActivetime(), QTime(0, 3, 0));
        QCOMPARE(session.todayActiveTime(QStringLiteral("101")), QTime(0, 2, 0));
        QCOMPARE(session.todayActiveTime(QStringLiteral("102")), QTime(0, 1, 0));
        // A task with no minutes reads as zero.
        QCOMPARE(session.todayActiveTime(QStringLiteral("unknown")), QTime(0, 0, 0));
        QCOMPARE(session.shownActiveTime(), QTime(0, 0, 0)); // the stored minutes show on demand
        // Copies the stored active total into the shown one.
        session.showStoredActive();
        QCOMPARE(session.shownActiveTime(), QTime(0, 3, 0));

        // A worked minute is on disk at once: a killed program loses none.
        session.addWorkMinute();
        QCOMPARE(
            QSettings(folder.path(user + QStringLiteral("/session.ini")), QSettings::IniFormat).value("todayWorktime"),
            QVariant(QStringLiteral("00:01:00")));
        // The same holds for worked time: it is shown only once asked for.
        session.showStoredWork();
        QCOMPARE(session.shownWorkTime(), QTime(0, 1, 0));
    }

    // The service's active time replaces the shown one only when it is in
    // another minute, so the shown seconds keep running.
    void setTodayActive_data()
    {
        QTest::addColumn<QTime>("synced");
        QTest::addColumn<QTime>("shown");
        QTest::addColumn<int>("timeUpdates");
        // 1:30 lies in another minute than the shown 1:29:40, so it replaces the shown value and
        // one update is sent.
        QTest::newRow("a later minute is shown at once") << QTime(1, 30, 0) << QTime(1, 30, 0) << 1;
        // 1:29 is the minute already shown, so the shown 1:29:40 keeps its seconds while the
        // stored value becomes 1:29:00.
        QTest::newRow("the same minute keeps the shown seconds") << QTime(1, 29, 0) << QTime(1, 29, 40) << 0;
        // 2:29 matches only the minute field, so the comparison takes the hour and the minute
        // together.
        QTest::newRow("the same minute of another hour is another minute") << QTime(2, 29, 0) << QTime(2, 29, 0) << 1;
    }

    void setTodayActive()
    {
        QFETCH(QTime, synced);
        QFETCH(QTime, shown);
        QFETCH(int, timeUpdates);

        TemporaryDataFolder folder;
        Session session(folder.dataFolder(), nullptr);
        // Starts from 1:29:40. The spy is attached afterwards, so only the synced call is counted.
        session.setTodayActive(QTime(1, 29, 40));
        QSignalSpy timeUpdated(&session, &Session::timeUpdated);
        session.setTodayActive(synced);
        QCOMPARE(session.todayActivetime(), synced);
        QCOMPARE(session.shownActiveTime(), shown);
        QCOMPARE(timeUpdated.count(), timeUpdates);
    }

    // The service's worked time is shown at once, also with Play off when
    // no second ticks redraw the strip.
    void setTodayTotal_data()
    {
        QTest::addColumn<QTime>("synced");
        QTest::addColumn<int>("timeUpdates");
        QTest::newRow("another time") << QTime(2, 15, 0) << 1;
        // A value equal to the current one sends no update.
        QTest::newRow("the same time") << QTime(1, 29, 40) << 0;
    }

    void setTodayTotal()
    {
        QFETCH(QTime, synced);
        QFETCH(int, timeUpdates);
        TemporaryDataFolder folder;
        Session session(folder.dataFolder(), nullptr);
        session.setTodayTotal(QTime(1, 29, 40));
        QSignalSpy timeUpdated(&session, &Session::timeUpdated);
        session.setTodayTotal(synced);
        QCOMPARE(session.shownWorkTime(), synced);
        QCOMPARE(timeUpdated.count(), timeUpdates);
    }

    void setTaskID()
    {
        TemporaryDataFolder folder;
        Session session(folder.dataFolder(), nullptr);
        // Setting the same id twice emits once, and clearing the id emits with an empty id: two
        // emissions in all.
        QSignalSpy changed(&session, &Session::taskChanged);
        session.setTaskID(QStringLiteral("101"));
        session.setTaskID(QStringLiteral("101"));
        session.setTaskID(QString());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("101"));
        QCOMPARE(changed.at(1).at(0).toString(), QString());
    }

    // Looking up a description changes nothing that is stored.
    void taskInfoOfUnknownIdStoresNothing()
    {
        TemporaryDataFolder folder;
        Session session(folder.dataFolder(), nullptr);
        session.load(user, QStringLiteral("secret"));
        session.save();
        const QString path = folder.path(user + QStringLiteral("/taskInfo.ini"));
        const QByteArray before = Files::read(path);
        // An unknown id yields a default TaskInfo, and the lookup is not stored, so the file keeps
        // the same bytes.
        QVERIFY(session.taskInfo(QStringLiteral("55")) == TaskInfo());
        session.save();
        QCOMPARE(Files::read(path), before);
        QVERIFY(!QSettings(path, QSettings::IniFormat).contains("55"));
    }

    // Files written by an earlier run of the program.
    void storedFixture()
    {
        TemporaryDataFolder folder;
        const QString login = QStringLiteral("fixture@example.com");
        copyFixture(folder, login);
        Session session(folder.dataFolder(), nullptr);
        session.load(login, QStringLiteral("secret"));

        // Expected contents of the checked-in tasks.ini. The sixth makeTask argument differs
        // between the two tasks and must be read back as stored, negative value included.
        const Task first = makeTask(QStringLiteral("101"), QStringLiteral("Сверстать форму входа"),
                                    "2026-12-24 18:30:00", QStringLiteral("0"), "2026-12-09 09:15:07", 3);
        const Task second =
            makeTask(QStringLiteral("102"), QStringLiteral("Blocked \"quoted\" task"), "", QStringLiteral("1"), "", -2);
        QVERIFY(session.tasks(QStringLiteral("7")) == (QList<Task>{first, second, pseudoTask()}));
        // Team 2192 holds only the first task, read back equal to team 7's copy.
        QVERIFY(session.tasks(QStringLiteral("2192")) == (QList<Task>{first, pseudoTask()}));
        QVERIFY(session.taskInfo(QStringLiteral("101")) == sampleTaskInfo());
        // Task 102 has no stored description and gives a default TaskInfo.
        QVERIFY(session.taskInfo(QStringLiteral("102")) == TaskInfo());
    }

    // A file that cannot be read is set aside with one notice; the session
    // loads the rest and writes a new file in its place.
    void damagedFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        // Whether team 7's tasks and task 101's description still load: only the damaged file's
        // own data may be lost.
        QTest::addColumn<bool>("tasksKept");
        QTest::addColumn<bool>("taskInfoKept");

        const QByteArray hugeList = "@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)";
        QTest::newRow("session.ini: a stored list of two billion times")
            << "session.ini"
            << "[General]\nlogged=true\ntask2activeTimeMap=" + hugeList + "\n"
            << true << true;
        QTest::newRow("tasks.ini: a task list cut short")
            << "tasks.ini"
            << QByteArray("[General]\n7=\"@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\fQList<Task>\\0\\0\\0\\0\\x3)\"") << false
            << true;
        QTest::newRow("taskInfo.ini: a list instead of a description") << "taskInfo.ini"
                                                                       << "101=" + hugeList << true << false;
        QTest::newRow("teams.ini: garbage bytes")
            << "teams.ini" << QByteArray("\x89PNG\r\n\x1a\n\0\0\xff", 11) << true << true;
        // An empty content makes the test put a folder where session.ini should be.
        QTest::newRow("session.ini: a folder") << "session.ini" << QByteArray() << true << true;
    }

    void damagedFiles()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(bool, tasksKept);
        QFETCH(bool, taskInfoKept);
        TemporaryDataFolder folder;
        const QString login = QStringLiteral("fixture@example.com");
        copyFixture(folder, login);
        const QString path = folder.path(login + QLatin1Char('/') + file);
        // An empty content means a folder at the file's path instead of a file.
        if (content.isEmpty()) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile damaged(path);
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write(content);
        }
        Session session(folder.dataFolder(), nullptr);
        session.load(login, QStringLiteral("secret"));

        // The set-aside name is the file name followed by a suffix built from the clock fixed in
        // init.
        const QString setAside = file + QStringLiteral(".damaged-10-12-2026-15-00-00");
        QVERIFY(QFileInfo::exists(folder.path(login + QLatin1Char('/') + setAside)));
        // takeFileNotices returns exactly one notice, naming the file and the name it was set
        // aside under.
        QCOMPARE(
            session.takeFileNotices(),
            QStringList{
                QStringLiteral("Файл %1 повреждён и отложен как %2, остальные данные загружены").arg(file, setAside)});
        // Team 7 holds two tasks plus the pseudo-task, 3 in all, unless tasks.ini was the damaged
        // file.
        QCOMPARE(session.tasks(QStringLiteral("7")).size(), tasksKept ? 3 : 0);
        QCOMPARE(session.taskInfo(QStringLiteral("101")) == sampleTaskInfo(), taskInfoKept);
        // No row leaves the user signed in: the copied fixture has no session.ini, and a damaged
        // one is discarded, including its logged=true.
        QVERIFY(!session.logged());

        // What is written in its place reads without a notice.
        session.setTeams({{QStringLiteral("7"), QStringLiteral("Разработка")}});
        session.save();
        // The folder that stood in session.ini's place has been replaced by a file.
        QVERIFY(!QFileInfo(path).isDir());
        Session again(folder.dataFolder(), nullptr);
        again.load(login, QString());
        // Loading what was just written gives no notices.
        QCOMPARE(again.takeFileNotices(), QStringList());
    }

    // A damaged config.ini is set aside; the user folder whose session was
    // written last tells who signed in last, and the next save names them.
    void damagedConfigFile_data()
    {
        QTest::addColumn<QStringList>("users"); // with a session.ini, the last written last
        QTest::addColumn<QString>("resumed");
        QTest::newRow("no user folder: nobody") << QStringList() << QString();
        // c was written last, so it is resumed even though it is not first in the list.
        QTest::newRow("the session written last")
            << QStringList{QStringLiteral("a@velmora.local"), user, QStringLiteral("c@velmora.local")}
            << QStringLiteral("c@velmora.local");
        // The folder named cached has no session.ini, so it is not taken as a user.
        QTest::newRow("a folder without a session is no user")
            << QStringList{user, QStringLiteral("cached")} << QString(user);
    }

    void damagedConfigFile()
    {
        QFETCH(QStringList, users);
        QFETCH(QString, resumed);
        TemporaryDataFolder folder;
        // Starts one day back and adds a minute per user, so each session.ini is newer than the
        // previous one and all of them lie in the past.
        QDateTime written = QDateTime::currentDateTime().addDays(-1);
        for (const QString &login : users) {
            QVERIFY(QDir().mkpath(folder.path(login)));
            if (login == QLatin1String("cached"))
                continue;
            QFile session(folder.path(login + QStringLiteral("/session.ini")));
            QVERIFY(session.open(QIODevice::WriteOnly));
            session.write("[General]\nlogged=true\n");
            QVERIFY(session.flush()); // written before its time is set
            written = written.addSecs(60);
            // The modification time set here decides the order in which the users were last seen.
            QVERIFY(session.setFileTime(written, QFileDevice::FileModificationTime));
        }
        // config.ini is overwritten with bytes that do not read as settings.
        Files::write(folder.path(QStringLiteral("config.ini")), QByteArray("\x89PNG\r\n\x1a\n\0\0\xff", 11));
        Session session(folder.dataFolder(), nullptr);
        session.restoreLastLogin();
        QCOMPARE(session.login(), resumed);
        // A resumed user comes back signed in, because their session.ini says logged=true.
        QCOMPARE(session.logged(), !resumed.isEmpty());
        QCOMPARE(session.takeFileNotices().size(), 1);
        QCOMPARE(session.takeFileNotices().size(), 0); // each told once
        // Exactly one set-aside copy of config.ini exists in the data folder.
        QCOMPARE(QDir(folder.dataFolder()).entryList({QStringLiteral("config.ini.damaged-*")}).size(), 1);
        session.setLogin(user);
        // The next save writes a new config.ini that names the current login.
        session.save();
        QCOMPARE(QSettings(folder.path(QStringLiteral("config.ini")), QSettings::IniFormat).value("lastLogin"),
                 QVariant(user));
    }

    void clear()
    {
        TemporaryDataFolder folder;
        Session session(folder.dataFolder(), nullptr);
        session.load(user, QStringLiteral("secret"));
        session.setTeamID(QStringLiteral("7"));
        session.setTaskID(QStringLiteral("101"));
        session.setActive(true);
        session.setLogged(true);
        session.setTasks(QStringLiteral("7"), {makeTask(QStringLiteral("101"), QStringLiteral("T"))});
        session.setTeams({{QStringLiteral("7"), QStringLiteral("Team")}});
        session.setTodayTotal(QTime(1, 0, 0));

        // clear resets every field, but the work day is set to today rather than left empty.
        session.clear();
        QVERIFY(session.login().isEmpty() && session.password().isEmpty());
        QVERIFY(session.teamID().isEmpty() && session.taskID().isEmpty());
        QVERIFY(!session.active() && !session.logged() && !session.isOnline());
        QCOMPARE(session.worktimeDate(), Clock::today());
        QCOMPARE(session.todayWorktime(), QTime(0, 0, 0));
        QVERIFY(session.teams().isEmpty() && session.allTasks().isEmpty());

        // Its files are closed: saving now touches only config.ini.
        const QByteArray teams = Files::read(folder.path(user + QStringLiteral("/teams.ini")));
        session.save();
        // teams.ini keeps the bytes it had before clear.
        QCOMPARE(Files::read(folder.path(user + QStringLiteral("/teams.ini"))), teams);
    }

    void lookups()
    {
        TemporaryDataFolder folder;
        Session session(folder.dataFolder(), nullptr);
        const Task open = makeTask(QStringLiteral("1"), QStringLiteral("open"), "2026-12-10 14:00:00", "0");
        const Task blocked = makeTask(QStringLiteral("2"), QStringLiteral("blocked"), "", "1");
        const Task otherCopy = makeTask(QStringLiteral("1"), QStringLiteral("copy in team b"));
        // Team b's tasks are set before team a's, and the team list also puts b first.
        session.setTasks(QStringLiteral("b"), {otherCopy, pseudoTask()});
        session.setTasks(QStringLiteral("a"), {open, blocked, pseudoTask()});
        session.setTeams({{QStringLiteral("b"), QStringLiteral("Team B")}, {QStringLiteral("a"), QStringLiteral("A")}});

        // Task 1 exists in both teams, yet allTasks gives only team a's copy, with the pseudo-task
        // once.
        QVERIFY(session.allTasks() == (QList<Task>{open, blocked, pseudoTask()}));
        QVERIFY(session.blockedTasks(QStringLiteral("a")) == QList<Task>{blocked});
        QVERIFY(session.findTask(QStringLiteral("b"), QStringLiteral("1")) == otherCopy);
        // An empty team id finds nothing, even for an id that both teams hold.
        QVERIFY(session.findTask(QString(), QStringLiteral("1")) == Task());
        QVERIFY(session.findTask(QStringLiteral("a"), QStringLiteral("9")) == Task());
        QCOMPARE(session.teamName(QStringLiteral("a")), Team(QStringLiteral("a"), QStringLiteral("A")));
        // An unknown team id gives a default Team.
        QCOMPARE(session.teamName(QStringLiteral("z")), Team());

        session.setTeamID(QStringLiteral("a"));
        session.setTaskID(QStringLiteral("1"));
        QCOMPARE(session.currentDeadline(), open.deadline);
        // The clock stands at 15:00 and the deadline is 14:00, so the task is one hour, 3600
        // seconds, overdue.
        QCOMPARE(session.overdueSeconds(), qint64(3600));
        // Task 0 reports the current moment as its deadline, so nothing is overdue.
        session.setTaskID(QStringLiteral("0"));
        QCOMPARE(session.currentDeadline(), Clock::now());
        QCOMPARE(session.overdueSeconds(), qint64(0));
        // An id that no team holds gives an invalid deadline.
        session.setTaskID(QStringLiteral("9"));
        QVERIFY(!session.currentDeadline().isValid());

        // Updating task 1's deadline through team a also writes the new deadline into team b's
        // copy.
        session.updateTaskDeadline(QStringLiteral("a"), open);
        QCOMPARE(session.findTask(QStringLiteral("b"), QStringLiteral("1")).deadline, open.deadline);
        // Once task 1 is removed, allTasks holds only the blocked task and the pseudo-task.
        session.removeTask(QStringLiteral("1"));
        QVERIFY(session.allTasks() == (QList<Task>{blocked, pseudoTask()}));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "TestSession.moc"
