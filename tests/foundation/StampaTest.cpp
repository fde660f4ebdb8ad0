// The printed page frame: the company header, the boxes, the copies prompt and the printer choice,
// on the recording canvas and printed to PDF files read back with pdftotext and pdftoppm.

#include "foundation/printing/Stampa.h"
#include "../platform/PdfWords.h"
#include "FileBytes.h"
#include "Golden.h"
#include "PageText.h"
#include "StartupFixture.h"
#include "platform/IniFile.h"
#include "platform/RecordingCanvas.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <stdexcept>

using plat::RecordedPage;
using plat::RecordedShape;
using plat::RecordedText;
using plat::RecordingCanvas;

namespace {

// Turns the texts of a page into lines for a golden file, in drawing order: x, y, size with "b"
// for bold, text. A bold 14-pt line at 100, 350 reads "100 350 14b Ferramenta Rossi". Widths and
// shapes are left out, so tests that need them check them apart.
QString describe(const RecordedPage &page)
{
    QString out;
    for (const RecordedText &t : page.texts)
        out += QStringLiteral("%1 %2 %3%4 %5\n")
                   .arg(t.x)
                   .arg(t.y)
                   .arg(t.font.size)
                   .arg(t.font.bold ? QStringLiteral("b") : QString())
                   .arg(t.text);
    return out;
}

// One plain colour lets the PDF test recognise the logo from single pixels. The 2:1 shape matches
// the header's logo box, which is twice as wide as high.
QImage solidLogo()
{
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(0, 0, 255));
    return logo;
}

// Loads a complete company record and fixes the global font and top margin, on which the positions
// in the golden files depend. Each drawing can then be checked at two levels: the calls noted by a
// RecordingCanvas, and a real PDF read back by outside tools.
class StampaTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        setConfig({{"RAGIONE", "Ferramenta Rossi"},
                   {"RAGION2", "di Mario Rossi & C. s.n.c."},
                   {"ADDRESS", "Via Roma, 12"},
                   {"CITTA", "20121 Milano (MI)"},
                   {"PIVA", "01234567897"},
                   {"CF", "RSSMRA70A01F205X"},
                   {"REA", "MI-123456"},
                   {"TEL", "02 1234567"},
                   {"FAX", "02 7654321"},
                   {"EMAIL", "info@ferramentarossi.it"},
                   {"WEB", "www.ferramentarossi.it"}});
        makeConfig();
        Carattere = QStringLiteral("Arial");
        MargSup = 5;
    }
    void TearDown() override
    {
        // The current printer is global. Some tests point it at a PDF in their own folder, and the
        // next test must not inherit that.
        plat::PrintJob::setCurrent(plat::PrintDestination{});
        StartupFixture::TearDown();
    }
    // Switches the logo header on or off in the stored record, and writes the picture as BMP bytes
    // when one is given. With no picture the LOGO field keeps what it had, so setLogo(true) alone
    // does not clear an earlier logo.
    void setLogo(bool on, const QImage &logo = {})
    {
        // The configuration's own table is closed first, so the record is edited through the local
        // table alone.
        FConfig->TConfig.close();
        db::Table t(&FDB->Database, QStringLiteral("CONFIG"));
        t.open();
        t.first();
        t.edit();
        t.fieldByName(QStringLiteral("ISLOGO")).setBoolean(on);
        if (!logo.isNull()) {
            QByteArray bmp;
            QBuffer buffer(&bmp);
            buffer.open(QIODevice::WriteOnly);
            logo.save(&buffer, "BMP");
            t.fieldByName(QStringLiteral("LOGO")).setBytes(bmp);
        }
        t.post();
    }
    // Returns "-" for a missing key, which cannot be confused with a value stored as empty.
    QString ini(const QString &section, const QString &key)
    {
        return plat::IniFile(dir.file(QStringLiteral("Dati.ini")))
            .readString(section, key, QStringLiteral("-"));
    }

    // A page of the frame: header, a heading row with the page box, the grand total box and the
    // company line at the foot, as a document print draws them.
    static void framePage(plat::Canvas &c, const PageStyle &style, int page, bool last)
    {
        const PageUnits u = pageUnits(c, style);
        // The header returns the y where it ends, and the heading row starts there, so the row
        // moves with the header's height, whether text or logo.
        const int y = Intestazione(c, style, companyHeader(FConfig, style), u.Y0);
        fieldBox(c, style, u.M, u.M + 3 * u.U, y, QStringLiteral("Data documento"),
                 QStringLiteral("14/12/2026"));
        pageNumberBox(c, style, u.M + 3 * u.U, u.M + 4 * u.U, y, page);
        plat::CanvasFont big;
        big.size = 12;
        big.bold = true;
        // A page that is not the last shows SEGUE here in place of the amount. Multiplying before
        // dividing keeps the integer arithmetic exact: on a page 7000 high the box starts at 5950.
        totalBox(c, style, u.M + 8 * u.V, u.M + 12 * u.V, u.PH * 85 / 100, QStringLiteral("Totale documento"),
                 QStringLiteral("1.234,56"), last, big);
        c.setFontSize(5);
        // Has to come after Intestazione(), which sets this global line: filled with the company
        // data for a logo header, emptied for a text one, where the header already shows them.
        c.textOut(u.M, u.PH * 95 / 100, RigaIntestazione);
    }
};

} // namespace

TEST_F(StampaTest, TextHeaderLinesAndReturnedY)
{
    // A leftover value, to prove that the text header empties the line and does not merely leave
    // it alone.
    RigaIntestazione = QStringLiteral("stale");
    RecordingCanvas c;
    const int top = 350;
    const int y = PrintIntestazione(FConfig, c, top);
    const RecordedPage &p = c.pages()[0];
    expectGolden(QStringLiteral("foundation/stampa/header-text.txt"), describe(p));
    EXPECT_TRUE(RigaIntestazione.isEmpty());
    // The header leaves its font on the canvas, Arial 10, so code drawing after it starts from
    // there.
    EXPECT_EQ(c.font().name, QStringLiteral("Arial"));
    EXPECT_EQ(c.font().size, 10);

    // Every line centred on a quarter of the page width.
    const int q = c.pageWidth() / 4;
    for (const RecordedText &t : p.texts)
        EXPECT_NEAR(t.x + t.width / 2, q, 1) << t.text.toStdString();

    // The first line stands for the 14-pt steps and the third for the 10-pt ones. Heights are
    // taken from the recorded texts, so the check does not rest on one font's metrics.
    const int th14 = p.texts[0].height;
    const int th10 = p.texts[2].height;
    EXPECT_EQ(y, top + 2 * th14 + 6 * th10); // with telephone and web lines

    // Without telephone, fax, e-mail and web: two 14-pt steps and four 10-pt ones.
    FConfig->RigaTelFax.clear();
    FConfig->RigaWeb.clear();
    RecordingCanvas bare;
    EXPECT_EQ(PrintIntestazione(FConfig, bare, top), top + 2 * th14 + 4 * th10);
    // Five texts against six steps: the returned y leaves one step more than there are texts. The
    // cleared lines are skipped, not drawn as empty strings.
    EXPECT_EQ(bare.pages()[0].texts.size(), 5u);
}

// The line with the tax numbers is drawn at 9 points when it fits its width and at 8 when it does
// not.
TEST_F(StampaTest, TaxLineSizeFollowsItsWidth)
{
    struct Case {
        QString cfRea;
        int points;
    };
    // 3/8 of an A4 page at 600 dpi is about 1,800 pixels; 10-pt Arial is about 40 pixels a letter.
    const Case cases[] = {{QStringLiteral(" - C.F. X"), 9}, {QString(60, QLatin1Char('W')), 8}};
    for (const Case &k : cases) {
        // Changes the ready-made text in the configuration object, so no record has to be edited
        // to get a long line. At about 40 pixels a letter, 60 letters make some 2,400, well over
        // the 1,800 available.
        FConfig->RigaCfRea = k.cfRea;
        RecordingCanvas c;
        PrintIntestazione(FConfig, c, 100);
        // The VAT number and this text must be found as a single string, since the size is chosen
        // for the joined line.
        const RecordedText *tax = c.pages()[0].find(FConfig->RigaPIva + k.cfRea);
        ASSERT_TRUE(tax);
        EXPECT_EQ(tax->font.size, k.points) << k.cfRea.toStdString();
    }
}

TEST_F(StampaTest, LogoHeaderDrawsOnlyTheBoxAndSetsTheCompanyLine)
{
    setLogo(true, solidLogo());
    RecordingCanvas c;
    const int top = 350;
    const int y = PrintIntestazione(FConfig, c, top);
    const RecordedPage &p = c.pages()[0];
    // With the logo on, the company data are not drawn as text in the header; they move to the
    // global line for the foot of the page.
    EXPECT_TRUE(p.texts.empty());
    EXPECT_EQ(RigaIntestazione,
              QStringLiteral("Ferramenta Rossi di Mario Rossi & C. s.n.c. - P.IVA 01234567897 - "
                             "Via Roma, 12 20121 Milano (MI)"));
    const int pw = c.pageWidth();
    const int q = pw / 4;
    // Half the page less a sixth of it gives the box width, and half of that its height. On the
    // 776-pixel preview: 388 - 64 = 324, so l is 162 and the box is 324 by 162.
    const int h = pw / 2 - (pw / 2) / 6;
    const int l = h / 2;
    const int th10 = textHeightAt(c, 10);
    // Centred on a quarter of the page, like the text lines, and starting two 10-pt lines above
    // the given top.
    const QRect box(q - l, top - 2 * th10, 2 * l, l);
    // The order counts: the white fill comes first and the picture goes over it. The other way
    // round the box would end up blank.
    ASSERT_EQ(p.shapes.size(), 2u);
    EXPECT_EQ(p.shapes[0].kind, RecordedShape::Kind::Fill);
    EXPECT_EQ(p.shapes[0].rect, box);
    EXPECT_EQ(p.shapes[0].brush.color, QColor(Qt::white));
    EXPECT_EQ(p.shapes[1].kind, RecordedShape::Kind::Picture);
    EXPECT_EQ(p.shapes[1].rect, box);
    // The picture is recorded at its own 40 by 20 pixels, so fitting it to the box is left to the
    // canvas.
    EXPECT_EQ(p.shapes[1].pictureSize, QSize(40, 20));
    // The returned y is the bottom of the box, so what follows starts right under the logo.
    EXPECT_EQ(y, top - 2 * th10 + l);
    // The canvas brush is the caller's again.
    EXPECT_EQ(c.brush(), plat::CanvasBrush{});

    // The preview: one 10-pt step above Top, and the company line stays as it was.
    RigaIntestazione = QStringLiteral("dalla stampa");
    RecordingCanvas image(QSize(776, 1150), 96);
    const int yp =
        Intestazione(image, PageStyle::preview(), companyHeader(FConfig, PageStyle::preview()), 43);
    const int l2 = (776 / 2 - (776 / 2) / 6) / 2;
    // 43 is the top passed in; less one text line, plus the box height of 162.
    EXPECT_EQ(yp, 43 - textHeightAt(image, 10) + l2);
    EXPECT_EQ(RigaIntestazione, QStringLiteral("dalla stampa"));

    // Without a picture the box is cleared and stays empty.
    setLogo(true);
    // The picture is removed by hand because setLogo() without one leaves the field as it was.
    db::Table t(&FDB->Database, QStringLiteral("CONFIG"));
    t.open();
    t.first();
    t.edit();
    t.fieldByName(QStringLiteral("LOGO")).setBytes({});
    t.post();
    RecordingCanvas empty;
    PrintIntestazione(FConfig, empty, top);
    // A single shape: the white fill is still drawn, and the missing picture is no error.
    ASSERT_EQ(empty.pages()[0].shapes.size(), 1u);
    EXPECT_EQ(empty.pages()[0].shapes[0].kind, RecordedShape::Kind::Fill);
}

// Sets the two sources of the company data against each other. Printing takes them from the stored
// record, the preview from the fields loaded in the configuration object, so a value changed in
// memory alone shows up in the preview and not in print.
TEST_F(StampaTest, PreviewHeaderUsesTheLoadedFieldsAndASmallerFirstLine)
{
    FConfig->Ragione = QStringLiteral("Ragione caricata");
    RecordingCanvas printed;
    PrintIntestazione(FConfig, printed, 100);
    EXPECT_EQ(printed.pages()[0].texts[0].text, QStringLiteral("Ferramenta Rossi"));
    EXPECT_EQ(printed.pages()[0].texts[0].font.size, 14);

    RecordingCanvas image(QSize(776, 1150), 96);
    const PageStyle preview = PageStyle::preview();
    // The style is passed three times and has to be the same one each time: it chooses the data
    // source, the starting y and the font sizes.
    Intestazione(image, preview, companyHeader(FConfig, preview), pageUnits(image, preview).Y0);
    expectGolden(QStringLiteral("foundation/stampa/header-text-preview.txt"), describe(image.pages()[0]));
    const RecordedText &first = image.pages()[0].texts[0];
    EXPECT_EQ(first.text, QStringLiteral("Ragione caricata"));
    EXPECT_EQ(first.font.size, 12);
    EXPECT_TRUE(first.font.bold);
    // The preview's first line sits at 43 although MargSup is 5 here; the test below gets the same
    // 43 with MargSup at 30.
    EXPECT_EQ(first.y, 43);
    EXPECT_NEAR(first.x + first.width / 2, 776 / 4, 1);
}

TEST_F(StampaTest, PageUnitsAndFirstLine)
{
    MargSup = 5;
    // Round page sizes keep the expected numbers easy to check by hand, free of the rounding that
    // a real A4 sheet brings.
    RecordingCanvas tall(QSize(5000, 7000), 600);
    const PageUnits u = pageUnits(tall, PageStyle::printer());
    // MargSup is a percentage of the page height: 5 per cent of 7000 is 350, and the 30 tried
    // further down gives 2100.
    EXPECT_EQ(u.Y0, 350);
    EXPECT_EQ(u.M, 50);
    EXPECT_EQ(u.U, 490);
    EXPECT_EQ(u.V, 408);
    EXPECT_EQ(u.S, 700);
    EXPECT_EQ(u.C, 222);
    MargSup = 30;
    EXPECT_EQ(pageUnits(tall, PageStyle::printer()).Y0, 2100);

    RecordingCanvas image(QSize(776, 1150), 96);
    const PageUnits p = pageUnits(image, PageStyle::preview());
    // MargSup is still 30 at this point, so 43 shows that the preview does not follow the setting.
    EXPECT_EQ(p.Y0, 43);
    EXPECT_EQ(p.M, 20);
    EXPECT_EQ(p.C, 33);
}

TEST_F(StampaTest, BoxesOfTheBoxedPage)
{
    // The same checks run for both styles. Positions inside the boxes are common to them; the
    // corners, the column top and the page caption are read from the style.
    for (const PageStyle &style : {PageStyle::printer(), PageStyle::preview()}) {
        SCOPED_TRACE(style.pageCaption.toStdString());
        RecordingCanvas c;
        c.setFontName(QStringLiteral("Arial"));
        // An unusual size, used by none of the boxes, so the check below can tell whether they put
        // the caller's font back.
        c.setFontSize(11);
        const int th = textHeightAt(c, 10);
        fieldBox(c, style, 100, 900, 1000, QStringLiteral("Data documento"), QStringLiteral("14/12/2026"));
        pageNumberBox(c, style, 900, 1300, 1000, 2);
        plat::CanvasFont big;
        big.size = 12;
        big.bold = true;
        // Two total boxes that differ in the last-page flag and in their y: the one at 1000 must
        // show SEGUE and the one at 2000 the amount.
        totalBox(c, style, 1300, 2300, 1000, QStringLiteral("Totale"), QStringLiteral("99,00"), false, big);
        totalBox(c, style, 1300, 2300, 2000, QStringLiteral("Totale"), QStringLiteral("99,00"), true, big);
        columnBox(c, style, 100, 500, 3000, 4000, QStringLiteral("CODICE"));
        EXPECT_EQ(c.font().size, 11); // the caller's font is kept

        const RecordedPage &p = c.pages()[0];
        // One shape for each of the five boxes, in the order of the calls, so index 0 is the field
        // box and index 4 the column box.
        ASSERT_EQ(p.shapes.size(), 5u);
        // Built from two corner points, which QRect counts as inside: a box from 100 to 900 has
        // its last pixel at 899. It starts 5 pixels above the given y and is two 10-pt lines deep.
        EXPECT_EQ(p.shapes[0].rect, QRect(QPoint(100, 995), QPoint(899, 1000 + 2 * th - 1)));
        EXPECT_EQ(p.shapes[0].ellipseW, style.boxCorner);
        EXPECT_EQ(p.shapes[4].rect.top(), 3000 - style.columnTopAbove);
        EXPECT_EQ(p.shapes[4].ellipseW, style.columnCorner);

        // Captions are put in capitals by the drawing code; the caller passed "Data documento".
        const RecordedText *caption = p.find(QStringLiteral("DATA DOCUMENTO"));
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->font.size, 6);
        // Ten pixels inside the left edge at 100, while the value below ends ten pixels inside the
        // right edge at 900.
        EXPECT_EQ(caption->x, 110);
        EXPECT_EQ(caption->y, 1000);
        const RecordedText *value = p.find(QStringLiteral("14/12/2026"));
        ASSERT_TRUE(value);
        EXPECT_EQ(value->font.size, 10);
        EXPECT_EQ(value->x + value->width, 890);
        // One 10-pt line below the caption, moved up by 5 pixels.
        EXPECT_EQ(value->y, 1000 + th - 5);

        EXPECT_TRUE(p.contains(style.pageCaption));
        EXPECT_TRUE(p.contains(QStringLiteral("2")));
        const RecordedText *segue = p.find(QStringLiteral("SEGUE"));
        ASSERT_TRUE(segue);
        EXPECT_EQ(segue->y, 1000 + th - 5);
        EXPECT_EQ(segue->font.size, 12);
        EXPECT_TRUE(segue->font.bold);
        const RecordedText *total = p.find(QStringLiteral("99,00"));
        ASSERT_TRUE(total);
        // The y proves that the amount found is the one in the last-page box and not in the box at
        // 1000.
        EXPECT_EQ(total->y, 2000 + th - 5);
        EXPECT_EQ(total->x + total->width, 2290);
        const RecordedText *column = p.find(QStringLiteral("CODICE"));
        ASSERT_TRUE(column);
        // A column heading is centred: the middle of 100 and 500 is 300, give or take a pixel of
        // rounding.
        EXPECT_NEAR(column->x + column->width / 2, 300, 1);
    }
    EXPECT_EQ(PageStyle::printer().pageCaption, QStringLiteral("PAGINA N°"));
    EXPECT_EQ(PageStyle::preview().pageCaption, QStringLiteral("PAG. N°"));
}

// Draws a two-page document through the real PDF printing and reads its words back. Page 1 passes
// false for the last page and page 2 true, so SEGUE and the amount have to fall on different
// sheets.
TEST_F(StampaTest, TextHeaderPrintedToPdf)
{
    const QString pdf = dir.file(QStringLiteral("intestazione.pdf"));
    ASSERT_TRUE(
        EseguiStampa(plat::PrintDestination::pdf(pdf), 1, QStringLiteral("Prova"), [](plat::Canvas &c) {
            framePage(c, PageStyle::printer(), 1, false);
            c.newPage();
            framePage(c, PageStyle::printer(), 2, true);
        }));
    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 2u);
    expectGolden(QStringLiteral("foundation/stampa/header-text-pdf.txt"), pdfBoxesText(words));
    EXPECT_TRUE(pageText(words[0]).contains(QStringLiteral("SEGUE")));
    EXPECT_FALSE(pageText(words[0]).contains(QStringLiteral("1.234,56")));
    EXPECT_TRUE(pageText(words[1]).contains(QStringLiteral("1.234,56")));
    EXPECT_TRUE(pageText(words[1]).contains(QStringLiteral("PAGINA N°")));
    // Looked up as a word of its own, because a search through the page's text would also find the
    // 2 inside other numbers.
    EXPECT_TRUE(findWord(words[1], QStringLiteral("2")));
}

TEST_F(StampaTest, LogoHeaderPrintedToPdf)
{
    setLogo(true, solidLogo());
    const QString pdf = dir.file(QStringLiteral("logo.pdf"));
    // Filled inside the drawing callback, since the page width in printer pixels and the text
    // height are known only from the canvas of the job; read again once the job is over.
    QRect box;
    ASSERT_TRUE(
        EseguiStampa(plat::PrintDestination::pdf(pdf), 1, QStringLiteral("Prova"), [&box](plat::Canvas &c) {
            const int top = pageUnits(c, PageStyle::printer()).Y0;
            const int pw = c.pageWidth();
            const int l = (pw / 2 - (pw / 2) / 6) / 2;
            box = QRect(pw / 4 - l, top - 2 * textHeightAt(c, 10), 2 * l, l);
            framePage(c, PageStyle::printer(), 1, true);
        }));
    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 1u);
    expectGolden(QStringLiteral("foundation/stampa/header-logo-pdf.txt"), pdfBoxesText(words));
    // The foot line has to appear on paper: with a logo it is the one place where the company name
    // is printed as text.
    EXPECT_TRUE(pageText(words[0]).contains(QStringLiteral("Ferramenta Rossi di Mario Rossi")));

    // The logo fills its box on the sheet: rasterise at 60 dpi (a tenth of the printer's pixels).
    const peers::Result r = peers::run(
        QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, dir.file(QStringLiteral("logo"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage sheet(dir.file(QStringLiteral("logo.png")));
    ASSERT_FALSE(sheet.isNull());
    const QSize paper = plat::PrintJob::pdfPageSize();
    // The margin between the sheet and the printable area, where the canvas has its origin. The
    // same figure is used across and down, so the test counts on equal left and top margins.
    const int border =
        (sheet.width() * 10 - paper.width()) / 2; // printable area's offset, in sheet pixels x 10
    // 'B' for the logo's blue, 'W' for white paper, '?' otherwise.
    auto at = [&](int x, int y) {
        const QColor c = sheet.pixelColor((x + border) / 10, (y + border) / 10);
        if (c.blue() > 230 && c.red() < 30 && c.green() < 30)
            return 'B';
        return c.red() > 230 && c.green() > 230 && c.blue() > 230 ? 'W' : '?';
    };
    EXPECT_EQ(at(box.center().x(), box.center().y()), 'B');
    // 30 printer pixels are 3 in the picture, enough to stay clear of the blended pixels along the
    // edge of the logo.
    EXPECT_EQ(at(box.left() + 30, box.top() + 30), 'B');
    EXPECT_EQ(at(box.right() - 30, box.bottom() - 30), 'B');
    // White just outside both sides shows that the logo does not spill over its box; together with
    // the blue corners this fixes its width.
    EXPECT_EQ(at(box.left() - 30, box.center().y()), 'W');
    EXPECT_EQ(at(box.right() + 30, box.center().y()), 'W');
}

TEST_F(StampaTest, AskCopieLimitsAndStoresTheAnswer)
{
    struct Case {
        const char *typed; // nullptr: Cancel
        int result;
        const char *stored;
    };
    // In turn: a normal number; 9 lowered to the limit of 5; text that is no number becoming 1; 0
    // and a negative number kept as typed; spaces ignored; Cancel giving 0 and leaving the stored
    // 4 untouched. What is stored is the corrected number, not what was typed.
    const Case cases[] = {{"3", 3, "3"},    {"9", 5, "5"},   {"abc", 1, "1"},  {"0", 0, "0"},
                          {"-2", -2, "-2"}, {" 4 ", 4, "4"}, {nullptr, 0, "4"}};
    QString before = QStringLiteral("1"); // the default prefill
    for (const Case &k : cases) {
        SCOPED_TRACE(k.typed ? k.typed : "Cancel");
        if (k.typed)
            dialogs.expectInput(QStringLiteral("Numero Copie"), QString::fromUtf8(k.typed));
        else
            dialogs.expectCancel(plat::DialogKind::Input, QStringLiteral("Numero Copie"));
        EXPECT_EQ(AskCopie(), k.result);
        const auto &shown = dialogs.shown().back();
        EXPECT_EQ(shown.title, QStringLiteral("Stampa Documento"));
        // The prompt is prefilled with the value stored by the previous round, so each case also
        // checks the one before it.
        EXPECT_EQ(shown.detail, before);
        EXPECT_EQ(ini(QStringLiteral("GENERALI"), QStringLiteral("NUMCOPIE")), QString::fromUtf8(k.stored));
        before = QString::fromUtf8(k.stored);
    }
}

TEST_F(StampaTest, PrinterDialogOnlyWithTheOptionAndCancelAbandons)
{
    const QString pdf = dir.file(QStringLiteral("doc.pdf"));
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    int drawn = 0;
    // Counts its calls, which tells whether the drawing code ran at all, and how many times.
    auto draw = [&drawn](plat::Canvas &c) {
        ++drawn;
        framePage(c, PageStyle::printer(), 1, true);
    };

    // Option off: no dialog, the current printer.
    FConfig->cstampante->setChecked(false);
    std::optional<plat::PrintDestination> d = SceltaStampante();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->pdfFile, pdf);
    EXPECT_TRUE(dialogs.shown().empty());

    // Option on, Cancel: nothing else is asked and nothing printed.
    FConfig->cstampante->setChecked(true);
    dialogs.expectPrint(false);
    // Asks for copies too, but no answer to that prompt is queued: the printer comes first, and
    // cancelling it must end the matter there.
    EXPECT_FALSE(StampaDocumento(QStringLiteral("Prova"), true, draw));
    EXPECT_EQ(drawn, 0);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(dialogs.pending(), 0);

    // Option on, a printer picked: it becomes the current one.
    dialogs.expectPrint(true, QStringLiteral("Ufficio"));
    d = SceltaStampante();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->printer, QStringLiteral("Ufficio"));
    // The choice is kept as the current printer, not just returned, so it also holds for the
    // prints that follow.
    EXPECT_EQ(plat::PrintJob::current().printer, QStringLiteral("Ufficio"));

    // Copies prompt after the printer choice; 0 abandons after it.
    FConfig->cstampante->setChecked(false);
    // The step before left "Ufficio" as the current printer; the PDF has to be set again for there
    // to be a file to read.
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    dialogs.expectInput(QStringLiteral("Numero Copie"), QStringLiteral("0"));
    EXPECT_FALSE(StampaDocumento(QStringLiteral("Prova"), true, draw));
    // Still zero: with 0 copies the printing stops before the drawing code is called.
    EXPECT_EQ(drawn, 0);

    // Two copies: the page frame twice, each copy counting its pages from 1.
    dialogs.expectInput(QStringLiteral("Numero Copie"), QStringLiteral("2"));
    ASSERT_TRUE(StampaDocumento(QStringLiteral("Prova"), true, draw));
    // The drawing code is called once per copy, and both copies go to the same file as consecutive
    // pages.
    EXPECT_EQ(drawn, 2);
    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 2u);
    for (const auto &page : words)
        EXPECT_TRUE(pageText(page).contains(QStringLiteral("PAGINA N° 1")));
}

TEST_F(StampaTest, WithoutPrintersAPdfFileIsAskedFor)
{
    plat::PrintJob::setCurrent(plat::PrintDestination{});
    FConfig->cstampante->setChecked(false);
    dialogs.expectSaveFile(dir.file(QStringLiteral("fattura")));
    std::optional<plat::PrintDestination> d = SceltaStampante();
    ASSERT_TRUE(d);
    // The name was chosen without an extension, and .pdf is added to it.
    EXPECT_EQ(d->pdfFile, dir.file(QStringLiteral("fattura.pdf")));

    dialogs.expectCancel(plat::DialogKind::SaveFile);
    // Cancelling the file dialog gives an empty result, as cancelling the printer dialog does.
    EXPECT_FALSE(SceltaStampante());
}

TEST_F(StampaTest, ADrawingFailureIsShownAndLeavesNoFile)
{
    const QString pdf = dir.file(QStringLiteral("rotto.pdf"));
    dialogs.expectError(QStringLiteral("logo illeggibile"));
    EXPECT_FALSE(
        EseguiStampa(plat::PrintDestination::pdf(pdf), 1, QStringLiteral("Prova"), [](plat::Canvas &c) {
            // Something is drawn before the exception, so the job has already begun when it fails.
            // The error must reach the user with its own text, and no half-made file may remain.
            PrintIntestazione(FConfig, c, 100);
            throw std::runtime_error("logo illeggibile");
        }));
    EXPECT_FALSE(QFile::exists(pdf));

    // The folder "manca" does not exist, so here the failure comes from the destination while the
    // drawing itself is fine.
    const QString folder = dir.file(QStringLiteral("manca/doc.pdf"));
    dialogs.expectError();
    EXPECT_FALSE(EseguiStampa(plat::PrintDestination::pdf(folder), 1, QStringLiteral("Prova"),
                              [](plat::Canvas &c) { PrintIntestazione(FConfig, c, 100); }));
}

namespace {

// The first CUPS queue writing PDF files through the cups-pdf back end, or "" (no CUPS, no queue).
QString cupsPdfQueue()
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-v")});
    // Covers a missing lpstat, one that takes longer than 30 seconds and one that reports an
    // error. All three count as having no queue, and the caller decides whether that is a failure.
    if (!lpstat.waitForStarted() || !lpstat.waitForFinished(30000) || lpstat.exitCode() != 0)
        return {};
    // Multiline, so ^ matches at the start of each line of the list. From "device for PDF:
    // cups-pdf:/" it captures PDF.
    static const QRegularExpression device(QStringLiteral("^device for (\\S+): cups-pdf:/"),
                                           QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = device.match(QString::fromLocal8Bit(lpstat.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1) : QString();
}

// Where cups-pdf writes the files of the user running the tests.
QString cupsPdfFolder()
{
    // Used when the configuration file cannot be read or has no Out line.
    QString out = QStringLiteral("${HOME}/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly))
        for (const QByteArray &line : conf.readAll().split('\n'))
            if (line.startsWith("Out "))
                out = QString::fromLocal8Bit(line.mid(4).trimmed());
    // Replaced at the end, so it works for the default and for a configured path alike: with the
    // home folder /home/test, "Out ${HOME}/stampe" gives /home/test/stampe.
    return out.replace(QStringLiteral("${HOME}"), QDir::homePath());
}

// The pages of a PDF as grey pictures at 100 dpi.
std::vector<QImage> rasterise(const QString &pdf, const QString &prefix)
{
    const peers::Result r = peers::run(QStringLiteral("pdftoppm"),
                                       {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"),
                                        QStringLiteral("-png"), pdf, prefix});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::vector<QImage> pages;
    // Reads prefix-1.png, prefix-2.png and so on until one is missing. pdftoppm pads the numbers
    // with zeros from ten pages up, so this is meant for documents of nine pages at most.
    for (int p = 1;; ++p) {
        const QImage page(QStringLiteral("%1-%2.png").arg(prefix).arg(p));
        if (page.isNull())
            break;
        pages.push_back(page.convertToFormat(QImage::Format_Grayscale8));
    }
    return pages;
}

// The smallest rectangle holding every dark pixel.
QRect inkBox(const QImage &page)
{
    // Starts null, and joining a null rectangle with another gives the other, so the first dark
    // pixel sets the box. A blank page returns the null rectangle, with width and height 0.
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST_F(StampaTest, HeaderPrintedThroughACupsPdfQueue)
{
    const QString queue = cupsPdfQueue();
    // The set-up starts a private queue and names its server; in CI or with a server named, a
    // missing queue is a failure, not a reason to skip.
    if (queue.isEmpty() && (qEnvironmentVariableIsSet("CUPS_SERVER") || qEnvironmentVariableIsSet("CI")))
        FAIL() << "no CUPS queue with the cups-pdf back end on "
               << qEnvironmentVariable("CUPS_SERVER", QStringLiteral("the default server")).toStdString();
    if (queue.isEmpty())
        GTEST_SKIP()
            << "no CUPS queue with the cups-pdf back end: install cups and printer-driver-cups-pdf, start "
               "cupsd and add one with lpadmin -p NAME -E -v cups-pdf:/ (CUPS_SERVER selects the server)";

    auto draw = [](plat::Canvas &c) {
        framePage(c, PageStyle::printer(), 1, false);
        c.newPage();
        framePage(c, PageStyle::printer(), 2, true);
    };
    // The process number makes the title unique to this run. The queue names its file after the
    // title, so the search below cannot pick up a file from an earlier or a parallel run.
    const QString title = QStringLiteral("zest%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(EseguiStampa(plat::PrintDestination::queue(queue), 1, title, draw));

    // The queue works on its own: wait for its file (a minute at most), then read it back.
    const QDir folder(cupsPdfFolder());
    QString printed;
    // 300 turns of 200 ms make the minute.
    for (int i = 0; i < 300 && printed.isEmpty(); ++i) {
        QTest::qWait(200);
        const QStringList found = folder.entryList({title + QStringLiteral("*.pdf")}, QDir::Files);
        // The file can appear before it is complete, so it is accepted only once both pages can be
        // read from it.
        if (!found.isEmpty() && pdfWords(folder.filePath(found.first())).size() == 2)
            printed = folder.filePath(found.first());
    }
    ASSERT_FALSE(printed.isEmpty()) << "nothing written by " << queue.toStdString() << " in "
                                    << folder.path().toStdString();
    const QString kept = dir.file(QStringLiteral("coda.pdf"));
    // Moves the file out of the user's folder so that runs leave nothing there. Copying and
    // removing is the second way, for when the rename fails.
    ASSERT_TRUE(QFile::rename(printed, kept) || (QFile::copy(printed, kept) && QFile::remove(printed)));

    // The queue's filters re-encode the fonts, so its file is compared as pictures with the same
    // pages printed straight to a PDF file: the same ink, in the same places relative to the ink's
    // corner (the printable areas of the two sheets may differ).
    const QString direct = dir.file(QStringLiteral("diretto.pdf"));
    ASSERT_TRUE(EseguiStampa(plat::PrintDestination::pdf(direct), 1, title, draw));
    const std::vector<QImage> got = rasterise(kept, dir.file(QStringLiteral("coda")));
    const std::vector<QImage> want = rasterise(direct, dir.file(QStringLiteral("diretto")));
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(want.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p + 1);
        const QRect a = inkBox(got[p]);
        const QRect b = inkBox(want[p]);
        // One per cent of the width, about 8 pixels at most on an A4 sheet at 100 dpi, allows for
        // altered letter spacing. The height gets just 2 pixels, since lines should not move.
        EXPECT_NEAR(a.width(), b.width(), b.width() / 100);
        EXPECT_NEAR(a.height(), b.height(), 2);
        // Every row of ink (text lines, box edges) at the same height, give or take two pixels; the
        // filters may space the letters within a line a little differently.
        auto inkRow = [](const QImage &img, const QRect &box, int y) {
            // The caller looks up to two rows above and below, so y can fall outside the box at
            // its ends; such rows count as having no ink.
            if (y < 0 || y >= box.height())
                return false;
            for (int x = 0; x < box.width(); ++x)
                if (qGray(img.pixel(box.left() + x, box.top() + y)) < 128)
                    return true;
            return false;
        };
        int rows = 0, unmatched = 0;
        for (int y = 0; y < b.height(); ++y) {
            if (!inkRow(want[p], b, y))
                continue;
            ++rows;
            bool found = false;
            // Tries five rows, from two above to two below, and one with ink is enough.
            for (int d = -2; d <= 2; ++d)
                found = found || inkRow(got[p], a, y + d);
            unmatched += !found;
        }
        // Guards against an empty success: with hardly any ink there would be no unmatched rows
        // either.
        EXPECT_GT(rows, 100);
        // One row in twenty may lack a partner, so 400 rows allow 20. The count goes from the
        // direct print to the queue's; ink that the queue adds is caught by the size of the box
        // alone.
        EXPECT_LE(unmatched, rows / 20) << "rows " << rows;
    }
    // "SEGUE" on the first page and the amount on the last are where their boxes are.
    EXPECT_TRUE(pageText(pdfWords(direct)[0]).contains(QStringLiteral("SEGUE")));
}
