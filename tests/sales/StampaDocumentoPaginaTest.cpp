// The sales documents' page layout as drawn on the recording canvas: descriptions wrapped into
// their column, the footer's expenses, VAT slots, instalments and carrier, the heading on every
// page, and the quote without prices.

#include "StampaDocumentoFixture.h"

#include <functional>

namespace {

DocumentoStampa fattura(int righe)
{
    DocumentoStampa d;
    d.titolo = QStringLiteral("FATTURA IMMEDIATA");
    d.cliente = QStringLiteral("ROSSI MARIO");
    d.numero = QStringLiteral("15/A");
    d.bancaCaption = QStringLiteral("BANCA");
    d.impospe = QStringLiteral("22");
    d.spesei = 2;
    d.speset = 10;
    d.consegna = QStringLiteral("Mittente");
    d.annotazione = QStringLiteral("Nota");
    d.vettore = QStringLiteral("Corriere Espresso");
    d.totale = 123.45;
    for (int i = 1; i <= righe; ++i)
        d.righe.push_back({QStringLiteral("C%1").arg(i), QStringLiteral("RIGA %1").arg(i),
                           QStringLiteral("PZ"), 1, 2, 0, 2.0, 22});
    return d;
}

std::vector<plat::RecordedPage> disegna(const DocumentoStampa &d)
{
    plat::RecordingCanvas c;
    DisegnaDocumento(c, StileDocumento::stampa(), d);
    return c.pages();
}

const plat::RecordedText *trova(const plat::RecordedPage &p, const QString &testo)
{
    return p.find(testo);
}

} // namespace

TEST_F(StampaDocumentoTest, DescriptionsBreakAfterABlankFromTheEleventhCharacterOrByCharacters)
{
    plat::RecordingCanvas c;
    c.setFontSize(9);
    const int w = c.textWidth(QStringLiteral("XXXXXXXXXXXXXXXXXXXX")); // twenty capitals
    struct Case {
        QString testo;
        QStringList pezzi;
    };
    const Case cases[] = {
        {QStringLiteral("CORTO"), {QStringLiteral("CORTO")}},
        {QString(), {QString()}},
        // The last blank that fits, the blank kept at the end of the piece.
        {QStringLiteral("XXXXXXXXXX XXXX XXXXXXXXX"),
         {QStringLiteral("XXXXXXXXXX XXXX "), QStringLiteral("XXXXXXXXX")}},
        // A blank before the eleventh character is no break: cut by characters at ten.
        {QStringLiteral("XXX XXXXXXXXXXXXXXXXXXXXXXX"),
         {QStringLiteral("XXX XXXXXX"), QStringLiteral("XXXXXXXXXXXXXXXXX")}},
        // A word too long for the column is cut at ten characters until the rest fits.
        {QString(45, QLatin1Char('X')),
         {QString(10, QLatin1Char('X')), QString(10, QLatin1Char('X')), QString(10, QLatin1Char('X')),
          QString(15, QLatin1Char('X'))}},
    };
    for (const Case &k : cases) {
        const QStringList pezzi = SpezzaDescrizione(c, k.testo, w);
        EXPECT_EQ(pezzi, k.pezzi) << k.testo.toStdString();
        for (const QString &p : pezzi)
            EXPECT_LT(c.textWidth(p), w) << p.toStdString();
    }
    // A column narrower than one letter still advances a letter at a time.
    EXPECT_EQ(SpezzaDescrizione(c, QStringLiteral("AB"), 1),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(StampaDocumentoTest, FooterShowsExpensesVatSlotsInstalmentsAndCarrierAsTheDocumentSays)
{
    struct Case {
        const char *nome;
        std::function<void(DocumentoStampa &)> imposta;
        QStringList presenti, assenti;
    };
    const Case cases[] = {
        {"expenses with transport", [](DocumentoStampa &) {}, {QStringLiteral("12,00")}, {}},
        {"carriage forward drops transport, any case",
         [](DocumentoStampa &d) { d.portoMostrato = QStringLiteral("assegnato"); },
         {QStringLiteral("2,00")},
         {QStringLiteral("12,00")}},
        {"no expenses, no expenses line",
         [](DocumentoStampa &d) { d.spesei = d.speset = 0; },
         {},
         {QStringLiteral("22"), QStringLiteral("12,00")}},
        {"exempt slot prints its text, overflow slot prints varie",
         [](DocumentoStampa &d) {
             d.spesei = d.speset = 0;
             d.esiva = QStringLiteral("Esente art. 10");
             d.ivaAliquota = {0, 99, -1, -1, -1};
             d.ivaImponibile = {50, 70, 0, 0, 0};
             d.ivaImposta = {0, 9.5, 0, 0, 0};
         },
         {QStringLiteral("Esente art. 10"), QStringLiteral("varie"), QStringLiteral("50,00"),
          QStringLiteral("9,50")},
         {}},
        {"instalments of amount 0 leave their cell empty",
         [](DocumentoStampa &d) {
             d.prata = {100, 0, 23.45, 0};
             d.drata = {QStringLiteral("10/04/2026"), QStringLiteral("10/05/2026"),
                        QStringLiteral("10/06/2026"), QString()};
         },
         {QStringLiteral("10/04/2026"), QStringLiteral("100,00"), QStringLiteral("10/06/2026"),
          QStringLiteral("23,45")},
         {QStringLiteral("10/05/2026")}},
        {"a carrier delivers",
         [](DocumentoStampa &d) { d.consegna = QStringLiteral("Vettore"); },
         {QStringLiteral("DATI DEL VETTORE"), QStringLiteral("Corriere Espresso")},
         {QStringLiteral("ANNOTAZIONI E VARIAZIONI"), QStringLiteral("Nota")}},
        {"lower-case vettore is no carrier",
         [](DocumentoStampa &d) { d.consegna = QStringLiteral("vettore"); },
         {QStringLiteral("ANNOTAZIONI E VARIAZIONI"), QStringLiteral("Nota")},
         {QStringLiteral("DATI DEL VETTORE")}},
    };
    for (const Case &k : cases) {
        DocumentoStampa d = fattura(3);
        k.imposta(d);
        const auto pages = disegna(d);
        ASSERT_EQ(pages.size(), 1u) << k.nome;
        const plat::RecordedText *codIva = trova(pages[0], QStringLiteral("COD. IVA"));
        const plat::RecordedText *rate = trova(
            pages[0], QStringLiteral("S C A D E N Z E    R A T E   E   R E L A T I V O   I M P O R T O"));
        ASSERT_TRUE(codIva && rate) << k.nome;
        // Only what is drawn in the footer below the VAT captions and above the instalment box's end.
        QStringList piede;
        for (const plat::RecordedText &t : pages[0].texts)
            if (t.y > codIva->y && t.y < rate->y + 4 * rate->height * 2 && t.font.size >= 9)
                piede << t.text.trimmed();
        for (const plat::RecordedText &t : pages[0].texts)
            if (t.y > rate->y)
                piede << t.text.trimmed();
        for (const QString &s : k.presenti)
            EXPECT_TRUE(piede.contains(s)) << k.nome << ": " << s.toStdString() << "\n"
                                           << piede.join('|').toStdString();
        for (const QString &s : k.assenti)
            EXPECT_FALSE(piede.contains(s)) << k.nome << ": " << s.toStdString();
    }
}

TEST_F(StampaDocumentoTest, QuoteWithoutPricesStartsItsTableAtTwiceTheMarginWithNoPriceColumns)
{
    DocumentoStampa d = fattura(2);
    d.modo = 2;
    d.prezzi = false;
    const auto pages = disegna(d);
    ASSERT_EQ(pages.size(), 1u);
    const plat::RecordedText *codice = trova(pages[0], QStringLiteral("CODICE"));
    ASSERT_TRUE(codice);
    const plat::RecordedText *c1 = trova(pages[0], QStringLiteral("C1"));
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->x, 2 * 50 + 5);
    for (const char *assente : {"PREZZO", "IMPORTO", "I.V.A.", "SCO. % ", "2,00"})
        EXPECT_FALSE(pages[0].contains(QString::fromUtf8(assente))) << assente;
    // The description column is twelve units wide: the unit of measure starts after it.
    const int C = (plat::RecordingCanvas().pageWidth() - 100) / 22;
    const plat::RecordedText *pz = trova(pages[0], QStringLiteral("PZ"));
    ASSERT_TRUE(pz);
    EXPECT_EQ(pz->x, 100 + 3 * C + C / 3 + 12 * C + 10);
}

TEST_F(StampaDocumentoTest, EveryPageRepeatsTheHeadingAndOnlyTheLastCarriesTheValues)
{
    DocumentoStampa d = fattura(50);
    d.prata = {123.45, 0, 0, 0};
    d.drata = {QStringLiteral("10/04/2026"), {}, {}, {}};
    const auto pages = disegna(d);
    ASSERT_EQ(pages.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        const bool ultima = p == 1;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("PAGINA N°")));
        EXPECT_TRUE(pages[p].contains(QString::number(p + 1)));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("DESCRIZIONE DEI BENI")));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("TOTALE FATTURA (EURO)")));
        EXPECT_EQ(pages[p].contains(QStringLiteral("SEGUE")), !ultima);
        EXPECT_EQ(pages[p].contains(QStringLiteral("123,45")), ultima);
        EXPECT_EQ(pages[p].contains(QStringLiteral("10/04/2026")), ultima);
        EXPECT_EQ(pages[p].contains(QStringLiteral("Nota")), ultima);
    }
    // The goods total of the last page counts the lines of every page.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("100,00")));
}

TEST_F(StampaDocumentoTest, LongQuoteAnnotationIsShortenedToItsBox)
{
    DocumentoStampa d = fattura(1);
    d.modo = 2;
    d.annotazione = QStringLiteral("Consegna ") + QString(300, QLatin1Char('W'));
    plat::RecordingCanvas c;
    DisegnaDocumento(c, StileDocumento::stampa(), d);
    const int S = (c.pageWidth() - 100) / 7;
    const plat::RecordedText *nota = nullptr;
    for (const plat::RecordedText &t : c.pages()[0].texts)
        if (t.text.startsWith(QStringLiteral("Consegna ")))
            nota = &t;
    ASSERT_TRUE(nota);
    EXPECT_LE(nota->width, 5 * S);
    EXPECT_LT(nota->text.size(), d.annotazione.size());
    EXPECT_GT(nota->width + c.textWidth(QStringLiteral("W")) * 2, 5 * S); // one letter less than too wide
    EXPECT_EQ(nota->font.size, 10);
}

// Units of measure stay between the rules of their column, on the screen page and on paper, with
// and without prices; a unit that fits keeps the usual indent.
TEST_F(StampaDocumentoTest, UnitsOfMeasureStayInsideTheirColumn)
{
    const QStringList unita{QStringLiteral("PZ"), QStringLiteral("ORE"), QStringLiteral("MQ"),
                            QStringLiteral("KG"), QStringLiteral("NR")};
    struct Caso {
        const char *nome;
        StileDocumento stile;
        QSize pagina;
        int dpi;
        int modo;
        bool prezzi;
    };
    const Caso casi[] = {
        {"anteprima, fattura", StileDocumento::anteprima(), QSize(776, 1150), 96, 0, true},
        {"anteprima, offerta senza prezzi", StileDocumento::anteprima(), QSize(776, 1150), 96, 2, false},
        {"stampa, fattura", StileDocumento{}, QSize(4961, 7016), 600, 0, true},
        {"stampa, offerta senza prezzi", StileDocumento{}, QSize(4961, 7016), 600, 2, false},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        DocumentoStampa d;
        d.modo = k.modo;
        d.prezzi = k.prezzi;
        d.titolo = QStringLiteral("DOCUMENTO");
        for (const QString &u : unita)
            d.righe.push_back({QStringLiteral("A1"), QStringLiteral("RIGA ") + u, u, 2, 10, 0, 20.0, 22});
        plat::RecordingCanvas c(k.pagina, k.dpi);
        DisegnaDocumento(c, k.stile, d);
        ASSERT_FALSE(c.pages().empty());
        const PageUnits u = pageUnits(c, k.stile.pagina);
        const int x0 = k.prezzi ? u.M : 2 * u.M;
        const int sinistra = x0 + 3 * u.C + u.C / 3 + (k.prezzi ? 10 : 12) * u.C;
        const int destra = sinistra + u.C;
        for (const QString &testo : unita) {
            const plat::RecordedText *t = c.pages()[0].find(testo);
            ASSERT_NE(t, nullptr) << testo.toStdString();
            EXPECT_GT(t->x, sinistra) << testo.toStdString();
            EXPECT_LT(t->x + t->width, destra) << testo.toStdString();
        }
        EXPECT_EQ(c.pages()[0].find(QStringLiteral("PZ"))->x, sinistra + k.stile.rientroMisura);
    }
}
