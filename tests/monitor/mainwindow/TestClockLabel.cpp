/*
 * Checks that ClockLabel, which draws its own digits, paints exactly what a plain QLabel paints
 * when both get the same font, size, alignment and text. The data rows cover the strip's usual
 * clock, text too long for its place, text that is not a time, and a grid of pixel sizes, sizes
 * and alignments. paint renders each widget onto its own transparent image, so the two results can
 * be compared pixel for pixel. followsItsFont reuses one pair of widgets across two fonts, so
 * digits kept from the first font would show up as a difference.
 */
#include "common/BundledFonts.h"
#include "mainwindow/ClockLabel.h"

#include <QApplication>
#include <QImage>
#include <QTest>

// The clock draws its digits itself; what it draws must be what a label draws.
class TestClockLabel : public QObject
{
    Q_OBJECT

private slots:
    // Every row builds its font from BundledFonts::family(), so a failed install here fails the
    // whole case before any row runs.
    void initTestCase() { QVERIFY(BundledFonts::install()); }

    void paintsAsALabel_data()
    {
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("alignment");
        const int usual = Qt::AlignLeft | Qt::AlignVCenter;
        QTest::newRow("the strip's clock") << 11 << "01:23:45" << QSize(51, 16) << usual;
        QTest::newRow("every digit") << 11 << "67:89:10" << QSize(51, 16) << usual;
        QTest::newRow("too long for its place") << 11 << "123:45:678" << QSize(51, 16) << usual;
        QTest::newRow("not a time: the label paints it") << 11 << "--:--" << QSize(51, 16) << usual;
        // Every placement, at sizes whose lines fall on whole and on half
        // pixels.
        const QVector<int> placements{usual, Qt::AlignLeft | Qt::AlignTop, Qt::AlignRight | Qt::AlignBottom,
                                      Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter};
        // Four pixel sizes, two sizes and five placements give 40 generated rows on top of the
        // four written out above. The row name prints the alignment in hex, so the usual AlignLeft
        // | AlignVCenter appears as 81.
        for (const int pixelSize : {9, 12, 17, 20})
            for (const QSize &size : {QSize(80, 30), QSize(81, 29)})
                for (const int alignment : placements)
                    QTest::addRow("%d px in %dx%d, alignment %x", pixelSize, size.width(), size.height(), alignment)
                        << pixelSize << "12:34:56" << size << alignment;
    }

    void paintsAsALabel()
    {
        QFETCH(int, pixelSize);
        QFETCH(QString, text);
        QFETCH(QSize, size);
        QFETCH(int, alignment);
        QFont font(BundledFonts::family());
        font.setPixelSize(pixelSize);
        QLabel label;
        ClockLabel clock;
        // Both widgets are set up through the QLabel interface with the same calls in the same
        // order, so any difference between the images comes from painting alone.
        for (QLabel *each : {&label, static_cast<QLabel *>(&clock)}) {
            each->setFont(font);
            each->setFixedSize(size);
            each->setAlignment(Qt::Alignment(alignment));
            each->setText(text);
        }
        const QImage painted = paint(clock);
        // QImage equality compares size, format and every pixel.
        QCOMPARE(painted, paint(label));
        // The blank image takes the painted image's format, so the check below is about pixels and
        // not about format.
        QImage blank(size, painted.format());
        blank.fill(Qt::transparent);
        QVERIFY(painted != blank); // the text was drawn, not merely nothing by both
    }

    // A new font takes new glyphs: the digits of the old one are not kept.
    void followsItsFont()
    {
        QLabel label;
        ClockLabel clock;
        // The same two widgets are kept across both sizes, so the second comparison runs after a
        // font change rather than on fresh widgets.
        for (const int pixelSize : {11, 15}) {
            QFont font(BundledFonts::family());
            font.setPixelSize(pixelSize);
            for (QLabel *each : {&label, static_cast<QLabel *>(&clock)}) {
                each->setFont(font);
                each->setFixedSize(70, 20);
                each->setText(QStringLiteral("10:20:30"));
            }
            QCOMPARE(paint(clock), paint(label));
        }
    }

private:
    /// The widget's own painting on a transparent image.
    static QImage paint(QWidget &widget)
    {
        // Premultiplied ARGB filled with transparent pixels means anything the widget does not
        // paint stays identical in both images. The empty QRegion renders the whole widget, and
        // DrawChildren without DrawWindowBackground leaves the background out.
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

QTEST_MAIN(TestClockLabel)
#include "TestClockLabel.moc"
