#pragma once

// The preview page: a white page image (776 x 1150 at screen resolution by default) drawn with
// the same layouts as the printer. newPage hands the finished page on and starts a white one.

#include "PainterCanvas.h"

#include <functional>

namespace plat {

class ImageCanvas : public PainterCanvas {
  public:
    static constexpr int PreviewWidth = 776;
    static constexpr int PreviewHeight = 1150;
    static constexpr int ScreenDpi = 96;

    explicit ImageCanvas(const QSize &size = QSize(PreviewWidth, PreviewHeight), int dpi = ScreenDpi);
    // A page of `pageSize` pixels at `dpi` (a printer's page, measured as the printer measures
    // it) drawn scaled onto an image of `imageSize`.
    ImageCanvas(const QSize &pageSize, int dpi, const QSize &imageSize);
    ~ImageCanvas() override;

    // For pages that become 1-bit bitmaps (the e-mail attachments): the page is drawn at three
    // times its size with smooth text and each page pixel is black when its 3 x 3 block is at
    // least a fifth inked. Thin strokes (a comma, the I of a small caption) keep their pixel,
    // where anti-aliased text at the page's own size would fall under a one-bit threshold. The
    // pages handed on are black and white only; sizes and measures stay those of the preview.
    // Starts a fresh page; call it before drawing.
    void setMonochrome(bool on);

    // Called with each finished page (by newPage and by finish).
    std::function<void(const QImage &page, int pageNumber)> onPageFinished;

    void newPage() override;
    void finish();  // the last page is done; drawing may go on on a fresh page afterwards
    QImage image(); // a copy of the page being drawn

  private:
    void startPage();
    void beginPage();
    QImage page() const; // the page at its own size
    QSize m_size;
    int m_dpi;
    int m_scale = 1;
    QSizeF m_zoom{1, 1}; // image pixels per page pixel, when not monochrome
    QImage m_image;      // m_scale times the page size, or the page scaled by m_zoom
};

} // namespace plat
