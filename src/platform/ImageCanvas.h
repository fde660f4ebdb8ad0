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
    ~ImageCanvas() override;

    // Called with each finished page (by newPage and by finish).
    std::function<void(const QImage &page, int pageNumber)> onPageFinished;

    void newPage() override;
    void finish();  // the last page is done; drawing may go on on a fresh page afterwards
    QImage image(); // a copy of the page being drawn

  private:
    void startPage();
    QImage m_image;
};

} // namespace plat
