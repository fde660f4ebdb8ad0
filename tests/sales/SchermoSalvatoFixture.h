#pragma once

// Every document editor as an owner drives it, by component name: its grid left in any of the
// states an owner leaves it in (an overlay or a cell editor still open, a value half typed, a row
// just added by the picker), the lines and total the screen shows read without the program's own
// parser, and its stored tables read back by dbfread.

#include "FormInput.h"
#include "StartupFixture.h"
#include "articles/articoli.h"
#include "foundation/shared/Giacenze.h"
#include "app/Main.h"
#include "foundation/startup/quit.h"
#include "platform/Clock.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/DBLookupCombo.h"
#include "purchases/deferred/ASemplice.h"
#include "purchases/editor/AAcqPage.h"
#include "purchases/editor/AprireAcquisto.h"
#include "purchases/ordini/AcqPage.h"
#include "sales/creditnote/Notaccr.h"
#include "sales/deferred/Semplice.h"
#include "app/Vendita.h"
#include "sales/editor/Vendpage.h"
#include "sales/receipt/Ricepage.h"
#include "sales/till/Banco.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <memory>

// A namespace of its own: the test programs are compiled a few files to a unit.
namespace schermo {

// Where the owner leaves the grid before saving.
enum class Stato {
    Chiusa,              // nothing open: the current cell is the amount
    Barcode,             // the barcode overlay on the empty row after the lines
    Codice,              // the user-code list over the second line
    Descrizione,         // the description list (or the cell's editor) over the second line
    Quantita,            // the quantity's cell editor open on the second line
    Prezzo,              // the price combo (or the price's cell editor) open on the second line
    Sconto,              // the discount's cell editor open on the second line
    QuantitaDigitata,    // a quantity typed into its cell editor, not confirmed
    PrezzoDigitato,      // a price typed into the combo or the cell editor, not confirmed
    Picker,              // a third line just added from the article picker
    ElencoAperto,        // the description list's drop-down open over the second line
    BarcodeDigitato,     // COLLA VINILICA's barcode typed on the empty row, not confirmed
    DescrizioneDigitata, // "COL" typed in the description list of the empty row, completed
};
const char *const kNomiStato[] = {"Chiusa",
                                  "Barcode",
                                  "Codice",
                                  "Descrizione",
                                  "Quantita",
                                  "Prezzo",
                                  "Sconto",
                                  "QuantitaDigitata",
                                  "PrezzoDigitato",
                                  "Picker",
                                  "ElencoAperto",
                                  "BarcodeDigitato",
                                  "DescrizioneDigitata"};
// The states with an article typed into an overlay and not confirmed: COLLA VINILICA.
inline bool digitataColla(Stato s)
{
    return s == Stato::BarcodeDigitato || s == Stato::DescrizioneDigitata;
}

// How an editor's lines are entered.
enum class Righe {
    Overlay, // articles by barcode, code, description or picker; the price combo over the price
    Cassa,   // the till's grid: the same overlays, the price typed in its cell
    Voci,    // the deferred invoice's extra lines, typed cell by cell
    Nota,    // the credit note: lines taken from the invoice, the quantity typed
    Nessuna, // the deferred purchase invoice: delivery notes only, no grid of lines
};

// Which states each kind of grid has ("-": the screen has no such state). Columns: Chiusa
// Barcode Codice Descrizione Quantita Prezzo Sconto QuantitaDigitata PrezzoDigitato Picker
// ElencoAperto BarcodeDigitato DescrizioneDigitata.
const char *const kStatiPerRighe[] = {/* Overlay */ "xxxxxxxxxxxxx",
                                      /* Cassa   */ "xxxxxxxxxxxxx",
                                      /* Voci    */ "x--xxxxxx----",
                                      /* Nota    */ "x---x--x-----",
                                      /* Nessuna */ "x------------"};

inline bool esiste(Righe r, Stato s)
{
    return kStatiPerRighe[int(r)][int(s)] == 'x';
}

enum class Uscita { Salva, Esci };

class SchermoSalvatoTest;

// One document editor as the test drives it.
struct Editore {
    const char *nome;
    Righe righe;
    std::function<QWidget *(SchermoSalvatoTest &)> apri; // opened as its menu or archive does
    const char *salva;                                   // the save button
    const char *totale;                                  // the total box
    const char *testata;                                 // header table
    const char *tabellaRighe;                            // line table (null: none)
    const char *prezzo;                                  // stored column of the price shown
    const char *importo;                                 // stored column of the amount shown
    bool ivati;                                          // prices shown with VAT
    bool esci;                                           // "Uscita" of the main window reaches it
    double prezzoColla = 0; // the price a line of COLLA VINILICA takes: its list 1 or purchase price
};

const Editore &editore(int i);
int numeroEditori();

struct Caso {
    int editore;
    Stato stato;
    Uscita uscita;
};

// A line as the screen shows it.
struct RigaMostrata {
    QString descrizione;
    double quantita = 0, prezzo = 0, sconto = 0;
};

// A figure as the screen shows it ("1.234,50"), read without the program's own parser.
inline double numero(QString t)
{
    t = t.trimmed();
    if (t.isEmpty())
        return 0;
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    EXPECT_TRUE(ok) << t.toStdString();
    return v;
}

inline double arrotonda2(double v)
{
    return std::round(v * 100 + (v >= 0 ? 1e-7 : -1e-7)) / 100;
}

class SchermoSalvatoTest : public StartupFixture, public ::testing::WithParamInterface<Caso> {
  public:
    void SetUp() override
    {
        StartupFixture::SetUp();
        plat::Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        setConfig({{QStringLiteral("IMPOSPE"), QStringLiteral("22")}});
        makeConfig();
        std::fill(std::begin(Accum1), std::end(Accum1), 0.0);
        std::fill(std::begin(Accum2), std::end(Accum2), 0.0);
        anagrafiche();
        FMain = new TFMain;
        FQuit = new TFQuit(FMain);
        FVendita = new TFVendita(FMain->pm);
        FVendita->hide();
        FArticoli = new TFArticoli(&FDB->Database, FMain);
        FMain->resize(1000, 700);
        FMain->show();
        QApplication::setActiveWindow(FMain);
    }
    void TearDown() override
    {
        delete nota;
        nota = nullptr;
        delete FMain; // the editors, the menu and the picker go with it
        FMain = nullptr;
        FQuit = nullptr;
        FArticoli = nullptr;
        tabella.reset();
        bolle.reset();
        plat::Clock::clearFixed();
        StartupFixture::TearDown();
    }

    // A customer, a supplier and three articles, all at 22 % VAT.
    void anagrafiche()
    {
        db::Table c(&FDB->Database, QStringLiteral("CLIENTI"));
        c.open();
        c.append();
        c["CODICE"].setInteger(5);
        c["NOME"].setString(QStringLiteral("ROSSI MARIO"));
        c["LISTINO"].setInteger(1);
        c["CITTA"].setString(QStringLiteral("ROMA"));
        c.post();
        db::Table f(&FDB->Database, QStringLiteral("FORNITOR"));
        f.open();
        f.append();
        f["CODICE"].setInteger(11);
        f["NOME"].setString(QStringLiteral("FERRAMENTA NORD"));
        f["CITTA"].setString(QStringLiteral("MILANO"));
        f.post();
        struct A {
            int codice;
            const char *codedue, *barcode, *descrizione;
            double p1, p2, p3, acquisto;
        };
        db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"));
        a.open();
        for (const A &x : {A{1, "VIT10", "8001234567890", "VITE 10 MM", 14.61, 13.5, 12, 8.5},
                           A{2, "DAD5", "8009999999990", "DADO 5 MM", 22.75, 21, 20, 11.2},
                           A{3, "COLLA", "8000000000010", "COLLA VINILICA", 7.3, 7, 6.5, 3.1}}) {
            a.append();
            a["CODICE"].setString(QString::number(x.codice));
            a["NUMREG"].setInteger(x.codice);
            a["CODEDUE"].setString(QLatin1String(x.codedue));
            a["BARCODE"].setString(QLatin1String(x.barcode));
            a["DESCRIZION"].setString(QLatin1String(x.descrizione));
            a["IVA"].setFloat(22);
            a["PREZZO1"].setFloat(x.p1);
            a["PREZZO2"].setFloat(x.p2);
            a["PREZZO3"].setFloat(x.p3);
            a["PREZZOACQ"].setFloat(x.acquisto);
            a["NUMFOR"].setString(QStringLiteral("11"));
            a["MISURA"].setString(QStringLiteral("PZ"));
            a.post();
        }
    }

    // --- The screen, by component name ---

    template <class T = QWidget> T *figlio(QWidget *in, const char *nome)
    {
        T *w = in->findChild<T *>(QLatin1String(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    void premi(QWidget *in, const char *nome)
    {
        auto *b = figlio<QAbstractButton>(in, nome);
        if (b)
            b->click();
        QCoreApplication::processEvents();
    }
    void menu(const char *bottone)
    {
        premi(FMain, "pv");
        premi(FVendita, bottone);
    }
    plat::DBGrid *griglia()
    {
        for (const char *nome : {"gvendita", "gelementi"})
            if (auto *g = form->findChild<plat::DBGrid *>(QLatin1String(nome)))
                return g;
        return nullptr;
    }
    // The column whose caption is one of `titoli`; -1 when the grid has none.
    int colonna(std::initializer_list<const char *> titoli)
    {
        QAbstractItemModel *m = griglia()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            for (const char *t : titoli)
                if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QString::fromUtf8(t))
                    return c;
        return -1;
    }
    int cBarcode() { return colonna({"Barcode"}); }
    int cCodice() { return colonna({"Codice"}); }
    int cDescrizione() { return colonna({"Descrizione"}); }
    int cQuantita() { return colonna({"Quantità", "Q.tà"}); }
    int cPrezzo() { return colonna({"Prezzo", "Prezzo Iva inc."}); }
    int cSconto() { return colonna({"Sc.%", "Sc."}); }
    int cImporto() { return colonna({"Importo", "Importo Iva inc."}); }
    int cIva() { return colonna({"IVA"}); }

    QPoint centro(int riga, int col)
    {
        plat::DBGrid *g = griglia();
        const QModelIndex i = g->model()->index(riga, col);
        g->scrollTo(i);
        return g->visualRect(i).center();
    }
    // What a click at the centre of the cell lands on: an overlay shown over it, or the grid.
    std::pair<QWidget *, QPoint> sottoIlMouse(int riga, int col)
    {
        QWidget *v = griglia()->viewport();
        const QPoint p = centro(riga, col);
        QWidget *sopra = v->childAt(p);
        return sopra ? std::pair{sopra, sopra->mapFrom(v, p)} : std::pair{v, p};
    }
    void clic(int riga, int col)
    {
        const auto [dove, p] = sottoIlMouse(riga, col);
        QTest::mouseClick(dove, Qt::LeftButton, {}, p);
        QCoreApplication::processEvents();
    }
    // A double click: the press that starts it first lands as a click does.
    void doppioClic(int riga, int col)
    {
        clic(riga, col);
        const auto [dove, p] = sottoIlMouse(riga, col);
        QTest::mouseDClick(dove, Qt::LeftButton, {}, p);
        QCoreApplication::processEvents();
    }
    QWidget *fuoco()
    {
        QWidget *f = QApplication::focusWidget();
        EXPECT_NE(f, nullptr);
        return f ? f : form;
    }
    // Typed over what the focused box holds.
    void sovrascrivi(const QString &testo)
    {
        QTest::keyClick(fuoco(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(fuoco(), testo);
    }
    void invio()
    {
        QTest::keyClick(fuoco(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // A cell typed into as the owner does: the first key opens its editor, Enter confirms.
    void scriviCella(int riga, int col, const QString &testo)
    {
        clic(riga, col);
        QTest::keyClicks(griglia(), testo.left(1));
        QTest::keyClicks(fuoco(), testo.mid(1));
        invio();
    }
    void scegliNome(const char *combo, const QString &nome)
    {
        auto *c = figlio<plat::DBLookupCombo>(form, combo);
        if (!c)
            return;
        const int i = c->findText(nome);
        ASSERT_GE(i, 0) << nome.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
        QCoreApplication::processEvents();
    }

    // An article scanned into row `riga` and its quantity typed into the "Quantità" cell.
    void rigaPerBarcode(int riga, const QString &barcode, const QString &quantita)
    {
        clic(riga, cBarcode());
        // The first key lands in the barcode overlay, or on the grid, which opens it.
        QTest::keyClicks(fuoco(), barcode.left(1));
        QTest::keyClicks(fuoco(), barcode.mid(1));
        auto *b = figlio<QLineEdit>(form, "LookUpCodice");
        ASSERT_TRUE(b && b->isVisible());
        ASSERT_EQ(b->text(), barcode);
        invio();
        doppioClic(riga, cQuantita());
        sovrascrivi(quantita);
        invio();
    }
    // The article picker: "COLLA" looked up, "Aggiungi", "Uscita".
    void dalPicker()
    {
        QTimer guardia;
        bool fatto = false;
        QObject::connect(&guardia, &QTimer::timeout, FArticoli, [&] {
            if (fatto || !FArticoli->isVisible() || !FArticoli->TArticoli->active())
                return;
            fatto = true;
            QTest::keyClicks(FArticoli->ECerca, QStringLiteral("COLLA"));
            QTest::mouseClick(FArticoli->BAggiungi, Qt::LeftButton);
            QTest::mouseClick(FArticoli->BUscita, Qt::LeftButton);
        });
        guardia.start(0);
        QToolButton *articoli = form->findChild<QToolButton *>(QStringLiteral("bArticoli"));
        if (!articoli)
            articoli = figlio<QToolButton>(form, "RxSpeedButton3");
        ASSERT_NE(articoli, nullptr);
        QTest::mouseClick(articoli, Qt::LeftButton);
        guardia.stop();
        EXPECT_TRUE(fatto);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The two lines of every editor: 3 × VITE 10 MM and 5 × DADO 5 MM (or, on the deferred
    // invoice, two lines typed; on the credit note the invoice's two lines taken back).
    void dueRighe(Righe r)
    {
        switch (r) {
        case Righe::Overlay:
        case Righe::Cassa:
            rigaPerBarcode(0, QStringLiteral("8001234567890"), QStringLiteral("3"));
            rigaPerBarcode(1, QStringLiteral("8009999999990"), QStringLiteral("5"));
            break;
        case Righe::Voci: {
            auto *ts = figlio<QTabWidget>(form, "ts");
            QTabBar *barra = ts->tabBar();
            QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(3).center());
            ASSERT_EQ(ts->currentIndex(), 3);
            const struct {
                const char *descrizione, *quantita, *prezzo;
            } voci[] = {{"POSA IN OPERA", "3", "14,61"}, {"TRASPORTO", "5", "22,75"}};
            for (int i = 0; i < 2; ++i) {
                scriviCella(i, cDescrizione(), QLatin1String(voci[i].descrizione));
                scriviCella(i, cQuantita(), QLatin1String(voci[i].quantita));
                scriviCella(i, cPrezzo(), QLatin1String(voci[i].prezzo));
                scriviCella(i, cIva(), QStringLiteral("22"));
            }
            break;
        }
        case Righe::Nota:
            for (int i = 0; i < 2; ++i) {
                premi(form, "b1");
                doppioClic(i, cQuantita());
                sovrascrivi(i == 0 ? QStringLiteral("3") : QStringLiteral("5"));
                invio();
            }
            break;
        case Righe::Nessuna:
            break;
        }
    }

    // Leaves the grid in `s`, from where dueRighe left it.
    void lascia(Stato s)
    {
        auto *prezzo = form->findChild<QComboBox *>(QStringLiteral("dbprezzo"));
        switch (s) {
        case Stato::Chiusa:
            if (!griglia())
                figlio(form, "datafat")->setFocus();
            else if (cImporto() >= 0)
                clic(1, cImporto());
            else
                clic(1, cDescrizione());
            break;
        case Stato::Barcode:
            clic(2, cBarcode());
            break;
        case Stato::Codice:
            clic(1, cCodice());
            break;
        case Stato::Descrizione:
            if (form->findChild<QComboBox *>(QStringLiteral("Lookup")) ||
                form->findChild<QComboBox *>(QStringLiteral("lookup")))
                clic(1, cDescrizione());
            else
                doppioClic(1, cDescrizione());
            break;
        case Stato::Quantita:
            doppioClic(1, cQuantita());
            break;
        case Stato::Prezzo:
        case Stato::PrezzoDigitato:
            if (prezzo) {
                if (!prezzo->isVisible())
                    clic(1, cPrezzo());
                ASSERT_TRUE(prezzo->isVisible());
            } else {
                doppioClic(1, cPrezzo());
            }
            if (s == Stato::PrezzoDigitato)
                sovrascrivi(QStringLiteral("20,50"));
            break;
        case Stato::Sconto:
            doppioClic(1, cSconto());
            break;
        case Stato::QuantitaDigitata:
            doppioClic(1, cQuantita());
            sovrascrivi(QStringLiteral("7"));
            break;
        case Stato::Picker:
            dalPicker();
            break;
        case Stato::ElencoAperto: {
            clic(1, cDescrizione());
            auto *elenco = qobject_cast<QComboBox *>(fuoco());
            ASSERT_NE(elenco, nullptr);
            elenco->showPopup();
            QCoreApplication::processEvents();
            ASSERT_NE(QApplication::activePopupWidget(), nullptr);
            break;
        }
        case Stato::BarcodeDigitato:
            clic(2, cBarcode());
            QTest::keyClicks(fuoco(), QStringLiteral("8000000000010"));
            ASSERT_EQ(figlio<QLineEdit>(form, "LookUpCodice")->text(), QStringLiteral("8000000000010"));
            break;
        case Stato::DescrizioneDigitata: {
            clic(2, cDescrizione());
            QTest::keyClicks(fuoco(), QStringLiteral("COL"));
            auto *elenco = qobject_cast<QComboBox *>(fuoco());
            ASSERT_NE(elenco, nullptr);
            ASSERT_EQ(elenco->currentText(), QStringLiteral("COLLA VINILICA"));
            break;
        }
        }
        QCoreApplication::processEvents();
    }

    // The lines the grid's cells hold, whatever stands open over them.
    QList<RigaMostrata> righeNelleCelle() { return righe({}); }

    // The stored document, read back by dbfread, holds `mostrate` with their amounts and a total
    // that follows from them (one VAT rate, no discount nor costs on the header); its total is
    // returned.
    double controllaSalvato(const Editore &e, const QList<RigaMostrata> &mostrate)
    {
        const QJsonArray teste = leggi(QLatin1String(e.testata));
        EXPECT_FALSE(teste.isEmpty());
        if (teste.isEmpty())
            return 0;
        const QJsonObject testa = teste.last().toObject();
        const int numReg = testa["NUMREG"].toInt();
        if (!e.tabellaRighe)
            return testa["TOTALE"].toDouble();
        QList<QJsonObject> salvate;
        for (const QJsonValue &v : leggi(QLatin1String(e.tabellaRighe)))
            if (v.toObject()["NUMREG"].toInt() == numReg)
                salvate << v.toObject();
        EXPECT_EQ(salvate.size(), mostrate.size());
        double merce = 0;
        for (int i = 0; i < int(std::min(mostrate.size(), salvate.size())); ++i) {
            SCOPED_TRACE(i);
            const RigaMostrata &m = mostrate[i];
            const QJsonObject &s = salvate[i];
            const double importo = arrotonda2(m.quantita * m.prezzo * (1 - m.sconto / 100));
            merce += importo;
            EXPECT_EQ(s["DESCRIZION"].toString(), m.descrizione);
            EXPECT_NEAR(s["QUANTITA"].toDouble(), m.quantita, 1e-6);
            EXPECT_NEAR(s[QLatin1String(e.prezzo)].toDouble(), m.prezzo, 1e-6);
            EXPECT_NEAR(s["SCONTO"].toDouble(), m.sconto, 1e-6);
            EXPECT_NEAR(s[QLatin1String(e.importo)].toDouble(), importo, 0.005);
        }
        const double totale = e.ivati ? merce : merce + arrotonda2(merce * 0.22);
        EXPECT_NEAR(testa["TOTALE"].toDouble(), totale, 0.005);
        return testa["TOTALE"].toDouble();
    }

    // The lines the grid shows, with the text of any overlay or cell editor standing over a cell
    // in place of the cell's.
    QList<RigaMostrata> righeMostrate()
    {
        plat::DBGrid *g = griglia();
        if (!g)
            return {};
        QHash<QPair<int, int>, QString> sopra;
        for (QWidget *w : g->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisible())
                continue;
            const QModelIndex i = g->indexAt(w->geometry().center());
            if (auto *c = qobject_cast<QComboBox *>(w))
                sopra.insert({i.row(), i.column()}, c->currentText());
            else if (auto *e = qobject_cast<QLineEdit *>(w))
                sopra.insert({i.row(), i.column()}, e->text());
        }
        return righe(sopra);
    }
    // The grid's lines, with `sopra`'s texts in place of the cells they stand over.
    QList<RigaMostrata> righe(const QHash<QPair<int, int>, QString> &sopra)
    {
        QList<RigaMostrata> out;
        plat::DBGrid *g = griglia();
        if (!g)
            return out;
        QAbstractItemModel *m = g->model();
        const auto testo = [&](int r, int c) {
            if (c < 0)
                return QString();
            return sopra.value({r, c}, m->data(m->index(r, c), Qt::DisplayRole).toString());
        };
        for (int r = 0; r < m->rowCount(); ++r) {
            RigaMostrata x;
            x.descrizione = testo(r, cDescrizione()).trimmed();
            if (x.descrizione.isEmpty())
                continue;
            x.quantita = numero(testo(r, cQuantita()));
            x.prezzo = cPrezzo() >= 0 ? numero(testo(r, cPrezzo())) : prezzoListino(x.descrizione);
            x.sconto = numero(testo(r, cSconto()));
            out << x;
        }
        return out;
    }
    // The credit note's grid shows no price: the invoice's, that is the list price.
    static double prezzoListino(const QString &descrizione)
    {
        return descrizione == QStringLiteral("VITE 10 MM") ? 14.61 : 22.75;
    }

    QJsonArray leggi(const QString &t) { return readDbf(dir.file(QStringLiteral("DATI/%1.DBF").arg(t))); }

    QWidget *form = nullptr;
    TFNotaAccredito *nota = nullptr;
    std::unique_ptr<db::Table> tabella; // the purchase archives' header table
    std::unique_ptr<db::Table> bolle;   // the supplier notes' one, for the deferred purchase invoice
};

// The editors, opened as their menus and archives open them, and every state each one has.
std::vector<Caso> casi();
std::string nomeCaso(const ::testing::TestParamInfo<Caso> &i);
void PrintTo(const Caso &c, std::ostream *out);

} // namespace schermo
