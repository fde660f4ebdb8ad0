/*
 * Shows the articles with their stock, movements and value in a grid, and wraps the stock and
 * balance counts for other callers. FormShow starts the count, opens the table, waits for the
 * count to end and only then lifts m_guardia and attaches the grid. From there ECercaChange
 * filters the rows and Totali sums what is left, while ordina changes only their order. Printing
 * and export go through the same TArticoli cursor, so they follow the current filter and order.
 */
#include "Inventar.h"

#include "ArchivioArticoli.h"
#include "FiltriArticoli.h"
#include "GrigliaArticoli.h"
#include "RicercaArticoli.h"
#include "RigheInventario.h"
#include "db/Table.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Esporta.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/printing/Stampa.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/Riletti.h"
#include "platform/Tasti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

TFInventario *FInventario = nullptr;

namespace {

QLabel *totale(const char *nome, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(nome));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(90);
    return l;
}

// A figure whose flag is false gives an empty cell rather than a zero: quantita(false, 5) is
// blank, while quantita(true, 0) is formatted as a number.
QString quantita(bool c, double v)
{
    return c ? FormatoQuantita(v) : QString();
}

} // namespace

// Only builds and connects the widgets. m_guardia is still true from the base class, so nothing is
// filtered or totalled until FormShow has run.
TFInventario::TFInventario(db::Database *db, QWidget *parent)
    : TListaArticoli(db, parent), TArticoli(ArticoliPerDescrizione(db, this))
{
    setObjectName(QStringLiteral("FInventario"));
    setWindowTitle(QStringLiteral("Inventario"));
    setAutoFillBackground(true);

    auto *tutto = new QVBoxLayout(this);
    tutto->setContentsMargins(0, 0, 0, 0);
    tutto->addWidget(headerBand(QStringLiteral("INVENTARIO"), this));
    auto *barra = new QHBoxLayout;
    BStampa = toolButton(this, "BStampa", QStringLiteral("Stampa"));
    BEsporta = toolButton(this, "BEsporta", QStringLiteral("Esporta"));
    BUscita = toolButton(this, "BUscita", QStringLiteral("Uscita"));
    barra->addWidget(BStampa);
    barra->addWidget(BEsporta);
    barra->addStretch();
    PAnno = new QLabel(this);
    PAnno->setObjectName(QStringLiteral("PAnno"));
    barra->addWidget(new QLabel(QStringLiteral("Anno"), this));
    barra->addWidget(PAnno);
    barra->addWidget(BUscita);
    tutto->addLayout(barra);

    QWidget *corpo = backgroundPicture(QStringLiteral("Image2"), this);
    tutto->addWidget(corpo, 1);
    auto *cl = new QVBoxLayout(corpo);

    CampiRicercaArticoli(corpo, 100, EBarcode, ECodice, ECerca);

    const auto [fornBox, catBox] =
        GruppiFornitoreCategoria(corpo, this, cFornitore, BRimuoviFornitore, cCategoria, BRimuoviCategoria);
    // The combos that the base class's eventFilter goes through; the call above must come first,
    // since it sets both pointers.
    m_filtri = {cFornitore, cCategoria};
    QGroupBox *ordinaBox = GruppoOrdinaPer(corpo, rCodice, rBarcode, rDescrizione);
    auto *opzioni = new QHBoxLayout;
    opzioni->addWidget(ordinaBox);
    opzioni->addWidget(fornBox, 1);
    opzioni->addWidget(catBox, 1);
    cl->addLayout(opzioni);
    cl->addLayout(RigaRicercaArticoli(EBarcode, ECodice, ECerca));

    gInventario = GrigliaArticoli(QStringLiteral("gInventario"), corpo);
    std::vector<plat::GridColumn> c = ColonneArticolo();
    const auto colonna = [&](const QString &titolo, int larghezza,
                             std::function<QString(const RigaInventario &)> testo) {
        plat::GridColumn g = ColonnaArticoli(QString(), titolo, larghezza, true);
        // Kept by the grid after the constructor ends, so it captures testo by value. The row is
        // read again for each of the six figure columns, and not at all while m_guardia is set,
        // when the count may still be running.
        g.text = [this, testo](db::Table &t) {
            return m_guardia ? QString() : testo(LeggiRigaInventario(t));
        };
        c.push_back(g);
    };
    colonna(QStringLiteral("Giac. Prec."), 70,
            [](const RigaInventario &r) { return quantita(r.conPrecedente, r.precedente); });
    colonna(QStringLiteral("Carico"), 65,
            [](const RigaInventario &r) { return quantita(r.conCarico, r.carico); });
    colonna(QStringLiteral("Scarico"), 65,
            [](const RigaInventario &r) { return quantita(r.conScarico, r.scarico); });
    colonna(QStringLiteral("Giacenza"), 70,
            [](const RigaInventario &r) { return quantita(r.conGiacenza, r.giacenza); });
    colonna(QStringLiteral("Prezzo A."), 75,
            [](const RigaInventario &r) { return r.conPrezzo ? FormatNumero(r.prezzo, DecDet) : QString(); });
    // Tied to conPrezzo like the price column, so price and value are blank together.
    colonna(QStringLiteral("Valore"), 85,
            [](const RigaInventario &r) { return r.conPrezzo ? FormatNumero(r.valore, DecDet) : QString(); });
    gInventario->setColumns(c);
    cl->addWidget(gInventario, 1);

    TCarico = totale("TCarico", corpo);
    TScarico = totale("TScarico", corpo);
    TGiacenza = totale("TGiacenza", corpo);
    TValore = totale("TValore", corpo);
    auto *totali = new QHBoxLayout;
    totali->addStretch();
    for (QLabel *l : {TCarico, TScarico, TGiacenza, TValore})
        totali->addWidget(l);
    cl->addLayout(totali);

    CollegaRicercaArticoli(this, {EBarcode, ECodice, ECerca},
                           {{cFornitore, BRimuoviFornitore}, {cCategoria, BRimuoviCategoria}},
                           [this] { ECercaChange(); });
    // toggled fires for the button switched off as well as for the one switched on, so one change
    // of order can run ordina twice.
    for (QRadioButton *r : {rCodice, rBarcode, rDescrizione})
        connect(r, &QRadioButton::toggled, this, &TFInventario::ordina);
    // Totali tests m_guardia and the open table itself, so a call arriving during the set-up does
    // nothing.
    plat::RicalcolaSeRiletti(this, {TArticoli}, [this] { Totali(); });
    connect(BStampa, &QToolButton::clicked, this, &TFInventario::BStampaClick);
    connect(BEsporta, &QToolButton::clicked, this, &TFInventario::BEsportaClick);
    connect(BUscita, &QToolButton::clicked, this, &TFInventario::BUscitaClick);
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
    // An explicit hide keeps the screen from appearing along with its parent; FormShow runs when
    // it is shown on its own.
    hide();
}

TFInventario::~TFInventario()
{
    if (FInventario == this) // the article archive, going later, forgets it
        FInventario = nullptr;
    Chiamante = nullptr;
    // Set before the close, so that a late repaint or recalculation reads no row.
    m_guardia = true;
    TArticoli->close();
}

void TFInventario::FormShow()
{
    m_guardia = true;
    gInventario->setDataSource(nullptr);
    TArticoli->close();
    // The stock by year is counted from the line files while the pending messages are processed
    // and the articles and the filters are opened; no figure is read before the count is taken.
    std::optional<plat::BusyCursor> clessidra(std::in_place);
    const bool preventivi = FConfig && FConfig->scaprev && FConfig->scaprev->isChecked();
    AvviaGiacenze(*m_db, true, preventivi, plat::Clock::today().year());
    // Must run on every path once the count has started, the failed open included. An error is
    // shown here and not passed on, with the hourglass removed before the box appears.
    const auto contate = [&] {
        try {
            AttendiGiacenze();
        } catch (const db::DbError &e) {
            clessidra.reset();
            plat::dialogs().error(e.message());
        }
    };
    // Events handled here may reach ECercaChange or Totali, which return because m_guardia is set.
    QCoreApplication::processEvents();
    {
        // All three are blocked because checking one button unchecks another, and either signal
        // would call ordina.
        const QSignalBlocker q1(rDescrizione), q2(rCodice), q3(rBarcode);
        rDescrizione->setChecked(true);
    }
    try {
        // The index matches the rDescrizione button checked just above.
        TArticoli->setIndexName(QStringLiteral("DESCRIZION"));
        TArticoli->open();
    } catch (const db::DbError &e) {
        contate();
        m_guardia = false;
        clessidra.reset();
        plat::dialogs().error(e.message());
        return;
    }
    // Done with m_guardia still set, so filling the boxes does not filter the table at each
    // change.
    RiempiRicercaArticoli(*m_db, cFornitore, cCategoria, EBarcode, ECerca);
    PAnno->setText(QString::number(plat::Clock::today().year()));
    contate();
    clessidra.reset();
    // Lifted before ECercaChange, which would otherwise return without filtering or totalling.
    m_guardia = false;
    gInventario->setDataSource(TArticoli);
    ECercaChange();
}

void TFInventario::ECercaChange()
{
    // Ahead of the guard test, so the remove buttons follow the combos even during the set-up.
    AbilitaRimuoviFiltri({{cFornitore, BRimuoviFornitore}, {cCategoria, BRimuoviCategoria}});
    if (m_guardia || !TArticoli->active())
        return;
    FiltraRicercaArticoli(*TArticoli, EBarcode, ECodice, ECerca, cFornitore, cCategoria);
    Totali();
}

void TFInventario::Totali()
{
    if (m_guardia || !TArticoli->active())
        return;
    // Summed into a local first: if the read fails, the four labels keep their previous figures
    // together.
    TotaliInventario s;
    try {
        s = SommaInventario(*TArticoli);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    TCarico->setText(FormatImporto(false, s.carico));
    TScarico->setText(FormatImporto(false, s.scarico));
    TGiacenza->setText(FormatImporto(false, s.giacenza));
    TValore->setText(FormatImporto(false, s.valore));
}

void TFInventario::ordina()
{
    if (!TArticoli->active())
        return;
    // rDescrizione is not passed: with neither of the other two checked, it is the one left.
    OrdinaArticoli(*TArticoli, rCodice, rBarcode);
    gInventario->cursorModel()->reload();
}

void TFInventario::Disegna(plat::Canvas &canvas, bool soloConDeposito)
{
    StampaInventario opzioni;
    opzioni.ragione = FConfig ? FConfig->Ragione : QString();
    opzioni.ragion2 = FConfig ? FConfig->Ragion2 : QString();
    opzioni.soloConDeposito = soloConDeposito;
    opzioni.stampaBarcode = FConfig && FConfig->PrnBCode && FConfig->PrnBCode->isChecked();
    DisegnaInventario(canvas, *TArticoli, opzioni);
}

void TFInventario::BStampaClick()
{
    if (!TArticoli->active())
        return;
    const std::optional<plat::PrintDestination> destinazione = SceltaStampante();
    if (!destinazione)
        return;
    // Yes prints only the articles with a deposit, No prints all the rows in view, Cancel prints
    // nothing.
    const plat::Answer risposta =
        plat::dialogs().confirmCancel(QStringLiteral("Solo articoli con deposito?"));
    if (risposta == plat::Answer::Cancel)
        return;
    const bool solo = risposta == plat::Answer::Yes;
    EseguiStampa(*destinazione, 1, QStringLiteral("Inventario"),
                 [this, solo](plat::Canvas &c) { Disegna(c, solo); });
    // Drawing works on the screen's own cursor, so it is put back on the first row.
    TArticoli->first();
}

void TFInventario::BEsportaClick()
{
    EsportaArticoli(*TArticoli, QStringLiteral("IN"), [this] {
        // Lasts only while the rows are being built.
        const plat::BusyCursor clessidra;
        return RigheExportInventario(*TArticoli);
    });
}

void TFInventario::BUscitaClick()
{
    m_guardia = true;
    gInventario->setDataSource(nullptr);
    TArticoli->close();
    // Hiding a visible screen reaches the base class's hideEvent, which tells Chiamante.
    hide();
}

// Unlike FormShow, which starts the count and waits for it later, this returns with the count
// finished or failed.
bool TFInventario::CalcGiacenze(bool PerAnno)
{
    const int anno = plat::Clock::today().year();
    QCoreApplication::processEvents();
    const bool preventivi = FConfig && FConfig->scaprev && FConfig->scaprev->isChecked();
    try {
        CalcolaGiacenze(*m_db, PerAnno, preventivi, anno);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return false;
    }
    return true;
}

// The balances go into two of the arrays that CalcGiacenze fills, so each call replaces the
// other's figures; read them before the next one.
bool TFInventario::CalcSaldi(bool IsCliente)
{
    try {
        CalcolaSaldi(*m_db, IsCliente);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return false;
    }
    return true;
}
