/*
 * Turns drawing calls into lists of steps, one list per page, and plays them back later on another
 * canvas. A drawing method builds a step and hands it to add, which stamps it with the pen and
 * brush of that moment and appends it to the last page. Steps hold indexes into shared lists of
 * fonts, pens and brushes, so entries there must keep their places as long as steps refer to them.
 * replay reads a page back in order, and image uses it to make a picture.
 */
#include "PageRecorder.h"

#include "ImageCanvas.h"

namespace plat {

PageRecorder::PageRecorder(const QSize &pageSize, int dpi) : MeasuringCanvas(pageSize, dpi), m_pages(1) {}

// Fonts, pens and brushes change far less often than texts are written: each is kept once.
int PageRecorder::fontIndex()
{
    // Only the last entry is compared: fonts A, A, B, A get indexes 0, 0, 1, 2.
    if (m_fonts.empty() || !(m_fonts.back() == font()))
        m_fonts.push_back(font());
    return int(m_fonts.size()) - 1;
}

int PageRecorder::penIndex()
{
    if (m_pens.empty() || !(m_pens.back() == pen()))
        m_pens.push_back(pen());
    return int(m_pens.size()) - 1;
}

int PageRecorder::brushIndex()
{
    if (m_brushes.empty() || !(m_brushes.back() == brush()))
        m_brushes.push_back(brush());
    return int(m_brushes.size()) - 1;
}

void PageRecorder::add(Step s)
{
    s.pen = penIndex();
    s.brush = brushIndex();
    m_pages.back().push_back(std::move(s));
}

void PageRecorder::textOut(int x, int y, const QString &text)
{
    if (text.isEmpty())
        return;
    Step s{Step::Kind::Text, QRect(x, y, 0, 0)};
    s.text = text;
    s.font = fontIndex();
    add(std::move(s));
}

void PageRecorder::line(int x1, int y1, int x2, int y2)
{
    // Built from two points, the rectangle gives x2 and y2 back unchanged through right() and
    // bottom(), which replay relies on.
    add(Step{Step::Kind::Line, QRect(QPoint(x1, y1), QPoint(x2, y2))});
}

void PageRecorder::rectangle(int x1, int y1, int x2, int y2)
{
    add(Step{Step::Kind::Rectangle, QRect(QPoint(x1, y1), QPoint(x2, y2))});
}

void PageRecorder::roundRect(int x1, int y1, int x2, int y2, int ellipseW, int ellipseH)
{
    Step s{Step::Kind::RoundRect, QRect(QPoint(x1, y1), QPoint(x2, y2))};
    s.ellipseW = ellipseW;
    s.ellipseH = ellipseH;
    add(std::move(s));
}

void PageRecorder::fillRect(const QRect &r)
{
    add(Step{Step::Kind::Fill, r});
}

void PageRecorder::stretchDraw(const QRect &r, const QImage &picture)
{
    Step s{Step::Kind::Picture, r};
    s.picture = picture;
    add(std::move(s));
}

void PageRecorder::newPage()
{
    // Runs before the next page is added, so pages() still equals the number reported; replay
    // takes that number less one.
    if (onPageFinished)
        onPageFinished(int(m_pages.size()));
    m_pages.emplace_back();
    ++m_page;
}

void PageRecorder::finish()
{
    if (m_finished)
        return;
    // Set before the callback, so a finish call made from inside it returns at once.
    m_finished = true;
    if (onPageFinished)
        onPageFinished(int(m_pages.size()));
}

void PageRecorder::replay(int page, Canvas &c) const
{
    if (page < 0 || page >= int(m_pages.size()))
        return;
    // Kept so that the caller's canvas has its own font, pen and brush again after the page is
    // drawn.
    const CanvasFont oldFont = c.font();
    const CanvasPen oldPen = c.pen();
    const CanvasBrush oldBrush = c.brush();
    for (const Step &s : m_pages[size_t(page)]) {
        c.setPen(m_pens[size_t(s.pen)]);
        c.setBrush(m_brushes[size_t(s.brush)]);
        const QRect &r = s.rect;
        switch (s.kind) {
        case Step::Kind::Text:
            c.setFont(m_fonts[size_t(s.font)]);
            c.textOut(r.left(), r.top(), s.text);
            break;
        case Step::Kind::Line:
            c.line(r.left(), r.top(), r.right(), r.bottom());
            break;
        case Step::Kind::Rectangle:
            c.rectangle(r.left(), r.top(), r.right(), r.bottom());
            break;
        case Step::Kind::RoundRect:
            c.roundRect(r.left(), r.top(), r.right(), r.bottom(), s.ellipseW, s.ellipseH);
            break;
        case Step::Kind::Fill:
            c.fillRect(r);
            break;
        case Step::Kind::Picture:
            c.stretchDraw(r, s.picture);
            break;
        }
    }
    c.setFont(oldFont);
    c.setPen(oldPen);
    c.setBrush(oldBrush);
}

QImage PageRecorder::image(int page, const QSize &size) const
{
    // The image takes the page's shape: a 4000 x 6000 page asked for at 500 x 500 gives 333 x 500.
    ImageCanvas canvas(m_size, m_dpi, m_size.scaled(size, Qt::KeepAspectRatio));
    replay(page, canvas);
    return canvas.image();
}

} // namespace plat
