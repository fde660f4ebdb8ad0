#pragma once

// The canvas drawn with a QPainter on any paint device (printer or image). Measures are taken on
// the device itself, so point sizes follow its resolution.

#include "Canvas.h"
#include "FontMeasures.h"

#include <QPainter>

class QPaintDevice;

namespace plat {

class PainterCanvas : public Canvas {
  public:
    ~PainterCanvas() override;

    int pageWidth() const override { return m_pageSize.width(); }
    int pageHeight() const override { return m_pageSize.height(); }
    int dpiX() const override;
    int dpiY() const override;

    int textWidth(const QString &text) const override;
    int textHeight(const QString &text) const override;
    int textAscent() const override;

    void textOut(int x, int y, const QString &text) override;
    void line(int x1, int y1, int x2, int y2) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void roundRect(int x1, int y1, int x2, int y2, int ellipseW, int ellipseH) override;
    void fillRect(const QRect &r) override;
    void stretchDraw(const QRect &r, const QImage &picture) override;

    // The QFont a canvas font stands for.
    static QFont qfont(const CanvasFont &f);

  protected:
    PainterCanvas() = default;
    // Starts painting on `device`; `pageSize` is the drawable page in device pixels.
    void begin(QPaintDevice *device, const QSize &pageSize);
    void end();
    bool painting() const { return m_painter.isActive(); }
    QPainter &painter() { return m_painter; }

  private:
    FontMeasures::Measure &measure() const; // of the current font
    void applyPenAndBrush();
    mutable FontMeasures m_measures;
    QPaintDevice *m_device = nullptr;
    QSize m_pageSize;
    QPainter m_painter;
};

} // namespace plat
