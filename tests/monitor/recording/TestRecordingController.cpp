#include "capture/UserActivityWatcher.h"
#include "client/Notifier.h"
#include "client/Velmora.h"
#include "common/Clock.h"
#include "model/NoticeText.h"
#include "platform/fake/FakeLastInput.h"
#include "platform/fake/FakeScreenGrabber.h"
#include "platform/Platform.h"
#include "recording/RecordingController.h"
#include "support/CapturedLog.h"
#include "support/NoticeRecorder.h"
#include "support/SignedInClient.h"
#include "support/TaskRecords.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(ScreenGrabber::Outcome)
Q_DECLARE_METATYPE(ScreenGrabber::Permission)

namespace {

const QString user = QStringLiteral("recorder@velmora.local");

} // namespace

// The recorder alone, without a window: its slots driven directly, with the
// clock helper; every upload stays in the activity folder, where the test
// reads it.
class TestRecordingController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CapturedLog::install();
        SignedInClient::setUpTestCase();
    }

    void init()
    {
        Clock::setNow(QDateTime(QDate(2026, 12, 10), QTime(12, 0, 0)));
        m_notices.clear();
        m_failedScreenshots = 0;
        m_velmora = SignedInClient::make(user);
        QVERIFY(m_velmora);
        m_velmora->setTeamAndTask(QStringLiteral("7"), QStringLiteral("101"));
        m_recorder = std::make_unique<RecordingController>(m_velmora.get());
    }

    // Process-wide fakes go back here, so that a failed test leaves none.
    void cleanup()
    {
        m_recorder.reset();
        m_velmora.reset();
        Platform::setScreenGrabber(nullptr);
        Platform::setLastInput(nullptr);
        Clock::reset();
    }

    void cleanupTestCase()
    {
        Notifier::install(nullptr);
        CapturedLog::uninstall();
    }

    void startAndStop()
    {
        QSignalSpy changed(m_recorder.get(), &RecordingController::recordingChanged);
        m_recorder->start();
        QVERIFY(m_recorder->isRecording());
        QVERIFY(timer("sendTimer")->isActive() && timer("clockTimer")->isActive() &&
                timer("activityMessageTimer")->isActive());
        QCOMPARE(CapturedLog::lines().last(), QStringLiteral("Monitor started"));
        m_recorder->stop();
        QVERIFY(!m_recorder->isRecording());
        QVERIFY(!timer("sendTimer")->isActive() && !timer("clockTimer")->isActive());
        QCOMPARE(CapturedLog::lines().last(), QStringLiteral("Monitor stopped"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).toBool(), false);
    }

    void nineTicksThenStopAddNothing()
    {
        m_recorder->start();
        m_recorder->setHasActivity();
        for (int i = 0; i < 9; ++i)
            m_recorder->tick();
        m_recorder->clock();
        m_recorder->stop();
        Velmora::Session *session = m_velmora->session();
        QCOMPARE(session->todayWorktime(), QTime(0, 0));
        QCOMPARE(session->shownWorkTime(), QTime(0, 0));
        QCOMPARE(session->shownActiveTime(), QTime(0, 0));
        QCOMPARE(activities(), QStringList());
    }

    void minutes_data()
    {
        QTest::addColumn<int>("activeTick"); // the tick with input, or -1
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QTime>("active");
        QTest::newRow("one tick with input makes an active minute") << 3 << "1" << QTime(0, 1);
        QTest::newRow("a minute without input is work only") << -1 << "0" << QTime(0, 0);
    }

    void minutes()
    {
        QFETCH(int, activeTick);
        QFETCH(QString, sent);
        QFETCH(QTime, active);
        QSignalSpy completed(m_recorder.get(), &RecordingController::minuteCompleted);
        QSignalSpy seconds(m_recorder.get(), &RecordingController::secondPassed);
        m_recorder->start();
        for (int i = 0; i < 10; ++i) {
            if (i == activeTick)
                m_recorder->setHasActivity();
            m_recorder->clock();
            m_recorder->tick();
        }
        Velmora::Session *session = m_velmora->session();
        QCOMPARE(session->todayWorktime(), QTime(0, 1));
        QCOMPARE(session->todayActivetime(), active);
        QCOMPARE(session->shownActiveTime(), activeTick < 0 ? QTime(0, 0) : QTime(0, 0, 10));
        QCOMPARE(activities(), QStringList{sent});
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.at(0).at(0).toString(), sent);
        QCOMPARE(seconds.count(), 10);
        // Both minutes are on disk as the minute ends, not only after the next.
        const QSettings stored(QDir::homePath() + QStringLiteral("/.velmora/") + user + QStringLiteral("/session.ini"),
                               QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("todayWorktime")).toString(), QStringLiteral("00:01:00"));
        QCOMPARE(stored.value(QStringLiteral("todayActivetime")).toString(), active.toString(Qt::TextDate));
    }

    // Halfway through a minute (input in its second tick) the desktop's
    // clock is set, or the machine sleeps (time passes with no tick), then
    // the ticks go on.
    void pausesAndClockJumps_data()
    {
        QTest::addColumn<qint64>("clockSet"); // the time of day moves, no time passes
        QTest::addColumn<qint64>("paused");   // time passes without a tick
        QTest::addColumn<int>("ticksAfter");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QTime>("worked");
        const qint64 hour = 3600 * 1000;
        QTest::newRow("clock set forward an hour: the minute is whole")
            << hour << qint64(0) << 5 << QStringList{"1"} << QTime(0, 1);
        QTest::newRow("clock set back an hour: the minute is whole")
            << -hour << qint64(0) << 5 << QStringList{"1"} << QTime(0, 1);
        QTest::newRow("a timer late on a busy machine is no pause")
            << qint64(0) << RecordingController::PauseMSecs << 5 << QStringList{"1"} << QTime(0, 1);
        // The tick that ends the pause is not counted, the half minute
        // before it starts again: the next minute is ten new ticks.
        QTest::newRow("an hour asleep: no minute takes in the pause")
            << qint64(0) << hour << 10 << QStringList() << QTime(0, 0);
        QTest::newRow("an hour asleep, then a whole minute")
            << qint64(0) << hour << 11 << QStringList{"0"} << QTime(0, 1);
    }

    void pausesAndClockJumps()
    {
        QFETCH(qint64, clockSet);
        QFETCH(qint64, paused);
        QFETCH(int, ticksAfter);
        QFETCH(QStringList, sent);
        QFETCH(QTime, worked);
        m_recorder->start();
        for (int i = 0; i < 5; ++i) {
            if (i == 1)
                m_recorder->setHasActivity();
            Clock::advance(6000);
            m_recorder->tick();
        }
        Clock::jump(clockSet);
        Clock::advance(paused);
        for (int i = 0; i < ticksAfter; ++i) {
            Clock::advance(6000);
            m_recorder->tick();
        }
        QCOMPARE(activities(), sent);
        QCOMPARE(m_velmora->session()->todayWorktime(), worked);
        QCOMPARE(m_velmora->session()->worktimeDate(), QDate(2026, 12, 10));
    }

    // The watcher and the ticks together, over a last-input source set by
    // hand: per tick, whether input happened before each of its polls. A
    // poll happens only while the watcher's timer runs, as in the program.
    void ticksFromTheWatcher_data()
    {
        QTest::addColumn<QList<QList<bool>>>("ticks"); // the first ones; the rest of the minute has no input
        QTest::addColumn<QString>("sent");
        const QList<bool> still{false, false, false};
        QTest::newRow("one input in a tick makes it active")
            << QList<QList<bool>>{still, {false, true, false}, still} << "1";
        QTest::newRow("input while a tick is already active does not make the next one active")
            << QList<QList<bool>>{{true, true, true, true}, still, still} << "1";
        QTest::newRow("input right after a tick starts makes the new tick active")
            << QList<QList<bool>>{{true, true}, {true}, still} << "2";
        const QList<bool> busy{false, true, true};
        QTest::newRow("input in every tick")
            << QList<QList<bool>>{busy, busy, busy, busy, busy, busy, busy, busy, busy, busy} << "10";
    }

    void ticksFromTheWatcher()
    {
        QFETCH(QList<QList<bool>>, ticks);
        QFETCH(QString, sent);
        auto fake = std::make_unique<FakeLastInput>();
        FakeLastInput *input = fake.get();
        Platform::setLastInput(std::move(fake));
        UserActivityWatcher *watcher = UserActivityWatcher::instance();
        auto *polls = qobject_cast<QTimer *>(watcher->property("timer").value<QObject *>());
        QVERIFY(watcher->start());
        m_recorder->start();
        for (int tick = 0; tick < 10; ++tick) {
            for (const bool inputBefore : ticks.value(tick)) {
                if (inputBefore)
                    *input->value += 100;
                if (polls->isActive())
                    watcher->emitWasActivity();
            }
            m_recorder->tick();
        }
        polls->stop(); // the other tests drive the recorder alone
        QCOMPARE(activities(), QStringList{sent});
    }

    // The first completed minute takes a screenshot; a stop and a start
    // within five minutes do not take another before they are over.
    void screenshotRhythm()
    {
        m_recorder->start();
        completeMinute();
        QCOMPARE(screenshots(), 1);
        QVERIFY(timer("screenshotTimer")->isActive());
        m_recorder->stop();
        m_recorder->start();
        QVERIFY(timer("screenshotTimer")->isActive());
        completeMinute();
        QCOMPARE(screenshots(), 1);
        m_recorder->screenshotTimeout();
        completeMinute();
        QCOMPARE(screenshots(), 2);
    }

    // Where the desktop answers a grab later (a Wayland session's portal),
    // the picture is handed on when it comes; one that comes after the
    // recorder went finds nobody and changes nothing.
    void screenshotAnsweredLater()
    {
        auto grabber = std::make_unique<FakeScreenGrabber>();
        FakeScreenGrabber *desktop = grabber.get();
        desktop->deferred = true;
        Platform::setScreenGrabber(std::move(grabber));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);

        m_recorder->start();
        completeMinute();
        QCOMPARE(desktop->grabs, 1);
        QCOMPARE(screenshots(), 0);
        desktop->answer(picture);
        QCOMPARE(screenshots(), 1);

        m_recorder->screenshotTimeout();
        completeMinute();
        QCOMPARE(desktop->grabs, 2);
        m_recorder.reset();
        desktop->answer(picture);
        QCOMPARE(screenshots(), 1);
    }

    // Where the desktop asks the user (GNOME's portal), it is asked when
    // recording starts, unless it allowed screenshots before; that picture is
    // not sent. A refusal stops the asking until recording starts again, an
    // unanswered question is asked again at the next screenshot, and each is
    // told once; the minutes go on regardless.
    void desktopPermission_data()
    {
        using Permission = ScreenGrabber::Permission;
        using Outcome = ScreenGrabber::Outcome;
        QTest::addColumn<Permission>("stored");
        QTest::addColumn<Outcome>("answer");
        QTest::addColumn<int>("askedAtStart");
        QTest::addColumn<int>("askedAtTheMinute");
        QTest::addColumn<QString>("notice");
        QTest::newRow("a desktop that never asks") << Permission::NotNeeded << Outcome::Taken << 0 << 1 << "";
        QTest::newRow("allowed before") << Permission::Granted << Outcome::Taken << 0 << 1 << "";
        QTest::newRow("allowed when asked at start") << Permission::Unknown << Outcome::Taken << 1 << 1 << "";
        QTest::newRow("refused when asked at start")
            << Permission::Unknown << Outcome::Refused << 1 << 0 << NoticeText::screenshotsRefused();
        QTest::newRow("refused before") << Permission::Refused << Outcome::Refused << 1 << 0
                                        << NoticeText::screenshotsRefused();
        QTest::newRow("nobody answered") << Permission::Unknown << Outcome::Unanswered << 1 << 1
                                         << NoticeText::screenshotsUnanswered();
    }

    void desktopPermission()
    {
        QFETCH(ScreenGrabber::Permission, stored);
        QFETCH(ScreenGrabber::Outcome, answer);
        QFETCH(int, askedAtStart);
        QFETCH(int, askedAtTheMinute);
        QFETCH(QString, notice);
        auto grabber = std::make_unique<FakeScreenGrabber>();
        FakeScreenGrabber *desktop = grabber.get();
        desktop->deferred = true;
        desktop->storedPermission = stored;
        Platform::setScreenGrabber(std::move(grabber));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QImage answered = answer == ScreenGrabber::Outcome::Taken ? picture : QImage();
        const auto answerAll = [&] {
            while (!desktop->waiting.empty())
                desktop->answer(answered, answer);
        };
        const auto pictures = [this] {
            return QDir(activityFolder()).entryList({QStringLiteral("screenshot*")}, QDir::Files).size();
        };

        m_recorder->start();
        QCOMPARE(desktop->grabs, askedAtStart);
        answerAll();
        completeMinute();
        QCOMPARE(desktop->grabs, askedAtStart + askedAtTheMinute);
        answerAll();
        // The minute's file, and one for a picture taken then.
        QCOMPARE(QDir(activityFolder()).entryList({QStringLiteral("json*")}, QDir::Files).size(), 1 + pictures());
        QCOMPARE(pictures(), answer == ScreenGrabber::Outcome::Taken ? 1 : 0);

        // Recording again: asked again only when no picture came yet.
        m_recorder->stop();
        m_recorder->start();
        const bool askedAgain =
            answer != ScreenGrabber::Outcome::Taken && stored != ScreenGrabber::Permission::NotNeeded;
        QCOMPARE(desktop->grabs, askedAtStart + askedAtTheMinute + (askedAgain ? 1 : 0));
        answerAll();
        int told = 0;
        for (const auto &raised : m_notices.notices()) {
            told += raised.text == notice;
            QVERIFY2(!raised.text.startsWith(QStringLiteral("При отправке снимка экрана")), qPrintable(raised.text));
        }
        QCOMPARE(told, notice.isEmpty() ? 0 : 1);
    }

    // Without a strip to follow the cleared choice, the recorder stops by
    // itself; the user is told once.
    void closedTaskStopsRecording()
    {
        m_recorder->start();
        m_recorder->closeTask(QStringLiteral("202")); // not the chosen task
        QVERIFY(m_recorder->isRecording());
        m_recorder->closeTask(QStringLiteral("101"));
        QVERIFY(!m_recorder->isRecording());
        QVERIFY(!timer("sendTimer")->isActive());
        QVERIFY(m_velmora->session()->taskID().isEmpty());
        QCOMPARE(m_notices.notices().last().text, QStringLiteral("Запись активности остановлена!"));
    }

    void activityMessage_data()
    {
        QTest::addColumn<QTime>("today");
        QTest::addColumn<QTime>("task");
        QTest::addColumn<QString>("times");
        QTest::newRow("under an hour") << QTime(0, 25) << QTime(0, 5)
                                       << "Активное время за сегодня 25мин. Активное время по задаче 5мин.";
        QTest::newRow("hours and minutes")
            << QTime(2, 5) << QTime(1, 0) << "Активное время за сегодня 2ч. 5мин. Активное время по задаче 1ч. 0мин.";
    }

    void activityMessage()
    {
        QFETCH(QTime, today);
        QFETCH(QTime, task);
        QFETCH(QString, times);
        m_recorder->start();
        m_velmora->session()->setTodayActive(today);
        m_velmora->session()->setTaskActiveTime(QStringLiteral("101"), task);
        m_recorder->showActivityMessage();
        QCOMPARE(m_notices.notices().last().text,
                 QStringLiteral("Вы работаете по задаче \"Отчёт\" в команде \"Команда\". ") + times);
    }

private:
    QTimer *timer(const char *name) const { return m_recorder->findChild<QTimer *>(QLatin1String(name)); }

    void completeMinute()
    {
        for (int i = 0; i < 10; ++i)
            m_recorder->tick();
    }

    QString activityFolder() const { return m_velmora->dataFolder().filePath(user + QStringLiteral("/activity")); }

    /// The "active" values of the activities waiting in the folder.
    QStringList activities() const
    {
        QStringList values;
        const QStringList names = QDir(activityFolder()).entryList({QStringLiteral("json*")}, QDir::Files);
        for (const QString &name : names) {
            QFile file(activityFolder() + QLatin1Char('/') + name);
            file.open(QIODevice::ReadOnly);
            const QJsonObject body = QJsonDocument::fromJson(file.readAll())[QStringLiteral("body")].toObject();
            if (body.contains(QStringLiteral("active")))
                values << body[QStringLiteral("active")].toString();
        }
        return values;
    }

    /// Screenshots taken so far: files where the display gives a picture,
    /// else the notice that it could not be encoded. The popups go after each
    /// count, so that the next identical notice is not taken for a repeat.
    int screenshots()
    {
        for (const auto &notice : m_notices.notices())
            m_failedScreenshots += notice.text.startsWith(QStringLiteral("При отправке снимка экрана"));
        m_notices.clear();
        return m_failedScreenshots +
               QDir(activityFolder()).entryList({QStringLiteral("screenshot*")}, QDir::Files).size();
    }

    NoticeRecorder m_notices;
    int m_failedScreenshots = 0;
    std::unique_ptr<Velmora> m_velmora;
    std::unique_ptr<RecordingController> m_recorder;
};

QTEST_MAIN(TestRecordingController)
#include "TestRecordingController.moc"
