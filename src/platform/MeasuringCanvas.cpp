/*
 * Answers text width, height and ascent from a one-pixel image that carries the wanted resolution,
 * so measuring needs no printer.
 */
#include "MeasuringCanvas.h"

#include <cmath>

namespace plat {

MeasuringCanvas::MeasuringCanvas(const QSize &pageSize, int dpi)
    : m_size(pageSize), m_dpi(dpi), m_measure(1, 1, QImage::Format_RGB32)
{
    // Dots per inch become dots per metre: 600 / 0.0254 rounds to 23622.
    const int dpm = int(std::lround(dpi / 0.0254));
    m_measure.setDotsPerMeterX(dpm);
    m_measure.setDotsPerMeterY(dpm);
}

int MeasuringCanvas::textWidth(const QString &text) const
{
    return m_measures.width(m_measures.of(font(), &m_measure), text);
}

int MeasuringCanvas::textHeight(const QString &) const
{
    return m_measures.of(font(), &m_measure).height;
}

int MeasuringCanvas::textAscent() const
{
    return m_measures.of(font(), &m_measure).ascent;
}

} // namespace plat
