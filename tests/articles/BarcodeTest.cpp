// Barcodes drawn to an image and read back by independent programs: zbarimg decodes what a
// scanner reads, zint gives the bar patterns of the postal symbologies, python-stdnum checks
// the GS1 check digits.

#include "Peers.h"
#include "TempFolder.h"
#include "articles/Barcd2.h"
#include "platform/ImageCanvas.h"
#include "platform/PrintJob.h"

#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using BT = TPrintBarcode;

// White space left around a symbol on a foreign surface. The pixel positions checked in the tests
// are counted from it.
constexpr int Margin = 20;

// Splits grey levels in the middle. The point must lie inside the image, as QImage::pixel() gives
// no defined result elsewhere.
bool dark(const QImage &img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 128;
}

// Draws the barcode on a white image at `dpi` with its top-left corner at (Margin, Margin).
QImage render(TPrintBarcode &bc, int dpi = 300, QSize size = QSize(1800, 500),
              BT::Target target = BT::Target::Foreign)
{
    // Left and Top are overwritten here, so values set by the caller have no effect. On its own
    // surface the symbol starts at the corner, with no margin.
    plat::ImageCanvas canvas(size, dpi);
    bc.Left = target == BT::Target::Foreign ? Margin : 0;
    bc.Top = target == BT::Target::Foreign ? Margin : 0;
    bc.DrawBarcode(canvas, 0, target);
    return canvas.image();
}

// Compares with pure white instead of using dark(), so that even a faint grey pixel counts as
// drawn.
bool blank(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

// What zbarimg reads in the image: each symbol's text, or with `kind` its symbology and
// modifiers ("CODE-128 GS1").
QStringList decode(const QImage &img, const QStringList &settings = {}, bool kind = false)
{
    TempFolder dir;
    const QString file = dir.file(QStringLiteral("code.png"));
    EXPECT_TRUE(img.save(file));
    // --raw prints the bare text without a symbology prefix, --xml carries the type and modifiers,
    // and -q drops the summary that would otherwise mix with the results.
    QStringList args{kind ? QStringLiteral("--xml") : QStringLiteral("--raw"), QStringLiteral("-q")};
    for (const QString &s : settings)
        args << QStringLiteral("-S") + s;
    args << file;
    const peers::Result r = peers::run(QStringLiteral("zbarimg"), args);
    if (kind) {
        QStringList kinds;
        // The modifiers attribute is optional: the lazy part runs up to it or to the closing
        // bracket. Without modifiers the second capture is empty and trimmed() removes the joining
        // space, giving "EAN-13" rather than "EAN-13 ".
        static const QRegularExpression symbol(
            QStringLiteral("<symbol type='([^']*)'[^>]*?(?:modifiers='([^']*)')?>"));
        for (auto it = symbol.globalMatch(QString::fromUtf8(r.out)); it.hasNext();) {
            const auto m = it.next();
            kinds << (m.captured(1) + QLatin1Char(' ') + m.captured(2)).trimmed();
        }
        return kinds;
    }
    // Only the final newline is removed, because trimming would also eat a tab that belongs to the
    // text, as in "\tAB". Empty output becomes an empty list, since split() would return one empty
    // string. A text holding a newline would come back as two entries.
    QString out = QString::fromUtf8(r.out);
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

// Anything but a printed "True" counts as invalid, so a Python run that fails also makes the check
// fail.
bool gs1Valid(const QString &digits)
{
    const peers::Result r = peers::python(QStringLiteral("import sys\nfrom stdnum import ean\n"
                                                         "print(ean.is_valid(sys.argv[1]))"),
                                          {digits});
    return r.out.trimmed() == "True";
}

// `text` is what the barcode is given and `decoded` what the scanner returns, which can differ by
// padding zeros and an added check digit.
struct Case {
    BT::TBarCodeType type;
    QString text;
    QString decoded;
};

// The three EAN types draw EAN-8 or EAN-13 by the length of the text.
QString symbology(BT::TBarCodeType type, const QString &decoded)
{
    switch (type) {
    case BT::EAN:
    case BT::EAN13:
    case BT::EAN8:
        return decoded.size() == 8 ? QStringLiteral("EAN-8") : QStringLiteral("EAN-13");
    case BT::Code39:
        return QStringLiteral("CODE-39");
    case BT::Interleaved2Of5:
    case BT::ITF14:
        return QStringLiteral("I2/5");
    case BT::Code128:
        return QStringLiteral("CODE-128");
    // The GS1 modifier is what separates this type from plain Code 128: zbar reports it when the
    // symbol starts with FNC1.
    case BT::EAN128:
        return QStringLiteral("CODE-128 GS1");
    default:
        return QString();
    }
}

} // namespace

TEST(Barcode, ScannerReadsEverySymbologyItCan)
{
    // Twelve digits get a check digit: 871010169326 sums to 22 + 3 x 22 = 88, so 2 is added to
    // reach 90. Thirteen digits are kept as they are, and eight under EAN13 give an EAN-8.
    // Interleaved 2 of 5 needs digit pairs, so "123" becomes "0123"; ITF14 pads twelve digits to
    // thirteen before adding the check digit. The Code 128 texts mix digit runs of odd and even
    // length, lower case and control characters, which no single code set covers.
    const std::vector<Case> cases{
        {BT::EAN13, QStringLiteral("871010169326"), QStringLiteral("8710101693262")},
        {BT::EAN13, QStringLiteral("4006381333931"), QStringLiteral("4006381333931")},
        {BT::EAN, QStringLiteral("590123412345"), QStringLiteral("5901234123457")},
        {BT::EAN13, QStringLiteral("000000000000"), QStringLiteral("0000000000000")},
        {BT::EAN8, QStringLiteral("9638507"), QStringLiteral("96385074")},
        {BT::EAN13, QStringLiteral("55123457"), QStringLiteral("55123457")},
        {BT::Code39, QStringLiteral("CODE 39"), QStringLiteral("CODE 39")},
        {BT::Code39, QStringLiteral("A-1.$/+%"), QStringLiteral("A-1.$/+%")},
        {BT::Code39, QStringLiteral("7"), QStringLiteral("7")},
        {BT::Interleaved2Of5, QStringLiteral("123"), QStringLiteral("0123")},
        {BT::Interleaved2Of5, QStringLiteral("1234567890"), QStringLiteral("1234567890")},
        {BT::ITF14, QStringLiteral("540014128876"), QStringLiteral("05400141288766")},
        {BT::ITF14, QStringLiteral("15400141288763"), QStringLiteral("15400141288763")},
        {BT::Code128, QStringLiteral("Hello World"), QStringLiteral("Hello World")},
        {BT::Code128, QStringLiteral("12345678"), QStringLiteral("12345678")},
        {BT::Code128, QStringLiteral("123456789"), QStringLiteral("123456789")},
        {BT::Code128, QStringLiteral("AB1234567cd"), QStringLiteral("AB1234567cd")},
        {BT::Code128, QStringLiteral("x12y"), QStringLiteral("x12y")},
        {BT::Code128, QStringLiteral("ab\tcd"), QStringLiteral("ab\tcd")},
        {BT::Code128, QStringLiteral("\tAB"), QStringLiteral("\tAB")},
        {BT::Code128, QStringLiteral("\tab\x01"), QStringLiteral("\tab\x01")},
        {BT::EAN128, QStringLiteral("0105400141288763"), QStringLiteral("0105400141288763")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(c.type)).arg(c.text).toStdString());
        TPrintBarcode bc;
        bc.setBarCodeType(c.type);
        bc.setText(c.text);
        // The three excluded types take their module size from Width, set below; the others are
        // sized from the magnification.
        bc.AutoSizing = c.type != BT::Code39 && c.type != BT::Interleaved2Of5 && c.type != BT::ITF14;
        bc.setMagnification(0.3); // Code 128: 0.3 mm modules
        bc.Width = 1700;
        bc.Height = 300;
        const QImage img = render(bc);
        // i25.min lowers the shortest length zbarimg accepts for Interleaved 2 of 5, so the
        // four-digit "0123" is reported. Comparing whole lists also requires that exactly one
        // symbol is found.
        ASSERT_EQ(decode(img, {QStringLiteral("i25.min=2")}), QStringList{c.decoded});
        EXPECT_EQ(decode(img, {QStringLiteral("i25.min=2")}, true),
                  QStringList{symbology(c.type, c.decoded)});
        // Relies on the order of the enumerators: a type placed between EAN and ITF14 is expected
        // to end in a GS1 check digit.
        if (c.type >= BT::EAN && c.type <= BT::ITF14) {
            EXPECT_TRUE(gs1Valid(c.decoded));
        }
    }
}

TEST(Barcode, LabelSizedEan13HasTwoPixelModules)
{
    // As the labels draw it: no automatic sizing, the width decides the module.
    TPrintBarcode bc;
    bc.setBarCodeType(BT::EAN13);
    bc.AutoSizing = false;
    bc.setText(QStringLiteral("871010169326"));
    // An EAN-13 takes 113 modules with its quiet zones, 11 + 95 + 7, so 226 pixels give exactly
    // two per module.
    bc.Width = 226;
    bc.Height = 80;
    const QImage img = render(bc, 96, QSize(300, 140));
    EXPECT_EQ(decode(img), QStringList{QStringLiteral("8710101693262")});
    // Bars start after the 11-module quiet zone; each module 2 pixels.
    const int y = Margin + 2 + 10;
    // The left guard is bar, space, bar in modules 11, 12 and 13, which cover pixels 22-23, 24-25
    // and 26-27.
    EXPECT_FALSE(dark(img, Margin + 21, y));
    EXPECT_TRUE(dark(img, Margin + 22, y));
    EXPECT_TRUE(dark(img, Margin + 23, y));
    EXPECT_FALSE(dark(img, Margin + 24, y));
    EXPECT_TRUE(dark(img, Margin + 26, y));
    // The right guard ends at module 106.
    EXPECT_TRUE(dark(img, Margin + 211, y));
    EXPECT_FALSE(dark(img, Margin + 212, y));
}

TEST(Barcode, TextsThatCannotBeDrawn)
{
    struct Unfit {
        BT::TBarCodeType type;
        QString text;
        int width;
    };
    // The width cases are one pixel short of the smallest drawable size, so they fix the limit
    // exactly: EAN-8 needs 81 modules and gets 80 pixels. The others fail on the number of digits,
    // whatever the width.
    const std::vector<Unfit> cases{
        {BT::EAN13, QStringLiteral("871010169326"), 112}, // under one pixel a module
        {BT::EAN, QStringLiteral("1234567890"), 400},     // no EAN length
        {BT::EAN8, QStringLiteral("1234567"), 80},
        {BT::ITF14, QStringLiteral("12345678901"), 600},   // too short
        {BT::Code39, QStringLiteral("ABCDEF"), 121},       // 13 x 6 + 44 = 122
        {BT::Interleaved2Of5, QStringLiteral("1234"), 43}, // 7 x 4 + 16 = 44
    };
    for (const Unfit &u : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(u.type)).arg(u.text).toStdString());
        TPrintBarcode bc;
        bc.setBarCodeType(u.type);
        // Sizing stays off so that the width under test is the one used for drawing.
        bc.AutoSizing = false;
        bc.setText(u.text);
        bc.Width = u.width;
        bc.Height = 60;
        // Nothing on a printed page...
        EXPECT_TRUE(blank(render(bc, 96, QSize(700, 120))));
        // ...an outline of the control on its own surface.
        const QImage own = render(bc, 96, QSize(700, 120), BT::Target::Own);
        // The three dark points lie on the top left corner, the right edge and the bottom edge
        // (Height 60, so row 59). The centre and the first column past the width must stay light,
        // which tells an outline from a filled box.
        EXPECT_TRUE(dark(own, 0, 0));
        EXPECT_TRUE(dark(own, u.width - 1, 30));
        EXPECT_TRUE(dark(own, 10, 59));
        EXPECT_FALSE(dark(own, u.width / 2, 30));
        EXPECT_FALSE(dark(own, u.width, 30));
    }
    // An empty text draws nothing anywhere.
    TPrintBarcode empty;
    // Unlike a text that does not fit, an empty one gives no outline even on the control's own
    // surface.
    empty.setText(QString());
    EXPECT_TRUE(blank(render(empty, 96, QSize(200, 100), BT::Target::Own)));
}

TEST(Barcode, MagnificationAndDataLink)
{
    struct Mag {
        BT::TBarCodeType type;
        double set;
        double stored;
    };
    // Values outside the limits of a type are pulled to the nearest one: EAN13 turns 5 into 4.0
    // and EAN8 turns 0.1 into 0.2, while 1.5 is within the range of EAN128 and stays. The type is
    // set first because the limits depend on it.
    for (const Mag &m : std::vector<Mag>{{BT::EAN13, 5, 4.0},
                                         {BT::EAN8, 0.1, 0.2},
                                         {BT::Code128, 5, 2.0},
                                         {BT::EAN128, 1.5, 1.5},
                                         {BT::Code39, 5, 1.0},
                                         {BT::PostNet, 3, 1.0}}) {
        TPrintBarcode bc;
        bc.setBarCodeType(m.type);
        bc.setMagnification(m.set);
        EXPECT_DOUBLE_EQ(bc.Magnification(), m.stored) << int(m.type);
    }

    TPrintBarcode bc;
    bc.setBarCodeType(BT::EAN13);
    // Field text is filled with zeros on the left up to the length without check digit, 12 for
    // EAN13 and 7 for EAN8. Code 39 has no fixed length and takes the text unchanged.
    bc.setFieldText(QStringLiteral("12345678901"));
    EXPECT_EQ(bc.Text(), QStringLiteral("012345678901"));
    bc.setBarCodeType(BT::EAN8);
    bc.setFieldText(QStringLiteral("12345"));
    EXPECT_EQ(bc.Text(), QStringLiteral("0012345"));
    bc.setBarCodeType(BT::Code39);
    bc.setFieldText(QStringLiteral("12345"));
    EXPECT_EQ(bc.Text(), QStringLiteral("12345"));
    // Longer texts are cut to 280 characters.
    bc.setText(QString(300, QLatin1Char('A')));
    EXPECT_EQ(bc.Text().size(), 280);

    // Choosing PostnetZip switches automatic sizing on again, so a false set before the type does
    // not last.
    bc.AutoSizing = false;
    bc.setBarCodeType(BT::PostnetZip);
    EXPECT_TRUE(bc.AutoSizing);
}

namespace {

// Bars of a zint dump: one entry per bar, true for a tall one (postal codes have two rows: the
// tall parts and every bar; a flat code one row).
std::vector<int> zintBars(int symbology, const QString &data)
{
    // --dump writes the pattern to standard output as rows of hexadecimal groups instead of
    // creating an image file.
    const peers::Result r =
        peers::run(QStringLiteral("zint"), {QStringLiteral("-b"), QString::number(symbology),
                                            QStringLiteral("-d"), data, QStringLiteral("--dump")});
    std::vector<std::vector<bool>> rows;
    for (const QByteArray &line : r.out.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        std::vector<bool> bits;
        for (const QByteArray &hex : line.trimmed().split(' ')) {
            const int v = hex.toInt(nullptr, 16);
            // The bit count comes from the number of hex digits, not from the value, so leading
            // zeros keep their place: "0A" gives 00001010. The highest bit is the leftmost module.
            const int n = hex.size() * 4;
            for (int k = n - 1; k >= 0; --k)
                bits.push_back((v >> k) & 1);
        }
        rows.push_back(bits);
    }
    std::vector<int> bars; // position of each bar, 2 for a tall one in a two-row dump
    if (rows.empty())
        return bars;
    // The last row holds every bar of a postal code, the first only the upper parts of the tall
    // ones.
    const std::vector<bool> &all = rows.back();
    // A bar is counted where a set bit follows a clear one or the left edge. In a flat code the
    // bars stand on every second module, so x / 2 is the position: 1010001 gives 0, 1 and 3.
    for (size_t x = 0; x < all.size(); ++x)
        if (all[x] && (x == 0 || !all[x - 1]))
            bars.push_back(rows.size() > 1 ? (rows.front()[x] ? 2 : 1) : int(x / 2));
    return bars;
}

} // namespace

TEST(Barcode, PostnetBarsMatchZint)
{
    struct Postal {
        BT::TBarCodeType type;
        QString text;
        int positions; // bars and gaps, frame bars included
    };
    // A digit takes five bars and the frame adds two: five digits plus a check digit make 6 x 5 +
    // 2 = 32, nine make 10 x 5 + 2 = 52, eleven make 12 x 5 + 2 = 62.
    const std::vector<Postal> cases{
        {BT::PostnetZip, QStringLiteral("12345"), 32},
        {BT::PostNetZipPlus4, QStringLiteral("123456789"), 52},
        {BT::Postnet11, QStringLiteral("12345678901"), 62},
        {BT::PostNet, QStringLiteral("12345"), 32},
        {BT::PostNet, QStringLiteral("123456"), 37}, // a check digit after six digits
        {BT::Postnet11, QStringLiteral("123456"), 37},
    };
    for (const Postal &p : cases) {
        SCOPED_TRACE(p.text.toStdString());
        TPrintBarcode bc;
        bc.setBarCodeType(p.type);
        bc.setText(p.text);
        const int dpi = 300;
        const QImage img = render(bc, dpi, QSize(1100, 120));
        // Adding half the divisor rounds the integer division to nearest. At 300 dpi the pitch is
        // 14 pixels, a full bar 38 and a half bar 15.
        const int pitch = (dpi + 11) / 22, full = (dpi + 4) / 8, half = (dpi + 10) / 20;
        std::vector<int> bars;
        int positions = 0;
        // Samples the bottom row, which tall and short bars both reach, one pitch at a time. The
        // first position without a bar ends the count.
        for (int x = Margin; x < img.width(); x += pitch, ++positions) {
            if (!dark(img, x, Margin + full - 1))
                break;
            // A short bar is half-height: blank just above it.
            if (!dark(img, x, Margin)) {
                EXPECT_FALSE(dark(img, x, Margin + full - half - 1));
            }
            bars.push_back(dark(img, x, Margin) ? 2 : 1);
        }
        EXPECT_EQ(positions, p.positions);
        // Both lists use 2 for a tall bar and 1 for a short one, so they can be compared directly.
        EXPECT_EQ(bars, zintBars(40, p.text));
    }
    // The five-digit form takes no check digit after a longer text.
    TPrintBarcode zip;
    zip.setBarCodeType(BT::PostnetZip);
    zip.setText(QStringLiteral("123456"));
    const QImage img = render(zip, 300, QSize(1100, 120));
    // Six digits without a check digit make 6 x 5 + 2 = 32 bars, at positions 0 to 31; a check
    // digit would add five more. The row 30 pixels down lies in the lower part that short bars
    // also cover.
    EXPECT_TRUE(dark(img, Margin + 31 * 14, Margin + 30));
    EXPECT_FALSE(dark(img, Margin + 32 * 14, Margin + 30));
}

TEST(Barcode, FacingIdentificationMarksMatchZint)
{
    const std::vector<std::pair<BT::TBarCodeType, QString>> marks{
        {BT::FIMA, QStringLiteral("A")}, {BT::FIMB, QStringLiteral("B")}, {BT::FIMC, QStringLiteral("C")}};
    for (const auto &[type, letter] : marks) {
        TPrintBarcode bc;
        bc.setBarCodeType(type);
        // The pattern follows from the type alone, so this text must leave no trace in the result.
        bc.setText(QStringLiteral("ignored"));
        const int dpi = 320;
        const QImage img = render(bc, dpi, QSize(400, 300));
        // 320 dpi divides evenly here: bars are 10 pixels wide and 200 high, and possible bar
        // positions are 20 pixels apart.
        const int width = (dpi + 16) / 32, height = (5 * dpi + 4) / 8;
        std::vector<int> bars;
        for (int pos = 0; pos < 9; ++pos)
            if (dark(img, Margin + 2 * width * pos, Margin + height / 2)) {
                // A bar must fill its whole width and reach the last row, and the gap after it
                // must begin at once.
                EXPECT_TRUE(dark(img, Margin + 2 * width * pos + width - 1, Margin + height - 1));
                EXPECT_FALSE(dark(img, Margin + 2 * width * pos + width, Margin + height / 2));
                bars.push_back(pos);
            }
        EXPECT_EQ(bars, zintBars(49, letter)) << letter.toStdString();
        // The first bar must end at the computed height, with nothing below it.
        EXPECT_FALSE(dark(img, Margin + 2, Margin + height));
    }
}

TEST(Barcode, PrintedPageAtThePrinterResolution)
{
    // As a sheet of labels draws them: sized from the page, on the printer's canvas, which keeps
    // its own font, pen and brush.
    TempFolder tmp;
    const QString pdf = tmp.file(QStringLiteral("etichette.pdf"));
    plat::PrintJob job(plat::PrintDestination::pdf(pdf));
    // Set inside the page callback and checked after the job, when the canvas is gone.
    bool kept = false;
    ASSERT_TRUE(job.run(1, [&](plat::Canvas &c) {
        EXPECT_EQ(c.dpiX(), 600);
        // Settings that a barcode would hardly use itself, so a font, pen or brush left behind by
        // the drawing shows up in the comparison.
        c.setFont(plat::CanvasFont{QStringLiteral("Courier"), 9, false, true});
        c.setPen(plat::CanvasPen{Qt::red, 3, Qt::DashLine});
        c.setBrush(plat::CanvasBrush{Qt::green, Qt::SolidPattern});
        const plat::CanvasFont font = c.font();
        const plat::CanvasPen pen = c.pen();
        const plat::CanvasBrush brush = c.brush();
        TPrintBarcode bc;
        bc.setBarCodeType(BT::EAN13);
        bc.AutoSizing = false;
        // The symbol is two elevenths of the page wide, and the height follows from the width, so
        // both scale with the printer's resolution.
        bc.Width = int(std::nearbyint(c.pageWidth() * 2.0 / 11));
        bc.Height = int(std::nearbyint(0.27 * bc.Width));
        bc.Left = 300;
        bc.Top = 300;
        bc.setText(QStringLiteral("800000010025"));
        bc.DrawBarcode(c, 0);
        // The same object draws a second symbol further down. Its seven digits make an EAN-8
        // although the type is still EAN13.
        bc.Top = 1500;
        bc.setText(QStringLiteral("9638507"));
        bc.DrawBarcode(c, 0);
        kept = c.font() == font && c.pen() == pen && c.brush() == brush;
    }));
    EXPECT_TRUE(kept);
    // Only page 1 is rendered, at 300 dpi. pdftoppm adds the page number to the given prefix,
    // hence pagina-1.png below.
    const peers::Result r = peers::run(QStringLiteral("pdftoppm"),
                                       {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                        QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                        QStringLiteral("1"), pdf, tmp.file(QStringLiteral("pagina"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList read = decode(QImage(tmp.file(QStringLiteral("pagina-1.png"))));
    // The order in which zbarimg reports two symbols is not part of the test, so the list is
    // sorted before comparing.
    read.sort();
    EXPECT_EQ(read, (QStringList{QStringLiteral("8000000100252"), QStringLiteral("96385074")}));
}

TEST(Barcode, OwnSurfaceTakesTheSymbolSize)
{
    struct Own {
        BT::TBarCodeType type;
        QString text;
        double magnification;
        QSize size; // at 300 dpi
    };
    // At 300 dpi and magnification 1 an EAN module is 4 pixels; at 0.2 it would be 0.8 and comes
    // out as 1, giving 113 x 66. For Code 128 the modules are 12 pixels, so 120 is a quiet zone of
    // ten modules on either side and the height is 32 modules. The postal height of 38 and the 188
    // of the FIM mark are 1/8 and 5/8 inch, rounded.
    const std::vector<Own> cases{
        {BT::EAN13, QStringLiteral("871010169326"), 1.0, QSize(113 * 4, 66 * 4)},
        {BT::EAN8, QStringLiteral("9638507"), 1.0, QSize(81 * 4, 66 * 4)},
        {BT::EAN13, QStringLiteral("871010169326"), 0.2, QSize(113, 66)},
        {BT::Code128, QStringLiteral("12345678"), 1.0, QSize(12 * (11 * 7 + 13) + 2 * 120, 32 * 12)},
        {BT::EAN128, QStringLiteral("12"), 0.2, QSize(2 * (11 * 6 + 13) + 2 * 20, 64)},
        {BT::PostnetZip, QStringLiteral("12345"), 1.0, QSize(32 * 14 + 4, 38)},
        {BT::FIMA, QString(), 1.0, QSize(150 + 9 + 2, 188)},
    };
    for (const Own &o : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(o.type)).arg(o.text).toStdString());
        TPrintBarcode bc;
        bc.setBarCodeType(o.type);
        bc.setMagnification(o.magnification);
        bc.setText(o.text);
        plat::ImageCanvas canvas(QSize(1600, 500), 300);
        // Width and Height are not set beforehand; drawing on the own surface writes the size of
        // the symbol into them.
        bc.DrawBarcode(canvas, 0, BT::Target::Own);
        EXPECT_EQ(QSize(bc.Width, bc.Height), o.size);
    }
}
