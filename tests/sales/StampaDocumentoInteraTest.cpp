// The sales documents with the longest texts and figures their columns hold, printed from the editor
// and drawn for the preview: every text whole, inside the page and its column, none over another,
// none smaller than 6 points.

#include "../platform/PdfColumns.h"
#include "StampaDocumentoFixture.h"

#include <QRect>
#include <QRegularExpression>

#include <cmath>

namespace {

const QString NomeLungo = QStringLiteral("FERRAMENTA E COLORIFICIO DEL CORSO GARIBALDI SRL"); // 48
const QString Reparto = QStringLiteral("UFFICIO ACQUISTI E AMMINISTRAZIONE MAGAZZINO NORD");  // 50
const QString CodiceLungo = QStringLiteral("CODFORN00000001");                                // 15
const QString PrezzoLungo = QStringLiteral("234.567.890,12");

// The page of `pdf` in points, as pdfinfo reads it.
QSizeF paginaPdf(const QString &pdf)
{
    const peers::Result info = peers::run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpression size(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
    const QRegularExpressionMatch m = size.match(QString::fromUtf8(info.out));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// What a reader finds wrong with drawn texts: one off the page, two over each other, one below
// 6 points (on a canvas of `dpi`).
QStringList testiSbagliati(const plat::RecordedPage &p, QSize pagina, int dpi, int minimo = 6)
{
    QStringList out;
    std::vector<const plat::RecordedText *> testi;
    for (const plat::RecordedText &t : p.texts)
        if (!t.text.trimmed().isEmpty())
            testi.push_back(&t);
    for (const plat::RecordedText *t : testi) {
        if (t->x < 0 || t->x + t->width > pagina.width() || t->y < 0 || t->y + t->height > pagina.height())
            out << QStringLiteral("\"%1\" off the page").arg(t->text);
        if (t->font.size < minimo)
            out << QStringLiteral("\"%1\" at %2 points").arg(t->text).arg(t->font.size);
    }
    // The ink of a line is about its upper three quarters: the font's full height reaches into
    // the next line's, as a printed line does.
    const auto inchiostro = [](const plat::RecordedText *t) {
        return QRect(t->x, t->y + t->height / 8, t->width, t->height * 3 / 4);
    };
    for (size_t i = 0; i < testi.size(); ++i)
        for (size_t j = i + 1; j < testi.size(); ++j)
            if (inchiostro(testi[i]).intersects(inchiostro(testi[j])))
                out << QStringLiteral("\"%1\" over \"%2\"").arg(testi[i]->text, testi[j]->text);
    Q_UNUSED(dpi);
    return out;
}

// The line table's columns of a page, as the layout places them: code, description, unit,
// quantity, then with prices price, discount, amount and VAT.
std::vector<int> bordiColonne(const PageUnits &u, bool anteprima, bool prezzi)
{
    const int C = u.C;
    std::vector<int> larghezze{3 * C + C / 3, prezzi ? 10 * C : 12 * C, C, 2 * C - C / 3};
    if (prezzi)
        larghezze.insert(larghezze.end(),
                         {2 * C, C, anteprima ? 2 * C + C / 4 : 2 * C, anteprima ? C - C / 4 : C});
    std::vector<int> bordi{prezzi ? u.M : 2 * u.M};
    for (const int w : larghezze)
        bordi.push_back(bordi.back() + w);
    return bordi;
}

} // namespace

class StampaDocumentoIntera : public StampaDocumentoTest {
  protected:
    // An invoice for a customer whose name and second line fill their cells, with a line of the
    // longest supplier code, a nine-digit price and a unit of five characters.
    void fatturaLunga()
    {
        {
            db::Table c(&FDB->Database, QStringLiteral("CLIENTI"), QStringLiteral("CODICE"));
            c.open();
            ASSERT_TRUE(c.findKey(5));
            c.edit();
            c["NOME"].setString(NomeLungo);
            c["CLIENT1"].setString(Reparto);
            c["ADDRESS"].setString(QStringLiteral("VIA DEI MILLE ANGOLO CORSO VITTORIO EMAN. 123"));
            c.post();
        }
        apri(0);
        scegliCliente(NomeLungo);
        FVendPage = page;
        db::Table &e = page->TElementi;
        e.first();
        e.edit();
        e["BARCODE"].setString(CodiceLungo);
        e["CODEDUE"].setString(CodiceLungo);
        e["DESCRIZION"].setString(QStringLiteral("TRAPANO"));
        e["MISURA"].setString(QStringLiteral("CONF."));
        e["QUANTITA"].setFloat(1);
        e["PREZZO"].setFloat(234567890.12);
        e["IVA"].setFloat(22);
        e.post();
        e.first();
        page->RecalcTable();
    }
};

TEST_F(StampaDocumentoIntera, InvoiceWithLongCodeNameAndNineDigitPricePrintsEveryTextWhole)
{
    fatturaLunga();
    stampa();
    const auto pagine = pdfWords(pdf);
    ASSERT_EQ(pagine.size(), 1u);
    const std::vector<PdfWord> &parole = pagine[0];
    const QString tutto = pageText(parole);
    for (const QString &intero :
         {CodiceLungo, QStringLiteral("TRAPANO"), QStringLiteral("CONF."), PrezzoLungo})
        EXPECT_TRUE(findWord(parole, intero)) << intero.toStdString() << " in " << tutto.toStdString();
    for (const QString &riga : {NomeLungo, Reparto})
        EXPECT_TRUE(tutto.contains(riga)) << riga.toStdString() << " in " << tutto.toStdString();

    const QSizeF foglio = paginaPdf(pdf);
    ASSERT_GT(foglio.width(), 0);
    for (const PdfWord &w : parole)
        EXPECT_TRUE(w.xMin >= 0 && w.xMax <= foglio.width() && w.yMin >= 0 && w.yMax <= foglio.height())
            << "\"" << w.text.toStdString() << "\" off the page (" << w.xMin << " - " << w.xMax << ")";
    for (const QString &e : overlappingWords(parole))
        ADD_FAILURE() << e.toStdString();

    // The line's texts each inside its column, from the line table's captions down.
    plat::RecordingCanvas misura(plat::PrintJob::pageSize(plat::PrintDestination::pdf(pdf), false), 600);
    const PageUnits u = pageUnits(misura, PageStyle::printer());
    const std::vector<PdfColumn> colonne =
        pdfColumns(bordiColonne(u, false, true), pdfLeftMargin(pdf, misura.pageWidth()));
    const PdfWord *codice = findWord(parole, QStringLiteral("DESCRIZIONE"));
    ASSERT_TRUE(codice);
    std::vector<PdfWord> riga;
    for (const PdfWord &w : parole)
        if (w.yMin > codice->yMax && std::abs(w.yMin - codice->yMax) < 40)
            riga.push_back(w);
    EXPECT_GE(riga.size(), 5u) << pageText(riga).toStdString();
    for (const QString &e : wordsOutOfTheirColumns(riga, colonne, codice->yMax, 1e9))
        ADD_FAILURE() << e.toStdString();
}

TEST_F(StampaDocumentoIntera, PreviewOfTheSameInvoiceKeepsEveryTextWholeInsideItsColumn)
{
    fatturaLunga();
    const std::vector<plat::RecordedPage> pagine = anteprima();
    ASSERT_EQ(pagine.size(), 1u);
    const plat::RecordedPage &p = pagine[0];
    for (const QString &e : testiSbagliati(p, QSize(776, 1150), 96))
        ADD_FAILURE() << e.toStdString();
    plat::RecordingCanvas c(QSize(776, 1150), 96);
    const bool prezzi = page->DocumentoDaStampare(PageStyle::preview()).prezzi;
    const std::vector<int> bordi = bordiColonne(pageUnits(c, PageStyle::preview()), true, prezzi);
    struct Atteso {
        QString testo;
        int colonna;
    };
    std::vector<Atteso> attesi{
        {CodiceLungo, 0}, {QStringLiteral("TRAPANO"), 1}, {QStringLiteral("CONF."), 2}};
    if (prezzi)
        attesi.push_back({PrezzoLungo, 4});
    for (const Atteso &a : attesi) {
        const plat::RecordedText *t = p.find(a.testo);
        ASSERT_TRUE(t) << a.testo.toStdString();
        EXPECT_GE(t->x, bordi[size_t(a.colonna)]) << a.testo.toStdString();
        EXPECT_LE(t->x + t->width, bordi[size_t(a.colonna) + 1]) << a.testo.toStdString();
    }
    for (const QString &riga : {NomeLungo, Reparto}) {
        const plat::RecordedText *t = p.find(riga);
        ASSERT_TRUE(t) << riga.toStdString();
        EXPECT_LE(t->x + t->width, 776) << riga.toStdString();
    }
}
