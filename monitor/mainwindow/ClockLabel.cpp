/*
 * Caches glyphs and advances of the clock characters for the label's font and paints matching
 * texts as one glyph run, leaving everything else to QLabel; a font change drops the cache.
 */
#include "mainwindow/ClockLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace {

const QString clockCharacters = QStringLiteral("0123456789:");

} // namespace

ClockLabel::ClockLabel(QWidget *parent)
    : QLabel(parent)
{}

void ClockLabel::changeEvent(QEvent *event)
{
    // The next paint looks the glyphs up again in the new font.
    if (event->type() == QEvent::FontChange)
        m_prepared = false;
    QLabel::changeEvent(event);
}

bool ClockLabel::prepareGlyphs()
{
    // Later calls reuse the first result, so a font that lacks a glyph is not retried every
    // second.
    if (m_prepared)
        return m_rawFont.isValid();
    m_prepared = true;
    m_rawFont = QRawFont::fromFont(font());
    m_glyphs = m_rawFont.glyphIndexesForString(clockCharacters);
    // Glyph index 0 is a font's missing glyph, so any 0 means some character cannot be drawn from
    // this font.
    if (m_glyphs.size() != clockCharacters.size() || m_glyphs.contains(0)) {
        m_rawFont = QRawFont();
        return false;
    }
    m_advances = m_rawFont.advancesForGlyphIndexes(m_glyphs);
    return m_advances.size() == m_glyphs.size();
}

bool ClockLabel::glyphRun(const QString &text, QGlyphRun &run, qreal &width)
{
    const bool plain = isEnabled() && frameShape() == QFrame::NoFrame && margin() == 0 && indent() <= 0 &&
                       devicePixelRatioF() == 1.0 && !text.isEmpty();
    if (!plain || !prepareGlyphs())
        return false;
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
    glyphs.reserve(text.size());
    positions.reserve(text.size());
    QPointF pen;
    for (const QChar c : text) {
        const int index = clockCharacters.indexOf(c);
        if (index < 0)
            return false;
        glyphs << m_glyphs.at(index);
        positions << pen;
        // Each glyph starts where the advances so far end. For "12:30" the last of five glyphs
        // sits at the sum of four advances, and the width is the sum of all five.
        pen += m_advances.at(index);
    }
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    width = pen.x();
    return true;
}

void ClockLabel::paintEvent(QPaintEvent *event)
{
    QGlyphRun run;
    qreal width = 0;
    if (!glyphRun(text(), run, width)) {
        QLabel::paintEvent(event);
        return;
    }
    // Placed as a label places one line of text: aligned within the contents
    // rectangle, the line as high as the font's ascent and descent.
    const qreal ascent = m_rawFont.ascent();
    const qreal height = ascent + m_rawFont.descent();
    const QRectF area = contentsRect();
    // visualAlignment turns leading and trailing into left or right for the layout direction; with
    // no horizontal flag the text starts at the left, with no vertical flag at the top.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    qreal x = area.left();
    if (align & Qt::AlignRight)
        x += area.width() - width;
    else if (align & Qt::AlignHCenter)
        x += (area.width() - width) / 2;
    qreal y = area.top();
    if (align & Qt::AlignBottom)
        y += area.height() - height;
    else if (align & Qt::AlignVCenter)
        y += (area.height() - height) / 2;

    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    // Glyph positions lie on the baseline, hence the ascent below the line's top.
    painter.drawGlyphRun(QPointF(x, y + ascent), run);
}
