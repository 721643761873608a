#include "platform/Platform.h"
#include "support/ProcessFigures.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>

// Screenshots come every few minutes, each a few pictures of the whole
// desktop made and freed. What they used must not stay resident.
class TestLargeBlocks : public QObject
{
    Q_OBJECT

private slots:
    void freedPicturesLeaveNothingResident()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's allocator keeps freed blocks in quarantine on purpose");
#endif
        Platform::returnLargeFreedBlocks();
        const qint64 pid = QCoreApplication::applicationPid();
        const double before = ProcessFigures::memoryMb(pid);
        for (int screenshot = 0; screenshot < 3; ++screenshot) {
            QImage desktop(3840, 1080, QImage::Format_RGB32);
            desktop.fill(Qt::white);
            QImage copy = desktop.convertToFormat(QImage::Format_RGB888);
            QVERIFY(!copy.isNull());
        }
        const double after = ProcessFigures::memoryMb(pid);
        QVERIFY2(
            after - before < 4,
            qPrintable(QStringLiteral("%1 MB resident before, %2 MB after three screenshots").arg(before).arg(after)));
    }
};

QTEST_GUILESS_MAIN(TestLargeBlocks)
#include "TestLargeBlocks.moc"
