/*
 * Draws canvas calls through one QPainter that is active between begin and end. A derived class
 * calls begin with its device before drawing; while the painter is inactive the drawing methods
 * return without effect. Pen, brush and font are read from the canvas at each call and set on the
 * painter just before use. The device must outlive the painting.
 */
#include "PainterCanvas.h"

#include <QPaintDevice>

namespace plat {

PainterCanvas::~PainterCanvas()
{
    end();
}

void PainterCanvas::begin(QPaintDevice *device, const QSize &pageSize)
{
    m_device = device;
    m_pageSize = pageSize;
    if (!m_painter.isActive())
        m_painter.begin(device);
}

void PainterCanvas::end()
{
    if (m_painter.isActive())
        m_painter.end();
}

int PainterCanvas::dpiX() const
{
    // Before begin there is no device to ask, so 96 is returned.
    return m_device ? m_device->logicalDpiX() : 96;
}

int PainterCanvas::dpiY() const
{
    return m_device ? m_device->logicalDpiY() : 96;
}

QFont PainterCanvas::qfont(const CanvasFont &f)
{
    return FontMeasures::qfont(f);
}

FontMeasures::Measure &PainterCanvas::measure() const
{
    return m_measures.of(font(), m_device);
}

int PainterCanvas::textWidth(const QString &text) const
{
    return m_measures.width(measure(), text);
}

int PainterCanvas::textHeight(const QString &) const
{
    return measure().height;
}

int PainterCanvas::textAscent() const
{
    return measure().ascent;
}

void PainterCanvas::applyPenAndBrush()
{
    // Set anew for each outline, because textOut leaves the font's colour in the painter's pen.
    // Widths below 1 are raised to 1.
    const CanvasPen &p = pen();
    if (p.style == Qt::NoPen)
        m_painter.setPen(Qt::NoPen);
    else
        m_painter.setPen(
            QPen(QBrush(p.color), p.width < 1 ? 1 : p.width, p.style, Qt::SquareCap, Qt::MiterJoin));
    const CanvasBrush &b = brush();
    if (b.style == Qt::NoBrush)
        m_painter.setBrush(Qt::NoBrush);
    else
        m_painter.setBrush(QBrush(b.color, b.style));
}

void PainterCanvas::textOut(int x, int y, const QString &text)
{
    if (!m_painter.isActive() || text.isEmpty())
        return;
    const FontMeasures::Measure &m = measure();
    m_painter.setFont(m.qfont);
    // Only a solid brush paints a background, and it must come before the letters or it would
    // cover them.
    if (brush().style == Qt::SolidPattern)
        m_painter.fillRect(QRect(x, y, textWidth(text), m.height), brush().color);
    m_painter.setPen(font().color);
    // drawText wants the baseline while y is the top of the text: y 100 with ascent 20 draws at
    // 120.
    m_painter.drawText(QPoint(x, y + m.ascent), text);
}

void PainterCanvas::line(int x1, int y1, int x2, int y2)
{
    if (!m_painter.isActive())
        return;
    applyPenAndBrush();
    m_painter.drawLine(x1, y1, x2, y2);
}

void PainterCanvas::rectangle(int x1, int y1, int x2, int y2)
{
    if (!m_painter.isActive())
        return;
    applyPenAndBrush();
    // A one-pixel outline covers one pixel more than the size given to drawRect, so x2 and y2 stay
    // outside: from 10 to 50 the width is 39 and pixels 10 to 49 are drawn.
    m_painter.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void PainterCanvas::roundRect(int x1, int y1, int x2, int y2, int ellipseW, int ellipseH)
{
    if (!m_painter.isActive())
        return;
    applyPenAndBrush();
    // The ellipse sizes are full diameters and Qt takes radii, hence the halves.
    m_painter.drawRoundedRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), ellipseW / 2.0, ellipseH / 2.0,
                              Qt::AbsoluteSize);
}

void PainterCanvas::fillRect(const QRect &r)
{
    if (!m_painter.isActive() || brush().style == Qt::NoBrush)
        return;
    m_painter.fillRect(r, QBrush(brush().color, brush().style));
}

void PainterCanvas::stretchDraw(const QRect &r, const QImage &picture)
{
    if (!m_painter.isActive() || picture.isNull())
        return;
    m_painter.drawImage(r, picture);
}

} // namespace plat
