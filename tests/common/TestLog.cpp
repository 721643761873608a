#include "common/Clock.h"
#include "common/Log.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

namespace {

struct Received
{
    QtMsgType type;
    QString text;
    bool emptyContext;
};

QList<Received> received;

void recordingHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    received.append({type, text, context.file == nullptr && context.line == 0 && context.function == nullptr});
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes a file of exactly \a size bytes without writing them (a sparse file).
void makeFileOfSize(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
}

} // namespace

class TestLog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("log.log"));
        QFile::remove(m_path);
        received.clear();
        qInstallMessageHandler(recordingHandler);
        Log::install(Log::Echo::None);
    }

    void cleanup()
    {
        Log::uninstall();
        Log::close();
        qInstallMessageHandler(nullptr);
        Clock::reset();
    }

    void linesCarryLevelAndUtcTime_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("a clock three hours east of UTC")
            << QDateTime(QDate(2020, 5, 12), QTime(11, 24, 59), Qt::OffsetFromUTC, 3 * 3600)
            << QStringLiteral("2020-05-12T08:24:59Z");
        QTest::newRow("a clock west of UTC on the day before")
            << QDateTime(QDate(2020, 5, 11), QTime(22, 0, 1), Qt::OffsetFromUTC, -5 * 3600)
            << QStringLiteral("2020-05-12T03:00:01Z");
        QTest::newRow("a clock at UTC") << QDateTime(QDate(2021, 1, 2), QTime(3, 4, 5), Qt::UTC)
                                        << QStringLiteral("2021-01-02T03:04:05Z");
    }

    void linesCarryLevelAndUtcTime()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, stamp);
        Clock::setNow(now);
        QVERIFY(Log::open(m_path, 1000));

        qDebug() << "Monitor started";
        qWarning() << "Online state is " << true;
        qCritical("critical %d", 2);

        const QByteArray expected = "Message(0) at " + stamp.toLatin1() + ": Monitor started\n" + "Message(1) at " +
                                    stamp.toLatin1() + ": Online state is  true\n" + "Message(2) at " +
                                    stamp.toLatin1() + ": critical 2\n";
        QCOMPARE(readAll(m_path), expected);
    }

    void infoIsIgnoredEverywhere()
    {
        QVERIFY(Log::open(m_path, 1000));
        qInfo() << "not for the log";
        QCOMPARE(readAll(m_path), QByteArray());
        QVERIFY(received.isEmpty());
    }

    void lineFeedInsideAMessageIsKept()
    {
        Clock::setNow(QDateTime(QDate(2020, 5, 12), QTime(8, 0, 0), Qt::UTC));
        QVERIFY(Log::open(m_path, 1000));
        qDebug("first\nsecond");
        QCOMPARE(readAll(m_path), QByteArray("Message(0) at 2020-05-12T08:00:00Z: first\nsecond\n"));
    }

    void previousHandlerGetsTheMessageWithEmptyContext()
    {
        QVERIFY(Log::open(m_path, 1000));
        qWarning("passed on");
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().type, QtWarningMsg);
        QCOMPARE(received.first().text, QStringLiteral("passed on"));
        QVERIFY(received.first().emptyContext);
    }

    void aLogThatCannotBeOpenedStillPassesMessagesOn()
    {
        QVERIFY(!Log::open(m_dir.filePath(QStringLiteral("missing/folder/log.log")), 1000));
        qDebug("still here");
        QCOMPARE(received.size(), 1);

        Log::close();
        qDebug("after close");
        QCOMPARE(received.size(), 2);
    }

    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a file exactly at the limit is appended to") << qint64(104857600) << true;
        QTest::newRow("one byte over the limit is deleted") << qint64(104857601) << false;
        QTest::newRow("a small file is appended to") << qint64(10) << true;
    }

    void sizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, kept);
        makeFileOfSize(m_path, size);
        QVERIFY(Log::open(m_path, 104857600));
        qDebug("after open");
        Log::close();

        const qint64 lineSize = QByteArray("Message(0) at 2020-05-12T08:00:00Z: after open\n").size();
        QCOMPARE(QFileInfo(m_path).size(), kept ? size + lineSize : lineSize);
    }

    // While the disk takes nothing (here: a file size limit the log has
    // reached, in the middle of a line), the lines wait, up to a megabyte;
    // once it takes them again the log goes on whole and in order, and says
    // how many lines did not fit.
    void aLogThatCouldNotBeWrittenGoesOnWhole_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("lineBytes");
        QTest::newRow("a few lines wait") << 20 << 100;
        QTest::newRow("more than a megabyte: some are lost") << 1500 << 1000;
    }

    void aLogThatCouldNotBeWrittenGoesOnWhole()
    {
        QFETCH(int, lines);
        QFETCH(int, lineBytes);
        QVERIFY(Log::open(m_path, 104857600));
        qDebug("before");
        // Past the limit a write fails as on a full disk (and the signal that
        // would end the process is ignored).
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit unlimited{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        rlimit limited = unlimited;
        limited.rlim_cur = rlim_t(QFileInfo(m_path).size() + 30);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const QByteArray filler(lineBytes, 'x');
        for (int i = 0; i < lines; ++i)
            qDebug("while full %d %s", i, filler.constData());
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
        qDebug("after");
        Log::close();
        QCOMPARE(received.size(), lines + 2); // the other handler got them all at once

        const QList<QByteArray> written = readAll(m_path).split('\n');
        QCOMPARE(written.last(), QByteArray()); // ends with a whole line
        QVERIFY(written.first().endsWith(": before"));
        int next = 0;
        int lost = 0;
        for (const QByteArray &line : written.mid(1, written.size() - 3)) {
            const QRegularExpressionMatch counted =
                QRegularExpression(QStringLiteral(": (\\d+) log lines were lost")).match(QString::fromUtf8(line));
            if (counted.hasMatch()) {
                lost = counted.captured(1).toInt();
                continue;
            }
            QVERIFY2(line.endsWith(QByteArray::number(next) + ' ' + filler), line.left(80).constData());
            QVERIFY(line.startsWith("Message(0) at "));
            ++next;
        }
        QVERIFY(written.at(written.size() - 2).endsWith(": after"));
        QCOMPARE(next + lost, lines);
        QCOMPARE(lost > 0, lines * lineBytes > 1024 * 1024);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestLog)
#include "TestLog.moc"
