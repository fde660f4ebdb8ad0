#include "ImageCanvas.h"

#include <cmath>

namespace plat {

ImageCanvas::ImageCanvas(const QSize &size, int dpi) : m_image(size, QImage::Format_RGB32)
{
    const int dpm = int(std::lround(dpi / 0.0254));
    m_image.setDotsPerMeterX(dpm);
    m_image.setDotsPerMeterY(dpm);
    startPage();
}

ImageCanvas::~ImageCanvas()
{
    end();
}

void ImageCanvas::startPage()
{
    end();
    m_image.fill(Qt::white);
    begin(&m_image, m_image.size());
}

QImage ImageCanvas::image()
{
    end();
    QImage copy = m_image.copy();
    begin(&m_image, m_image.size());
    return copy;
}

void ImageCanvas::finish()
{
    end();
    if (onPageFinished)
        onPageFinished(m_image, m_page);
    begin(&m_image, m_image.size());
}

void ImageCanvas::newPage()
{
    finish();
    ++m_page;
    startPage();
}

} // namespace plat
