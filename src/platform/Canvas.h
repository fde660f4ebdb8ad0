#pragma once

// The drawing surface every print and preview is written against. Coordinates are device pixels
// of the page with the origin at the top-left corner of the printable area; fonts are sized in
// points and converted by the device's resolution. A text is placed by the top-left corner of its
// cell, and the height of a text is the font's full height (ascent + descent).

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

namespace plat {

struct CanvasFont {
    QString name = QStringLiteral("Arial");
    int size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    bool operator==(const CanvasFont &) const = default;
};

struct CanvasPen {
    QColor color = Qt::black;
    int width = 1; // device pixels
    Qt::PenStyle style = Qt::SolidLine;

    bool operator==(const CanvasPen &) const = default;
};

// A solid brush also fills the cell behind each text, as the old canvas did.
struct CanvasBrush {
    QColor color = Qt::white;
    Qt::BrushStyle style = Qt::SolidPattern; // Qt::NoBrush = clear

    bool operator==(const CanvasBrush &) const = default;
};

class Canvas {
  public:
    virtual ~Canvas();

    // Font, pen and brush: state kept here, applied by the back end when it draws.
    CanvasFont &font() { return m_font; }
    const CanvasFont &font() const { return m_font; }
    void setFont(const CanvasFont &f) { m_font = f; }
    void setFontName(const QString &name) { m_font.name = name; }
    void setFontSize(int points) { m_font.size = points; }
    void setBold(bool on) { m_font.bold = on; }
    void setItalic(bool on) { m_font.italic = on; }
    void setUnderline(bool on) { m_font.underline = on; }
    void setFontColor(const QColor &c) { m_font.color = c; }

    CanvasPen &pen() { return m_pen; }
    const CanvasPen &pen() const { return m_pen; }
    void setPen(const CanvasPen &p) { m_pen = p; }
    void setPenColor(const QColor &c) { m_pen.color = c; }
    void setPenWidth(int w) { m_pen.width = w; }
    void setPenStyle(Qt::PenStyle s) { m_pen.style = s; }

    CanvasBrush &brush() { return m_brush; }
    const CanvasBrush &brush() const { return m_brush; }
    void setBrush(const CanvasBrush &b) { m_brush = b; }
    void setBrushColor(const QColor &c) { m_brush.color = c; }
    void setBrushStyle(Qt::BrushStyle s) { m_brush.style = s; }

    // Page in device pixels, and the device's resolution (used to scale barcodes).
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;
    QSize pageSize() const { return QSize(pageWidth(), pageHeight()); }
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;

    // Measures in the current font.
    virtual int textWidth(const QString &text) const = 0;
    virtual int textHeight(const QString &text) const = 0; // ascent + descent, whatever the text
    // From the top of a text's cell to its baseline.
    virtual int textAscent() const { return textHeight(QStringLiteral("X")) * 4 / 5; }

    // Drawing.
    virtual void textOut(int x, int y, const QString &text) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    // Outline with the pen, inside filled with the brush; right and bottom edges excluded.
    virtual void rectangle(int x1, int y1, int x2, int y2) = 0;
    // Corners are quarters of an ellipse ellipseW wide and ellipseH high.
    virtual void roundRect(int x1, int y1, int x2, int y2, int ellipseW, int ellipseH) = 0;
    virtual void fillRect(const QRect &r) = 0; // brush only, no outline
    virtual void stretchDraw(const QRect &r, const QImage &picture) = 0;

    // Pen position for moveTo/lineTo.
    void moveTo(int x, int y);
    void lineTo(int x, int y);

    virtual void newPage() = 0;
    int pageNumber() const { return m_page; } // 1-based, within this canvas

  protected:
    int m_page = 1;

  private:
    CanvasFont m_font;
    CanvasPen m_pen;
    CanvasBrush m_brush;
    int m_penX = 0;
    int m_penY = 0;
};

} // namespace plat
