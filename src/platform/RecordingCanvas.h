#pragma once

// A canvas that draws nothing and keeps what was drawn, page by page: every text with its place,
// font and size, and every shape. It measures text as a device of the given resolution would, so a
// print routine lays its pages out exactly as on the printer.

#include "MeasuringCanvas.h"

#include <QImage>
#include <QLine>
#include <QStringList>

#include <vector>

namespace plat {

struct RecordedText {
    int x = 0;
    int y = 0;
    QString text;
    CanvasFont font;
    int width = 0;
    int height = 0;
};

struct RecordedShape {
    enum class Kind { Line, Rectangle, RoundRect, Fill, Picture };
    Kind kind = Kind::Line;
    QRect rect; // Line: the bounding box
    QLine line; // Line only
    int ellipseW = 0;
    int ellipseH = 0;
    CanvasPen pen;
    CanvasBrush brush;
    QSize pictureSize; // Picture only
};

struct RecordedPage {
    std::vector<RecordedText> texts;
    std::vector<RecordedShape> shapes;

    QStringList textList() const;                        // the texts in drawing order
    const RecordedText *find(const QString &text) const; // first text equal to `text`, or null
    bool contains(const QString &text) const { return find(text) != nullptr; }
};

class RecordingCanvas : public MeasuringCanvas {
  public:
    // Defaults to the PDF printer page at 600 dpi.
    RecordingCanvas();
    RecordingCanvas(const QSize &pageSize, int dpi);

    void textOut(int x, int y, const QString &text) override;
    void line(int x1, int y1, int x2, int y2) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void roundRect(int x1, int y1, int x2, int y2, int ellipseW, int ellipseH) override;
    void fillRect(const QRect &r) override;
    void stretchDraw(const QRect &r, const QImage &picture) override;
    void newPage() override;

    const std::vector<RecordedPage> &pages() const { return m_pages; }

  private:
    RecordedShape shape(RecordedShape::Kind kind, const QRect &r) const;
    std::vector<RecordedPage> m_pages;
};

} // namespace plat
