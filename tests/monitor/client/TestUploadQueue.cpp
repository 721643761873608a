#include "client/UploadQueue.h"
#include "common/Clock.h"
#include "support/CapturedLog.h"
#include "support/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

const QString activityUrl = QStringLiteral("https://service.test/api_active2");

} // namespace

// The queue's rules, without a network: the poster records what would be
// sent, and each test answers the uploads as the service would.
class TestUploadQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CapturedLog::install(); }
    void cleanupTestCase() { CapturedLog::uninstall(); }
    void cleanup() { Clock::reset(); }

    // Three minutes wait (their uploads failed on the network), then a
    // fourth is recorded; the service answers each upload in turn. N is the
    // new minute, A, B and C the waiting files in the order they are first
    // sent.
    void rules_data()
    {
        QTest::addColumn<QString>("answers"); // c confirmed, r refused, n network failure
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("left");
        QTest::newRow("a confirmation drains the backlog one by one") << "cccc"
                                                                      << "N A B C" << 0;
        QTest::newRow("a refused file holds nothing back and is tried in the next round") << "crcc"
                                                                                          << "N A B C A" << 1;
        QTest::newRow("a network failure stops the drain") << "cn"
                                                           << "N A" << 3;
        QTest::newRow("a refusal alone starts no round: no tight loop") << "r"
                                                                        << "N" << 4;
    }

    void rules()
    {
        QFETCH(QString, answers);
        QFETCH(QString, sent);
        QFETCH(int, left);
        QTemporaryDir folder;
        QStringList posted;
        UploadQueue queue([&posted](const QUrl &, const QByteArray &, const QString &file) { posted << file; });
        queue.setFolder(folder.path());
        for (int i = 0; i < 3; ++i) {
            queue.add({activityUrl, {{"active", QString::number(i)}}, Clock::now(), {}});
            queue.failed(false);
        }
        QCOMPARE(posted.size(), 3);
        posted.clear();

        queue.add({activityUrl, {{"active", "9"}}, Clock::now(), {}});
        for (const QChar answer : answers) {
            QVERIFY(!posted.isEmpty());
            const QString file = posted.last();
            if (answer == QLatin1Char('c'))
                queue.confirmed(file);
            else
                queue.failed(answer == QLatin1Char('r'));
            QCoreApplication::processEvents(); // the next file goes through the event loop
        }

        QStringList labels;
        QStringList waiting;
        for (const QString &file : qAsConst(posted)) {
            if (file == posted.first()) {
                labels << QStringLiteral("N");
                continue;
            }
            if (!waiting.contains(file))
                waiting << file;
            labels << QString(QChar('A' + waiting.indexOf(file)));
        }
        QCOMPARE(labels.join(QLatin1Char(' ')), sent);
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("json*")}, QDir::Files).size(), left);
        QCOMPARE(queue.queuedCount(), left);
    }

    // A record goes to the service's current address, whatever address it
    // was written for; a name that is no path of the service is no record.
    void uploadUrl_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("sent"); // empty: not sent
        const QString current = QStringLiteral("https://velmora.example.com");
        QTest::newRow("written for the current service")
            << "https://velmora.example.com/api_active2" << current << "https://velmora.example.com/api_active2";
        QTest::newRow("written for an earlier host and port")
            << "https://localhost:8443/api_screenshot" << current << "https://velmora.example.com/api_screenshot";
        QTest::newRow("an earlier service under a path")
            << "https://old.example.com/velmora/api_active2" << current << "https://velmora.example.com/api_active2";
        QTest::newRow("the current service under a path") << "https://old.example.com/api_active2"
                                                          << "https://example.com/team/velmora"
                                                          << "https://example.com/team/velmora/api_active2";
        QTest::newRow("written for a plain http address: sent over https only")
            << "http://old.example.com/api_active2" << current << "https://velmora.example.com/api_active2";
        QTest::newRow("a query is kept") << "https://old.example.com/api_active2?a=b%2Bc" << current
                                         << "https://velmora.example.com/api_active2?a=b%2Bc";
        QTest::newRow("no address") << "" << current << "";
        QTest::newRow("no path") << "https://old.example.com/" << current << "";
        QTest::newRow("a step up") << "https://old.example.com/a/.." << current << "";
        QTest::newRow("not an address") << "api_active2" << current << "";
    }

    void uploadUrl()
    {
        QFETCH(QString, stored);
        QFETCH(QString, service);
        QFETCH(QString, sent);
        const QUrl url = UploadQueue::uploadUrl(stored, service);
        QCOMPARE(url.isValid() ? url.toString(QUrl::FullyEncoded) : QString(), sent);
    }

    // What the tool tips show: the files found when the folder is set, then
    // kept up without listing the folder again, and the reports waiting in
    // memory.
    void queuedCountFollowsTheQueue()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("activity")));
        const QString activity = folder.filePath(QStringLiteral("activity"));
        for (const char *name : {"json01-12-2026-10-00-00.aaaaaa", "json01-12-2026-10-01-00.bbbbbb"})
            QVERIFY(Files::write(QDir(activity).filePath(QLatin1String(name)), "{\"api-url\":\"\"}"));
        QStringList posted;
        UploadQueue queue([&posted](const QUrl &, const QByteArray &, const QString &file) { posted << file; });
        QSignalSpy told(&queue, &UploadQueue::queuedCountChanged);
        queue.setFolder(activity);
        QCOMPARE(queue.queuedCount(), 2);

        queue.add({activityUrl, {}, Clock::now(), {}});
        QCOMPARE(queue.queuedCount(), 3);
        // A file that appears behind the queue's back counts from the next
        // listing on.
        QVERIFY(Files::write(QDir(activity).filePath(QStringLiteral("json01-12-2026-10-02-00.cccccc")), "{}"));
        QCOMPARE(queue.queuedCount(), 3);
        queue.confirmed(posted.last());
        QCOMPARE(queue.queuedCount(), 2);
        // The new round lists three files, sets aside the unreadable ones one
        // by one and counts down to none.
        QTRY_COMPARE(queue.queuedCount(), 0);
        QCOMPARE(QDir(activity + QStringLiteral("/damaged")).entryList(QDir::Files).size(), 3);

        // A folder that refuses the file: the report waits in memory, counted.
        QVERIFY(Files::write(folder.filePath(QStringLiteral("blocker")), {}));
        queue.setFolder(folder.filePath(QStringLiteral("blocker/activity")));
        queue.add({activityUrl, {}, Clock::now(), {}});
        QCOMPARE(queue.waitingCount(), 1);
        QCOMPARE(queue.queuedCount(), 1);

        QList<int> counts;
        for (const QList<QVariant> &signal : qAsConst(told))
            counts << signal.at(0).toInt();
        QCOMPARE(counts.first(), 2);
        QCOMPARE(counts.last(), 1);
        QVERIFY(counts.contains(3) && counts.contains(0));
    }

    // Each file says how long it waited; a confirmed screenshot goes with
    // its picture.
    void pastAndPictures()
    {
        QTemporaryDir folder;
        QList<QByteArray> bodies;
        QStringList posted;
        UploadQueue queue([&](const QUrl &, const QByteArray &body, const QString &file) {
            bodies << QByteArray::fromPercentEncoding(body.mid(5));
            posted << file;
        });
        queue.setFolder(folder.path());
        Clock::setNow(QDateTime(QDate(2026, 12, 10), QTime(10, 0)));
        queue.add({QStringLiteral("https://service.test/api_screenshot"), {}, Clock::now(), QByteArray("jpeg")});
        queue.failed(false);
        Clock::advance(330 * 1000);
        queue.add({activityUrl, {}, Clock::now(), {}});
        queue.confirmed(posted.last());
        QCoreApplication::processEvents();
        QCOMPARE(bodies.size(), 3);
        QVERIFY(bodies.at(2).contains("\"past\":\"330\""));
        QVERIFY(bodies.at(2).contains("\"file\":\"anBlZw==\""));
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("screenshot*")}).size(), 1);
        queue.confirmed(posted.last());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
    }

    // How long a file waited, in Berlin, where summer time ended on
    // 25-10-2026 at 03:00 (the clocks went back to 02:00).
    void pastSeconds_data()
    {
        QTest::addColumn<QString>("timestamp"); // the local time of writing, as stored
        QTest::addColumn<QString>("utc");       // beside it; empty for a file of an earlier version
        QTest::addColumn<QString>("storedPast");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("past");
        const auto utc = [](int day, int hour, int minute, int second = 0) {
            return QDateTime(QDate(2026, 10, day), QTime(hour, minute, second), Qt::UTC);
        };
        QTest::newRow("five and a half minutes, added to the stored past")
            << "24-10-2026-12-00-00"
            << "2026-10-24T10:00:00Z"
            << "100" << utc(24, 10, 5, 30) << qint64(430);
        // Written at 02:30 summer time, sent at 02:10 winter time: 40 minutes.
        QTest::newRow("across the end of summer time") << "25-10-2026-02-30-00"
                                                       << "2026-10-25T00:30:00Z"
                                                       << "0" << utc(25, 1, 10) << qint64(2400);
        // Written at the second 02:30 of the night, in winter time: 20 minutes.
        QTest::newRow("in the hour that comes twice") << "25-10-2026-02-30-00"
                                                      << "2026-10-25T01:30:00Z"
                                                      << "0" << utc(25, 1, 50) << qint64(1200);
        QTest::newRow("a clock set back since the writing: no time in the future")
            << "24-10-2026-12-00-00"
            << "2026-10-24T10:00:00Z"
            << "60" << utc(24, 9, 0) << qint64(60);
        QTest::newRow("an earlier version's file: the local time") << "24-10-2026-12-00-00"
                                                                   << ""
                                                                   << "0" << utc(24, 10, 1) << qint64(60);
        QTest::newRow("an earlier version's file, clock set back") << "24-10-2026-12-00-00"
                                                                   << ""
                                                                   << "0" << utc(24, 9, 0) << qint64(0);
        QTest::newRow("a damaged UTC time: the local one") << "24-10-2026-12-00-00"
                                                           << "yesterday"
                                                           << "0" << utc(24, 10, 1) << qint64(60);
        QTest::newRow("a stored past below zero counts as none") << "24-10-2026-12-00-00"
                                                                 << "2026-10-24T10:00:00Z"
                                                                 << "-5000" << utc(24, 10, 1) << qint64(60);
        QTest::newRow("a stored past at the limit does not overflow")
            << "24-10-2026-12-00-00"
            << "2026-10-24T10:00:00Z"
            << "9223372036854775807" << utc(24, 10, 1) << std::numeric_limits<qint64>::max();
    }

    void pastSeconds()
    {
        QFETCH(QString, timestamp);
        QFETCH(QString, utc);
        QFETCH(QString, storedPast);
        QFETCH(QDateTime, now);
        QFETCH(qint64, past);
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        QVariantMap activity{{QStringLiteral("timestamp"), timestamp},
                             {QStringLiteral("body"), QVariantMap{{QStringLiteral("past"), storedPast}}}};
        if (!utc.isEmpty())
            activity.insert(ActivityFolder::utcTimestampKey(), utc);
        const qint64 result = UploadQueue::pastSeconds(activity, now);
        qputenv("TZ", zone);
        QCOMPARE(result, past);
    }

    // A written file carries its time both ways: the local one as earlier
    // versions read it, and UTC.
    void filesCarryBothTimes()
    {
        QTemporaryDir folder;
        QStringList posted;
        UploadQueue queue([&posted](const QUrl &, const QByteArray &, const QString &file) { posted << file; });
        queue.setFolder(folder.path());
        const QDateTime written(QDate(2026, 12, 10), QTime(10, 0));
        queue.add({activityUrl, {}, written, {}});
        QCOMPARE(posted.size(), 1);
        const QByteArray content = Files::read(posted.first());
        QVERIFY2(content.contains("\"timestamp\":\"10-12-2026-10-00-00\""), content.constData());
        QVERIFY2(content.contains("\"timestamp-utc\":\"" + written.toUTC().toString(Qt::ISODate).toLatin1() + "\""),
                 content.constData());
    }

    // Memory holds a day of minutes; beyond that the oldest goes, logged.
    void waitingReportsAreBounded()
    {
        QTemporaryDir blocked;
        QFile blocker(blocked.filePath(QStringLiteral("activity")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        int posts = 0;
        UploadQueue queue([&posts](const QUrl &, const QByteArray &, const QString &) { ++posts; });
        queue.setFolder(blocker.fileName());
        const QDateTime start(QDate(2026, 12, 10), QTime(0, 0));
        const int logged = CapturedLog::lines().size();
        for (int minute = 0; minute <= ActivityFolder::WaitingMinutesLimit; ++minute)
            queue.add({activityUrl, {}, start.addSecs(60 * minute), {}});
        queue.add({QStringLiteral("https://service.test/api_screenshot"), {}, start, QByteArray("jpeg")});
        QCOMPARE(posts, 0);
        QCOMPARE(queue.waitingCount(), ActivityFolder::WaitingMinutesLimit + 1);
        const QStringList dropped = CapturedLog::lines().mid(logged).filter(QStringLiteral("is dropped"));
        QCOMPARE(dropped.size(), 1);
        QVERIFY2(dropped.first().contains(QStringLiteral("minute of 10-12-2026-00-00-00")),
                 qPrintable(dropped.first()));
    }
};

QTEST_GUILESS_MAIN(TestUploadQueue)
#include "TestUploadQueue.moc"
