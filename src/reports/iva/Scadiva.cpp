/*
 * Runs the dialog that shows a year's VAT month by month, with four tabs of documents for the
 * month under the cursor. Showing the form or picking a year leads to CalcoloAnnuale, which has
 * the months computed into TScadIvaA, binds the grids again and ends in meseScelto. From then on,
 * moving through the months changes the date filter on the document tables, and the month print
 * uses those same filtered tables. The flag m_calcolo is shared by these paths: while it is up,
 * the handlers for the year box, the month cursor and changed documents return at once. Leaving
 * goes through chiudi, and the next showing opens and fills everything again.
 */
#include "Scadiva.h"

#include "CalcoloIva.h"
#include "StampaIva.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/Riletti.h"
#include "platform/Tasti.h"

#include <QApplication>
#include <QTabWidget>
#include <cmath>

// The constructor does not set this pointer; the destructor clears it when it refers to the form
// being destroyed.
TFScadIva *FScadIva = nullptr;

namespace {

// With decimali left at -1 the column gets no formatter or alignment of its own. From 0 upwards it
// is right-aligned and formatted, and a null amount shows as an empty cell, so it can be told from
// a real zero.
plat::GridColumn colonna(const char *campo, const QString &titolo, int larghezza, int decimali = -1)
{
    plat::GridColumn g;
    g.field = QLatin1String(campo);
    g.caption = titolo;
    g.width = larghezza;
    g.readOnly = true;
    if (decimali >= 0) {
        g.align = Qt::AlignRight | Qt::AlignVCenter;
        // The lambda keeps its own copy of the name because it is called long after this function
        // has returned.
        const QString nome = g.field;
        g.text = [nome, decimali](db::Table &t) {
            const db::Field f = t.fieldByName(nome);
            return f.isNull() ? QString() : FormatNumero(f.asFloat(), decimali);
        };
    }
    return g;
}

// A flag reads "Si" when set and nothing otherwise, as in the other lists.
plat::GridColumn siNo(plat::GridColumn g)
{
    // The field name is taken from the column passed in, so g.field must already be set. Any
    // formatter colonna installed is replaced.
    g.align = Qt::AlignCenter;
    const QString nome = g.field;
    g.text = [nome](db::Table &t) { return t.fieldByName(nome).asBoolean() ? QStringLiteral("Si") : QString(); };
    return g;
}

// Columns and data source are left out here: CalcoloAnnuale sets them at every calculation, since
// chiudi detaches the tables.
plat::DBGrid *griglia(const QString &nome, QWidget *parent)
{
    auto *g = new plat::DBGrid(nome, parent);
    g->setReadOnly(true);
    g->setRowSelect(true);
    return g;
}

} // namespace

TFScadIva::TFScadIva(db::Database *database, QWidget *parent)
    : QDialog(parent), TScadIvaA(database, QStringLiteral("SCADIVAA"), QStringLiteral("NUM")),
      QAcquisti(database, QStringLiteral("ACQUISTI"), QStringLiteral("MYDATA")),
      QVendite(database, QStringLiteral("VENDITE"), QStringLiteral("MYDATA")),
      QRicevute(database, QStringLiteral("RICEVUTE"), QStringLiteral("NUMREG")),
      QBanco(database, QStringLiteral("BANCO"), QStringLiteral("NUMREG"))
{
    setObjectName(QStringLiteral("FScadIva"));
    setWindowTitle(QStringLiteral("Scadenzario mensile dell'IVA"));
    // Customizing the window with only the title hint leaves the close button off the title bar,
    // so the Uscita button is the visible way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(800, 600);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    lanno = headerBand(QStringLiteral("SCADENZARIO IVA "), this);
    lanno->setObjectName(QStringLiteral("lanno"));
    outer->addWidget(lanno);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 2, 8, 2);
    bar->addWidget(new QLabel(QStringLiteral("ANNO"), this));
    CAnno = new QComboBox(this);
    CAnno->setObjectName(QStringLiteral("CAnno"));
    bar->addWidget(CAnno);
    RxSpeedButton2 = toolButton(this, "RxSpeedButton2", QStringLiteral("Mese"));
    RxSpeedButton3 = toolButton(this, "RxSpeedButton3", QStringLiteral("Stampa"));
    RxSpeedButton1 = toolButton(this, "RxSpeedButton1", QStringLiteral("Uscita"));
    bar->addSpacing(20);
    bar->addWidget(RxSpeedButton2);
    bar->addWidget(RxSpeedButton3);
    bar->addStretch();
    bar->addWidget(RxSpeedButton1);
    outer->addLayout(bar);

    g1 = griglia(QStringLiteral("g1"), this);
    outer->addWidget(g1, 3);
    notebook = new QTabWidget(this);
    notebook->setObjectName(QStringLiteral("notebook"));
    gAcquisti = griglia(QStringLiteral("gAcquisti"), notebook);
    gVendite = griglia(QStringLiteral("gVendite"), notebook);
    gRicevute = griglia(QStringLiteral("gRicevute"), notebook);
    gBanco = griglia(QStringLiteral("gBanco"), notebook);
    notebook->addTab(gAcquisti, QStringLiteral("Fatture Acquisto"));
    notebook->addTab(gVendite, QStringLiteral("Fatture Vendita"));
    notebook->addTab(gRicevute, QStringLiteral("Ricevute Fiscali"));
    notebook->addTab(gBanco, QStringLiteral("Vendite al Banco"));
    outer->addWidget(notebook, 2);

    // The year box is connected while still empty, so filling it later raises this signal;
    // FormActivate holds m_calcolo up for that reason.
    connect(CAnno, &QComboBox::currentIndexChanged, this, &TFScadIva::CAnnoChange);
    connect(RxSpeedButton2, &QToolButton::clicked, this, &TFScadIva::bstampaClick);
    connect(RxSpeedButton3, &QToolButton::clicked, this, &TFScadIva::SpeedButton3Click);
    connect(RxSpeedButton1, &QToolButton::clicked, this, &TFScadIva::BUscitaClick);
    plat::InstallaTasti(this, {RxSpeedButton1, nullptr, g1, {}});
    // Each move of the month cursor narrows the document tabs again.
    connect(&TScadIvaA, &db::Table::afterScroll, this, &TFScadIva::meseScelto);
    plat::RicalcolaSeRiletti(this, {&QAcquisti, &QVendite, &QRicevute, &QBanco},
                             [this] { documentiRiletti(); });
}

void TFScadIva::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Skipping them keeps the chosen year and avoids a needless calculation.
    if (!event->spontaneous())
        FormActivate();
}

void TFScadIva::FormActivate()
{
    const bool buoni = FConfig && FConfig->buonicons && FConfig->buonicons->isChecked();
    // Index 2 is the receipts tab by the order of the addTab calls in the constructor; the two
    // must change together.
    notebook->setTabText(2, buoni ? QStringLiteral("Buoni Consegna") : QStringLiteral("Ricevute Fiscali"));
    const int anno = plat::Clock::today().year();
    // Clearing the box and adding the first item both change the current index. Without the flag,
    // CAnnoChange would run a calculation in the middle of the filling.
    m_calcolo = true;
    CAnno->clear();
    // The current year comes first: in 2024 the items are 2024, 2023 and 2022, and index 0 selects
    // 2024.
    for (int i = 0; i < 3; ++i)
        CAnno->addItem(QString::number(anno - i));
    CAnno->setCurrentIndex(0);
    m_calcolo = false;
    plat::BusyCursor busy;
    CalcoloAnnuale();
}

void TFScadIva::CAnnoChange()
{
    if (m_calcolo)
        return;
    plat::BusyCursor busy;
    CalcoloAnnuale();
}

// The order matters: grid detached, table closed, months computed, table reopened, grid bound
// again. The flag stays up throughout, so that moves of the cursor on the way do not filter the
// tabs.
void TFScadIva::CalcoloAnnuale()
{
    m_calcolo = true;
    lanno->setText(QStringLiteral("SCADENZARIO IVA "));
    g1->setDataSource(nullptr);
    TScadIvaA.close();
    ::CalcoloAnnuale(*TScadIvaA.database(), CAnno->currentText());
    TScadIvaA.open();
    TScadIvaA.first();
    std::vector<plat::GridColumn> cols;
    cols.push_back(colonna("MESE", QStringLiteral("MESE"), 90));
    cols.push_back(colonna("IMPONIB_A", QStringLiteral("Imponibile Acquisti"), 112, DecTot));
    cols.push_back(colonna("IMPOSTA_A", QStringLiteral("Imposta Acquisti"), 106, DecTot));
    cols.push_back(colonna("IMPONIB_V", QStringLiteral("Imponibile Vendite"), 112, DecTot));
    cols.push_back(colonna("IMPOSTA_V", QStringLiteral("Imposta Vendite"), 106, DecTot));
    cols.push_back(colonna("IMPOSTA_P", QStringLiteral("Differenza IVA"), 100, DecTot));
    cols.push_back(colonna("IMPOSTA_T", QStringLiteral("IVA da Versare"), 100, DecTot));
    g1->setDataSource(&TScadIvaA);
    g1->setColumns(std::move(cols));
    g1->setCellColors([](db::Table &t, int column, plat::CellColors &c) {
        // Column 6, counting from zero, is IMPOSTA_T. The amount is rounded to a whole number
        // before the test, so 0.40 becomes 0 and shows red, while 0.50 becomes 1 and does not.
        // Inserting a column before it means changing this index.
        if (column == 6 && std::lround(t.fieldByName("IMPOSTA_T").asFloat()) <= 0)
            c.foreground = Qt::red;
    });

    // The document tables stay open from one calculation to the next, so only the first one after
    // a showing opens them.
    for (db::Table *q : {&QAcquisti, &QVendite, &QRicevute, &QBanco})
        if (!q->active())
            q->open();
    // The invoices of both sides: the counterpart (`campo`, `titolo`, `larghezza`), kind, date,
    // number and amounts.
    const auto fatture = [](const char *campo, const QString &titolo, int larghezza) {
        // The taxable amount and the tax follow DecTot, while the document total has two decimals
        // whatever that setting is.
        return std::vector<plat::GridColumn>{colonna(campo, titolo, larghezza),
                                             colonna("TIPO", QStringLiteral("TD"), 30),
                                             colonna("DATAFAT", QStringLiteral("Data"), 80),
                                             colonna("NUMFAT", QStringLiteral("Numero"), 60),
                                             colonna("IMPONIBILE", QStringLiteral("Imponibile"), 90, DecTot),
                                             colonna("IMPOSTA", QStringLiteral("Imposta"), 90, DecTot),
                                             colonna("TOTALE", QStringLiteral("Totale"), 90, 2)};
    };
    gAcquisti->setDataSource(&QAcquisti);
    // Narrower than the other tabs' name: the purchases carry two columns more, and at 800 pixels
    // the supplier's own number stays in view.
    std::vector<plat::GridColumn> acquisti = fatture("FORNITORE", QStringLiteral("Fornitore"), 160);
    acquisti.push_back(siNo(colonna("ISCONTAB", QStringLiteral("ISCONTAB"), 60)));
    acquisti.push_back(colonna("NUMERO", QStringLiteral("NUMERO"), 80));
    gAcquisti->setColumns(std::move(acquisti));
    gVendite->setDataSource(&QVendite);
    gVendite->setColumns(fatture("CLIENTE", QStringLiteral("Cliente"), 220));
    gRicevute->setDataSource(&QRicevute);
    gRicevute->setColumns(
        {colonna("CLIENTE", QStringLiteral("Cliente"), 220), colonna("DATA", QStringLiteral("Data"), 80),
         colonna("NUMERO", QStringLiteral("Numero"), 60),
         colonna("IMPONIBILE", QStringLiteral("Imponibile"), 90, 2),
         colonna("IMPOSTA", QStringLiteral("Imposta"), 90, 2),
         colonna("TOTALE", QStringLiteral("Totale"), 90, 2), colonna("PEZZI", QStringLiteral("PEZZI"), 50)});
    gBanco->setDataSource(&QBanco);
    gBanco->setColumns({colonna("DATA", QStringLiteral("Data"), 80),
                        colonna("NUMERO", QStringLiteral("Numero"), 60),
                        colonna("PEZZI", QStringLiteral("Num. Pezzi"), 70),
                        colonna("IMPONIBILE", QStringLiteral("Imponibile"), 90, 2),
                        colonna("IMPOSTA", QStringLiteral("Imposta"), 90, 2),
                        colonna("TOTALE", QStringLiteral("Totale"), 90, 2)});
    // The flag must come down before meseScelto, which would otherwise return at once and leave
    // the tabs on the previous filter. The earlier move to the first month was ignored for the
    // same reason, hence the explicit call.
    m_calcolo = false;
    meseScelto();
}

// Filters the four document tables on MYDATA between the DATAI and DATAF of the current month row.
// With no current row it returns and the filters stay as they were.
void TFScadIva::meseScelto()
{
    if (m_calcolo || !TScadIvaA.active() || TScadIvaA.eof())
        return;
    const QString dal = TScadIvaA["DATAI"].asString(), al = TScadIvaA["DATAF"].asString();
    for (db::Table *q : {&QAcquisti, &QVendite, &QRicevute, &QBanco}) {
        if (!q->active())
            continue;
        q->setFilter(db::Filter::between(QStringLiteral("MYDATA"), dal, al));
    }
}

void TFScadIva::documentiRiletti()
{
    if (m_calcolo || !TScadIvaA.active())
        return;
    // The month number is noted first because CalcoloAnnuale goes back to the first row. With
    // month 5 selected, the calculation lands on the first month and findKey(5) returns to it; 0
    // means there was no row to go back to.
    const int mese = TScadIvaA.eof() ? 0 : TScadIvaA["NUM"].asInteger();
    try {
        CalcoloAnnuale();
        if (mese > 0)
            TScadIvaA.findKey(mese);
    } catch (const db::DbError &e) {
        // An exception leaves CalcoloAnnuale before it lowers the flag. Left up, it would keep the
        // month cursor and the year box from responding.
        m_calcolo = false;
        plat::dialogs().error(e.message());
    }
}

// Prints the year from the same table the grid shows, so the row is bookmarked first and the flag
// keeps cursor moves from filtering the tabs again. The row is restored before the flag is
// lowered: the tabs still carry that month's filter and need no new one.
void TFScadIva::SpeedButton3Click()
{
    if (!TScadIvaA.active())
        return;
    const db::Bookmark riga = TScadIvaA.bookmark();
    const QString anno = CAnno->currentText();
    const QString ragione = FConfig ? FConfig->Ragione : QString(),
                  ragion2 = FConfig ? FConfig->Ragion2 : QString();
    m_calcolo = true;
    StampaDocumento(QStringLiteral("Scadenzario IVA"), false,
                    [&](plat::Canvas &c) { DisegnaAnnoIva(c, TScadIvaA, anno, ragione, ragion2); });
    TScadIvaA.gotoBookmark(riga);
    m_calcolo = false;
}

void TFScadIva::bstampaClick()
{
    // The month print needs a current row for its number, so it also stops at the end of the
    // table, a test the year print does not make.
    if (!TScadIvaA.active() || TScadIvaA.eof())
        return;
    MeseIva m;
    m.mese = TScadIvaA["NUM"].asInteger();
    m.anno = CAnno->currentText();
    m.ragione = FConfig ? FConfig->Ragione : QString();
    m.buoniConsegna = FConfig && FConfig->buonicons && FConfig->buonicons->isChecked();
    // The print receives pointers to the form's own tables, with the month filter meseScelto put
    // on them, so it works on the documents the tabs show. The month table is not handed over,
    // hence no bookmark or flag here.
    m.acquisti = &QAcquisti;
    m.vendite = &QVendite;
    m.banco = &QBanco;
    m.ricevute = &QRicevute;
    StampaDocumento(QStringLiteral("Scadenzario IVA mensile"), false,
                    [&](plat::Canvas &c) { DisegnaMeseIva(c, m); });
}

// Grids are detached before their tables are closed, so none stays bound to a closed table. With
// TScadIvaA closed, documentiRiletti and both prints do nothing until the next calculation.
void TFScadIva::chiudi()
{
    for (plat::DBGrid *g : {g1, gAcquisti, gVendite, gRicevute, gBanco})
        g->setDataSource(nullptr);
    for (db::Table *q : {&QAcquisti, &QVendite, &QRicevute, &QBanco, &TScadIvaA})
        q->close();
}

void TFScadIva::BUscitaClick()
{
    chiudi();
    accept();
}

void TFScadIva::closeEvent(QCloseEvent *event)
{
    chiudi();
    QDialog::closeEvent(event);
}

TFScadIva::~TFScadIva()
{
    // The test leaves the pointer alone when it already refers to another instance of the form.
    if (FScadIva == this)
        FScadIva = nullptr;
}
