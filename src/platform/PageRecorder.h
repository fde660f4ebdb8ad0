#pragma once

// The pages of a print kept as drawn, to be shown or printed later: a canvas of the printer's page
// and resolution that measures text as the printer does, so a print routine lays its pages out
// exactly as on the printer, and keeps every drawing call of every page in order. A page is
// drawn onto another canvas (a preview image, the printer) only when it is wanted.

#include "MeasuringCanvas.h"

#include <QImage>
#include <QLine>
#include <QRect>

#include <functional>
#include <vector>

namespace plat {

class PageRecorder : public MeasuringCanvas {
  public:
    PageRecorder(const QSize &pageSize, int dpi);

    void textOut(int x, int y, const QString &text) override;
    void line(int x1, int y1, int x2, int y2) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void roundRect(int x1, int y1, int x2, int y2, int ellipseW, int ellipseH) override;
    void fillRect(const QRect &r) override;
    void stretchDraw(const QRect &r, const QImage &picture) override;

    void newPage() override;
    // The last page is done.
    void finish();
    // Called with the number (1-based) of each finished page, by newPage and by finish.
    std::function<void(int pageNumber)> onPageFinished;

    int pages() const { return int(m_pages.size()); }
    QSize pageSize() const { return m_size; }
    int dpi() const { return m_dpi; }

    // Draws the kept page (0-based) onto `canvas`, which must measure as this one does.
    void replay(int page, Canvas &canvas) const;
    // The kept page drawn on a white image of `size` (the page scaled to fit, its shape kept).
    QImage image(int page, const QSize &size) const;

  private:
    struct Step {
        enum class Kind { Text, Line, Rectangle, RoundRect, Fill, Picture };
        Step(Kind k, const QRect &r) : kind(k), rect(r) {}
        Kind kind;
        QRect rect; // Line: the two ends as top-left and bottom-right
        int ellipseW = 0, ellipseH = 0;
        QString text;
        QImage picture;
        int font = -1, pen = -1, brush = -1; // indexes into the lists below
    };
    void add(Step s);
    int fontIndex();
    int penIndex();
    int brushIndex();

    std::vector<std::vector<Step>> m_pages;
    std::vector<CanvasFont> m_fonts;
    std::vector<CanvasPen> m_pens;
    std::vector<CanvasBrush> m_brushes;
    bool m_finished = false;
};

} // namespace plat
