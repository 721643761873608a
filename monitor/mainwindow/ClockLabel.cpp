#include "mainwindow/ClockLabel.h"

#include <QEvent>
#include <QGlyphRun>
#include <QPainter>
#include <QStyle>

namespace {

const QString clockCharacters = QStringLiteral("0123456789:");

} // namespace

ClockLabel::ClockLabel(QWidget *parent)
    : QLabel(parent)
{
}

void ClockLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_prepared = false;
    QLabel::changeEvent(event);
}

bool ClockLabel::prepareGlyphs()
{
    if (m_prepared)
        return m_rawFont.isValid();
    m_prepared = true;
    m_rawFont = QRawFont::fromFont(font());
    m_glyphs = m_rawFont.glyphIndexesForString(clockCharacters);
    if (m_glyphs.size() != clockCharacters.size() || m_glyphs.contains(0)) {
        m_rawFont = QRawFont();
        return false;
    }
    m_advances = m_rawFont.advancesForGlyphIndexes(m_glyphs);
    return m_advances.size() == m_glyphs.size();
}

void ClockLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = text();
    const bool plain = isEnabled() && frameShape() == QFrame::NoFrame && margin() == 0 && indent() <= 0 &&
                       devicePixelRatioF() == 1.0 && !shown.isEmpty();
    if (!plain || !prepareGlyphs()) {
        QLabel::paintEvent(event);
        return;
    }
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
    glyphs.reserve(shown.size());
    positions.reserve(shown.size());
    QPointF pen;
    for (const QChar c : shown) {
        const int index = clockCharacters.indexOf(c);
        if (index < 0) {
            QLabel::paintEvent(event);
            return;
        }
        glyphs << m_glyphs.at(index);
        positions << pen;
        pen += m_advances.at(index);
    }

    // Placed as a label places one line of text: aligned within the contents
    // rectangle, the line as high as the font's ascent and descent.
    const qreal ascent = m_rawFont.ascent();
    const qreal height = ascent + m_rawFont.descent();
    const QRectF area = contentsRect();
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    qreal x = area.left();
    if (align & Qt::AlignRight)
        x += area.width() - pen.x();
    else if (align & Qt::AlignHCenter)
        x += (area.width() - pen.x()) / 2;
    qreal y = area.top();
    if (align & Qt::AlignBottom)
        y += area.height() - height;
    else if (align & Qt::AlignVCenter)
        y += (area.height() - height) / 2;

    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawGlyphRun(QPointF(x, y + ascent), run);
}
