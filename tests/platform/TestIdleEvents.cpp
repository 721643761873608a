#include "platform/IdleEventLastInput.h"

#include <QTest>

namespace {

/// The event-driven reading over a clock the test sets.
class SteppedIdleEvents : public IdleEventLastInput
{
public:
    bool isAvailable() const override { return true; }
    QString description() const override { return QStringLiteral("stepped"); }

    qint64 now = 0;

protected:
    qint64 nowMs() const override { return now; }
};

/// One step of a row: at \a at ms, read (\a expected is the reading), or
/// report the start of an idle spell, or report input after one.
struct Step
{
    enum Kind
    {
        Read,
        Idle,
        Resume,
    } kind;
    qint64 at;
    qint64 expected = 0;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

// A compositor that reports idle spells, not an idle time: readings while
// the user works are the bound the missing report gives, and stand still
// through a spell.
class TestIdleEvents : public QObject
{
    Q_OBJECT

private slots:
    void readings_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        constexpr qint64 T = IdleEventLastInput::TimeoutMs;

        QTest::newRow("while input goes on, readings move with the clock")
            << QList<Step>{{Step::Read, 1000, 1000 - T}, {Step::Read, 1100, 1100 - T}, {Step::Read, 1200, 1200 - T}};
        QTest::newRow("an idle spell holds the reading until the next input")
            << QList<Step>{{Step::Read, 1000, 1000 - T},
                           {Step::Idle, 1000 + T},
                           {Step::Read, 9000, 1000 - T},
                           {Step::Resume, 20000},
                           {Step::Read, 20000, 20000},
                           {Step::Read, 20000 + T / 2, 20000},
                           {Step::Read, 20000 + 2 * T, 20000 + T}};
        QTest::newRow("the report of the spell never moves the reading by itself")
            << QList<Step>{{Step::Read, 1000, 1000 - T}, {Step::Idle, 1050 + T}, {Step::Read, 1100 + T, 1000 - T}};
        QTest::newRow("a spell reported before any reading starts from its beginning")
            << QList<Step>{{Step::Idle, 3000}, {Step::Read, 8000, 3000 - T}};
        QTest::newRow("input during a spell moves a held reading forward only") << QList<Step>{
            {Step::Read, 5000, 5000 - T}, {Step::Idle, 6000}, {Step::Resume, 6200}, {Step::Read, 6300, 6200}};
    }

    void readings()
    {
        QFETCH(QList<Step>, steps);
        SteppedIdleEvents input;
        for (const Step &step : steps) {
            input.now = step.at;
            if (step.kind == Step::Idle)
                input.idleReached();
            else if (step.kind == Step::Resume)
                input.inputResumed();
            else
                QCOMPARE(input.lastInputMs(), std::optional<qint64>(step.expected));
        }
    }

    // In a spell the poller may stop: it is told of the next input, once.
    void theNextInputIsReportedOnce()
    {
        SteppedIdleEvents input;
        int told = 0;
        QVERIFY(!input.notifyAtNextInput([&told] { ++told; })); // at work: keep polling
        input.now = 1000;
        input.idleReached();
        QVERIFY(input.notifyAtNextInput([&told] { ++told; }));
        QCOMPARE(told, 0);
        input.now = 4000;
        input.inputResumed();
        QCOMPARE(told, 1);
        input.idleReached();
        input.inputResumed();
        QCOMPARE(told, 1);
    }
};

QTEST_GUILESS_MAIN(TestIdleEvents)
#include "TestIdleEvents.moc"
