/*
 * Shows the purchases or sales of one article in a modal dialog, with their average price and
 * total quantity, and prints the same list. Apri stores the request and exec then has the history
 * rebuilt into TABLE2 before the window appears. From there the side and period choices only
 * change the filter on Table2: rgClick sets price, columns and filter, then has Totale sum the
 * rows left. InCalcolo and the table's open state hold these handlers back while the data is being
 * prepared. Totals and print read through cursors of their own, so the grid keeps its place.
 */
#include "Storico.h"

#include "ArchivioArticoli.h"
#include "Campo.h"
#include "GrigliaArticoli.h"
#include "StoricoArticolo.h"
#include "db/Table.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/BusyCursor.h"
#include "platform/CampoData.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/Riletti.h"
#include "platform/Tasti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

// The constructor does not set this pointer. The destructor clears it only when it points to the
// dialog being destroyed, so the pointer to another instance survives.
TFStorico *FStorico = nullptr;

namespace {

// A sunken label for a value the user reads but cannot edit; the minimum width keeps its place
// visible while it is empty.
QLabel *pannello(const QString &nome, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(nome);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(90);
    return l;
}

} // namespace

// Table2 is created here but left closed until FormActivate has rebuilt the data. rgClick and
// Totale return at once on a closed table, so a signal that comes early does no harm to the list.
TFStorico::TFStorico(db::Database *db, QWidget *parent)
    : QDialog(parent), Table2(new db::Table(db, QStringLiteral("TABLE2"), QStringLiteral("CLIDATA"), this)),
      m_db(db)
{
    setObjectName(QStringLiteral("FStorico"));
    setWindowTitle(QStringLiteral("Storico Articolo"));
    setModal(true);

    PCodice = pannello(QStringLiteral("PCodice"), this);
    Particolo = pannello(QStringLiteral("Particolo"), this);
    PPrezzo = pannello(QStringLiteral("PPrezzo"), this);
    PTotale = pannello(QStringLiteral("PTotale"), this);
    PTotale->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    LVisualizza = new QLabel(QStringLiteral("Visualizza"), this);
    rg = new QGroupBox(this);
    rg->setObjectName(QStringLiteral("rg"));
    rAcquisti = new QRadioButton(QStringLiteral("Acquisti"), rg);
    rAcquisti->setObjectName(QStringLiteral("rAcquisti"));
    rVendite = new QRadioButton(QStringLiteral("Vendite"), rg);
    rVendite->setObjectName(QStringLiteral("rVendite"));
    auto *rl = new QHBoxLayout(rg);
    rl->addWidget(rAcquisti);
    rl->addWidget(rVendite);

    cdata = new QComboBox(this);
    cdata->setObjectName(QStringLiteral("cdata"));
    cdata->addItems({QStringLiteral("< Qualsiasi >"), QStringLiteral("Anno Corrente"),
                     QStringLiteral("Mese Corrente"), QStringLiteral("Dal... Al...")});
    // Both edits start on today's date and share cdataChange with the period combo, so a new date
    // goes down the same path as a new period.
    plat::CreaDalAl(this, dal, al, [this] { cdataChange(); }, TestoData(plat::Clock::today()));
    dal->hide();
    al->hide();

    RxSpeedButton11 = toolButton(this, "RxSpeedButton11", QStringLiteral("Stampa"));
    RxSpeedButton4 = toolButton(this, "RxSpeedButton4", QStringLiteral("Uscita"));

    g1 = new plat::DBGrid(QStringLiteral("g1"), this);
    g1->setReadOnly(true);
    g1->setRowSelect(true);

    auto *tutto = new QVBoxLayout(this);
    tutto->addWidget(headerBand(QStringLiteral("STORICO ARTICOLO"), this));
    auto *barra = new QHBoxLayout;
    barra->addWidget(RxSpeedButton11);
    barra->addStretch();
    barra->addWidget(RxSpeedButton4);
    tutto->addLayout(barra);
    auto *testa = new QHBoxLayout;
    testa->addWidget(new QLabel(QStringLiteral("Codice"), this));
    testa->addWidget(PCodice);
    testa->addWidget(new QLabel(QStringLiteral("Articolo"), this));
    testa->addWidget(Particolo, 1);
    tutto->addLayout(testa);
    auto *filtri = new QHBoxLayout;
    filtri->addWidget(new QLabel(QStringLiteral("Prezzo medio"), this));
    filtri->addWidget(PPrezzo);
    filtri->addWidget(LVisualizza);
    filtri->addWidget(rg);
    filtri->addWidget(new QLabel(QStringLiteral("Periodo"), this));
    filtri->addWidget(cdata);
    LDal = new QLabel(QStringLiteral("DAL"), this);
    LAl = new QLabel(QStringLiteral("AL"), this);
    LDal->hide();
    LAl->hide();
    filtri->addWidget(LDal);
    filtri->addWidget(dal);
    filtri->addWidget(LAl);
    filtri->addWidget(al);
    tutto->addLayout(filtri);
    tutto->addWidget(g1, 1);
    auto *piede = new QHBoxLayout;
    piede->addWidget(
        new QLabel(QStringLiteral("F = Fattura; B = DDT; N = Nota d'accredito; A = Acquisto"), this), 1);
    piede->addWidget(new QLabel(QStringLiteral("TOTALE"), this));
    piede->addWidget(PTotale);
    tutto->addLayout(piede);
    resize(670, 600);

    // One connection covers both choices: the two buttons exclude each other inside rg, so
    // rAcquisti toggles whichever is picked. Connecting rVendite as well would run the filter and
    // the total twice for each click.
    connect(rAcquisti, &QRadioButton::toggled, this, &TFStorico::rgClick);
    // Connected only after the combo is filled and LDal and LAl exist: adding the first item moves
    // the index from -1 to 0, which would otherwise call cdataChange on labels not yet created.
    connect(cdata, &QComboBox::currentIndexChanged, this, &TFStorico::cdataChange);
    connect(RxSpeedButton11, &QToolButton::clicked, this, &TFStorico::RxSpeedButton11Click);
    connect(RxSpeedButton4, &QToolButton::clicked, this, &TFStorico::RxSpeedButton4Click);
    plat::RicalcolaSeRiletti(this, {Table2}, [this] { Totale(); });
    plat::InstallaTasti(this, {RxSpeedButton4, nullptr, nullptr, {}});
}

TFStorico::~TFStorico()
{
    if (FStorico == this)
        FStorico = nullptr;
    Table2->close();
}

// Keeps the height at 500 or more. The inner resize brings a second event, which finds the height
// at 500 and stops there, so the recursion ends.
void TFStorico::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (height() < 500)
        resize(width(), 500);
}

// Only stores the request and fills the titles. FormActivate reads Codice, NumCli and IsVendita,
// so this must come before exec.
void TFStorico::Apri(int codice, int numCli, bool isVendita, const QString &codeDue,
                     const QString &descrizione)
{
    Codice = codice;
    NumCli = numCli;
    IsVendita = isVendita;
    PCodice->setText(codeDue);
    Particolo->setText(descrizione);
}

int TFStorico::exec()
{
    // The history is gathered before the window shows: the hourglass from the click until it is
    // painted.
    plat::BusyCursor::untilPainted(this);
    FormActivate();
    return QDialog::exec();
}

// Both price columns are always present, but only the one of the chosen side has a width: with
// vendite true PREZZOV gets 75 and PREZZOA 0, with false the reverse.
void TFStorico::colonne(bool vendite)
{
    std::vector<plat::GridColumn> c;
    c.push_back(ColonnaArticoli(QStringLiteral("CLIENTE"),
                                vendite ? QStringLiteral("Cliente") : QStringLiteral("Fornitore"), 230));
    c.push_back(ColonnaArticoli(QStringLiteral("TIPO"), QStringLiteral("TD"), 30));
    c.push_back(ColonnaArticoli(QStringLiteral("NUMERO"), QStringLiteral("NUMERO"), 70));
    c.push_back(ColonnaArticoli(QStringLiteral("DATA"), QStringLiteral("DATA"), 82));
    plat::GridColumn q = ColonnaArticoli(QStringLiteral("QUANTITA"), QStringLiteral("QUANTITA"), 70, true);
    q.text = [](db::Table &t) { return FormatoQuantita(t.fieldByName(campo("QUANTITA")).asFloat(), 2); };
    c.push_back(q);
    for (const auto &[nome, titolo, lato] :
         {std::tuple{"PREZZOV", "Prezzo Ven.", true}, std::tuple{"PREZZOA", "Prezzo Acq.", false}}) {
        plat::GridColumn p =
            ColonnaArticoli(QLatin1String(nome), QString::fromUtf8(titolo), lato == vendite ? 75 : 0, true);
        // Captured by value below, because the column keeps the function and calls it after this
        // loop has ended.
        const QString n = QLatin1String(nome);
        p.text = [n](db::Table &t) { return FormatNumero(t.fieldByName(n).asFloat(), DecDet); };
        c.push_back(p);
    }
    g1->setColumns(c);
    // Must follow setColumns: section 0 has to exist before its resize mode can be set.
    g1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

// Brings the dialog back to its starting state, rebuilds the history for the stored request and
// shows it. The order matters: handlers blocked, grid detached, table closed, data rebuilt, table
// opened, handlers released, filter applied.
void TFStorico::FormActivate()
{
    const QDate oggi = plat::Clock::today();
    m_anno = oggi.toString(QStringLiteral("yyyy"));
    m_mese = oggi.toString(QStringLiteral("MM"));
    PPrezzo->setText(QStringLiteral("?"));
    // From here to the end of the rebuild rgClick and Totale do nothing, even if the processEvents
    // call below delivers a click.
    InCalcolo = true;
    {
        // Starts on the current year without running cdataChange; that is why the date edits and
        // their labels are hidden by hand just below.
        const QSignalBlocker q(cdata);
        cdata->setCurrentIndex(1);
    }
    for (QWidget *w : {static_cast<QWidget *>(dal), static_cast<QWidget *>(al), static_cast<QWidget *>(LDal),
                       static_cast<QWidget *>(LAl)})
        w->hide();
    // The side can be chosen only when NumCli is 0; with any other value it stays the one given by
    // IsVendita.
    rg->setVisible(NumCli == 0);
    LVisualizza->setVisible(NumCli == 0);
    {
        const QSignalBlocker q1(rAcquisti), q2(rVendite);
        (IsVendita ? rVendite : rAcquisti)->setChecked(true);
    }
    // The grid lets go of the table before it is closed, and gets it back only once the rebuild is
    // over.
    g1->setDataSource(nullptr);
    Table2->close();
    QCoreApplication::processEvents();
    {
        const plat::BusyCursor clessidra;
        // Cleared first, so a failed rebuild cannot leave the averages of the article shown
        // before.
        PrezzoMedioAcq = PrezzoMedioVen = 0;
        RichiestaStorico r;
        r.codice = Codice;
        r.numCli = NumCli;
        r.isVendita = IsVendita;
        // Without FConfig or its scaprev box the flag is simply false.
        r.preventivi = FConfig && FConfig->scaprev && FConfig->scaprev->isChecked();
        try {
            const MedieStorico m = RicostruisciStorico(*m_db, r);
            PrezzoMedioAcq = m.acquisto;
            PrezzoMedioVen = m.vendita;
            // Inside the same try: if the rebuild throws, the table stays closed, the final
            // rgClick returns at once and the average price keeps its question mark.
            Table2->open();
        } catch (const db::DbError &e) {
            plat::dialogs().error(e.message());
        }
    }
    // Has to be cleared before the rgClick below, which would otherwise return without filtering.
    InCalcolo = false;
    g1->setDataSource(Table2);
    rgClick();
}

void TFStorico::cdataChange()
{
    // Index 3 is the "Dal... Al..." entry added in the constructor; the two dates show for that
    // one alone.
    const bool dalAl = cdata->currentIndex() == 3;
    for (QWidget *w : {static_cast<QWidget *>(dal), static_cast<QWidget *>(al), static_cast<QWidget *>(LDal),
                       static_cast<QWidget *>(LAl)})
        w->setVisible(dalAl);
    rgClick();
}

// Brings price, columns, filter and total into line with the chosen side and period. The averages
// come from the rebuild and do not change with the period.
void TFStorico::rgClick()
{
    if (InCalcolo || !Table2->active())
        return;
    const bool vendite = rVendite->isChecked();
    PPrezzo->setText(FormatImporto(true, vendite ? PrezzoMedioVen : PrezzoMedioAcq));
    colonne(vendite);
    // The combo index is used directly as the enum value, so the order of the items in the
    // constructor must match PeriodoStorico. No selection, -1, counts as 0.
    const auto periodo = static_cast<PeriodoStorico>(qMax(0, cdata->currentIndex()));
    // Both stay empty for every period but DalAl; year and month come from the date read in
    // FormActivate.
    QString da, a;
    if (periodo == PeriodoStorico::DalAl) {
        da = MakeMyData(dal->text());
        a = MakeMyData(al->text());
    }
    try {
        Table2->setFilter(FiltroStorico(vendite, periodo, m_anno, m_mese, da, a));
        Table2->first();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    Totale();
}

// Sums over a second cursor with Table2's filter, so the row selected in the grid does not move.
// The quantities carry a sign: 10 and -3 give 7.
void TFStorico::Totale()
{
    if (InCalcolo || !Table2->active())
        return;
    double somma = 0;
    try {
        db::Table lettore(m_db, QStringLiteral("TABLE2"), QStringLiteral("CLIDATA"));
        lettore.setReadOnly(true);
        lettore.open();
        lettore.setFilter(Table2->filter());
        for (lettore.first(); !lettore.eof(); lettore.next())
            somma += lettore.fieldByName(campo("QUANTITA")).asFloat();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    PTotale->setText(TotaleStorico(somma));
}

// Prints the rows the grid's filter lets through, for the side now chosen. y is the running
// position down the page, and the lambdas below share it together with h and pagina.
void TFStorico::Disegna(plat::Canvas &canvas)
{
    const int W = canvas.pageWidth() - 200;
    const int basso = canvas.pageHeight() * 97 / 100;
    const int X0 = 100;
    const int u = W / 20;
    // Column edges in twentieths of the usable width. On a page 2200 wide W is 2000 and u 100, so
    // they fall at 0, 1100, 1300, 1500, 1600, 1767 and 2000. Quantities end at edge 5 and prices
    // at edge 6.
    const int inizio[] = {0, 11 * u, 13 * u, 15 * u, 16 * u, 18 * u - u / 3, 20 * u};
    const bool vendite = rVendite->isChecked();
    // Returns the line height of the type it has just set, so size and spacing change together.
    const auto font = [&](int punti, bool grassetto, bool corsivo) {
        setPrintFont(canvas, punti, grassetto, corsivo);
        return canvas.textHeight(QStringLiteral("X"));
    };
    const auto centrato = [&](int y, const QString &testo) {
        canvas.textOut(W / 2 - canvas.textWidth(testo) / 2, y, testo);
    };
    canvas.setBrushStyle(Qt::NoBrush);
    int y = 70;
    int h = font(12, true, true);
    centrato(y, FConfig ? FConfig->Ragione : QString());
    y += h;
    h = font(10, true, true);
    centrato(y, FConfig ? FConfig->Ragion2 : QString());
    y += h;
    centrato(y, QStringLiteral("Storico Articolo - ") +
                    (vendite ? QStringLiteral(" VENDITE") : QStringLiteral(" ACQUISTI")));
    y += 2 * h;
    canvas.textOut(X0 + 10, y, QStringLiteral("Codice: ") + PCodice->text());
    y += h;
    canvas.textOut(X0 + 10, y, QStringLiteral("Articolo: ") + Particolo->text());
    y += 2 * h;

    int pagina = 1;
    // Runs once for each page, with y already at the top margin or below the title. It leaves y
    // under the heading line and the 9 point type set for the rows, and writes the page number
    // below basso, where no row reaches.
    const auto intestazione = [&] {
        h = font(8, false, true);
        canvas.textOut(X0 + 10, y, vendite ? QStringLiteral("Cliente") : QStringLiteral("Fornitore"));
        canvas.textOut(X0 + inizio[1] + 10, y, QStringLiteral("Numero"));
        canvas.textOut(X0 + inizio[2] + 10, y, QStringLiteral("Data"));
        canvas.textOut(X0 + inizio[3] + 10, y, QStringLiteral("T.D."));
        canvas.textOut(X0 + inizio[4] + 10, y, QStringLiteral("Quantità"));
        canvas.textOut(X0 + inizio[5] + 10, y,
                       vendite ? QStringLiteral("Prezzo Vendita") : QStringLiteral("Prezzo Acquisto"));
        y += h + 5;
        canvas.line(X0, y, X0 + inizio[6], y);
        y += 10;
        font(9, false, false);
        centrato(basso + h, QStringLiteral("- ") + QString::number(pagina) + QStringLiteral(" -"));
        ++pagina;
    };
    intestazione();

    db::Table lettore(m_db, QStringLiteral("TABLE2"), QStringLiteral("CLIDATA"));
    lettore.setReadOnly(true);
    lettore.open();
    // Same filter as the grid, so the paper shows what the screen shows; an empty filter is not
    // set at all.
    if (Table2->active() && !Table2->filter().isEmpty())
        lettore.setFilter(Table2->filter());
    const QString prezzo = vendite ? campo("PREZZOV") : campo("PREZZOA");
    for (lettore.first(); !lettore.eof(); lettore.next()) {
        canvas.textOut(X0 + 10, y, lettore.fieldByName(campo("CLIENTE")).asString());
        canvas.textOut(X0 + inizio[1] + 10, y, lettore.fieldByName(campo("NUMERO")).asString());
        canvas.textOut(X0 + inizio[2] + 10, y, lettore.fieldByName(campo("DATA")).asString());
        canvas.textOut(X0 + inizio[3] + 10, y, lettore.fieldByName(campo("TIPO")).asString());
        rightText(canvas, X0 + inizio[5], y,
                  NumeroGenerale(lettore.fieldByName(campo("QUANTITA")).asFloat()));
        rightText(canvas, X0 + inizio[6], y, FormatImporto(true, lettore.fieldByName(prezzo).asFloat()));
        y += h;
        canvas.line(X0, y, X0 + inizio[6], y);
        y += 7;
        // Tested after each row, for the next one: with basso at 2910 and h at 40, a y of 2870
        // already starts a new page.
        if (y + h >= basso) {
            canvas.newPage();
            y = 70;
            intestazione();
        }
    }
    y += 15;
    canvas.textOut(X0 + inizio[2] + 10, y, QStringLiteral("TOTALE"));
    // Copied from the panel rather than summed again; it agrees with the rows above because Totale
    // used the same filter.
    rightText(canvas, X0 + inizio[5], y, PTotale->text());
}

void TFStorico::RxSpeedButton11Click()
{
    StampaDocumento(QStringLiteral("Storico Articolo"), false, [this](plat::Canvas &c) { Disegna(c); });
}

void TFStorico::RxSpeedButton4Click()
{
    // Closed on leaving by this button; FormActivate and the destructor also close it, so a dialog
    // left in another way is covered too.
    Table2->close();
    accept();
}
