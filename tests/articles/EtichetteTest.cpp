// Article labels: sheets and label-printer pages printed to PDF and read back by pdftoppm +
// zbarimg (every label's barcode, with python-stdnum checking the GS1 check digit) and by
// pdftotext -bbox (each description and price inside its own label); counts, filters, "Azzera"
// and the settings kept in "Dati.ini". (The layout rules on the recording canvas:
// EtichetteLayoutTest.cpp.)

#include "articles/Etichette.h"
#include "../platform/PdfWords.h"
#include "FormInput.h"
#include "GridFit.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "articles/EtichetteStampa.h"
#include "foundation/shared/Routines.h"
#include "platform/DBGrid.h"
#include "platform/IniFile.h"
#include "platform/PrintJob.h"
#include "platform/RecordingCanvas.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <functional>

#include <map>

namespace {

// The PDF page's printable area starts 4 mm in from each edge.
constexpr double BorderMm = 4.0;
// Page positions below are worked out in the print job's own dots and converted from there to
// image pixels or PDF points.
constexpr int Dpi = plat::PrintJob::Dpi;

// The tests fill this by position and leave off the tail, so the order of the fields matters and
// new ones belong at the end, with a default.
struct Articolo {
    QString codedue;
    QString barcode;
    QString descrizione;
    QString etichette; // "" = blank
    double prezzo1 = 10;
    double iva = 22;
    int numfor = 0;
    int numcat = 0;
    // With this set, list 1 shows `przbase1` as typed instead of `prezzo1` plus VAT. For GUANTI
    // NITRILE 7 plus 22% would be 8,54, and the label must show 8,55.
    bool checkiva1 = false;
    double przbase1 = 0;
};

// The picture as the bytes of a BMP file, the form in which it goes into the FOTO field. BMP loses
// nothing, so a pixel read back can be compared exactly.
QByteArray bmp(const QColor &colour)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return bytes;
}

// Python prints "True" followed by a line end, hence the trim. If the script fails there is no
// such output and the digits count as not valid.
bool gs1Valid(const QString &digits)
{
    const peers::Result r = peers::python(
        QStringLiteral("import sys\nfrom stdnum import ean\nprint(ean.is_valid(sys.argv[1]))"), {digits});
    return r.out.trimmed() == "True";
}

// What zbarimg reads in an image: one line per symbol.
QStringList decode(const QImage &img, const QString &file)
{
    EXPECT_TRUE(img.save(file));
    // --raw leaves out the symbol type in front of the digits, and -q keeps the summary away, so
    // what remains is the bare barcode.
    const peers::Result r =
        peers::run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    const QString out = QString::fromUtf8(r.out).trimmed();
    // Splitting an empty text would give a list with one empty string; no symbol has to come back
    // as an empty list, because tests check for that.
    return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

// Draws each page of the PDF as a PNG in `folder` and loads the images into memory. Any other file
// there named pagina*.png would be taken for a page, so the folder should be fresh.
std::vector<QImage> pagesOf(const QString &pdf, const QString &folder, int res)
{
    const QString prefix = folder + QStringLiteral("/pagina");
    const peers::Result r =
        peers::run(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QString::number(res), QStringLiteral("-png"), pdf, prefix});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::vector<QImage> pages;
    // pdftoppm pads its page numbers to equal length, so the order by name is the order of the
    // pages.
    QStringList files = QDir(folder).entryList({QStringLiteral("pagina*.png")}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        pages.emplace_back(folder + QLatin1Char('/') + f);
    return pages;
}

// Keeps the path from article to paper in one place: a test adds articles, opens the form, clicks
// print, then reads the PDF. The form is opened after the articles are written, so it finds them
// in the table.
class EtichetteTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        setConfig({{"RAGIONE", "Ferramenta Rossi"}});
        makeConfig();
        pdf = dir.file(QStringLiteral("etichette.pdf"));
        // Prints go to this file instead of a printer. A test can therefore tell that nothing was
        // printed from the file not being there.
        plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    }
    void TearDown() override
    {
        // The form was built on the database of the base fixture, so it goes before the base is
        // torn down. Deleting a null pointer does nothing, which suits tests that never open the
        // form.
        delete form;
        form = nullptr;
        // The destination is shared by the whole program; without this reset a later test would
        // inherit the path of this one's PDF.
        plat::PrintJob::setCurrent(plat::PrintDestination());
        StartupFixture::TearDown();
    }

    // Writes the articles straight into the table. The code runs on from one call to the next, so
    // a second call in the same test gives no duplicates.
    void aggiungi(const std::vector<Articolo> &articoli)
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        for (const Articolo &a : articoli) {
            t.append();
            t.fieldByName("CODICE").setString(QString::number(++codice));
            t.fieldByName("NUMREG").setInteger(codice);
            t.fieldByName("CODEDUE").setString(a.codedue);
            t.fieldByName("BARCODE").setString(a.barcode);
            t.fieldByName("DESCRIZION").setString(a.descrizione);
            // A blank count is left unwritten rather than set to zero, because the tests tell the
            // two apart.
            if (!a.etichette.isEmpty())
                t.fieldByName("ETICHETTE").setString(a.etichette);
            t.fieldByName("PREZZO1").setFloat(a.prezzo1);
            // Both lists start with the same price; a test that needs them to differ edits the
            // record afterwards.
            t.fieldByName("PREZZO2").setFloat(a.prezzo1);
            t.fieldByName("IVA").setFloat(a.iva);
            t.fieldByName("NUMFOR").setString(QString::number(a.numfor));
            t.fieldByName("NUMCAT").setInteger(a.numcat);
            t.fieldByName("CHECKIVA1").setBoolean(a.checkiva1);
            t.fieldByName("PRZBASE1").setFloat(a.przbase1);
            t.post();
        }
    }

    // With `tutti` true the list opens on all articles, with false on those with a count above
    // zero. The pointer is overwritten here, so a test that opens the form twice deletes the first
    // one itself.
    void apri(bool tutti)
    {
        form = new TFBarcode(&FDB->Database);
        form->Apri(tutti);
    }

    // The ETICHETTE of every article by description, as dbfread reads the file.
    std::map<QString, QString> conteggi()
    {
        // The key is the description, so two articles with the same one would fall together; tests
        // using this give each article its own. A null count becomes an empty string, apart from
        // "0".
        std::map<QString, QString> out;
        for (const auto &v : readDbf(dir.file(QStringLiteral("DATI/ARTICOLI.DBF")))) {
            const QJsonObject o = v.toObject();
            out[o[QStringLiteral("DESCRIZION")].toString()] =
                o[QStringLiteral("ETICHETTE")].isNull()
                    ? QString()
                    : QString::number(o[QStringLiteral("ETICHETTE")].toInt());
        }
        return out;
    }

    QStringList righeInVista()
    {
        QStringList out;
        // Column 2 of the grid is the description. Rows come in the order shown, so one comparison
        // checks both the filter and the sorting.
        for (int r = 0; r < form->g1->model()->rowCount(); ++r)
            out << form->g1->cellText(r, 2);
        return out;
    }

    int codice = 0;
    QString pdf;
    TFBarcode *form = nullptr;
};

// One label's expected place on a sheet: page (0-based), column and row.
struct Posto {
    int pagina, colonna, riga;
    // Needed for use as a map key. Page, then column, then row is also the order in which a sheet
    // is filled.
    bool operator<(const Posto &o) const
    {
        return std::tie(pagina, colonna, riga) < std::tie(o.pagina, o.colonna, o.riga);
    }
};

} // namespace

// The expected place of each label is worked out first, then checked twice: by scanning the bars
// cut out of the page image, and by sorting the PDF's words into the same cells.
TEST_F(EtichetteTest, SheetLabelsScanAndShowTheirTextsAtTheirPlace)
{
    // 3 columns x 8 rows from row 2, column 2: column 2 takes 7 labels, column 3 eight, and the
    // last three go to the first column of a second page.
    aggiungi({{"A1", "871010169326", "VITI ACCIAIO", "4", 10, 22},
              {"A2", "4006381333931", "COLLA RAPIDA", "6", 2.5, 22},
              {"A3", "9638507", "NASTRO TELATO", "5", 4, 10},
              {"A4", "AB-123", "CHIODI ZINCATI", "2", 1, 22},
              {"A5", "5901234123457", "GUANTI NITRILE", "1", 7, 22, 0, 0, true, 8.55},
              {"A6", "4006381333931", "SCARTATO", "-3"},
              {"A7", "4006381333931", "SENZA", ""}});
    apri(true);
    form->nrig->setValue(8);
    form->ncol->setValue(3);
    // The answers count from 1 and are asked in this order, row before column. No expected dialog
    // may be left over after the click, which shows that both questions were asked.
    dialogs.expectInput(QStringLiteral("Riga di partenza"), QStringLiteral("2"))
        .expectInput(QStringLiteral("Colonna di partenza"), QStringLiteral("2"));
    form->bstampaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("(1-8)"));
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("(1-3)"));

    // The list's order is the description's.
    struct Atteso {
        QString barcode, descrizione, prezzo;
        int copie;
    };
    // Twelve digits gain a check digit, 871010169326 becoming 8710101693262, and seven become an
    // EAN-8, 9638507 becoming 96385074. Prices include VAT: 2.5 plus 22% is 3,05 and 4 plus 10% is
    // 4,40. The articles counted -3 and blank are listed on screen but have no place here.
    const std::vector<Atteso> ordine{{"AB-123", "CHIODI ZINCATI", "1,22", 2},
                                     {"4006381333931", "COLLA RAPIDA", "3,05", 6},
                                     {"5901234123457", "GUANTI NITRILE", "8,55", 1},
                                     {"96385074", "NASTRO TELATO", "4,40", 5},
                                     {"8710101693262", "VITI ACCIAIO", "12,20", 4}};
    std::map<Posto, const Atteso *> posti;
    // Answers 2 and 2, counted from 0. The 18 labels then fall as 2 CHIODI and 5 COLLA in the
    // second column; 1 COLLA, 1 GUANTI, 5 NASTRO and 1 VITI in the third; and the last 3 VITI on
    // page two.
    int pagina = 0, colonna = 1, riga = 1;
    for (const Atteso &a : ordine)
        for (int k = 0; k < a.copie; ++k) {
            // The map points into `ordine`, which must stay alive and unchanged while `posti` is
            // used.
            posti[{pagina, colonna, riga}] = &a;
            // The row carries over into the column, and the column into the page. A new page
            // starts from its first column and row, not from the place chosen for the first one.
            if (++riga == 8) {
                riga = 0;
                if (++colonna == 3) {
                    colonna = 0;
                    ++pagina;
                }
            }
        }

    const QSize page = plat::PrintJob::pdfPageSize();
    const int LW = page.width() / 3, LH = page.height() / 8;
    // The margin of 4 mm turned into print dots. Label positions are counted from inside it, while
    // the images and the PDF words are measured from the edge of the paper.
    const double border = BorderMm / 25.4 * Dpi;

    // Every label's bars, cut out of a 300 dpi image of its page.
    constexpr int Res = 300;
    TempFolder images;
    const std::vector<QImage> pages = pagesOf(pdf, images.path(), Res);
    ASSERT_EQ(pages.size(), 2u);
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 8; ++r) {
                SCOPED_TRACE(testing::Message()
                             << "page " << p + 1 << " column " << c + 1 << " row " << r + 1);
                // Adds the margin and then scales from print dots to image pixels; doing it the
                // other way round would add the margin at the wrong scale.
                const auto px = [&](double v) { return int((v + border) * Res / Dpi); };
                // The cell reaches 10 dots further right because columns move on by a little more
                // than a label width. Its bottom stops one pixel short, so that the next row's
                // bars stay out.
                const QRect cell(QPoint(px(LW * c), px(LH * r)),
                                 QPoint(px(LW * (c + 1) + 10), px(LH * (r + 1)) - 1));
                // QImage::copy fills what lies outside the image with blank pixels, so the cell is
                // first clipped to the page.
                const QStringList read = decode(pages[size_t(p)].copy(cell & pages[size_t(p)].rect()),
                                                images.file(QStringLiteral("cella.png")));
                const auto it = posti.find({p, c, r});
                // A place with no label and a label whose code is letters must both scan as
                // nothing. This catches bars printed in the wrong cell as well as bars drawn for
                // AB-123.
                if (it == posti.end() || !BarcodeNumerico(it->second->barcode)) {
                    EXPECT_TRUE(read.isEmpty()) << read.join(QLatin1Char(' ')).toStdString();
                    continue;
                }
                // The comparison is with a list of one, so a second symbol straying into the cell
                // fails too.
                ASSERT_EQ(read, QStringList{it->second->barcode});
                EXPECT_TRUE(gs1Valid(read[0]));
            }

    // Every description and price inside its label; nothing where no label goes.
    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 2u);
    std::map<Posto, QStringList> testi;
    for (int p = 0; p < 2; ++p)
        for (const PdfWord &w : words[size_t(p)]) {
            // pdftotext counts 72 points to the inch from the corner of the paper. The middle of
            // the word is used, so one that slightly overhangs its label's edge still falls in the
            // right cell.
            const double x = (w.xMin + w.xMax) / 2 * Dpi / 72 - border;
            const double y = (w.yMin + w.yMax) / 2 * Dpi / 72 - border;
            testi[{p, int(x / LW), int(y / LH)}] << w.text;
        }
    for (const auto &[posto, parole] : testi) {
        SCOPED_TRACE(testing::Message()
                     << "page " << posto.pagina + 1 << " column " << posto.colonna + 1 << " row "
                     << posto.riga + 1 << ": " << parole.join(QLatin1Char(' ')).toStdString());
        const auto it = posti.find(posto);
        // A cell with words but no expected label means text printed where nothing should be.
        ASSERT_NE(it, posti.end());
        // pdftotext gives single words, so names of two words can be found only after joining. The
        // price and the lettered code are one word each and are looked up whole.
        const QString testo = parole.join(QLatin1Char(' '));
        EXPECT_TRUE(testo.contains(QStringLiteral("Ferramenta Rossi")));
        EXPECT_TRUE(testo.contains(it->second->descrizione));
        EXPECT_TRUE(parole.contains(QStringLiteral("€")));
        EXPECT_TRUE(parole.contains(it->second->prezzo));
        if (!BarcodeNumerico(it->second->barcode)) {
            EXPECT_TRUE(parole.contains(it->second->barcode));
        }
    }
    // The loop above visits just the cells that hold words. Equal sizes show that no expected
    // label was left without text.
    EXPECT_EQ(testi.size(), posti.size());

    // The sheet settings are kept for the next print.
    const plat::IniFile ini(dir.file(QStringLiteral("Dati.ini")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("BARCODE"), QStringLiteral("NUR"), 0), 8);
    EXPECT_EQ(ini.readInteger(QStringLiteral("BARCODE"), QStringLiteral("NUC"), 0), 3);
    // The default "x" tells a stored zero from a key that was never written.
    EXPECT_EQ(ini.readString(QStringLiteral("BARCODE"), QStringLiteral("INR"), QStringLiteral("x")),
              QStringLiteral("0"));
    // Printing keeps the counts.
    EXPECT_EQ(conteggi()[QStringLiteral("VITI ACCIAIO")], QStringLiteral("4"));
}

TEST_F(EtichetteTest, LabelPrinterPagesScanAndShowTheirTexts)
{
    aggiungi({{"A1", "871010169326", "VITI ACCIAIO", "2", 10, 22},
              {"A2", "9638507", "NASTRO TELATO", "1", 4, 10},
              {"A3", "XY-9", "CHIODI ZINCATI", "1", 1, 22},
              {"A4", "4006381333931", "ZERO", "0"}});
    // Opened on positive counts, so ZERO is not listed and gives no page.
    apri(false);
    form->clabel->setChecked(true);
    // isVisibleTo asks whether the panel would show if the form did, so the answer does not depend
    // on the window being on screen. Choosing the label printer hides the sheet settings and makes
    // the photo option available.
    EXPECT_FALSE(form->pfoglio->isVisibleTo(form));
    EXPECT_TRUE(form->cfoto->isEnabled());
    // Without the photo box the price stands to the right of the bars, which is the layout
    // measured below.
    form->cfoto->setChecked(false);
    // Whatever the set-up dialog answers, the print goes on.
    dialogs.expect(plat::DialogKind::PrinterSetup, {}, plat::Answer::Cancel);
    form->bstampaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_TRUE(QFile::exists(pdf));

    struct Pagina {
        QString barcode, descrizione, prezzo;
    };
    // One page per copy in order of description, so VITI ACCIAIO with a count of 2 takes the last
    // two. An empty barcode marks the page where nothing must scan and the code is looked for as
    // text.
    const std::vector<Pagina> attese{{"", "CHIODI ZINCATI", "1,22"},
                                     {"96385074", "NASTRO TELATO", "4,40"},
                                     {"8710101693262", "VITI ACCIAIO", "12,20"},
                                     {"8710101693262", "VITI ACCIAIO", "12,20"}};
    TempFolder images;
    const std::vector<QImage> pages = pagesOf(pdf, images.path(), 150);
    const auto words = pdfWords(pdf);
    ASSERT_EQ(pages.size(), attese.size());
    ASSERT_EQ(words.size(), attese.size());
    // Here everything is measured in points, the unit of pdftotext, so the page width and the
    // margin are both converted.
    const double PW = plat::PrintJob::pdfPageSize().width() * 72.0 / Dpi; // points
    const double border = BorderMm / 25.4 * 72;
    for (size_t p = 0; p < attese.size(); ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p + 1);
        // This name also matches the pattern used by `pagesOf`, so the pages have to be loaded
        // before the first image is written here.
        const QStringList read = decode(pages[p], images.file(QStringLiteral("pagina.png")));
        if (attese[p].barcode.isEmpty()) {
            EXPECT_TRUE(read.isEmpty());
            EXPECT_NE(findWord(words[p], QStringLiteral("XY-9")), nullptr);
        } else {
            ASSERT_EQ(read, QStringList{attese[p].barcode});
            EXPECT_TRUE(gs1Valid(read[0]));
        }
        // The description on the first line, the price right of the bars, the company name
        // centred under them.
        const PdfWord *descr = findWord(words[p], attese[p].descrizione.section(QLatin1Char(' '), 0, 0));
        ASSERT_NE(descr, nullptr);
        EXPECT_NEAR(descr->xMin, border, 3);
        EXPECT_LT(descr->yMin, border + 6);
        const PdfWord *prezzo = findWord(words[p], attese[p].prezzo);
        ASSERT_NE(prezzo, nullptr);
        const PdfWord *euro = findWord(words[p], QStringLiteral("€"));
        ASSERT_NE(euro, nullptr);
        // The bars take 60% of the width, so the price must begin beyond that. On these pages the
        // euro sign follows the amount, while on sheets it comes before, and it ends short of the
        // right margin of an eighteenth.
        EXPECT_GT(prezzo->xMin, border + 0.6 * PW);
        EXPECT_GT(euro->xMin, prezzo->xMax);
        EXPECT_LT(euro->xMax, border + PW - PW / 18 + 2);
        const PdfWord *ditta = findWord(words[p], QStringLiteral("Ferramenta"));
        ASSERT_NE(ditta, nullptr);
        EXPECT_GT(ditta->yMin, descr->yMax);
        // The middle of the company name runs from the left of its first word to the right of its
        // last; it must lie within 3 points of the middle of the printable width.
        EXPECT_NEAR((ditta->xMin + findWord(words[p], QStringLiteral("Rossi"))->xMax) / 2, border + PW / 2,
                    3);
    }
}

TEST_F(EtichetteTest, OnlyPositiveCountsMakeLabels)
{
    // Shown all (as the article archive opens the screen): a negative count neither prints
    // nor cancels a real label out of the total, so the fifth label still opens a second page
    // instead of printing over the first.
    aggiungi({{"A1", "871010169326", "ALFA", "3"},
              {"A2", "4006381333931", "BETA", "-1"},
              {"A3", "9638507", "GAMMA", "2"},
              {"A4", "5901234123457", "DELTA", "0"},
              {"A5", "5901234123457", "EPSILON", ""}});
    apri(true);
    // Two rows by two columns hold four labels. ALFA and GAMMA make 3 + 2 = 5, so a second page is
    // needed; adding in BETA's -1 would give 4 and a single page.
    form->nrig->setValue(2);
    form->ncol->setValue(2);
    EXPECT_EQ(righeInVista().size(), 5);
    dialogs.expectInput(QStringLiteral("Riga"), QStringLiteral("1"))
        .expectInput(QStringLiteral("Colonna"), QStringLiteral("1"));
    form->bstampaClick();
    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 2u);
    // The company name, the euro signs and the prices are passed over, so that what remains on
    // each page is one word per label.
    const QStringList nomi{"ALFA", "BETA", "GAMMA", "DELTA", "EPSILON"};
    std::vector<QStringList> descrizioni(2);
    for (size_t p = 0; p < 2; ++p)
        for (const PdfWord &w : words[p])
            if (nomi.contains(w.text))
                descrizioni[p] << w.text;
    EXPECT_EQ(descrizioni[0], (QStringList{"ALFA", "ALFA", "ALFA", "GAMMA"}));
    EXPECT_EQ(descrizioni[1], (QStringList{"GAMMA"}));

    // Nothing but negative and empty counts: no label, nothing printed.
    QFile::remove(pdf);
    // The search leaves BETA alone in view, and its count is -1. The count of labels follows the
    // rows in view, so the positive counts of ALFA and GAMMA do not help.
    type(form->ecerca, QStringLiteral("BETA"));
    dialogs.expectError(QStringLiteral("Devi specificare il numero di etichette\r(prima colonna a destra)"));
    form->bstampaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(EtichetteTest, PriceOfTheChosenListAndPhoto)
{
    aggiungi({{"A1", "871010169326", "LISTINI", "2", 8.2, 22, 0, 0, true, 10.01}});
    {
        // The block closes this table before the file is opened again below for reading.
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        t.first();
        t.edit();
        // Gives list 2 a price of its own, so the two results cannot be mixed up: 10 plus 22% is
        // 12,20.
        t.fieldByName("PREZZO2").setFloat(10);
        t.fieldByName("FOTO").setBytes(bmp(Qt::red));
        t.post();
    }
    db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
    t.open();
    // List 1 is kept with VAT: the typed 10,01, not 8,20 grossed up to 10,00.
    const std::vector<Etichetta> uno = RaccogliEtichette(t, 1, false);
    ASSERT_EQ(uno.size(), 1u);
    ASSERT_TRUE(uno[0].prezzo.has_value());
    EXPECT_EQ(FormatImporto(false, *uno[0].prezzo), QStringLiteral("10,01"));
    EXPECT_TRUE(uno[0].foto.isNull());
    const std::vector<Etichetta> due = RaccogliEtichette(t, 2, true);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(FormatImporto(false, *due[0].prezzo), QStringLiteral("12,20"));
    EXPECT_EQ(due[0].copie, 2);
    ASSERT_FALSE(due[0].foto.isNull());
    EXPECT_EQ(due[0].foto.pixelColor(5, 5), QColor(Qt::red));
    // List 0 means no price at all: the value is absent, not zero.
    EXPECT_FALSE(RaccogliEtichette(t, 0, false)[0].prezzo.has_value());
}

TEST_F(EtichetteTest, FiltersOrderAndGridCounts)
{
    {
        // The articles refer to these records by number: NUMFOR holds the supplier's CODICE and
        // NUMCAT the category's NUMREG. D0 has category 0, which matches neither category.
        db::Table f(&FDB->Database, QStringLiteral("FORNITOR"));
        f.open();
        for (const auto &[nome, codice] : {std::pair{"Bianchi", 7}, std::pair{"Verdi", 9}}) {
            f.append();
            f.fieldByName("NOME").setString(QLatin1String(nome));
            f.fieldByName("CODICE").setInteger(codice);
            f.post();
        }
        db::Table c(&FDB->Database, QStringLiteral("CATEGOR"));
        c.open();
        for (const auto &[nome, numreg] : {std::pair{"Viteria", 3}, std::pair{"Colle", 4}}) {
            c.append();
            c.fieldByName("NOME").setString(QLatin1String(nome));
            c.fieldByName("NUMREG").setInteger(numreg);
            c.post();
        }
    }
    aggiungi({{"B2", "8001", "VITE 3MM", "2", 1, 22, 7, 3},
              {"A9", "8002", "VITE 5MM", "", 1, 22, 7, 3},
              {"C1", "9001", "COLLA", "1", 1, 22, 9, 4},
              {"D0", "", "L'ARTE DEL LEGNO", "-1", 1, 22, 9, 0}});
    apri(false);
    // Opened on positive counts: the blank VITE 5MM and the -1 of L'ARTE DEL LEGNO stay hidden
    // until `chow` is checked.
    EXPECT_EQ(righeInVista(), (QStringList{"COLLA", "VITE 3MM"}));
    form->chow->setChecked(true);
    EXPECT_EQ(righeInVista(), (QStringList{"COLLA", "L'ARTE DEL LEGNO", "VITE 3MM", "VITE 5MM"}));

    struct Caso {
        QLineEdit *edit;
        QString testo;
        QStringList vista;
    };
    // Each search has its own field: `ecerca` goes by description, `ecodice` by barcode and
    // `ecodedue` by CODEDUE. The apostrophe in "L'A" must be taken as a plain character.
    const std::vector<Caso> ricerche{{form->ecerca, "VITE", {"VITE 3MM", "VITE 5MM"}},
                                     {form->ecerca, "L'A", {"L'ARTE DEL LEGNO"}},
                                     {form->ecodice, "80", {"VITE 3MM", "VITE 5MM"}},
                                     {form->ecodice, "8002", {"VITE 5MM"}},
                                     {form->ecodedue, "C", {"COLLA"}}};
    for (const Caso &c : ricerche) {
        SCOPED_TRACE(c.testo.toStdString());
        type(c.edit, c.testo);
        EXPECT_EQ(righeInVista(), c.vista);
        // Emptied before the next case, otherwise the searches would narrow each other.
        type(c.edit, QString());
    }

    form->cfornitore->setCurrentIndex(form->cfornitore->findText(QStringLiteral("Bianchi")));
    EXPECT_TRUE(form->bclearF->isEnabled());
    EXPECT_EQ(righeInVista(), (QStringList{"VITE 3MM", "VITE 5MM"}));
    // The filters work together: Bianchi supplies just the two VITE and neither is in Colle, so
    // nothing is left. Dropping the supplier then brings back COLLA.
    form->ccategorie->setCurrentIndex(form->ccategorie->findText(QStringLiteral("Colle")));
    EXPECT_TRUE(righeInVista().isEmpty());
    form->bclearFClick();
    EXPECT_FALSE(form->bclearF->isEnabled());
    EXPECT_EQ(righeInVista(), (QStringList{"COLLA"}));
    // The category is cleared from the keyboard instead of by its button; the effect must be the
    // same, with no choice made, the button disabled and all four articles back.
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(form->ccategorie, &backspace);
    EXPECT_EQ(form->ccategorie->currentIndex(), -1);
    EXPECT_FALSE(form->bclearC->isEnabled());
    EXPECT_EQ(righeInVista().size(), 4);

    form->cordine->setCurrentText(QStringLiteral("Codice"));
    // "Codice" sorts by CODEDUE: A9, B2, C1, D0. The running CODICE would have put VITE 3MM first.
    EXPECT_EQ(righeInVista(), (QStringList{"VITE 5MM", "VITE 3MM", "COLLA", "L'ARTE DEL LEGNO"}));
    form->cordine->setCurrentText(QStringLiteral("Barcode"));
    // The article with no barcode comes first, as an empty text sorts before digits.
    EXPECT_EQ(righeInVista(), (QStringList{"L'ARTE DEL LEGNO", "VITE 3MM", "VITE 5MM", "COLLA"}));

    // Only the count is typed in the grid; it is written to the article at once.
    QAbstractItemModel *m = form->g1->model();
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(m->flags(m->index(2, c)) & Qt::ItemIsEditable) << c;
    // Row 2 in barcode order is VITE 5MM, whose count was blank. With 4 it now belongs among the
    // positive counts and stays in view once `chow` is off, while L'ARTE DEL LEGNO with -1 drops
    // out.
    ASSERT_TRUE(m->setData(m->index(2, 4), QStringLiteral("4"), Qt::EditRole));
    form->chow->setChecked(false);
    EXPECT_EQ(righeInVista(), (QStringList{"VITE 3MM", "VITE 5MM", "COLLA"}));
    // Read from the file on disk, so it shows that the new count was saved and not just held in
    // the grid.
    EXPECT_EQ(conteggi()[QStringLiteral("VITE 5MM")], QStringLiteral("4"));
}

TEST_F(EtichetteTest, AzzeraClearsOnlyTheArticlesInView)
{
    aggiungi({{"1", "8001", "VITE 3MM", "2"},
              {"2", "8002", "VITE 5MM", "5"},
              {"3", "9001", "COLLA", "1"},
              {"4", "9002", "DADO", "-2"}});
    apri(false);
    // Narrows the view to two articles; what is outside it must keep its count.
    type(form->ecerca, QStringLiteral("VITE"));
    EXPECT_EQ(form->g1->cellText(0, 4), QStringLiteral("2"));
    form->BtnCancelClick();
    // The cleared articles no longer have a positive count, so the view has to switch to all of
    // them or they would vanish from the list.
    EXPECT_TRUE(form->chow->isChecked());
    EXPECT_TRUE(form->pcerca->isEnabled());
    // Cleared counts are blank, not zero. COLLA was outside the search and keeps its 1; DADO keeps
    // its -2.
    const std::map<QString, QString> attesi{
        {"VITE 3MM", ""}, {"VITE 5MM", ""}, {"COLLA", "1"}, {"DADO", "-2"}};
    EXPECT_EQ(conteggi(), attesi);
    EXPECT_EQ(righeInVista(), (QStringList{"VITE 3MM", "VITE 5MM"}));
    EXPECT_EQ(form->g1->cellText(0, 4), QString());
    EXPECT_EQ(form->g1->cellText(1, 4), QString());
}

TEST_F(EtichetteTest, SettingsReadOnShowAndKeptOnExit)
{
    {
        apri(true);
        // No settings have been written yet, so these are the values the screen starts from.
        EXPECT_EQ(form->nrig->value(), 10);
        EXPECT_EQ(form->ncol->value(), 4);
        EXPECT_EQ(form->IRiga->value(), 0);
        EXPECT_FALSE(form->clabel->isChecked());
        // The photo belongs to the label printer, so it cannot be chosen while sheets are
        // selected.
        EXPECT_FALSE(form->cfoto->isEnabled());
        EXPECT_TRUE(form->pfoglio->isVisibleTo(form));
        EXPECT_EQ(form->CPrezzo->currentText(), QStringLiteral("Listino1"));
        EXPECT_EQ(form->cordine->currentText(), QStringLiteral("Descrizione"));
        // Settings are read when the screen opens, so a new form is needed to see the ones written
        // next.
        delete form;
        form = nullptr;
    }
    writeIni(
        "[BARCODE]\r\nNUR=6\r\nNUC=3\r\nINR=-20\r\n[GENERALI]\r\nLABELS=1\r\nPRNFOTO=1\r\nNUMCOPIE=2\r\n");
    apri(true);
    EXPECT_EQ(form->nrig->value(), 6);
    EXPECT_EQ(form->ncol->value(), 3);
    // The row space may be negative, which moves the rows closer together.
    EXPECT_EQ(form->IRiga->value(), -20);
    EXPECT_TRUE(form->clabel->isChecked());
    EXPECT_TRUE(form->cfoto->isChecked());
    EXPECT_TRUE(form->cfoto->isEnabled());
    EXPECT_FALSE(form->pfoglio->isVisibleTo(form));

    form->cfoto->setChecked(false);
    form->nrig->setValue(12); // kept only by a sheet print
    // Leaving saves the choice of printer and photo, hides the form and closes its table, but does
    // not delete it; that is left to TearDown.
    form->BUscitaClick();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->TArticoli.active());
    const plat::IniFile ini(dir.file(QStringLiteral("Dati.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("GENERALI"), QStringLiteral("LABELS"), {}), QStringLiteral("1"));
    // The file said 1 and the box was then unchecked, so the 0 shows that leaving wrote it.
    // NUMCOPIE, which the test does not touch, must come through as it was.
    EXPECT_EQ(ini.readString(QStringLiteral("GENERALI"), QStringLiteral("PRNFOTO"), {}), QStringLiteral("0"));
    EXPECT_EQ(ini.readString(QStringLiteral("GENERALI"), QStringLiteral("NUMCOPIE"), {}),
              QStringLiteral("2"));
    // Still the 6 from the file: the 12 typed above was not followed by a print.
    EXPECT_EQ(ini.readInteger(QStringLiteral("BARCODE"), QStringLiteral("NUR"), 0), 6);
}

TEST_F(EtichetteTest, CancelStopsTheSheetPrint)
{
    aggiungi({{"1", "8710101693262", "VITE 3MM", "2"}});
    apri(false);
    // Set so that there is something new to save. If a cancelled print saved its settings, NUR
    // would appear in the file.
    form->nrig->setValue(7);
    FConfig->cstampante->setChecked(true); // "Scelta della Stampante": the print dialog first
    // One case for each place where the user can back out: the print dialog, the row and the
    // column. They are functions so that each case's dialogs are queued just before its own click
    // and not all at once.
    const std::vector<std::function<void()>> annulla{
        [this] { dialogs.expectPrint(false); },
        [this] {
            dialogs.expectPrint(true, QStringLiteral("Etichette"))
                .expectCancel(plat::DialogKind::Input, QStringLiteral("Riga di partenza"));
        },
        [this] {
            dialogs.expectPrint(true, QStringLiteral("Etichette"))
                .expectInput(QStringLiteral("Riga di partenza"), QStringLiteral("1"))
                .expectCancel(plat::DialogKind::Input, QStringLiteral("Colonna di partenza"));
        }};
    for (size_t i = 0; i < annulla.size(); ++i) {
        SCOPED_TRACE(i);
        annulla[i]();
        form->bstampaClick();
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_FALSE(QFile::exists(pdf));
        // The test is that the key does not exist, because a value compared with a default could
        // not tell unset from equal.
        EXPECT_FALSE(plat::IniFile(dir.file(QStringLiteral("Dati.ini")))
                         .valueExists(QStringLiteral("BARCODE"), QStringLiteral("NUR")));
        // The search panel must be usable again after a cancel, and the next round of the loop
        // prints from the same form.
        EXPECT_TRUE(form->pcerca->isEnabled());
    }
}

namespace {

// On an 800 x 600 screen every caption of the label screen is whole, the two-line ones ("Numero
// Colonne", "Spazio tra righe") included, and its buttons stand inside it.
TEST_F(EtichetteTest, EveryCaptionIsWholeAtEightHundredPixels)
{
    apri(false);
    form->resize(796, 540);
    // Lets the layout take up the new size before anything is measured.
    QCoreApplication::processEvents();
    int lette = 0;
    for (const QLabel *l : form->findChildren<QLabel *>()) {
        // Hidden and empty labels have no caption to measure, and those holding a picture are not
        // text.
        if (!l->isVisible() || l->text().isEmpty() || !l->pixmap().isNull())
            continue;
        // The caption as drawn: its letter's "&" is an underline, not a character.
        const QRect testo = l->fontMetrics().boundingRect(QRect(0, 0, 10000, 10000),
                                                          Qt::AlignLeft | Qt::TextShowMnemonic, l->text());
        const QString mostrato = QString(l->text()).remove(QLatin1Char('&'));
        EXPECT_LE(testo.width(), l->contentsRect().width()) << l->text().toStdString();
        EXPECT_LE(testo.height(), l->contentsRect().height()) << l->text().toStdString();
        // Position within the form, not within the label's own panel, so a panel that sticks out
        // is noticed too.
        const QPoint a = l->mapTo(form, QPoint(0, 0));
        EXPECT_GE(a.x(), 0) << l->text().toStdString();
        EXPECT_LE(a.x() + l->width(), form->width()) << l->text().toStdString();
        // Counts the captions named above, so the test fails if one of them is hidden or renamed
        // instead of passing without having measured it.
        lette += mostrato.contains(QLatin1String("Colonne")) || mostrato.contains(QLatin1String("tra righe"));
    }
    EXPECT_EQ(lette, 2);
    for (const QToolButton *b : {form->bstampa, form->BUscita}) {
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        EXPECT_LE(b->mapTo(form, QPoint(b->width(), 0)).x(), form->width()) << b->text().toStdString();
    }
}

// The label screen at 800 x 600 over a shop's articles: codes as long as their columns hold and,
// past the first screenful, descriptions of 100 and 50 characters, a category of 30 and a count
// of five digits. Scrolled to the end with the keys, every code and count reads whole; the
// descriptions and categories take the room the codes and counts leave, a text cut only where
// the codes keep no more than they need (an EAN-13 in the grid's own type), and then whole when
// pointed at.
TEST_F(EtichetteTest, EveryArticleReadsWholeScrolledToTheEndAtEightHundredPixels)
{
    // Exactly n characters, ending in X so that the text never ends in a space. The phrase has 48,
    // so for 50 it is repeated to 96, cut to 49 and given its X.
    const auto lunga = [](int n) {
        QString s;
        while (s.size() < n)
            s += QStringLiteral("LAMPADINA ALOGENA A TESTA SVASATA ATTACCO GU5.3 ");
        s.truncate(n - 1);
        return s + QStringLiteral("X");
    };
    std::vector<Articolo> articoli;
    // Forty short rows whose names sort before LAMPADINA, so the two long articles land at the
    // bottom of the list. The barcodes have 13 digits, from 8000000010010 to 8000000010049.
    for (int i = 0; i < 40; ++i)
        articoli.push_back({QStringLiteral("A%1").arg(i), QStringLiteral("80000000100%1").arg(10 + i),
                            QStringLiteral("ANCORA A MURO 8X%1").arg(40 + i), QStringLiteral("2")});
    articoli.push_back({QStringLiteral("CODICE-LUNGO-A-20-CH"), QStringLiteral("80000000000000000001"), lunga(100),
                        QStringLiteral("99999")});
    articoli.push_back({QStringLiteral("CODICE-LUNGO-B-20-CH"), QStringLiteral("80000000000000000002"), lunga(50),
                        QStringLiteral("12345")});
    aggiungi(articoli);
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        // `aggiungi` does not write the category, so it is filled in here: 30 characters for the
        // two long articles and a short one for the others.
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t.fieldByName("CATEGORIA")
                .setString(t.fieldByName("DESCRIZION").asString().size() >= 50
                               ? QStringLiteral("UTENSILERIA ELETTRICA DA BANCO")
                               : QStringLiteral("FERRAMENTA"));
            t.post();
        }
    }
    apri(true);
    form->resize(796, 540);
    QCoreApplication::processEvents();
    plat::DBGrid *g = form->g1;
    const int righe = g->model()->rowCount();
    // The forty short articles and the two long ones, with none filtered out.
    ASSERT_EQ(righe, 42);
    int lunghe = -1;
    // Stops at the first long description. With the list in order of description, the other one is
    // right after it.
    for (int r = 0; r < righe && lunghe < 0; ++r)
        if (g->cellText(r, 2).size() >= 50)
            lunghe = r;
    // The row at the bottom edge of the view is the last one visible. If the long rows were
    // already in sight, scrolling would prove nothing.
    ASSERT_GT(lunghe, g->rowAt(g->viewport()->height() - 1)) << "the long descriptions start out of view";
    g->setFocus();
    // Ctrl+End goes to the last row, and the grid needs the focus first. The check after it makes
    // sure that the last row really stands at the bottom edge.
    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(g->rowAt(g->viewport()->height() - 1), righe - 1);
    TitoliInteri(g);
    // The columns together must not be wider than the view, otherwise part of a row would be
    // reachable only by scrolling sideways.
    EXPECT_LE(FineColonne(g), g->viewport()->width());
    EXPECT_LE(g->mapTo(form, QPoint(g->width(), 0)).x(), form->width());
    // Columns 2 and 3, description and category, are the ones where a cut is allowed. The thirteen
    // zeros stand for the width of an EAN-13, the least that column 0 has to keep.
    CelleIntere(g, {2, 3}, {{0, QStringLiteral("0000000000000")}});
    // The 50 characters and the categories read whole.
    for (int r = 0; r < righe; ++r)
        if (g->cellText(r, 2).size() <= 50) {
            EXPECT_LE(SpazioCella(g, r, 2), g->columnWidth(2)) << g->cellText(r, 2).toStdString();
            EXPECT_LE(SpazioCella(g, r, 3), g->columnWidth(3)) << g->cellText(r, 3).toStdString();
        }
}

} // namespace
