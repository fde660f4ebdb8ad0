#pragma once

// A canvas of a given page size and resolution that draws on no device of its own but measures
// text as a device of that resolution would, so a print routine lays its pages out exactly as on
// the printer. The canvases that keep what is drawn build on it.

#include "Canvas.h"
#include "FontMeasures.h"

#include <QImage>
#include <QSize>

namespace plat {

class MeasuringCanvas : public Canvas {
  public:
    int pageWidth() const override { return m_size.width(); }
    int pageHeight() const override { return m_size.height(); }
    int dpiX() const override { return m_dpi; }
    int dpiY() const override { return m_dpi; }

    int textWidth(const QString &text) const override;
    int textHeight(const QString &text) const override;
    int textAscent() const override;

  protected:
    MeasuringCanvas(const QSize &pageSize, int dpi);

    QSize m_size;
    int m_dpi;

  private:
    QImage m_measure; // a device of the right resolution for font metrics
    mutable FontMeasures m_measures;
};

} // namespace plat
