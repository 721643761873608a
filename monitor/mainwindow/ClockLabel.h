#pragma once

#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QVector>

/// The strip's clock, "hh:mm:ss", whose text changes every second. A label
/// lays its text out anew at every paint (shaping included); this one draws
/// the digits and colons from glyphs looked up once for its font, placed
/// where the label would place them. Any other text, a disabled label, a
/// frame, margin or indent, or a scaled screen is painted by QLabel itself.
/// text() and the accessible text are the label's.
class ClockLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ClockLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    /// Glyphs and advances of "0123456789:" in the label's font; false when
    /// the font lacks one of them.
    bool prepareGlyphs();
    /// \a text as glyphs from the origin on, and its \a width; false when
    /// the label must paint it itself.
    bool glyphRun(const QString &text, QGlyphRun &run, qreal &width);

    QRawFont m_rawFont;
    QVector<quint32> m_glyphs;
    QVector<QPointF> m_advances;
    bool m_prepared = false;
};
