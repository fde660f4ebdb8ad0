/*
 * Turns drawing calls into data that can be looked at afterwards. Each call appends to the last
 * page, together with the font, or the pen and brush, in force at that moment, and newPage() opens
 * the next one. Texts and shapes go into separate lists, so the order between a text and a shape
 * is not kept.
 */
#include "RecordingCanvas.h"

#include "PrintJob.h"

namespace plat {

QStringList RecordedPage::textList() const
{
    QStringList out;
    for (const RecordedText &t : texts)
        out << t.text;
    return out;
}

// The pointer leads into `texts`; drawing more text on that page may invalidate it.
const RecordedText *RecordedPage::find(const QString &text) const
{
    for (const RecordedText &t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

RecordingCanvas::RecordingCanvas() : RecordingCanvas(PrintJob::pdfPageSize(), PrintJob::Dpi) {}

// Starts with one page, so m_pages.back() is valid before any newPage().
RecordingCanvas::RecordingCanvas(const QSize &pageSize, int dpi) : MeasuringCanvas(pageSize, dpi), m_pages(1) {}

void RecordingCanvas::textOut(int x, int y, const QString &text)
{
    if (text.isEmpty())
        return;
    m_pages.back().texts.push_back({x, y, text, font(), textWidth(text), textHeight(text)});
}

RecordedShape RecordingCanvas::shape(RecordedShape::Kind kind, const QRect &r) const
{
    RecordedShape s;
    s.kind = kind;
    s.rect = r;
    s.pen = pen();
    s.brush = brush();
    return s;
}

void RecordingCanvas::line(int x1, int y1, int x2, int y2)
{
    // The box is normalized for lines drawn leftwards or upwards; `line` keeps the direction.
    RecordedShape s = shape(RecordedShape::Kind::Line, QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized());
    s.line = QLine(x1, y1, x2, y2);
    m_pages.back().shapes.push_back(s);
}

void RecordingCanvas::rectangle(int x1, int y1, int x2, int y2)
{
    // The far corner is exclusive: (10, 10, 60, 40) is recorded as 50 by 30.
    m_pages.back().shapes.push_back(shape(RecordedShape::Kind::Rectangle, QRect(x1, y1, x2 - x1, y2 - y1)));
}

void RecordingCanvas::roundRect(int x1, int y1, int x2, int y2, int ellipseW, int ellipseH)
{
    RecordedShape s = shape(RecordedShape::Kind::RoundRect, QRect(x1, y1, x2 - x1, y2 - y1));
    s.ellipseW = ellipseW;
    s.ellipseH = ellipseH;
    m_pages.back().shapes.push_back(s);
}

void RecordingCanvas::fillRect(const QRect &r)
{
    m_pages.back().shapes.push_back(shape(RecordedShape::Kind::Fill, r));
}

void RecordingCanvas::stretchDraw(const QRect &r, const QImage &picture)
{
    RecordedShape s = shape(RecordedShape::Kind::Picture, r);
    s.pictureSize = picture.size();
    m_pages.back().shapes.push_back(s);
}

void RecordingCanvas::newPage()
{
    m_pages.emplace_back();
    ++m_page;
}

} // namespace plat
