// Article labels laid out on the recording canvas: labels fill columns then pages from the chosen
// start, lettered barcodes print as text, long names are cut to the label, and the label printer
// puts the photo beside the barcode and the price under it.
#include "articles/Etichette.h"
#include "../platform/PdfWords.h"
#include "FormInput.h"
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
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <functional>

#include <map>

namespace {

// Each label carries one copy, so `quante` is also the number of labels printed unless a test
// changes `copie`. The descriptions D1, D2 and so on let a test find one label by its text.
std::vector<Etichetta> etichette(int quante, const QString &barcode = QStringLiteral("871010169326"))
{
    std::vector<Etichetta> out;
    for (int i = 1; i <= quante; ++i) {
        Etichetta e;
        e.barcode = barcode;
        e.descrizione = QStringLiteral("D%1").arg(i);
        e.prezzo = 12.2;
        e.copie = 1;
        out.push_back(e);
    }
    return out;
}

// A label's page (counted from 0) and the position of its first text. The equality compares whole
// lists of places, and the stream operator makes a failed comparison readable.
struct Origine {
    int pagina, x, y;
    bool operator==(const Origine &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Origine &o)
{
    return os << "page " << o.pagina << " (" << o.x << ", " << o.y << ")";
}

// Where each label starts: the company name is its first text.
std::vector<Origine> origini(const plat::RecordingCanvas &canvas)
{
    std::vector<Origine> out;
    // Pages and texts are walked in the order they were recorded, so the result is in print order
    // and repeated or missing labels show up in the comparison.
    for (size_t p = 0; p < canvas.pages().size(); ++p)
        for (const plat::RecordedText &t : canvas.pages()[p].texts)
            if (t.text == QStringLiteral("Ferramenta Rossi"))
                out.push_back({int(p), t.x, t.y});
    return out;
}

} // namespace

TEST(EtichetteFoglio, LabelsFillColumnsThenPages)
{
    struct Caso {
        const char *nome;
        int righe, colonne;
        QString riga, colonna; // the answers typed
        int spazio, quante;
        int pagine;
    };
    const std::vector<Caso> casi{
        {"row 3 of the second column", 10, 4, "3", "2", 0, 12, 1},
        {"start row past the sheet prints from the last row", 10, 4, "12", "1", 0, 3, 1},
        {"a full sheet and no empty page after it", 10, 3, "1", "1", 0, 30, 1},
        {"one more label opens a page", 10, 3, "1", "1", 0, 31, 2},
        {"space between rows, first printed row included", 5, 2, "2", "1", 20, 6, 1},
        {"answers that are no number count as 1", 4, 2, "x", "-2", 0, 9, 2},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        plat::RecordingCanvas canvas;
        FoglioEtichette f;
        f.righe = c.righe;
        f.colonne = c.colonne;
        // The typed answer counts from 1 and the sheet from 0. "12" on 10 rows is held to 10 and
        // becomes row 9, while "x" counts as 1 and becomes row 0.
        f.rigaPartenza = PosizionePartenza(c.riga, c.righe) - 1;
        f.colonnaPartenza = PosizionePartenza(c.colonna, c.colonne) - 1;
        f.spazioRighe = c.spazio;
        f.ragione = QStringLiteral("Ferramenta Rossi");
        StampaFoglio(canvas, f, etichette(c.quante));
        ASSERT_EQ(int(canvas.pages().size()), c.pagine);

        // Whole-number division, as label edges are whole pixels; the expected places below build
        // on these sizes.
        const int LW = canvas.pageWidth() / c.colonne, LH = canvas.pageHeight() / c.righe;
        std::vector<Origine> attese;
        // Slots are numbered down a column, then across, then on to the next page. Row 3 of column
        // 2 with 10 rows gives 1 * 10 + 2 = 12, so twelve labels take slots 12 to 23: eight in the
        // second column and four in the third.
        int slot = f.colonnaPartenza * c.righe + f.rigaPartenza;
        for (int k = 0; k < c.quante; ++k, ++slot) {
            const int pagina = slot / (c.righe * c.colonne);
            const int colonna = slot % (c.righe * c.colonne) / c.righe;
            const int riga = slot % c.righe;
            // Each column moves on by a label width and 5 pixels.
            const int prima = pagina == 0 ? f.colonnaPartenza : 0;
            // Page one starts at its own column, later pages at the left edge. Starting from the
            // second column, the first label is at LW + 5 and the one in the next column at 2 * LW
            // + 10.
            const int x = (pagina == 0 ? LW * prima + 5 : 5) + (colonna - prima) * (LW + 5);
            // The row space is multiplied by the row's place on the sheet, not by the rows printed
            // so far. Starting at row 2 with a space of 20, the first label is already at LH + 25.
            attese.push_back({pagina, x, LH * riga + 5 + c.spazio * riga});
        }
        EXPECT_EQ(origini(canvas), attese);
    }
}

TEST(EtichetteFoglio, StartPlaceAnswers)
{
    // Spaces around a number are ignored, and a number past the maximum becomes the maximum. Zero,
    // negatives, words, an empty answer and the decimal "2,5" give 1.
    const std::vector<std::tuple<QString, int, int>> casi{{"1", 10, 1}, {" 3 ", 10, 3}, {"12", 10, 10},
                                                          {"0", 10, 1}, {"-4", 10, 1},  {"due", 10, 1},
                                                          {"", 5, 1},   {"2,5", 5, 1}};
    for (const auto &[risposta, massimo, posto] : casi)
        EXPECT_EQ(PosizionePartenza(risposta, massimo), posto) << risposta.toStdString();
}

TEST(EtichetteFoglio, LetteredBarcodeIsPrintedAsText)
{
    plat::RecordingCanvas canvas;
    FoglioEtichette f;
    f.ragione = QStringLiteral("Ferramenta Rossi");
    std::vector<Etichetta> v = etichette(1, QStringLiteral("AB12X"));
    // One entry with three copies must give three labels on the sheet, hence the count of three
    // below.
    v[0].copie = 3;
    StampaFoglio(canvas, f, v);
    ASSERT_EQ(canvas.pages().size(), 1u);
    int volte = 0;
    for (const plat::RecordedText &t : canvas.pages()[0].texts)
        if (t.text == QStringLiteral("AB12X")) {
            ++volte;
            EXPECT_EQ(t.font.size, 12);
        }
    EXPECT_EQ(volte, 3);
    EXPECT_TRUE(canvas.pages()[0].shapes.empty()); // no bars
    EXPECT_TRUE(canvas.pages()[0].contains(QStringLiteral("€ 12,20")));
}

TEST(EtichetteFoglio, LongNamesAreCutToTheLabel)
{
    plat::RecordingCanvas canvas;
    FoglioEtichette f;
    f.colonne = 5;
    f.ragione =
        QStringLiteral("Ferramenta e Colorificio Rossi Mario di Rossi Giuseppe & Figli s.n.c. Milano");
    std::vector<Etichetta> v = etichette(1);
    // A hundred of the widest letter cannot fit a fifth of the page, so the description has to be
    // cut.
    v[0].descrizione = QString(100, QLatin1Char('W'));
    StampaFoglio(canvas, f, v);
    const int LW = canvas.pageWidth() / 5;
    for (const plat::RecordedText &t : canvas.pages()[0].texts) {
        // Texts of size 8 are held to the label width less a fifteenth; other sizes are passed
        // over. Cutting must still leave something to read.
        if (t.font.size == 8) {
            EXPECT_LE(t.width, LW - LW / 15) << t.text.toStdString();
            EXPECT_FALSE(t.text.isEmpty());
        }
    }
}

TEST(EtichetteEtichettatrice, PhotoBoxBesideTheBarcodeAndPriceUnderIt)
{
    plat::RecordingCanvas canvas(QSize(1200, 700), 600);
    Etichettatrice s;
    s.ragione = QStringLiteral("Ferramenta Rossi");
    s.foto = true;
    std::vector<Etichetta> v = etichette(2);
    // The photo is 40 by 30, the same 4:3 shape as its box, so it is expected to fill the box with
    // no empty strip.
    v[0].foto = QImage(40, 30, QImage::Format_RGB32);
    v[0].foto.fill(Qt::red);
    StampaEtichettatrice(canvas, s, v);
    ASSERT_EQ(canvas.pages().size(), 2u);

    // The bars take 60% of the 1200 pixel width, 720, and their height is 35% of that: H = 252.
    const int d = 1200, H = int(std::lround(0.35 * std::lround(0.6 * d)));
    const plat::RecordedText *descr = canvas.pages()[0].find(QStringLiteral("D1"));
    ASSERT_NE(descr, nullptr);
    EXPECT_EQ(descr->x, 0);
    EXPECT_EQ(descr->y, 0);
    const int t = descr->height;
    // The box is as high as the bars plus one text line, and a third wider than high. If a text
    // line were 18 high, c = 270, e = 360, a = 1200 - 360 - 60 = 780 and y = 28.
    const int c = H + t, e = c * 4 / 3, a = d - e - c * 4 / 18, y = t + 10;
    bool frame = false, picture = false;
    for (const plat::RecordedShape &sh : canvas.pages()[0].shapes) {
        if (sh.kind == plat::RecordedShape::Kind::Rectangle && sh.rect.left() == a - 2)
            frame = sh.rect.top() == y;
        if (sh.kind == plat::RecordedShape::Kind::Picture) {
            picture = true;
            // QRect includes both corner points, so these corners enclose exactly e by c pixels.
            // With the same 18 pixel line they run from (782, 31) to (1141, 300), which is 360 by
            // 270.
            EXPECT_EQ(sh.rect, QRect(QPoint(a + 2, y + 3), QPoint(a + e + 1, y + c + 2)));
        }
    }
    EXPECT_TRUE(frame);
    EXPECT_TRUE(picture);
    const plat::RecordedText *prezzo = canvas.pages()[0].find(QStringLiteral("12,20 €"));
    ASSERT_NE(prezzo, nullptr);
    EXPECT_EQ(prezzo->x, 0);
    EXPECT_EQ(prezzo->y, y + H + 10);
    // The second article has no photo: its box is there, empty.
    for (const plat::RecordedShape &sh : canvas.pages()[1].shapes)
        EXPECT_NE(sh.kind, plat::RecordedShape::Kind::Picture);
}
