#pragma once

// A barcode drawn on any canvas at its resolution: fifteen symbologies, sized from the control's
// pixel size (made at the screen's resolution) or from the target's resolution.

#include <QColor>
#include <QString>

#include <cmath>
#include <vector>

namespace plat {
class Canvas;
}

class TPrintBarcode {
  public:
    enum TBarCodeType {
        Code39,
        Interleaved2Of5,
        Code128,
        PostNet,
        PostnetZip,
        PostNetZipPlus4,
        Postnet11,
        EAN,
        EAN8,
        EAN13,
        ITF14,
        FIMA,
        FIMB,
        FIMC,
        EAN128
    };
    // Where a drawing goes: the control's own surface (origin 0, 0; an outline when the text
    // cannot be drawn; the control takes the size of the symbol) or any other canvas.
    enum class Target { Own, Foreign };

    static constexpr int MaxText = 280;
    static constexpr int ScreenDpi = 96;

    QString Text() const { return m_text; }
    void setText(const QString &text) { m_text = text.left(MaxText); }
    TBarCodeType BarCodeType() const { return m_type; }
    void setBarCodeType(TBarCodeType type);
    // The data link's value: padded with "0" to the length the EAN types need.
    void setFieldText(const QString &text);

    double Magnification() const { return m_magnification; }
    void setMagnification(double value);

    bool ClearZone = true;
    bool AutoPosition = false;
    bool AutoSizing = true;
    QColor BarColor = Qt::black;
    QColor Color = Qt::white;
    QString FontName = QStringLiteral("Arial");
    // The control's place and size in pixels of the screen.
    int Left = 0;
    int Top = 0;
    int Width = 100;
    int Height = 50;

    double HeightInInches() const { return inches(Height); }
    double WidthInInches() const { return inches(Width); }
    double TopInInches() const { return inches(Top); }
    double LeftInInches() const { return inches(Left); }
    void setHeightInInches(double v) { Height = pixels(v); }
    void setWidthInInches(double v) { Width = pixels(v); }
    void setTopInInches(double v) { Top = pixels(v); }
    void setLeftInInches(double v) { Left = pixels(v); }

    // Draws the current text. A resolution below 5 means the canvas's own; a printer canvas is
    // always drawn at the printer's resolution. Font, pen and brush of the canvas are kept.
    void DrawBarcode(plat::Canvas &canvas, int resolution, Target target = Target::Foreign);

    // The check digit that makes the weighted digit sum a multiple of 10, weights 1 and 3
    // alternating from the left and starting with `firstWeight`.
    static int EanCheckDigit(const QString &digits, int firstWeight);
    // Code 128 symbol values of a text, start symbol to check symbol (no stop).
    static std::vector<int> Code128Symbols(const QString &text, bool gs1);

  private:
    struct Context;
    static double inches(int px) { return std::nearbyint(px * 1000.0 / ScreenDpi) * 0.001; }
    static int pixels(double in) { return int(std::nearbyint(in * ScreenDpi)); }

    void drawEan(Context &c);
    void drawCode39(Context &c);
    void drawInterleaved(Context &c);
    void drawCode128(Context &c);
    void drawPostnet(Context &c);
    void drawFim(Context &c);
    void cannotDraw(Context &c);

    QString m_text = QStringLiteral("1234");
    TBarCodeType m_type = Interleaved2Of5;
    double m_magnification = 1.0;
};
