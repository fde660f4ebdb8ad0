#include "PainterCanvas.h"

#include <QFontMetrics>
#include <QPaintDevice>

#include <algorithm>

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
    return m_device ? m_device->logicalDpiX() : 96;
}

int PainterCanvas::dpiY() const
{
    return m_device ? m_device->logicalDpiY() : 96;
}

QFont PainterCanvas::qfont(const CanvasFont &f)
{
    QFont q(f.name);
    q.setPointSize(f.size > 0 ? f.size : 1);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    // Layouts are measured in whole device pixels; hinting would make widths depend on the device.
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

namespace {

constexpr size_t KeptFonts = 8;
constexpr qsizetype KeptWidths = 4096;

} // namespace

PainterCanvas::Measure &PainterCanvas::measure() const
{
    const int dx = dpiX(), dy = dpiY();
    auto same = [&](const std::unique_ptr<Measure> &m) {
        return m->device == m_device && m->dpiX == dx && m->dpiY == dy && m->font == font();
    };
    if (!m_measures.empty() && same(m_measures.back()))
        return *m_measures.back();
    auto found = std::find_if(m_measures.begin(), m_measures.end(), same);
    std::unique_ptr<Measure> m;
    if (found != m_measures.end()) {
        m = std::move(*found);
        m_measures.erase(found);
    } else {
        m = std::make_unique<Measure>();
        m->font = font();
        m->device = m_device;
        m->dpiX = dx;
        m->dpiY = dy;
        m->qfont = qfont(m->font);
        m->metrics.emplace(m->qfont, m_device);
        m->ascent = m->metrics->ascent();
        m->height = m->ascent + m->metrics->descent();
        if (m_measures.size() >= KeptFonts)
            m_measures.erase(m_measures.begin());
    }
    m_measures.push_back(std::move(m));
    return *m_measures.back();
}

int PainterCanvas::textWidth(const QString &text) const
{
    Measure &m = measure();
    const auto known = m.widths.constFind(text);
    if (known != m.widths.cend())
        return *known;
    const int w = m.metrics->horizontalAdvance(text);
    if (m.widths.size() >= KeptWidths)
        m.widths.clear();
    m.widths.insert(text, w);
    return w;
}

int PainterCanvas::textHeight(const QString &) const
{
    return measure().height;
}

void PainterCanvas::applyPenAndBrush()
{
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
    const Measure &m = measure();
    m_painter.setFont(m.qfont);
    if (brush().style == Qt::SolidPattern)
        m_painter.fillRect(QRect(x, y, textWidth(text), m.height), brush().color);
    m_painter.setPen(font().color);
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
    m_painter.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void PainterCanvas::roundRect(int x1, int y1, int x2, int y2, int ellipseW, int ellipseH)
{
    if (!m_painter.isActive())
        return;
    applyPenAndBrush();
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
