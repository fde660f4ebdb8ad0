/*
 * Runs the window of articles below their minimum stock, kept in the table SSCORTA, where the user
 * types quantities to order. FormShow() opens the table and fills the search fields, then
 * ECercaChange() turns them into a filter and ends in Totale(). That filter also decides which
 * rows are zeroed, ordered and printed. The total and the printout read through a second table
 * object, so the grid keeps its row. While m_guardia is set, ECercaChange() leaves the filter
 * alone and Totale() does nothing; the guard must be down before either is called for its result.
 */
#include "Dettaglio.h"

#include "Campo.h"
#include "Cartella.h"
#include "ElencoColonne.h"
#include "FiltriArticoli.h"
#include "GrigliaArticoli.h"
#include "OrdiniSottoscorta.h"
#include "RicercaArticoli.h"
#include "Storico.h"
#include "articoli.h"
#include "db/Table.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/BusyCursor.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/FittedColumn.h"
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
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <vector>

TFDettaglio *FDettaglio = nullptr;

namespace {

QToolButton *bottone(QWidget *parent, const char *name, const QString &text, const QString &hint = {})
{
    QToolButton *b = toolButton(parent, name, text);
    b->setToolTip(hint);
    return b;
}

} // namespace

TFDettaglio::TFDettaglio(db::Database *db, QWidget *parent)
    : TListaArticoli(db, parent),
      TScorta(new db::Table(db, QStringLiteral("SSCORTA"), QStringLiteral("DESCRIZION"), this))
{
    setObjectName(QStringLiteral("FDettaglio"));
    setWindowTitle(QStringLiteral("Elenco Articoli in Sotto scorta"));
    setAutoFillBackground(true);
    // The readers in Totale() and Disegna() set the same option: with a different one the same
    // filter could select other rows than the grid shows.
    TScorta->setCaseInsensitiveFilter(true);
    TScorta->afterPost = [this](db::Table &) { Totale(); };
    // A quantity taken into the row counts at once, before the row is left.
    connect(TScorta, &db::Table::fieldChanged, this, [this](int indice) {
        // The signal carries a column index, so the name is resolved and compared. Changes to
        // other columns wait for the total until the row is posted.
        if (TScorta->fieldByName(campo("ORDINE")).index() == indice)
            Totale();
    });

    auto *tutto = new QVBoxLayout(this);
    tutto->setContentsMargins(0, 0, 0, 0);
    tutto->addWidget(headerBand(QStringLiteral("SOTTO SCORTA"), this));
    auto *barra = new QHBoxLayout;
    PulsantiInRiga(this, barra,
                   {{BOrdina, "BOrdina", QStringLiteral("Ordina"),
                     QStringLiteral("Genera gli ordini per i fornitori in accordo alle quantità inserite")},
                    {BStorico, "BStorico", QStringLiteral("Storico")},
                    {BModifica, "BModifica", QStringLiteral("Modifica")},
                    {BStampa, "BStampa", QStringLiteral("Stampa")}});
    BUscita = toolButton(this, "BUscita", QStringLiteral("Uscita"));
    barra->addStretch();
    barra->addWidget(BUscita);
    tutto->addLayout(barra);

    QWidget *corpo = backgroundPicture(QStringLiteral("Image2"), this);
    tutto->addWidget(corpo, 1);
    auto *cl = new QVBoxLayout(corpo);

    CampiRicercaArticoli(corpo, 30, EBarcode, ECodice, ECerca);
    auto *fornBox = new QGroupBox(QStringLiteral("Filtro Fornitore"), corpo);
    cFornitore = new QComboBox(fornBox);
    cFornitore->setObjectName(QStringLiteral("cFornitore"));
    cFornitore->installEventFilter(this);
    m_filtri = {cFornitore};
    BRimuoviFornitore = bottone(fornBox, "BRimuoviFornitore", QStringLiteral("X"),
                                QStringLiteral("Rimuove il filtro sul cliente selezionato"));
    BRimuoviFornitore->setEnabled(false);
    auto *fl = new QHBoxLayout(fornBox);
    fl->addWidget(cFornitore, 1);
    fl->addWidget(BRimuoviFornitore);
    chkordinati = new QCheckBox(QStringLiteral("Solo ordinati"), corpo);
    chkordinati->setObjectName(QStringLiteral("chkordinati"));
    BAzzera = bottone(corpo, "BAzzera", QStringLiteral("Azzera"),
                      QStringLiteral("Cancella tutte le quantità inserite"));
    auto *opzioni = new QHBoxLayout;
    opzioni->addWidget(fornBox, 1);
    opzioni->addWidget(chkordinati);
    opzioni->addWidget(BAzzera);
    cl->addLayout(opzioni);
    cl->addLayout(RigaRicercaArticoli(EBarcode, ECodice, ECerca));

    gScorta = new plat::DBGrid(QStringLiteral("gScorta"), corpo);
    std::vector<plat::GridColumn> c = ColonneArticolo();
    // Adds one column to those of ColonneArticolo(). Columns are read-only unless the last
    // argument says otherwise, and ORDINE is the one that does.
    const auto colonna = [&](const char *nome, const QString &titolo, int larghezza, bool numero,
                             bool modificabile = false) {
        plat::GridColumn g;
        g.field = QLatin1String(nome);
        g.caption = titolo;
        g.width = larghezza;
        g.readOnly = !modificabile;
        if (numero)
            g.align = Qt::AlignRight | Qt::AlignVCenter;
        c.push_back(g);
    };
    colonna("DEPOSITO", QStringLiteral("Giacenza"), 65, true);
    colonna("SCORTA", QStringLiteral("Scorta min."), 65, true);
    colonna("PREZZOACQ", QStringLiteral("Prezzo acq."), 75, true);
    // c.back() is the PREZZOACQ column just added, so this must stay directly after its colonna()
    // call. The price is shown with DecDet decimals.
    c.back().text = [](db::Table &t) {
        return FormatNumero(t.fieldByName(campo("PREZZOACQ")).asFloat(), DecDet);
    };
    colonna("ORDINE", QStringLiteral("Ordina Q.ta"), 70, true, true);
    gScorta->setColumns(c);
    cl->addWidget(gScorta, 1);
    PTotale = new QLabel(corpo);
    PTotale->setObjectName(QStringLiteral("PTotale"));
    PTotale->setFrameShape(QFrame::Panel);
    PTotale->setFrameShadow(QFrame::Sunken);
    PTotale->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PTotale->setMinimumWidth(110);
    auto *piede = new QHBoxLayout;
    piede->addStretch();
    piede->addWidget(new QLabel(QStringLiteral("TOTALE ORDINI"), corpo));
    piede->addWidget(PTotale);
    cl->addLayout(piede);

    CollegaRicercaArticoli(this, {EBarcode, ECodice, ECerca}, {{cFornitore, BRimuoviFornitore}},
                           [this] { ECercaChange(); });
    connect(chkordinati, &QCheckBox::toggled, this, &TFDettaglio::ECercaChange);
    plat::RicalcolaSeRiletti(this, {TScorta}, [this] { Totale(); });
    connect(BAzzera, &QToolButton::clicked, this, &TFDettaglio::BAzzeraClick);
    connect(BOrdina, &QToolButton::clicked, this, &TFDettaglio::BOrdinaClick);
    connect(BStorico, &QToolButton::clicked, this, &TFDettaglio::BStoricoClick);
    connect(BModifica, &QToolButton::clicked, this, &TFDettaglio::BModificaClick);
    connect(gScorta, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        // A double click here is left to editing the cell. The number 6 matches ORDINE as long as
        // ColonneArticolo() supplies three columns before the four added above; it has to follow
        // when columns are added or moved.
        if (i.column() != 6)
            BModificaClick();
    });
    connect(BStampa, &QToolButton::clicked, this, &TFDettaglio::BStampaClick);
    connect(BUscita, &QToolButton::clicked, this, &TFDettaglio::BUscitaClick);
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
    hide();
}

TFDettaglio::~TFDettaglio()
{
    if (FDettaglio == this) // the article archive, going later, forgets it
        FDettaglio = nullptr;
    // Closing the table below must not start a new filter or total in a window that is being
    // destroyed.
    m_guardia = true;
    Chiamante = nullptr;
    // The table is a child of this window and outlives this body, while the callback captured the
    // window itself. It is removed before close() so that it cannot run on a half-destroyed
    // object.
    TScorta->afterPost = nullptr;
    TScorta->close();
}

// Starts a fresh showing: the box "Solo ordinati" is cleared, the table is closed and opened
// again, and the search fields are filled. The guard stays up until the table and the fields are
// ready.
void TFDettaglio::FormShow()
{
    m_guardia = true;
    {
        // The toggled signal is wired to ECercaChange(), which has nothing to filter at this
        // point.
        const QSignalBlocker q(chkordinati);
        chkordinati->setChecked(false);
    }
    // The grid lets go of the table before it closes, so that the events processed below do not
    // paint from a closed table.
    gScorta->setDataSource(nullptr);
    TScorta->close();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    try {
        TScorta->open();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        // The guard stays up after a failed opening, so the search fields have no effect until a
        // later showing succeeds.
        return;
    }
    RiempiRicercaArticoli(*m_db, cFornitore, nullptr, EBarcode, ECerca);
    // Must come before the ECercaChange() at the end, which would otherwise return without
    // applying the filter or showing a total.
    m_guardia = false;
    gScorta->setDataSource(TScorta);
    ECercaChange();
}

void TFDettaglio::ECercaChange()
{
    // Done ahead of the guard test, so the button follows the supplier box even while the window
    // is being filled.
    BRimuoviFornitore->setEnabled(cFornitore->currentIndex() >= 0);
    if (m_guardia || !TScorta->active())
        return;
    db::Filter f =
        FiltroArticoli(EBarcode->text(), ECodice->text(), ECerca->text(), SceltaCombo(cFornitore), -1);
    // The condition is added to the search and does not replace it: the ordered rows shown still
    // match the supplier and the texts typed.
    if (chkordinati->isChecked())
        f = f && FiltroOrdinati();
    try {
        PostaLavoro(*TScorta);
        if (f.isEmpty())
            TScorta->clearFilter();
        else
            TScorta->setFilter(f);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    // Runs after a refused filter too, so the total agrees with whatever filter the table has
    // kept.
    Totale();
}

// Adds up quantity times purchase price over the rows that pass the current filter. It walks a
// separate read-only table, because moving TScorta would shift the grid and disturb a row being
// typed. On an error the total shown before stays.
void TFDettaglio::Totale()
{
    if (m_guardia || !TScorta->active())
        return;
    double totale = 0;
    try {
        const auto importo = [](db::Table &t) {
            return t.fieldByName(campo("ORDINE")).asFloat() * t.fieldByName(campo("PREZZOACQ")).asFloat();
        };
        // The row being typed counts as it stands in the grid, the others as posted.
        const bool inModifica = TScorta->state() == db::Table::State::Edit;
        // The -1 is a filler: the bookmark is compared only while a row is being edited.
        const db::Bookmark corrente = inModifica ? TScorta->bookmark() : -1;
        db::Table lettore(m_db, QStringLiteral("SSCORTA"));
        lettore.setCaseInsensitiveFilter(true);
        lettore.setReadOnly(true);
        lettore.open();
        if (!TScorta->filter().isEmpty())
            lettore.setFilter(TScorta->filter());
        // Columns looked up once: the list holds thousands of rows.
        const db::Field ordine = lettore.fieldByName(campo("ORDINE")), prezzo = lettore.fieldByName(campo("PREZZOACQ"));
        // The edited row is skipped here and added below from TScorta, so it counts once and with
        // its new figures. If 2 was posted and 5 is typed at a price of 10, the row adds 50 and
        // not 20 or 70.
        for (lettore.first(); !lettore.eof(); lettore.next())
            if (!inModifica || lettore.bookmark() != corrente) {
                const db::CurrentRow riga = lettore.row();
                totale += riga.number(ordine) * riga.number(prezzo);
            }
        if (inModifica)
            totale += importo(*TScorta);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    PTotale->setText(FormatImporto(false, totale));
}

// Empties ORDINE on the rows that pass the current filter; rows hidden by the search keep their
// quantity. The bookmarks are gathered first and the rows are then changed inside one transaction.
void TFDettaglio::BAzzeraClick()
{
    if (!TScorta->active())
        return;
    const plat::BusyCursor clessidra;
    try {
        PostaLavoro(*TScorta);
        // Emptying ORDINE can take a row out of the view ("Solo ordinati"): collect them first.
        std::vector<db::Bookmark> righe;
        for (TScorta->first(); !TScorta->eof(); TScorta->next())
            righe.push_back(TScorta->bookmark());
        m_guardia = true;
        db::Transaction salva(*m_db, QStringLiteral("azzeramento degli ordini"));
        for (db::Bookmark b : righe) {
            // A fresh table object without a filter reaches the row by bookmark, so emptying the
            // quantity cannot move the row out from under the edit. TScorta learns of the changes
            // through the refresh() after the commit.
            db::Table t(m_db, QStringLiteral("SSCORTA"));
            t.open();
            t.gotoBookmark(b);
            t.edit();
            t.fieldByName(campo("ORDINE")).clear();
            t.post();
        }
        // Reached when each collected row has been emptied; an error on one of them leaves the
        // loop before the commit.
        salva.commit();
        m_guardia = false;
        TScorta->refresh();
        TScorta->first();
    } catch (const db::DbError &e) {
        // Lowered here as well, otherwise the Totale() at the end and later searches would do
        // nothing.
        m_guardia = false;
        plat::dialogs().error(e.message());
    }
    Totale();
}

// Opens the article card on the selected row's article and, after a save, copies the card's
// results into the row. SSCORTA holds its own copy of these columns, so without that step the list
// would go on showing the old data.
void TFDettaglio::BModificaClick()
{
    if (!TScorta->active() || TScorta->isEmpty())
        return;
    try {
        qint64 codice = 0;
        // A code that cannot be read as an integer identifies no article, so the card is not
        // opened.
        if (!LeggiIntero(TScorta->fieldByName(campo("CODICE")).asString(), codice))
            return;
        // The card edits the work table ARTICOLO and not the archive, so the article has to be
        // there before the card opens.
        ArchiveToWork(*m_db, QStringLiteral("ARTICOLI"), QStringLiteral("ARTICOLO"), int(codice),
                      QStringLiteral("CODICE"));
        if (TFArticoli::ApriCartella)
            TFArticoli::ApriCartella(0);
        // An empty description is how the card reports "Annulla", and the row is then left as it
        // was.
        if (Fcartella && !Fcartella->Descrizione.isEmpty()) {
            db::SaveScope salva(*m_db, QStringLiteral("articolo sotto scorta"));
            TScorta->edit();
            TScorta->fieldByName(campo("CODEDUE")).setString(Fcartella->CodeDue);
            TScorta->fieldByName(campo("BARCODE")).setString(Fcartella->BarCode);
            TScorta->fieldByName(campo("DESCRIZION")).setString(Fcartella->Descrizione);
            TScorta->fieldByName(campo("FORNITORE")).setString(Fcartella->Fornitore);
            if (Fcartella->NumFor.trimmed().isEmpty())
                TScorta->fieldByName(campo("NUMFOR")).clear();
            else
                TScorta->fieldByName(campo("NUMFOR")).setString(Fcartella->NumFor);
            TScorta->fieldByName(campo("PREZZOACQ")).setFloat(Fcartella->PrezzoAcq);
            // Posting also calls Totale() through afterPost, so a changed purchase price reaches
            // the total without a further call.
            TScorta->post();
            salva.commit();
        }
    } catch (const db::DbError &e) {
        // A row left in edit would be taken by Totale() for one being typed, with values that were
        // not saved.
        if (TScorta->state() == db::Table::State::Edit)
            TScorta->cancel();
        plat::dialogs().error(e.message());
    }
    gScorta->cursorModel()->reload();
}

// Passes the selected article's number, user code and description to the history window, which
// then runs modally. Nothing happens without a row or before that window has been created.
void TFDettaglio::BStoricoClick()
{
    if (!TScorta->active() || TScorta->isEmpty() || !FStorico)
        return;
    qint64 codice = 0;
    LeggiIntero(TScorta->fieldByName(campo("CODICE")).asString(), codice);
    FStorico->Apri(int(codice), 0, false, TScorta->fieldByName(campo("CODEDUE")).asString(),
                   TScorta->fieldByName(campo("DESCRIZION")).asString());
    FStorico->exec();
}

// Creates purchase orders from the quantities typed. "Solo ordinati" is ticked for the duration,
// so the filter handed to GeneraOrdini() selects ordered rows within the current search, and an
// empty table means that no quantity was given. The user's own setting of the box returns on each
// way out.
void TFDettaglio::BOrdinaClick()
{
    if (!TScorta->active())
        return;
    gScorta->clearFocus();
    const bool ordinati = chkordinati->isChecked();
    // Ticking the box runs ECercaChange() through its signal, which adds the condition to the
    // filter. If it was ticked already no signal comes, and the filter is in place from before.
    chkordinati->setChecked(true);
    QCoreApplication::processEvents();
    const auto ripristina = [&] { chkordinati->setChecked(ordinati); };
    if (TScorta->isEmpty()) {
        ripristina();
        plat::dialogs().error(QStringLiteral("Nessuna quantità è stata specificata!"));
        return;
    }
    if (!plat::dialogs().confirm(QStringLiteral("Generare gli Ordini di Acquisto?"), plat::Answer::No)) {
        ripristina();
        return;
    }
    int n = 0;
    // Lets the view be restored after a failure too, while keeping the closing message about
    // generated orders from following the error.
    bool riuscito = true;
    {
        // The busy cursor lives as long as this block, so it is gone when the result message
        // appears.
        const plat::BusyCursor clessidra;
        try {
            n = GeneraOrdini(*m_db, TScorta->filter());
        } catch (const db::DbError &e) {
            riuscito = false;
            plat::dialogs().error(e.message());
        }
        TScorta->first();
    }
    // Must wait until GeneraOrdini() has run: unticking the box changes the very filter that was
    // passed to it.
    ripristina();
    if (!riuscito)
        return;
    if (n == 1)
        plat::dialogs().information(QStringLiteral("E' stato generato 1 Ordine!"));
    else
        plat::dialogs().information(QStringLiteral("Sono stati generati ") + QString::number(n) +
                                    QStringLiteral(" Ordini!"));
}

// Draws the list on the canvas: a centred heading, then one line per row in seven columns. The
// rows are walked twice, first to settle the type size of each column and then to draw, since a
// size chosen while drawing could differ between the first rows and the last.
void TFDettaglio::Disegna(plat::Canvas &canvas)
{
    // Eight edges bound seven columns: column c runs from x(c) to x(c + 1), and the last edge
    // equals the total of 23 units. The headings here, the FittedColumn list and the array in
    // testi() must keep the same order and number.
    ElencoColonne elenco(canvas, {0, 3, 10, 15, 17, 19, 21, 23}, 23,
                         {QStringLiteral("CODICE"), QStringLiteral("ARTICOLO"), QStringLiteral("FORNITORE"),
                          QStringLiteral("GIACENZA"), QStringLiteral("SCORTA MIN."),
                          QStringLiteral("PREZZO ACQ."), QStringLiteral("QUANTITA'")},
                         70, 1, 10);
    const int W = elenco.W();
    const auto x = [&](int c) { return elenco.x(c); };
    const int h12 = textHeightAt(canvas, 12);
    int y = 70;
    setPrintFont(canvas, 12, true);
    // The heading stays blank when no configuration is loaded.
    centredText(canvas, W / 2, y, FConfig ? FConfig->Ragione : QString());
    y += h12;
    setPrintFont(canvas, 10, true);
    centredText(canvas, W / 2, y, FConfig ? FConfig->Ragion2 : QString());
    y += h12;
    centredText(canvas, W / 2, y, QStringLiteral("Elenco degli Articoli sotto-scorta"));
    y += 2 * h12;
    setPrintFont(canvas, 8, false, true);
    centredText(canvas, W / 2, y, TestoData(plat::Clock::today()));
    y += 2 * h12;
    elenco.intestazione(y);

    const int hRiga = textHeightAt(canvas, 9);
    // Opened with the index TScorta is using, so the paper follows the order of the grid.
    db::Table lettore(m_db, QStringLiteral("SSCORTA"), TScorta->indexName());
    lettore.setCaseInsensitiveFilter(true);
    lettore.setReadOnly(true);
    lettore.open();
    if (!TScorta->filter().isEmpty())
        lettore.setFilter(TScorta->filter());
    // Every text whole: a column too narrow for its texts takes a smaller type for all of its
    // rows (measured on a first walk), a description or a supplier still too wide a second line.
    std::vector<plat::FittedColumn> colonne;
    for (int c = 0; c < 7; ++c)
        colonne.emplace_back(x(c), x(c + 1), 10,
                             c == 1 || c == 2 ? plat::FittedColumn::Kind::Text
                                              : plat::FittedColumn::Kind::Figure);
    // Reads whichever row lettore stands on. Both walks use it, so the texts measured are exactly
    // the texts drawn.
    const auto testi = [&] {
        return std::array<QString, 7>{lettore.fieldByName(campo("CODEDUE")).asString(),
                                      lettore.fieldByName(campo("DESCRIZION")).asString(),
                                      lettore.fieldByName(campo("FORNITORE")).asString(),
                                      FormatNumero(lettore.fieldByName(campo("DEPOSITO")).asFloat(), 2),
                                      FormatNumero(lettore.fieldByName(campo("SCORTA")).asFloat(), 2),
                                      FormatImporto(true, lettore.fieldByName(campo("PREZZOACQ")).asFloat()),
                                      lettore.fieldByName(campo("ORDINE")).asString()};
    };
    // The fitting starts from the 9-point type the rows are drawn in; measuring with the heading's
    // font still set would give wrong widths.
    setPrintFont(canvas, 9, false);
    for (lettore.first(); !lettore.eof(); lettore.next()) {
        const std::array<QString, 7> v = testi();
        for (size_t c = 0; c < v.size(); ++c)
            colonne[c].fit(canvas, v[c]);
    }
    for (lettore.first(); !lettore.eof(); lettore.next()) {
        setPrintFont(canvas, 9, false);
        const std::array<QString, 7> v = testi();
        int oltre = 0; // a figure too wide even at 6 points takes lines too
        // The tallest cell sets the extra height of the whole row, and primaDellaRiga() needs that
        // figure before anything of the row is drawn.
        for (size_t c = 0; c < v.size(); ++c)
            oltre = std::max(oltre, colonne[c].extraHeight(canvas, v[c]));
        if (elenco.primaDellaRiga(y, hRiga, oltre))
            setPrintFont(canvas, 9, false);
        for (size_t c = 0; c < 3; ++c)
            colonne[c].left(canvas, y, v[c]);
        for (size_t c = 3; c < v.size(); ++c)
            colonne[c].right(canvas, y, v[c]);
        elenco.dopoLaRiga(y, hRiga, oltre);
    }
}

void TFDettaglio::BStampaClick()
{
    if (!TScorta->active())
        return;
    // The drawing is passed as a callback and reads TScorta's filter and index when it runs, so
    // the printout shows the rows selected in the window.
    StampaDocumento(QStringLiteral("Sotto scorta"), false, [this](plat::Canvas &c) { Disegna(c); });
    TScorta->first();
}

// Leaves without saving the row in hand: a quantity typed but not yet posted is dropped, while
// posted ones stay in SSCORTA. The grid is detached before the table closes, as in FormShow().
void TFDettaglio::BUscitaClick()
{
    if (TScorta->state() == db::Table::State::Edit || TScorta->state() == db::Table::State::Insert)
        TScorta->cancel();
    gScorta->setDataSource(nullptr);
    TScorta->close();
    hide();
}
