/*
 * Draws the barcodes of a label or page component on a canvas: EAN, Code 39, Interleaved 2 of 5,
 * Code 128, POSTNET and the facing identification marks. The setters keep type, text and
 * magnification; DrawBarcode turns the component's properties into a Context of origin, size,
 * resolution and colours, and passes it to the drawing method of the type. That method works out a
 * module size in whole pixels and lays bars and spaces left to right through Context::element,
 * which moves the shared x along. With the target Own, several of them also write the size they
 * reached back to Width and Height, so drawing can change the component.
 */
#include "Barcd2.h"

#include "platform/Canvas.h"
#include "platform/PrinterCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

// EAN/UPC number sets, seven modules each, 1 = bar.
constexpr std::array<const char *, 10> SetA{"0001101", "0011001", "0010011", "0111101", "0100011",
                                            "0110001", "0101111", "0111011", "0110111", "0001011"};
// Each SetB pattern is the SetC pattern of the same digit read backwards, and SetC is SetA with
// bars and spaces swapped: 0 is 0001101, 1110010 and 0100111 in A, C and B. A change to one table
// has to be carried to the others.
constexpr std::array<const char *, 10> SetB{"0100111", "0110011", "0011011", "0100001", "0011101",
                                            "0111001", "0000101", "0010001", "0001001", "0010111"};
// These patterns begin with a bar where sets A and B begin with a space, so the right half follows
// on from the centre guard, which ends in a space.
constexpr std::array<const char *, 10> SetC{"1110010", "1100110", "1101100", "1000010", "1011100",
                                            "1001110", "1010000", "1000100", "1001000", "1110100"};
// Sets of digits 2 to 7 of an EAN-13 by its first digit.
constexpr std::array<const char *, 10> Parity{"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                              "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

// Code 39: nine elements from a bar, 1 = wide.
struct Code39Char {
    char c;
    const char *pattern;
};
// Each pattern has exactly three wide elements out of nine; the width formula in drawCode39
// depends on it. '*' is the start and stop character that drawCode39 puts around the text.
constexpr std::array<Code39Char, 44> Code39Table{{
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'*', "010010100"},
    {'$', "010101000"}, {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"},
}};

// Interleaved 2 of 5: five elements per digit, 1 = wide.
constexpr std::array<const char *, 10> Itf{"00110", "10001", "01001", "11000", "00101",
                                           "10100", "01100", "00011", "10010", "01010"};

// Code 128: element widths in modules, from a bar; 103 to 105 are the start symbols.
constexpr std::array<const char *, 106> Code128Table{
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232"};
// Kept out of the table because it has seven elements and 13 modules, where the other symbols have
// six and 11. The seventh element is the closing bar.
constexpr const char *Code128Stop = "2331112";
constexpr int StartA = 103, StartB = 104, StartC = 105;
// The meaning of these values depends on the set in force: 99 switches to set C from A or B, but
// inside set C it is the digit pair "99".
constexpr int CodeA = 101, CodeB = 100, CodeC = 99, Shift = 98, Fnc1 = 102;

// POSTNET: 1 = full bar.
constexpr std::array<const char *, 10> PostnetTable{"11000", "00011", "00101", "00110", "01001",
                                                    "01010", "01100", "10001", "10010", "10100"};

// Facing identification marks: nine positions, 1 = bar.
constexpr std::array<const char *, 3> FimTable{"110010011", "101101101", "110101011"};

// The narrow-wide ladder of Code 39 and Interleaved 2 of 5, widest first.
constexpr std::array<std::pair<int, int>, 9> Ladder{
    {{24, 9}, {20, 8}, {16, 6}, {13, 5}, {10, 4}, {8, 3}, {6, 2}, {5, 2}, {3, 1}}};

// Widths in device pixels of the two element sizes.
struct Moduli {
    int wide, narrow;
};

// The widest step of the ladder at which the symbol fits in `W`: `quiet(w)` narrow modules on
// each side where the clear zone is kept (`zona`), `simbolo(w, n)` the symbol's own width. At the
// widest step the modules grow 8:3, `W / scala` each.
Moduli moduliLadder(int W, bool zona, const std::function<int(int)> &quiet,
                    const std::function<int(int, int)> &simbolo, int scala)
{
    // The ladder runs from widest to narrowest, so the first step that fits is the largest. Code
    // 39 with one character, no clear zone and W = 100 needs 135 pixels at 8:3 and 96 at 6:2, so
    // it gets 6:2.
    for (const auto &[w, n] : Ladder) {
        const int q = zona ? quiet(w) : 0;
        if (W >= n * q + simbolo(w, n)) {
            if (w == 24) {
                const int u = std::max(1, W / scala);
                return {8 * u, 3 * u};
            }
            return {w, n};
        }
    }
    // The callers have already refused widths too small for 2:1: Code 39 needs 13 * len + 26
    // pixels at this step and asks for 13 * len + 44.
    return {2, 1};
}

int digitValue(QChar c)
{
    // Accepts only the ASCII digits, so a result of 0 or more can index the ten-entry tables;
    // digits of other scripts give -1.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : -1;
}

int digitRun(const QString &t, int from)
{
    // Stops at the end of the text as well as at a non-digit, so a start at or past the end gives
    // 0.
    int n = 0;
    while (from + n < t.size() && digitValue(t[from + n]) >= 0)
        ++n;
    return n;
}

} // namespace

// The state of one drawing. x0 and y0 stay at the symbol's origin while x is the left edge of the
// next element; sizes and positions are in device pixels.
struct TPrintBarcode::Context {
    plat::Canvas *canvas = nullptr;
    Target target = Target::Foreign;
    int x0 = 0, y0 = 0, x = 0;
    int W = 0, H = 0;
    int hres = TPrintBarcode::ScreenDpi, vres = TPrintBarcode::ScreenDpi;
    QColor bar, space;

    void element(bool isBar, int width, int top, int height)
    {
        // A clear zone of (quiet - 1) modules can come out zero or negative; returning here keeps
        // x from moving back.
        if (width <= 0)
            return;
        canvas->setBrush(plat::CanvasBrush{isBar ? bar : space, Qt::SolidPattern});
        if (height > 0)
            canvas->fillRect(QRect(x, top, width, height));
        // x moves on even when a height of zero or less painted nothing, so the elements after it
        // keep their place.
        x += width;
    }
};

void TPrintBarcode::setBarCodeType(TBarCodeType type)
{
    // The text already held is not padded again for the new type, so the type has to be set before
    // the text.
    m_type = type;
    if (type == PostNet || type == PostnetZip || type == PostNetZipPlus4 || type == Postnet11)
        AutoSizing = true;
}

void TPrintBarcode::setFieldText(const QString &text)
{
    QString t = text.left(MaxText);
    // The padding stops one digit short of the full EAN code, which leaves the check digit to be
    // added when drawing: "123" becomes "0000123" for EAN8. The type EAN gets no padding, and
    // drawEan refuses it when the length is not 7, 8, 12 or 13.
    const int least = (m_type == EAN13 || m_type == ITF14) ? 12 : m_type == EAN8 ? 7 : 0;
    while (t.size() < least)
        t.prepend(QLatin1Char('0'));
    m_text = t;
}

void TPrintBarcode::setMagnification(double value)
{
    // The upper limit depends on the type in force: 5 is stored as 4 for an EAN and as 2 for Code
    // 128. Types without a magnification leave the stored value alone.
    double top = 0;
    if (m_type == EAN || m_type == EAN8 || m_type == EAN13)
        top = 4.0;
    else if (m_type == Code128 || m_type == EAN128)
        top = 2.0;
    else
        return;
    m_magnification = std::clamp(value, 0.2, top);
}

int TPrintBarcode::EanCheckDigit(const QString &digits, int firstWeight)
{
    // Weights alternate between 1 and 3 and must give 3 to the last digit, so callers pass 1 for
    // 12 digits and 3 for 7. "1234567" from weight 3 sums to 60, and the outer remainder turns 10
    // into a check digit of 0.
    int sum = 0;
    int weight = firstWeight;
    for (QChar c : digits) {
        // A character that is not a digit adds nothing but still uses up a weight, so the digits
        // after it keep theirs.
        sum += std::max(digitValue(c), 0) * weight;
        weight = weight == 1 ? 3 : 1;
    }
    return (10 - sum % 10) % 10;
}

std::vector<int> TPrintBarcode::Code128Symbols(const QString &text, bool gs1)
{
    // The result holds the start symbol, FNC1 for GS1, the data with its set changes and the check
    // symbol. The stop pattern is left to drawCode128, since the checksum does not cover it.
    const int n = int(text.size());
    // Characters past 127 have no place in the sets; they go as blanks.
    auto code = [&](int i) {
        const int u = text[i].unicode();
        return u > 127 ? 32 : u;
    };
    auto fits = [](char set, int ch) { return set == 'A' ? ch < 96 : ch >= 32; };
    // Set A holds the control characters after its 64 printable ones: a tab, 9, becomes 73, while
    // 'A' becomes 33 in either set.
    auto value = [](char set, int ch) { return set == 'A' && ch < 32 ? ch + 64 : ch - 32; };

    std::vector<int> out;
    char set = 'B';
    // Four leading digits pay for starting in set C. Otherwise the first character that only one
    // set can hold decides: a control character takes A, a code of 96 or more takes B, and B is
    // the default.
    if (digitRun(text, 0) >= 4) {
        set = 'C';
    } else {
        for (int i = 0; i < n; ++i) {
            if (code(i) < 32) {
                set = 'A';
                break;
            }
            if (code(i) >= 96)
                break;
        }
    }
    out.push_back(set == 'A' ? StartA : set == 'B' ? StartB : StartC);
    if (gs1)
        out.push_back(Fnc1);

    int i = 0;
    while (i < n) {
        if (set == 'C') {
            if (digitRun(text, i) >= 2) {
                out.push_back((text[i].unicode() - '0') * 10 + (text[i + 1].unicode() - '0'));
                i += 2;
            } else {
                // The odd digit or other character is not consumed here; the next pass encodes it
                // in the new set. Fewer than two digits follow at this point, so that pass cannot
                // switch straight back to C.
                set = code(i) < 32 ? 'A' : 'B';
                out.push_back(set == 'A' ? CodeA : CodeB);
            }
            continue;
        }
        const int run = digitRun(text, i);
        if (run >= 4) {
            // An odd run sends its first digit in the current set so that the rest pairs up.
            // "A12345" gives start 104, then 33 for 'A', 17 for '1', 99 for set C, 23 and 45.
            if (run % 2 == 1) {
                out.push_back(value(set, code(i)));
                ++i;
            }
            out.push_back(CodeC);
            set = 'C';
            continue;
        }
        const int ch = code(i);
        if (fits(set, ch)) {
            out.push_back(value(set, ch));
            ++i;
            continue;
        }
        const char other = set == 'A' ? 'B' : 'A';
        // A shift covers a single character, so it is used when the next one fits the current set
        // again. Otherwise, or at the end of the text, the set itself changes and i stays, to be
        // encoded on the next pass.
        if (i + 1 < n && fits(set, code(i + 1))) {
            out.push_back(Shift);
            out.push_back(value(other, ch));
            ++i;
        } else {
            out.push_back(other == 'A' ? CodeA : CodeB);
            set = other;
        }
    }
    // The start symbol counts once and the others by their position from 1. For "A12345" the sum
    // is 104 + 33 + 34 + 297 + 92 + 225 = 785, and the remainder by 103 gives 64.
    long sum = out[0];
    for (size_t k = 1; k < out.size(); ++k)
        sum += long(k) * out[k];
    out.push_back(int(sum % 103));
    return out;
}

void TPrintBarcode::DrawBarcode(plat::Canvas &canvas, int resolution, Target target)
{
    Context c;
    c.canvas = &canvas;
    c.target = target;
    c.bar = BarColor;
    c.space = Color;
    // A printer canvas overrides the resolution asked for, and a value below 5 means to take the
    // canvas's own.
    if (dynamic_cast<plat::PrinterCanvas *>(&canvas) || resolution < 5) {
        c.hres = canvas.dpiX();
        c.vres = canvas.dpiY();
    } else {
        c.hres = c.vres = resolution;
    }
    // Drawing on the component itself starts at 0, 0. On another canvas Left and Top are scaled
    // from screen units only with AutoPosition; without it they are taken as device pixels.
    if (target == Target::Foreign) {
        c.x0 = AutoPosition ? int(qint64(Left) * c.hres / ScreenDpi) : Left;
        c.y0 = AutoPosition ? int(qint64(Top) * c.vres / ScreenDpi) : Top;
    }
    c.W = Width;
    c.H = Height;
    // Only the types that fit their modules into a given width are scaled here. The others work
    // out their size from the resolution or scale Height themselves.
    if (AutoSizing && (m_type == Code39 || m_type == Interleaved2Of5 || m_type == ITF14)) {
        c.W = int(qint64(Width) * c.hres / ScreenDpi);
        c.H = int(qint64(Height) * c.vres / ScreenDpi);
    }
    c.x = c.x0;

    // The drawing methods change font, pen and brush freely; the caller gets its own back at the
    // end, also when nothing could be drawn.
    const plat::CanvasFont font = canvas.font();
    const plat::CanvasPen pen = canvas.pen();
    const plat::CanvasBrush brush = canvas.brush();
    // The facing marks are fixed patterns and need no text; the other types draw nothing for an
    // empty one.
    if (!m_text.isEmpty() || m_type == FIMA || m_type == FIMB || m_type == FIMC) {
        switch (m_type) {
        case Code39:
            drawCode39(c);
            break;
        case Interleaved2Of5:
        case ITF14:
            drawInterleaved(c);
            break;
        case Code128:
        case EAN128:
            drawCode128(c);
            break;
        case PostNet:
        case PostnetZip:
        case PostNetZipPlus4:
        case Postnet11:
            drawPostnet(c);
            break;
        case EAN:
        case EAN8:
        case EAN13:
            drawEan(c);
            break;
        case FIMA:
        case FIMB:
        case FIMC:
            drawFim(c);
            break;
        }
    }
    canvas.setFont(font);
    canvas.setPen(pen);
    canvas.setBrush(brush);
}

void TPrintBarcode::cannotDraw(Context &c)
{
    // On a foreign canvas a code that cannot be drawn leaves no trace; on the component itself an
    // empty frame shows in its place.
    if (c.target != Target::Own)
        return;
    c.canvas->setPen(plat::CanvasPen{BarColor, 1, Qt::SolidLine});
    c.canvas->setBrush(plat::CanvasBrush{Color, Qt::NoBrush});
    c.canvas->rectangle(0, 0, Width, Height);
}

void TPrintBarcode::drawEan(Context &c)
{
    // Works on a copy, so the check digit added below does not end up in the stored text. The
    // length, not the type, chooses between the two layouts.
    QString t = m_text;
    const bool ean13 = t.size() == 12 || t.size() == 13;
    const bool ean8 = t.size() == 7 || t.size() == 8;
    if (!ean13 && !ean8)
        return cannotDraw(c);
    // 113 is a left zone of 11 modules, 95 of symbol (two guards of 3, a centre of 5, twelve
    // digits of 7) and a right zone of 7; 81 is 7 + 67 + 7.
    const int modules = ean13 ? 113 : 81;
    int m = 0;
    int b = 0;
    if (!AutoSizing) {
        m = c.W / modules;
        if (m == 0)
            return cannotDraw(c);
        b = c.H - 12 * m;
    } else {
        const double wide = ean13 ? 1.23 : 0.87, least = ean13 ? 1.22 : 0.86, base = ean13 ? 95 : 67;
        // At 300 dpi and magnification 1 an EAN-13 gives 300 * 1.23 / 95 = 3.88, so 4 pixels a
        // module. The next line keeps a floor of at least one pixel.
        m = int(std::nearbyint(c.hres * wide * m_magnification / base));
        m = std::max({m, int(std::trunc(c.hres * least * 0.2 / base)) + 1, 1});
        b = 55 * m;
        // Has to come before the background is filled below, which uses the new Width and Height.
        if (c.target == Target::Own) {
            Width = modules * m;
            Height = 66 * m;
        }
    }
    if (t.size() == 12)
        t += QString::number(EanCheckDigit(t, 1));
    else if (t.size() == 7)
        t += QString::number(EanCheckDigit(t, 3));

    plat::Canvas &cv = *c.canvas;
    // Digits 14 modules high, the full height of the font.
    const int height = 14 * m;
    const int points = std::max(1, int(std::nearbyint(height * 72.0 / c.vres)));
    cv.setFont(plat::CanvasFont{FontName, points, true, false, false, BarColor});
    // The point size is only a first guess; the measured height of a digit corrects it so that the
    // text fills its 14 modules on this device.
    if (const int measured = cv.textHeight(QStringLiteral("0")); measured > 0)
        cv.setFontSize(std::max(1, int(points * double(height) / measured)));
    cv.setPen(plat::CanvasPen{Color, 1, Qt::SolidLine});
    cv.setBrush(plat::CanvasBrush{Color, Qt::SolidPattern});
    const int top = c.y0;
    if (c.target == Target::Own)
        cv.fillRect(QRect(0, 0, Width, Height));
    cv.rectangle(c.x0, top, c.x0 + modules * m, top + b + 11 * m);

    const int barTop = top + m;
    // Guard bars reach five modules lower than the digit bars, down between the printed digits.
    auto guard = [&](const char *pattern) {
        for (const char *p = pattern; *p; ++p)
            c.element(*p == '1', m, barTop, b + 5 * m);
    };
    auto digit = [&](QChar ch, char set) {
        // element leaves the brush in the colour of its last stripe, so the background is put back
        // before the digit is written.
        cv.setBrush(plat::CanvasBrush{Color, Qt::SolidPattern});
        cv.textOut(c.x, top + b, QString(ch));
        const int v = digitValue(ch);
        // A character that is not a digit still takes seven modules, all space, so what follows
        // stays aligned.
        const char *pattern = v < 0 ? "0000000" : set == 'A' ? SetA[v] : set == 'B' ? SetB[v] : SetC[v];
        for (const char *p = pattern; *p; ++p)
            c.element(*p == '1', m, barTop, b);
    };

    if (ean13) {
        cv.textOut(c.x0 + 5 * m, top + b, t.left(1));
        // The first digit has no bars of its own; it is carried by the choice of sets for the next
        // six. A leading 4 has them drawn as A, B, A, A, B, B.
        const int first = std::max(digitValue(t[0]), 0);
        c.x = c.x0 + 11 * m;
        guard("101");
        for (int i = 1; i <= 6; ++i)
            digit(t[i], Parity[first][i - 1]);
        guard("01010");
        for (int i = 7; i <= 12; ++i)
            digit(t[i], 'C');
        guard("101");
    } else {
        c.x = c.x0 + 7 * m;
        guard("101");
        for (int i = 0; i < 4; ++i)
            digit(t[i], 'A');
        guard("01010");
        for (int i = 4; i < 8; ++i)
            digit(t[i], 'C');
        guard("101");
    }
}

void TPrintBarcode::drawCode39(Context &c)
{
    const int len = int(m_text.size());
    if (c.W < 13 * len + 44)
        return cannotDraw(c);
    const auto zona = [](int w) { return w < 4 ? 16 : 20; };
    // Each character takes three wide and six narrow elements plus a narrow gap; the + 2 is for
    // the two asterisks.
    const auto simbolo = [len](int w, int n) { return (3 * w + 7 * n) * (len + 2); };
    const Moduli m = moduliLadder(c.W, ClearZone, zona, simbolo, 145 * len + 290 + (ClearZone ? 0 : 171));
    const int wide = m.wide, narrow = m.narrow;
    // The spare width is shared between both sides in whole narrow modules; + narrow gives back
    // the gap not drawn after the last character. With W = 200, one character and 8:3 modules,
    // (200 - 135 + 3) / 6 leaves 11 on the left and 10 on the right.
    const int quiet = (c.W - (3 * wide + 7 * narrow) * (len + 2) + narrow) / (2 * narrow);
    c.element(false, quiet * narrow, c.y0, c.H);
    const QString symbol = QLatin1Char('*') + m_text + QLatin1Char('*');
    for (int i = 0; i < symbol.size(); ++i) {
        const char *pattern = "000000000";
        for (const Code39Char &e : Code39Table)
            if (symbol[i] == QLatin1Char(e.c))
                pattern = e.pattern;
        for (int k = 0; k < 9; ++k)
            c.element(k % 2 == 0, pattern[k] == '1' ? wide : narrow, c.y0, c.H);
        if (i + 1 < symbol.size())
            c.element(false, narrow, c.y0, c.H);
    }
    c.element(false, (quiet - 1) * narrow, c.y0, c.H);
}

void TPrintBarcode::drawInterleaved(Context &c)
{
    QString t = m_text;
    if (m_type == ITF14) {
        if (t.size() < 12)
            return cannotDraw(c);
        // Twelve digits gain a check digit and then a leading zero to make 14. The zero adds
        // nothing to the weighted sum, so the check digit holds for the longer code.
        if (t.size() == 12)
            t += QString::number(EanCheckDigit(t, 1));
        if (t.size() == 13)
            t.prepend(QLatin1Char('0'));
    }
    // Digits are encoded two at a time, so an odd count gets a leading zero.
    if (t.size() % 2 == 1)
        t.prepend(QLatin1Char('0'));
    const int len = int(t.size());
    if (c.W < 7 * len + 16)
        return cannotDraw(c);
    const auto zona = [](int w) { return w >= 4 ? 21 : (w == 3 ? 20 : 12); };
    const auto simbolo = [len](int w, int n) { return 8 * n + (2 * w + 3 * n) * len; };
    const Moduli m = moduliLadder(c.W, ClearZone, zona, simbolo, 75 * len + 222 + (ClearZone ? 0 : 189));
    const int wide = m.wide, narrow = m.narrow;
    const int quiet = (c.W - ((2 * wide + 3 * narrow) * len + 8 * narrow) + narrow) / (2 * narrow);
    c.element(false, quiet * narrow, c.y0, c.H);
    // The start and end of the symbol are kept for the two horizontal bars, which leave the clear
    // zones uncovered.
    const int start = c.x;
    for (int k = 0; k < 4; ++k)
        c.element(k % 2 == 0, narrow, c.y0, c.H);
    for (int i = 0; i + 1 < len; i += 2) {
        const int a = digitValue(t[i]), b = digitValue(t[i + 1]);
        // A character outside the digits draws as spaces.
        const char *bars = a < 0 ? "00000" : Itf[a];
        const char *spaces = b < 0 ? "00000" : Itf[b];
        // The first digit of the pair sets the widths of the bars and the second those of the
        // spaces between them. For "12" the bars follow 10001 and the spaces 01001.
        for (int k = 0; k < 5; ++k) {
            c.element(a >= 0, bars[k] == '1' ? wide : narrow, c.y0, c.H);
            c.element(false, spaces[k] == '1' ? wide : narrow, c.y0, c.H);
        }
    }
    c.element(true, wide, c.y0, c.H);
    c.element(false, narrow, c.y0, c.H);
    c.element(true, narrow, c.y0, c.H);
    const int end = c.x;
    c.element(false, (quiet - 1) * narrow, c.y0, c.H);
    // The clear zone just drawn left the brush in the space colour, so the bar colour is set again
    // for the bars along the top and bottom edges.
    c.canvas->setBrush(plat::CanvasBrush{BarColor, Qt::SolidPattern});
    c.canvas->fillRect(QRect(start, c.y0, end - start, 2 * narrow));
    c.canvas->fillRect(QRect(start, c.y0 + c.H - 2 * narrow, end - start, 2 * narrow));
}

void TPrintBarcode::drawCode128(Context &c)
{
    const std::vector<int> symbols = Code128Symbols(m_text, m_type == EAN128);
    // The module comes from resolution and magnification, not from Width: 300 dpi at 0.25 gives
    // 2.95, so 3 pixels.
    const int m = std::max(1, int(std::nearbyint(c.hres * m_magnification / 25.4)));
    int height = 0;
    if (m_type == EAN128)
        height = std::max(32 * m, int(std::nearbyint(0.2 * c.vres)));
    else
        height = AutoSizing ? 32 * m : int(qint64(c.vres) * Height / ScreenDpi);
    const int quiet = ClearZone ? 10 * m : 0;
    const int width = m * (11 * (int(symbols.size()) + 1) + 13) + 2 * quiet;
    // The component takes the size of the symbol, so its width follows the length of the text.
    if (c.target == Target::Own) {
        Width = width;
        Height = height;
    }
    plat::Canvas &cv = *c.canvas;
    cv.setFont(plat::CanvasFont{FontName, std::max(1, int(std::nearbyint(4.0 * m * 72 / c.vres))), true});
    cv.setPen(plat::CanvasPen{Color, 1, Qt::SolidLine});
    cv.setBrush(plat::CanvasBrush{Color, Qt::SolidPattern});
    cv.fillRect(QRect(c.x0, c.y0, width, height));
    c.x = c.x0 + quiet;
    auto draw = [&](const char *widths) {
        for (int k = 0; widths[k]; ++k)
            c.element(k % 2 == 0, (widths[k] - '0') * m, c.y0, height);
    };
    // Code128Symbols yields values up to 105, the last index of the table; a new kind of symbol
    // has to stay within it.
    for (int s : symbols)
        draw(Code128Table[s]);
    draw(Code128Stop);
}

void TPrintBarcode::drawPostnet(Context &c)
{
    QString t = m_text;
    int limit = 11;
    if (m_type == PostnetZip)
        limit = 5;
    else if (m_type == PostNetZipPlus4)
        limit = 9;
    else if (m_type == PostNet)
        limit = t.size() <= 5 ? 5 : 11;
    // A text longer than the limit is drawn as it stands, without a check digit added. For "12345"
    // the sum is 15 and the digit added is 5.
    if (t.size() <= limit) {
        int sum = 0;
        for (QChar ch : t)
            sum += std::max(digitValue(ch), 0);
        t += QString::number((10 - sum % 10) % 10);
    }
    // About 22 bars to the inch, rounded: 300 dpi gives a pitch of 14 pixels, bars of 7, full bars
    // of 38 and half bars of 15 at the same vertical resolution.
    const int pitch = (c.hres + 11) / 22;
    const int barWidth = pitch / 2;
    const int full = (c.vres + 4) / 8;
    const int half = (c.vres + 10) / 20;
    if (c.target == Target::Own) {
        Width = (5 * int(t.size()) + 2) * pitch + 4;
        Height = full;
    }
    const int bottom = c.y0 + full;
    // Full and half bars stand on the same bottom line. A height of 0 leaves the position blank
    // but keeps the pitch, which is how a character that is not a digit is drawn.
    auto position = [&](int height) {
        if (height > 0)
            c.element(true, barWidth, bottom - height, height);
        else
            c.element(false, barWidth, c.y0, full);
        c.element(false, pitch - barWidth, c.y0, full);
    };
    position(full);
    for (QChar ch : t) {
        const int v = digitValue(ch);
        for (int k = 0; k < 5; ++k)
            position(v < 0 ? 0 : PostnetTable[v][k] == '1' ? full : half);
    }
    position(full);
}

void TPrintBarcode::drawFim(Context &c)
{
    const int barWidth = (c.hres + 16) / 32;
    const int height = (5 * c.vres + 4) / 8;
    if (c.target == Target::Own) {
        Width = c.hres / 2 + barWidth + 2;
        Height = height;
    } else if (AutoPosition) {
        // The mark is placed from the right edge of the page, so Left has no effect here. x is set
        // along with x0 because DrawBarcode has already copied the old origin into it.
        c.x = c.x0 = c.canvas->pageWidth() - (2 * c.hres + 18 * barWidth + 2);
    }
    // Relies on FIMA, FIMB and FIMC being consecutive in the enumeration, in the order of the
    // table.
    const char *pattern = FimTable[m_type - FIMA];
    for (int k = 0; k < 9; ++k) {
        c.element(pattern[k] == '1', barWidth, c.y0, height);
        c.element(false, barWidth, c.y0, height);
    }
}
