#include "platform/linux/MutterIdleMonitor.h"
#include "platform/linux/PortalScreenshot.h"
#include "support/PrivateSessionBus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(ScreenGrabber::Outcome)
Q_DECLARE_METATYPE(ScreenGrabber::Permission)

// GNOME's idle monitor and the screenshot portal as the monitor uses them in
// a Wayland session, against stand-ins on a session bus of the test's own.
class TestDesktopBus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_bus = std::make_unique<PrivateSessionBus>(
            QStringLiteral(VELMORA_SOURCE_DIR "/tests/data/private-session-bus.conf"));
        QVERIFY2(!m_bus->address().isEmpty(), "dbus-daemon did not start");
        QVERIFY(m_folder.isValid());
        m_picture = m_folder.filePath(QStringLiteral("desktop.png"));
        QImage desktop(640, 360, QImage::Format_RGB32);
        desktop.fill(QColor(20, 120, 200));
        QVERIFY(desktop.save(m_picture));
    }

    void cleanupTestCase() { m_bus.reset(); }

    void init()
    {
        QVERIFY(m_bus->startServices(QStringLiteral(FAKE_DESKTOP_SERVICES), {"--idle-monitor", "--portal"}));
    }

    // Readings follow the idle time; in a quiet spell polling stops and the
    // monitor's user-active watch tells of the next input.
    void idleMonitorReadings()
    {
        MutterIdleMonitor monitor(m_bus->connection());
        QVERIFY(monitor.isAvailable());

        m_bus->control(QStringLiteral("Input"));
        const std::optional<qint64> atInput = monitor.lastInputMs();
        QVERIFY(atInput);
        QTest::qWait(150);
        QCOMPARE(monitor.lastInputMs(), atInput); // still: the reading stands, whatever the jitter
        QCOMPARE(m_bus->control(QStringLiteral("ActiveWatches")).toInt(), 0);

        m_bus->control(QStringLiteral("SetIdletime"), {qulonglong(5000)});
        const std::optional<qint64> quiet = monitor.lastInputMs();
        QVERIFY(quiet && *quiet <= *atInput); // the idle time grew: no input
        QCOMPARE(m_bus->control(QStringLiteral("ActiveWatches")).toInt(), 1);
        int told = 0;
        QVERIFY(monitor.notifyAtNextInput([&told] { ++told; }));
        QCOMPARE(monitor.lastInputMs(), quiet);

        QTest::qWait(20);
        m_bus->control(QStringLiteral("Input"));
        QTRY_COMPARE(told, 1);
        const std::optional<qint64> afterInput = monitor.lastInputMs();
        QVERIFY(afterInput && *afterInput > *atInput);
    }

    // Input between the reading that began a quiet spell and the watch
    // would go unreported until the next input: the watch is withdrawn and
    // polling goes on.
    void inputJustBeforeTheWatchKeepsPolling()
    {
        MutterIdleMonitor monitor(m_bus->connection());
        m_bus->control(QStringLiteral("SetIdletime"), {qulonglong(5000)});
        m_bus->control(QStringLiteral("InputOnNextWatch"));
        const std::optional<qint64> before = monitor.lastInputMs();
        QVERIFY(before);
        QVERIFY(!monitor.notifyAtNextInput([] {}));
        QCOMPARE(m_bus->control(QStringLiteral("ActiveWatches")).toInt(), 0);
        const std::optional<qint64> after = monitor.lastInputMs();
        QVERIFY(after && *after > *before);
    }

    void failures()
    {
        // Each part reads while the user is at work, so that every reading asks.
        m_bus->control(QStringLiteral("SetIdletime"), {qulonglong(0)});
        MutterIdleMonitor monitor(m_bus->connection(), 300);
        QVERIFY(monitor.lastInputMs());
        // A compositor that hangs: the reading fails within the time-out, and
        // the next one works again.
        m_bus->control(QStringLiteral("Hang"), {1500});
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(monitor.lastInputMs(), std::nullopt);
        QVERIFY(timer.elapsed() < 1200);
        QTRY_VERIFY(monitor.lastInputMs().has_value());

        // An answer of another type than the interface's is no reading.
        m_bus->control(QStringLiteral("SetIdletime"), {qulonglong(0)});
        MutterIdleMonitor typed(m_bus->connection());
        m_bus->control(QStringLiteral("AnswerAsTextOnce"));
        QCOMPARE(typed.lastInputMs(), std::nullopt);
        QVERIFY(typed.lastInputMs().has_value());

        // No idle monitor on the bus (not GNOME): not available, no reading.
        QVERIFY(m_bus->startServices(QStringLiteral(FAKE_DESKTOP_SERVICES), {"--portal"}));
        MutterIdleMonitor absent(m_bus->connection());
        QVERIFY(!absent.isAvailable());
        QCOMPARE(absent.lastInputMs(), std::nullopt);
    }

    void screenshots_data()
    {
        using Outcome = ScreenGrabber::Outcome;
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Outcome>("outcome");

        QTest::newRow("a picture is read and its file removed") << "picture"
                                                                << "" << Outcome::Taken;
        QTest::newRow("an answer on a request path of the portal's own") << "own-path"
                                                                         << "" << Outcome::Taken;
        QTest::newRow("the user said no") << "refuse"
                                          << "" << Outcome::Refused;
        QTest::newRow("ended with a stored no") << "ended"
                                                << "no" << Outcome::Refused;
        QTest::newRow("ended otherwise") << "ended"
                                         << "yes" << Outcome::Failed;
        QTest::newRow("a failed call") << "error"
                                       << "" << Outcome::Failed;
        QTest::newRow("a URI that is no local file") << "remote"
                                                     << "" << Outcome::Failed;
        QTest::newRow("no answer within the time-out") << "silent"
                                                       << "" << Outcome::Unanswered;
        QTest::newRow("no answer on a path of the portal's own") << "own-path-silent"
                                                                 << "" << Outcome::Unanswered;
    }

    void screenshots()
    {
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        QFETCH(ScreenGrabber::Outcome, outcome);
        m_bus->control(QStringLiteral("SetScreenshotAnswer"), {answer, m_picture});
        m_bus->control(QStringLiteral("SetScreenshotPermission"), {stored});

        PortalScreenshot portal(m_bus->connection(), 1500);
        const std::optional<Grab> handed = grab(portal);
        QVERIFY2(handed, "the grab was never answered");
        QCOMPARE(handed->outcome, outcome);
        const QImage image = handed->image;
        QCOMPARE(image.isNull(), outcome != ScreenGrabber::Outcome::Taken);
        if (!image.isNull()) {
            QCOMPARE(image.size(), QSize(640, 360));
            QCOMPARE(QColor(image.pixel(10, 10)), QColor(20, 120, 200));
        }
        QCOMPARE(m_bus->control(QStringLiteral("ScreenshotRequests")).toInt(), 1);
        const QString options = m_bus->control(QStringLiteral("LastScreenshotOptions")).toString();
        QVERIFY2(options.contains(QStringLiteral("interactive=false")), qPrintable(options));
        // The portal's copy is gone; nothing else of the folder was touched.
        QCOMPARE(QDir::temp().entryList({QStringLiteral("fake-portal-*.png")}), QStringList());
        QVERIFY(QFile::exists(m_picture));
    }

    // The stored answer is read from the permission store; no entry, or no
    // store at all, is not known.
    void permission_data()
    {
        using Permission = ScreenGrabber::Permission;
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("store");
        QTest::addColumn<Permission>("permission");
        QTest::newRow("allowed") << "yes" << true << Permission::Granted;
        QTest::newRow("refused") << "no" << true << Permission::Refused;
        QTest::newRow("not asked yet") << "" << true << Permission::Unknown;
        QTest::newRow("no store") << "" << false << Permission::Unknown;
    }

    void permission()
    {
        QFETCH(QString, stored);
        QFETCH(bool, store);
        QFETCH(ScreenGrabber::Permission, permission);
        if (!store)
            QVERIFY(m_bus->startServices(QStringLiteral(FAKE_DESKTOP_SERVICES), {"--idle-monitor"}));
        m_bus->control(QStringLiteral("SetScreenshotPermission"), {stored});
        PortalScreenshot portal(m_bus->connection(), 1500);
        QCOMPARE(portal.permission(), permission);
    }

    // A URI naming a file older than the request is not the portal's copy:
    // it is read but never removed.
    void anOlderFileIsLeftInPlace()
    {
        m_bus->control(QStringLiteral("SetScreenshotAnswer"), {QStringLiteral("original"), m_picture});
        QFile picture(m_picture);
        QVERIFY(picture.open(QIODevice::ReadWrite));
        QVERIFY(picture.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        picture.close();

        PortalScreenshot portal(m_bus->connection(), 1500);
        const std::optional<Grab> handed = grab(portal);
        QVERIFY(handed && !handed->image.isNull());
        QVERIFY(QFile::exists(m_picture));
    }

    void noPortalIsNoPicture()
    {
        QVERIFY(m_bus->startServices(QStringLiteral(FAKE_DESKTOP_SERVICES), {"--idle-monitor"}));
        PortalScreenshot portal(m_bus->connection(), 1500);
        const std::optional<Grab> handed = grab(portal);
        QVERIFY(handed && handed->image.isNull());
        QCOMPARE(handed->outcome, ScreenGrabber::Outcome::Failed);
    }

    // Two requests out at once are each answered with their own picture.
    void requestsOverlap()
    {
        m_bus->control(QStringLiteral("SetScreenshotAnswer"), {QStringLiteral("picture"), m_picture});
        PortalScreenshot portal(m_bus->connection(), 3000);
        int pictures = 0;
        const auto count = [&pictures](const QImage &image, ScreenGrabber::Outcome) { pictures += !image.isNull(); };
        portal.grab(count);
        portal.grab(count);
        QTRY_COMPARE(pictures, 2);
    }

private:
    struct Grab
    {
        QImage image;
        ScreenGrabber::Outcome outcome;
    };

    /// What the grab handed over, waited for longer than its time-out;
    /// empty when it never did.
    static std::optional<Grab> grab(PortalScreenshot &portal)
    {
        std::optional<Grab> handed;
        portal.grab([&handed](const QImage &image, ScreenGrabber::Outcome outcome) { handed = Grab{image, outcome}; });
        if (!QTest::qWaitFor([&handed] { return handed.has_value(); }, 5000))
            return std::nullopt;
        return handed;
    }

    std::unique_ptr<PrivateSessionBus> m_bus;
    QTemporaryDir m_folder;
    QString m_picture;
};

QTEST_GUILESS_MAIN(TestDesktopBus)
#include "TestDesktopBus.moc"
