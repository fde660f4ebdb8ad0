// Customer labels: the starting place, the sheet and the label printer read back from the PDF with
// pdftotext -bbox, the counts that make labels, "Azzera" and the settings.
#include "foundation/accounts/Labels.h"
#include "ContiRows.h"
#include "FileBytes.h"
#include "Peers.h"
#include "foundation/accounts/EtichetteClienti.h"
#include "platform/IniFile.h"
#include "platform/PrintJob.h"
#include "platform/RecordingCanvas.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>

#include <array>

namespace {

// Checks customer labels from the counts typed on the customers to the place each label takes on
// paper. The fixture writes four customers, two of them with nothing to print, and opens the form
// on them. Printed PDFs go through pdftotext, and posti() turns the coordinates of each name back
// into a Posto, whose page counts from 1 and whose row and column count from 0. The last test
// skips the form and the PDF and draws on a recording canvas instead.
struct Posto {
    int pagina, riga, colonna;
    QString nome;
    bool operator==(const Posto &) const = default;
};
// GoogleTest finds this by the argument's type and uses it in failure messages, which would
// otherwise show the raw bytes of the struct.
void PrintTo(const Posto &p, std::ostream *os)
{
    *os << p.pagina << "/" << p.riga << "/" << p.colonna << " " << p.nome.toStdString();
}

class LabelsTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        DecTot = 2; // amounts as the golden files show them
        makeConfig();
        cliente("ALFA", "3", "Via Uno 1", "40100", "BOLOGNA", "BO");
        cliente("BETA", "-2", "Via Due 2", "47121", "FORLI'", "FC"); // a negative count is no label
        cliente("GAMMA", "5", "Via Tre 3", "00100", "ROMA", "RM");
        cliente("DELTA", "", "Via Quattro 4", "20100", "MILANO", "MI");
        // Created after the customers are written. The form is not shown, so its activation
        // handler is called by hand.
        FLabels = new TFLabels;
        FLabels->FormActivate();
    }
    void TearDown() override
    {
        delete FLabels;
        StartupFixture::TearDown();
    }
    void cliente(const QString &nome, const QString &labels, const QString &via, const QString &cap,
                 const QString &citta, const QString &prov)
    {
        aggiungi("CLIENTI", {{"NOME", nome},
                             {"CLIENT1", "DI " + nome.toLower()},
                             {"LABELS", labels},
                             {"ADDRESS", via},
                             {"CAP", cap},
                             {"CITTA", citta},
                             {"PROV", prov}});
    }
    // Where each label's name line was drawn: page, and the row and column of the sheet it falls in.
    std::vector<Posto> posti(const QString &pdf, int righe, int colonne)
    {
        const auto r = peers::run("pdftotext", {"-bbox", pdf, "-"});
        EXPECT_EQ(r.exitCode, 0);
        const QSize area = plat::PrintJob::pdfPageSize();
        // pdftotext measures in points, 72 to the inch, while the drawing area is in dots at 600
        // to the inch. An A4 page is 595 x 842 points, and what the area leaves over is split
        // evenly between the two sides.
        const double margineX = (595.0 - area.width() * 72.0 / 600) / 2;
        const double margineY = (842.0 - area.height() * 72.0 / 600) / 2;
        // The label size is worked out again here, columns sharing 1.03 times the width of the
        // area. A change to these proportions in the drawing code has to be made here too.
        const int Lw = int(area.width() * 1.03) / colonne;
        const int Lh = area.height() / righe;
        std::vector<Posto> out;
        int pagina = 0;
        const QRegularExpression word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re");
        for (const QString &line : QString::fromUtf8(r.out).split('\n')) {
            if (line.contains("<page "))
                ++pagina;
            const auto m = word.match(line);
            // Only a whole word in capitals counts. The second line of a label, such as "DI alfa",
            // has the name in small letters, so a label is counted once.
            if (!m.hasMatch() || !QStringList({"ALFA", "BETA", "GAMMA", "DELTA"}).contains(m.captured(3)))
                continue;
            const double x = (m.captured(1).toDouble() - margineX) * 600 / 72;
            const double y = (m.captured(2).toDouble() - margineY) * 600 / 72;
            // The row is the label in which the top of the name falls. The column is rounded to
            // the nearest, so a name starting a few dots before or after its label's edge still
            // lands there: x = 10 + 2 * Lw gives column 2.
            out.push_back({pagina, int(y) / Lh, int(std::lround((x - 10) / Lw)), m.captured(3)});
        }
        return out;
    }
};

TEST_F(LabelsTest, StartingPlace)
{
    // What is typed counts from 1 and the result from 0. Zero, negatives and text that is no
    // number fall back to the first place, a number beyond n goes to the last one, so 99 of 7
    // gives 6, and blanks around the number are ignored.
    const struct {
        const char *typed;
        int n, index;
    } cases[] = {{"1", 7, 0}, {"6", 7, 5}, {"0", 7, 0},  {"-4", 7, 0},
                 {"x", 7, 0}, {"", 7, 0},  {"99", 7, 6}, {" 3 ", 5, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(IndicePartenza(c.typed, c.n), c.index) << c.typed;
}

TEST_F(LabelsTest, SheetOfThreeByEightFromRowTwoColumnThree)
{
    // Unchecked selects the sheet with its rows and columns; checked selects the label printer.
    FLabels->clabel->setChecked(false);
    FLabels->nrig->setValue(8);
    FLabels->ncol->setValue(3);
    FLabels->IRiga->setValue(0);
    const QString pdf = dir.file("foglio.pdf");
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    // The ranges in the two questions come from the rows and columns just set. The answers count
    // from 1, so 2 and 3 are row 1 and column 2 in a Posto.
    dialogs.expectInput("(1-8)", "2").expectInput("(1-3)", "3");
    FLabels->bstampaClick();
    plat::PrintJob::setCurrent({});
    EXPECT_EQ(dialogs.shown()[0].title, "Riga di partenza");
    EXPECT_EQ(dialogs.shown()[1].title, "Colonna di partenza");
    // Eight labels: column 3 from row 2 down, then a new sheet from its first place.
    const std::vector<Posto> atteso = {
        {1, 1, 2, "ALFA"},  {1, 2, 2, "ALFA"},  {1, 3, 2, "ALFA"},  {1, 4, 2, "GAMMA"},
        {1, 5, 2, "GAMMA"}, {1, 6, 2, "GAMMA"}, {1, 7, 2, "GAMMA"}, {2, 0, 0, "GAMMA"},
    };
    // ALFA's 3 and GAMMA's 5 make eight labels; the negative and the empty count add none. Places
    // run down a column, and from row 2 the last column has seven left, so the eighth label opens
    // page 2.
    EXPECT_EQ(posti(pdf, 8, 3), atteso);

    // The defaults passed here differ from the expected values, so a key that was not written
    // fails the check.
    plat::IniFile ini(dir.file("Dati.ini"));
    EXPECT_EQ(ini.readInteger("LABELS", "NUR", 0), 8);
    EXPECT_EQ(ini.readInteger("LABELS", "NUC", 0), 3);
    EXPECT_FALSE(ini.readBool("GENERALI", "LABELS", true));
}

TEST_F(LabelsTest, LabelPrinterOnePerPage)
{
    FLabels->clabel->setChecked(true);
    FLabels->enome->setText("GAMMA");
    const QString pdf = dir.file("etichettatrice.pdf");
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    // The printer's setup is the one dialog expected: with a label to a page there is no starting
    // place to ask for.
    dialogs.expect(plat::DialogKind::PrinterSetup);
    FLabels->bstampaClick();
    plat::PrintJob::setCurrent({});
    // Read as a sheet of one row and one column, so a label in its proper place is at 0/0 on its
    // page.
    const auto p = posti(pdf, 1, 1);
    ASSERT_EQ(p.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p[size_t(i)], (Posto{i + 1, 0, 0, "GAMMA"}));
    const auto r = peers::run("pdftotext", {"-layout", pdf, "-"});
    // The postcode keeps its leading zeros.
    EXPECT_TRUE(QString::fromUtf8(r.out).contains("00100 - ROMA (RM)"));
    // The label printer writes no settings.
    EXPECT_TRUE(readAll(dir.file("Dati.ini")).isEmpty() || !readAll(dir.file("Dati.ini")).contains("NUR"));
}

TEST_F(LabelsTest, NoPositiveCountNoPrint)
{
    FLabels->enome->setText("BETA");
    dialogs.expectError("Devi specificare il numero di etichette");
    FLabels->bstampaClick();
    // Cancelling the starting row prints nothing and writes no setting.
    FLabels->enome->clear();
    FLabels->clabel->setChecked(false);
    const QString pdf = dir.file("annullato.pdf");
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    // Only the start of the range is matched, as this test sets no number of rows.
    dialogs.expectCancel(plat::DialogKind::Input, "(1-");
    FLabels->bstampaClick();
    plat::PrintJob::setCurrent({});
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(readAll(dir.file("Dati.ini")).contains("NUR"));
}

TEST_F(LabelsTest, AzzeraClearsTheFilteredCustomersOnly)
{
    FLabels->enome->setText("GA");
    FLabels->BtnCancelClick();
    // The filter is lifted, then all four customers are read in name order to show that the others
    // kept their counts.
    FLabels->enome->clear();
    db::Table t(&FDB->Database, "CLIENTI", "NOME");
    t.open();
    QStringList counts;
    for (; !t.eof(); t.next())
        counts << t.fieldByName("NOME").asString() + "=" + t.fieldByName("LABELS").asString();
    // Clearing leaves the count empty and not 0. DELTA was empty from the start.
    EXPECT_EQ(counts, QStringList({"ALFA=3", "BETA=-2", "DELTA=", "GAMMA="}));
}

TEST_F(LabelsTest, SheetPlacesAndCuts)
{
    // Places drawn on a sheet, as (page, row, column) of each label's name, from the drawing
    // routine itself.
    auto disegna = [](int righe, int colonne, int riga, int colonna, int quante, const QString &nome = "N") {
        // Keeps the drawn texts and their positions in dots, so no conversion from points is
        // needed here.
        plat::RecordingCanvas canvas(plat::PrintJob::pdfPageSize(), 600);
        FoglioClienti f;
        f.righe = righe;
        f.colonne = colonne;
        // Counted from 0, unlike the answers typed in the form.
        f.riga = riga;
        f.colonna = colonna;
        std::vector<EtichettaCliente> lista(size_t(quante), EtichettaCliente{nome, "", "", ""});
        DisegnaFoglio(canvas, f, lista);
        const int Lw = int(canvas.pageWidth() * 1.03) / colonne;
        const int Lh = canvas.pageHeight() / righe;
        std::vector<std::array<int, 3>> posti;
        // A text counts when it is the beginning of the name, so a name that was cut would still
        // be found. Empty texts are skipped because every name begins with them.
        for (size_t p = 0; p < canvas.pages().size(); ++p)
            for (const auto &t : canvas.pages()[p].texts)
                if (t.text == nome.left(t.text.size()) && !t.text.isEmpty())
                    posti.push_back({int(p) + 1, t.y / Lh, t.x / Lw});
        return std::pair{posti, Lw};
    };
    using P = std::vector<std::array<int, 3>>;
    // 7 rows, 3 columns from row 6, column 2.
    EXPECT_EQ(disegna(7, 3, 5, 1, 3).first, (P{{1, 5, 1}, {1, 6, 1}, {1, 0, 2}}));
    // Eleven labels on a 2 x 5 sheet: the second page starts at its first place.
    const P undici = disegna(2, 5, 0, 0, 11).first;
    ASSERT_EQ(undici.size(), 11u);
    // The sheet has 2 x 5 = 10 places, so the tenth label fills the last one and the eleventh
    // needs a new page.
    EXPECT_EQ(undici[9], (std::array<int, 3>{1, 1, 4}));
    EXPECT_EQ(undici[10], (std::array<int, 3>{2, 0, 0}));
    // A name wider than the label is cut at the right to 14/15 of the label's width.
    const QString lungo(200, QLatin1Char('W'));
    plat::RecordingCanvas canvas(plat::PrintJob::pdfPageSize(), 600);
    FoglioClienti f;
    f.colonne = 4;
    DisegnaFoglio(canvas, f, {EtichettaCliente{lungo, "", "", ""}});
    const int Lw = int(canvas.pageWidth() * 1.03) / 4;
    const auto &nome = canvas.pages().front().texts.front();
    // Shorter than the name, a beginning of it and within the width: together these show a cut at
    // the right end.
    EXPECT_LT(nome.text.size(), lungo.size());
    EXPECT_TRUE(lungo.startsWith(nome.text));
    EXPECT_LE(nome.width, Lw - Lw / 15);
    // The width depends on the font, so the one the name was drawn with is set before measuring.
    // One more letter would not fit, which shows that no more was cut than needed.
    canvas.setFont(nome.font);
    EXPECT_GT(canvas.textWidth(nome.text + "W"), Lw - Lw / 15);
}

} // namespace
