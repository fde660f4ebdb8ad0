// The customer turnover: immediate and deferred invoices, credit notes and free lines, printed
// through the archive's period panel and read back by pdftotext, and drawn for the preview.
#include "foundation/accounts/FatturatoCliente.h"
#include "ContiRows.h"
#include "Golden.h"
#include "Peers.h"
#include "foundation/accounts/Clienti.h"
#include "platform/PrintJob.h"
#include "platform/RecordingCanvas.h"
#include "reports/statistiche/Paintd.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>

namespace {

// Writes a small set of sales for one customer and checks the turnover made from it on paper, on a
// canvas and in the preview window. Heads and lines are tied by NUMREG, and a delivery note names
// the deferred invoice it belongs to in NRIFPERBOL. The tests that go through the customer screen
// follow one order: open the archive, stand on the customer, show the panel, fill in the two
// dates, then print or preview. The others call the drawing directly with the same customer and
// period.
class FatturatoClienteTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        DecTot = 2; // amounts as the golden files show them
        setConfig({{"RAGIONE", "Ferramenta Rossi S.r.l."}, {"RAGION2", "Via Roma 1 - Bologna"}});
        makeConfig();
        aggiungi("CLIENTI", {{"CODICE", "8"}, {"NOME", "BIANCHI LUCA"}});
        aggiungi("CLIENTI", {{"CODICE", "9"}, {"NOME", "ALTRO"}});
        testata("VENDITE", 1, "F", "12", "03/02/2026", "122");
        riga("ARCART_V", 1, "8001", "MARTELLO 500G", "PZ", "2", "50", "100", "0", "22", "");
        // This invoice has no goods lines of its own: they come from the two delivery notes below,
        // whose NRIFPERBOL is 2, and its one free line is in ARCART_S.
        testata("VENDITE", 2, "S", "13", "28/02/2026", "300,5");
        testata("BOLLE", 10, "", "5", "10/02/2026", "180", {{"NRIFPERBOL", "2"}, {"SUFFISSO", "/D"}});
        // The amount is quantity times price before the discount: 1000 x 0,12 = 120, with the 10
        // kept in its own field.
        riga("ARCART_B", 10, "8002", "VITI 4X40", "CF", "1000", "0,12", "120", "10", "22", "5");
        riga("ARCART_B", 10, "8003", "TASSELLI", "CF", "3", "20", "60", "", "22", "0");
        testata("BOLLE", 11, "", "6", "20/02/2026", "100", {{"NRIFPERBOL", "2"}});
        riga("ARCART_B", 11, "8004", "COLLA", "PZ", "4", "25", "100", "", "22", "");
        riga("ARCART_S", 2, "", "TRASPORTO", "", "1", "20,5", "20,5", "", "22", "");
        // The credit note's total is written as a positive 61; the turnover is what subtracts it.
        testata("VENDITE", 3, "N", "1", "01/03/2026", "61");
        riga("ARCART_V", 3, "8001", "MARTELLO 500G", "PZ", "1", "50", "50", "", "22", "");
        // A line worth nothing, there for its text.
        riga("ARCART_S", 3, "", "ABBUONO RESO", "", "1", "0", "0", "", "22", "");
        testata("VENDITE", 4, "F", "14", "05/05/2026", "999");                   // after the period
        testata("VENDITE", 5, "F", "15", "04/02/2026", "77", {{"NUMCLI", "9"}}); // another customer
    }
    // Writes one document head. MYDATA is cut out of the date by position, so the date must be
    // dd/MM/yyyy: "03/02/2026" gives "20260203".
    void testata(const QString &t, int numreg, const QString &tipo, const QString &numfat,
                 const QString &data, const QString &totale, Celle altre = {})
    {
        Celle c = {{"NUMREG", QString::number(numreg)},
                   {"TIPO", tipo},
                   {"NUMFAT", numfat},
                   {"DATAFAT", data},
                   {"MYDATA", data.mid(6, 4) + data.mid(3, 2) + data.left(2)},
                   {"TOTALE", totale}};
        // The head belongs to customer 8 unless the extra cells name another one; looking first
        // keeps NUMCLI from being written twice.
        bool numcli = false;
        for (const auto &x : altre)
            numcli = numcli || x.first == "NUMCLI";
        if (!numcli)
            c.push_back({"NUMCLI", "8"});
        c.insert(c.end(), altre.begin(), altre.end());
        aggiungi(t, c);
    }
    // Numbers are passed as text with a decimal comma, and an empty text stands for a field with
    // no value. As nearly all the parameters are strings, the compiler will not notice two of them
    // swapped.
    void riga(const QString &t, int numreg, const QString &barcode, const QString &descr,
              const QString &misura, const QString &qta, const QString &prezzo, const QString &importo,
              const QString &sconto, const QString &iva, const QString &provv)
    {
        aggiungi(t, {{"NUMREG", QString::number(numreg)},
                     {"BARCODE", barcode},
                     {"DESCRIZION", descr},
                     {"MISURA", misura},
                     {"QUANTITA", qta},
                     {"PREZZO", prezzo},
                     {"IMPORTO", importo},
                     {"SCONTO", sconto},
                     {"IVA", iva},
                     {"PROVVIGIO", provv}});
    }
};

TEST_F(FatturatoClienteTest, PrintedFromThePeriodPanel)
{
    TFClienti f;
    f.OpenArchive();
    // The panel works on the record the table stands on, so this must come before the click.
    ASSERT_TRUE(f.TTable.locate("NOME", "BIANCHI LUCA"));
    f.btnfatturatoClick(1);
    EXPECT_FALSE(f.ModoEstratto);
    EXPECT_TRUE(f.PnFatturato->isVisibleTo(&f));
    f.dei->setText("01/02/2026");
    f.def->setText("31/03/2026");
    const QString pdf = dir.file("fatturato.pdf");
    // The destination is shared by the whole program: it is set before the click that prints, and
    // put back right after it so that later prints do not go to this file.
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    // 0 prints; the preview test passes 1 to the same handler.
    f.BCliForClick(0);
    plat::PrintJob::setCurrent({});
    EXPECT_FALSE(f.PnFatturato->isVisibleTo(&f)); // the print closes the panel
    const auto r = peers::run("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    ASSERT_EQ(r.exitCode, 0);
    const QString text = QString::fromUtf8(r.out);
    EXPECT_TRUE(text.contains("TOTALE FATTURE 361,50")); // 122 + 300,50 - 61
    EXPECT_FALSE(text.contains("N° 14"));
    EXPECT_FALSE(text.contains("N° 15"));
    expectGolden("foundation/golden/fatturato-cliente.txt", text);
}

TEST_F(FatturatoClienteTest, PreviewDrawsTheSamePage)
{
    plat::RecordingCanvas canvas(QSize(776, 1150), 96);
    // The customer and the two heading lines are handed over directly here, with no screen or
    // panel in between.
    DisegnaFatturato(canvas, FDB->Database, "8", "BIANCHI LUCA", "01/02/2026", "31/03/2026",
                     "Ferramenta Rossi S.r.l.", "Via Roma 1 - Bologna");
    ASSERT_FALSE(canvas.pages().empty());
    QStringList all;
    for (const auto &p : canvas.pages())
        all << p.textList();
    expectGolden("foundation/golden/fatturato-cliente-anteprima.txt", all.join('\n') + '\n');
}

TEST_F(FatturatoClienteTest, ManyDocumentsStayOnThePaper)
{
    // Documents without lines never reach a line row's page break: their heads and totals
    // start new pages themselves.
    for (int i = 0; i < 60; ++i)
        testata("VENDITE", 100 + i, "F", QString::number(100 + i), "10/03/2026", "1");
    plat::RecordingCanvas canvas(QSize(776, 1150), 96);
    DisegnaFatturato(canvas, FDB->Database, "8", "BIANCHI LUCA", "01/02/2026", "31/03/2026", "", "");
    ASSERT_GT(canvas.pages().size(), 1u);
    int teste = 0;
    for (const auto &p : canvas.pages()) {
        for (const auto &t : p.texts) {
            // The bottom edge of each text is measured against the height of the canvas, 1150.
            EXPECT_LE(t.y + t.height, 1150) << t.text.toStdString();
            // The opening words also fit invoice 12 from the set-up; the date tells it apart, as
            // that one is of 03/02/2026.
            teste += t.text.startsWith("Fattura Immediata N° 1") && t.text.contains("10/03/2026") ? 1 : 0;
        }
    }
    EXPECT_EQ(teste, 60);
    EXPECT_TRUE(canvas.pages().back().contains("TOTALE FATTURE 421,50"));
}

TEST_F(FatturatoClienteTest, PrintedToAPdfFileWithoutAPrinter)
{
    TFClienti f;
    f.OpenArchive();
    ASSERT_TRUE(f.TTable.locate("NOME", "BIANCHI LUCA"));
    f.btnfatturatoClick(1);
    f.dei->setText("01/02/2026");
    f.def->setText("31/03/2026");
    // With no destination set, the print asks for a PDF file, and the answer queued below supplies
    // its path.
    plat::PrintJob::setCurrent({}); // no printer installed
    const QString pdf = dir.file("fatturato.pdf");
    dialogs.expect(plat::DialogKind::SaveFile, "Stampa su file PDF", plat::Answer::Ok, pdf);
    f.BCliForClick(0);
    // Nothing left pending proves that the file dialog did open.
    EXPECT_EQ(dialogs.pending(), 0);
    const auto r = peers::run("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.out).contains("TOTALE FATTURE 361,50"));
}

// The panel's "Anteprima" opens the turnover preview on the customer and period of the panel.
class AnteprimaDalPannello : public FatturatoClienteTest {
  protected:
    void SetUp() override
    {
        FatturatoClienteTest::SetUp();
        // The screen reaches the preview window through this global pointer, so it must be set
        // before the panel's button is clicked.
        FPaintD = &anteprima;
    }
    void TearDown() override
    {
        // Cleared before the fixture is destroyed, since the window it points to is a member and
        // goes with it.
        FPaintD = nullptr;
        FatturatoClienteTest::TearDown();
    }
    TFPaintD anteprima;
};

TEST_F(AnteprimaDalPannello, PreviewedFromThePeriodPanel)
{
    TFClienti f;
    f.OpenArchive();
    ASSERT_TRUE(f.TTable.locate("NOME", "BIANCHI LUCA"));
    f.btnfatturatoClick(1);
    EXPECT_EQ(f.pr1->text(), "FATTURATO CLIENTE");
    f.dei->setText("01/02/2026");
    f.def->setText("31/03/2026");
    // The starting values are the failing ones, so a check that never ran cannot pass for a good
    // preview.
    bool aperta = false, attende = true;
    int pagina = 0;
    QImage pagine;
    DatiFatturato dati;
    // The drawing starts once the window is up: look again until its page is there.
    int giri = 0;
    // The function queues itself again by reference, so it must live until its last call has run.
    // What it sees is copied out, because the window is closed before the expectations are
    // checked.
    std::function<void()> guarda = [&] {
        // The limit of 1000 looks keeps a preview that never draws from hanging the test: the
        // state is then read as it stands and the window closed.
        if ((!anteprima.isVisible() || anteprima.Image->pixmap().isNull()) && ++giri < 1000) {
            QTimer::singleShot(0, guarda);
            return;
        }
        aperta = anteprima.isVisible();
        attende = anteprima.InAttesa();
        pagina = anteprima.pagina();
        pagine = anteprima.Image->pixmap().toImage();
        dati = anteprima.Dati;
        anteprima.close();
    };
    // Queued before the click, because the click returns only after the preview is closed, and it
    // is this function that closes it.
    QTimer::singleShot(0, guarda);
    f.BCliForClick(1);
    ASSERT_TRUE(aperta);
    EXPECT_FALSE(attende); // one page: nothing waits for the next-page button
    EXPECT_EQ(pagina, 1);
    EXPECT_FALSE(pagine.isNull());
    EXPECT_EQ(dati.codice, "8");
    EXPECT_EQ(dati.nome, "BIANCHI LUCA");
    EXPECT_EQ(dati.dei, "01/02/2026");
    EXPECT_EQ(dati.def, "31/03/2026");
    EXPECT_EQ(dati.ragione, "Ferramenta Rossi S.r.l.");
    EXPECT_EQ(dati.ragion2, "Via Roma 1 - Bologna");
    EXPECT_TRUE(f.PnFatturato->isVisibleTo(&f)); // the preview leaves the panel open
}

} // namespace
