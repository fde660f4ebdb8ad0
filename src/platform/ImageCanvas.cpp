/*
 * Draws pages with a painter onto an image in memory and gives each finished one to a callback.
 * Callers draw in page pixels throughout; beginPage sets the transform that maps them to the
 * image, enlarged for monochrome or zoomed to a given image size. The painter is closed before the
 * image is read, refilled or replaced, then opened again: startPage begins on white, beginPage
 * keeps the pixels.
 */
#include "ImageCanvas.h"

#include <cmath>

namespace plat {

namespace {

// The monochrome page: drawn this many times larger, then each block of scale x scale pixels
// becomes one black pixel when its average grey is below the threshold (a fifth inked).
constexpr int MonochromeScale = 3;
constexpr int InkedBelow = 200;

} // namespace

ImageCanvas::ImageCanvas(const QSize &size, int dpi)
    : m_size(size), m_dpi(dpi), m_image(size, QImage::Format_RGB32)
{
    startPage();
}

ImageCanvas::ImageCanvas(const QSize &pageSize, int dpi, const QSize &imageSize)
    : m_size(pageSize), m_dpi(dpi),
      m_zoom(pageSize.isEmpty() ? QSizeF(1, 1)
                                : QSizeF(double(imageSize.width()) / pageSize.width(),
                                         double(imageSize.height()) / pageSize.height())),
      m_image(imageSize, QImage::Format_RGB32)
{
    startPage();
}

ImageCanvas::~ImageCanvas()
{
    // The image is a member and is destroyed before the base class, so the painter must let go of
    // it here.
    end();
}

void ImageCanvas::setMonochrome(bool on)
{
    end();
    m_scale = on ? MonochromeScale : 1;
    m_zoom = QSizeF(1, 1);
    m_image = QImage(m_size * m_scale, QImage::Format_RGB32);
    startPage();
}

void ImageCanvas::startPage()
{
    end();
    // The page's own resolution whatever its scale, so that fonts are measured as on the preview.
    const int dpm = int(std::lround(m_dpi / 0.0254));
    m_image.setDotsPerMeterX(dpm);
    m_image.setDotsPerMeterY(dpm);
    m_image.fill(Qt::white);
    beginPage();
}

void ImageCanvas::beginPage()
{
    begin(&m_image, m_size);
    if (m_scale != 1)
        painter().setTransform(QTransform::fromScale(m_scale, m_scale));
    else if (m_zoom != QSizeF(1, 1))
        painter().setTransform(QTransform::fromScale(m_zoom.width(), m_zoom.height()));
}

QImage ImageCanvas::page() const
{
    // copy() duplicates the pixels, so later drawing does not change the result.
    if (m_scale == 1)
        return m_image.copy();
    QImage out(m_size, QImage::Format_RGB32);
    out.setDotsPerMeterX(m_image.dotsPerMeterX());
    out.setDotsPerMeterY(m_image.dotsPerMeterY());
    const int n = m_scale * m_scale;
    for (int y = 0; y < m_size.height(); ++y) {
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < m_size.width(); ++x) {
            int sum = 0;
            for (int dy = 0; dy < m_scale; ++dy) {
                const QRgb *src = reinterpret_cast<const QRgb *>(m_image.constScanLine(y * m_scale + dy));
                for (int dx = 0; dx < m_scale; ++dx)
                    sum += qGray(src[x * m_scale + dx]);
            }
            // sum covers all nine pixels of the block, so the limit is 200 * 9 = 1800. Two black
            // pixels among white ones give 7 * 255 = 1785 and turn black; a single one gives 2040
            // and stays white.
            dst[x] = sum < InkedBelow * n ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    return out;
}

QImage ImageCanvas::image()
{
    end();
    QImage copy = page();
    beginPage();
    return copy;
}

void ImageCanvas::finish()
{
    end();
    if (onPageFinished)
        onPageFinished(m_scale == 1 ? m_image : page(), m_page);
    beginPage();
}

void ImageCanvas::newPage()
{
    finish();
    // Counted up only after finish, so the callback gets the number of the page it receives.
    ++m_page;
    startPage();
}

} // namespace plat
