/*
 * Builds the article list screen and drives it through repeated show and exit cycles on one table.
 * Each show runs FormShow, which picks the column set, starts the stock count if that set needs
 * it, reopens the table, builds the columns and applies the filter; BUscitaClick detaches the
 * grid, closes the table and saves the view. m_vista is the shared state: grid, print and export
 * all work out their figures from it. m_guardia is true whenever the table must not be read, and
 * silences the filter and the figure columns. Screens opened from here report back through
 * Notifica, which recounts and redraws.
 */
#include "ArcArticoli.h"

#include <QPointer>

#include <algorithm>
#include <optional>

#include "Dettaglio.h"
#include "Etichette.h"
#include "FiltriArticoli.h"
#include "GrigliaArticoli.h"
#include "foundation/shared/Giacenze.h"
#include "Inventar.h"
#include "RicercaArticoli.h"
#include "SchedaLavoro.h"
#include "Storico.h"
#include "articoli.h"
#include "db/Table.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Esporta.h"
#include "foundation/shared/FormParts.h"
#include "foundation/startup/Lanciatori.h"
#include "foundation/printing/Stampa.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/DBImage.h"
#include "platform/DBMemo.h"
#include "platform/Dialogs.h"
#include "platform/FlowLayout.h"
#include "platform/FocusHighlight.h"
#include "platform/IniFile.h"
#include "platform/Tasti.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

// The constructor does not set this pointer; the destructor clears it, but only if it still points
// at the object being destroyed.
TFArcArticoli *FArcArticoli = nullptr;

namespace {

const QString kGenerali = QStringLiteral("GENERALI");
const QString kArcart = QStringLiteral("ARCART");
// Keys of the stored widths, indexed by grid column like m_larghezze. Position 2 is null because
// the description takes the room left over and has no width to keep, so every loop over the six
// entries has to skip it.
const char *const kLarghezze[] = {"C0", "C1", nullptr, "C3", "C4", "C5"};

// The name is appended with no separator, so PathProgramma has to end with one.
QString iniPath()
{
    return PathProgramma + QStringLiteral("Dati.ini");
}

// A box that does not exist counts as unticked, so callers can pass the configuration's boxes
// without testing them first.
bool opzione(QCheckBox *box)
{
    return box && box->isChecked();
}

QToolButton *bottone(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    QToolButton *b = toolButton(parent, name, text);
    b->setToolTip(hint);
    return b;
}

} // namespace

// TArticoli is created with this widget as parent, so Qt deletes it along with the widget. It is
// declared before m_db and therefore initialised first, which is why it takes the db parameter and
// not the member. The table is not opened here: m_guardia starts true and stays so until the first
// FormShow.
TFArcArticoli::TFArcArticoli(db::Database *db, QWidget *parent)
    : QWidget(parent), TArticoli(ArticoliPerDescrizione(db, this)), m_db(db)
{
    setObjectName(QStringLiteral("FArcArticoli"));
    setWindowTitle(QStringLiteral("Archivio Articoli"));
    setAutoFillBackground(true);

    {
        const plat::IniFile ini(iniPath());
        // ConIva is shared outside this class and has to stay equal to m_vista.conIva; chkClick
        // likewise sets the two together.
        ConIva = ini.readBool(kGenerali, QStringLiteral("VIEWCONIVA"), true);
        m_vista.conIva = ConIva;
        m_vista.scontati = ini.readBool(kGenerali, QStringLiteral("PRSCONTATI"), false);
        // Without a stored value the two code columns get 85 and the three figure columns 65, the
        // same numbers as the member's initialiser.
        for (int i = 0; i < 6; ++i)
            if (kLarghezze[i])
                m_larghezze[i] = ini.readInteger(kArcart, QLatin1String(kLarghezze[i]), i < 2 ? 85 : 65);
    }

    auto *tutto = new QVBoxLayout(this);
    tutto->setContentsMargins(0, 0, 0, 0);
    tutto->addWidget(headerBand(QStringLiteral("ARCHIVIO ARTICOLI"), this));

    auto *barra = new QHBoxLayout;
    BNuovo = bottone(this, "BNuovo", QStringLiteral("Nuovo"), QStringLiteral("Inserimento Nuovo Articolo"));
    BModifica = bottone(this, "BModifica", QStringLiteral("Modifica"),
                        QStringLiteral("Modifica l'Articolo Selezionato"));
    BElimina = bottone(this, "BElimina", QStringLiteral("Elimina"),
                       QStringLiteral("Elimina l'Articolo Selezionato"));
    BGrafico = bottone(this, "BGrafico", QStringLiteral("Grafico"), QStringLiteral("Grafico delle Vendite"));
    BInventario =
        bottone(this, "BInventario", QStringLiteral("Inventario"), QStringLiteral("Inventario Magazzino"));
    BSottoscorta = bottone(this, "BSottoscorta", QStringLiteral("Sottoscorta"),
                           QStringLiteral("Visualizza gli Articoli in Sottoscorta"));
    BVendite =
        bottone(this, "BVendite", QStringLiteral("Vendite"), QStringLiteral("Statistico delle Vendite"));
    BStorico = bottone(this, "BStorico", QStringLiteral("Storico"),
                       QStringLiteral("Visualizza lo Storico dei movimenti dell'Articolo Selezionato"));
    BEtichette = bottone(this, "BEtichette", QStringLiteral("Etichette"),
                         QStringLiteral("Stampa Eitchette con il codice a barre"));
    BDuplica = bottone(this, "BDuplica", QStringLiteral("Duplica"),
                       QStringLiteral("Duplica l'Articolo Selezionato"));
    BEsporta = bottone(this, "BEsporta", QStringLiteral("Esporta"),
                       QStringLiteral("Esporta gli articoli in un file Excel"));
    BStampa = bottone(this, "BStampa", QStringLiteral("Stampa"), {});
    BUscita = bottone(this, "BUscita", QStringLiteral("Uscita"), {});
    // The buttons wrap onto a second row on a narrow screen rather than lose their captions.
    auto *gruppo = new QWidget(this);
    auto *flusso = new plat::FlowLayout(gruppo, barra->spacing());
    for (QToolButton *b : {BNuovo, BModifica, BElimina, BGrafico, BInventario, BSottoscorta, BVendite,
                           BStorico, BEtichette, BDuplica, BEsporta, BStampa})
        flusso->addWidget(b);
    barra->addWidget(gruppo, 1);
    // Aligned to the top so that the exit button stays level with the first row when the others
    // wrap onto a second.
    barra->addWidget(BUscita, 0, Qt::AlignTop);
    tutto->addLayout(barra);

    QWidget *corpo = backgroundPicture(QStringLiteral("Image2"), this);
    tutto->addWidget(corpo, 1);
    auto *cl = new QVBoxLayout(corpo);

    // Creates the three search fields and stores them in the members; it has to come before the
    // rows below that place them and the call that connects them.
    CampiRicercaArticoli(corpo, 100, EBarcode, ECodice, ECerca);

    QGroupBox *ordinaBox = GruppoOrdinaPer(corpo, rCodice, rBarcode, rDescrizione);

    const auto [fornBox, catBox] =
        GruppiFornitoreCategoria(corpo, this, cFornitore, BRimuoviFornitore, cCategoria, BRimuoviCategoria);

    auto *visBox = new QGroupBox(QStringLiteral("Visualizza"), corpo);
    rCategorie = new QRadioButton(QStringLiteral("Categorie"), visBox);
    rCategorie->setObjectName(QStringLiteral("rCategorie"));
    // Checked before its signal is connected, so cVisualizzaClick does not run during
    // construction. The two buttons exclude each other because they share visBox as parent.
    rCategorie->setChecked(true);
    rFornitori = new QRadioButton(QStringLiteral("Fornitori"), visBox);
    rFornitori->setObjectName(QStringLiteral("rFornitori"));
    auto *vl = new QHBoxLayout(visBox);
    vl->addWidget(rCategorie);
    vl->addWidget(rFornitori);

    chkconiva = new QCheckBox(QStringLiteral("IVA inclusa"), corpo);
    chkconiva->setObjectName(QStringLiteral("chkconiva"));
    chkconiva->setChecked(m_vista.conIva);
    chkscontati = new QCheckBox(QStringLiteral("Prezzi Scontati"), corpo);
    chkscontati->setObjectName(QStringLiteral("chkscontati"));
    chkscontati->setChecked(m_vista.scontati);

    auto *ricerca = new QHBoxLayout;
    ricerca->addWidget(new QLabel(QStringLiteral("Barcode"), corpo));
    ricerca->addWidget(EBarcode);
    ricerca->addWidget(new QLabel(QStringLiteral("Codice"), corpo));
    ricerca->addWidget(ECodice);
    ricerca->addWidget(new QLabel(QStringLiteral("Descrizione"), corpo));
    ricerca->addWidget(ECerca, 1);
    // The groups wrap onto a second row on a narrow screen rather than cut their captions.
    auto *rigaOpzioni = new QWidget(corpo);
    auto *opzioni = new plat::FlowLayout(rigaOpzioni, 6);
    opzioni->addWidget(ordinaBox);
    opzioni->addWidget(fornBox);
    opzioni->addWidget(catBox);
    opzioni->addWidget(visBox);
    auto *colonnaSpunte = new QWidget(rigaOpzioni);
    auto *spunte = new QVBoxLayout(colonnaSpunte);
    spunte->addWidget(chkconiva);
    spunte->addWidget(chkscontati);
    opzioni->addWidget(colonnaSpunte);
    cl->addWidget(rigaOpzioni);
    cl->addLayout(ricerca);

    // The grid stays without columns or data source until FormShow, which needs the column set and
    // an open table for them.
    gArticoli = GrigliaArticoli(QStringLiteral("gArticoli"), corpo);
    const NoteFotoArticolo noteFoto = NoteEFotoArticolo(TArticoli, 140, corpo);
    DBNote = noteFoto.note;
    DBFoto = noteFoto.foto;
    DBNote->setFixedWidth(140);
    auto *centro = new QHBoxLayout;
    centro->addWidget(gArticoli, 1);
    auto *lato = new QVBoxLayout;
    lato->addWidget(DBFoto);
    lato->addWidget(DBNote, 1);
    centro->addLayout(lato);
    cl->addLayout(centro, 1);

    CollegaRicercaArticoli(this, {EBarcode, ECodice, ECerca},
                           {{cFornitore, BRimuoviFornitore}, {cCategoria, BRimuoviCategoria}},
                           [this] { ECercaChange(); });
    // Changing the order makes two buttons toggle, the one left and the one chosen, so ordina runs
    // for both. It reads the state of the buttons and not the signal's argument, so both runs give
    // the same order.
    for (QRadioButton *r : {rCodice, rBarcode, rDescrizione})
        connect(r, &QRadioButton::toggled, this, &TFArcArticoli::ordina);
    // One connection is enough for the pair: rCategorie toggles whichever of the two is chosen.
    connect(rCategorie, &QRadioButton::toggled, this, &TFArcArticoli::cVisualizzaClick);
    // These use clicked and not toggled, so only the user's action reaches chkClick, not a
    // setChecked in code.
    connect(chkconiva, &QCheckBox::clicked, this, &TFArcArticoli::chkClick);
    connect(chkscontati, &QCheckBox::clicked, this, &TFArcArticoli::chkClick);
    connect(BNuovo, &QToolButton::clicked, this, &TFArcArticoli::BNuovoClick);
    connect(BModifica, &QToolButton::clicked, this, &TFArcArticoli::BModificaClick);
    connect(gArticoli, &QAbstractItemView::doubleClicked, this, &TFArcArticoli::BModificaClick);
    connect(BElimina, &QToolButton::clicked, this, &TFArcArticoli::BEliminaClick);
    connect(BDuplica, &QToolButton::clicked, this, &TFArcArticoli::BDuplicaClick);
    connect(BSottoscorta, &QToolButton::clicked, this, &TFArcArticoli::BSottoscortaClick);
    connect(BInventario, &QToolButton::clicked, this, &TFArcArticoli::BInventarioClick);
    connect(BStorico, &QToolButton::clicked, this, &TFArcArticoli::BStoricoClick);
    connect(BEtichette, &QToolButton::clicked, this, &TFArcArticoli::BEtichetteClick);
    connect(BGrafico, &QToolButton::clicked, this, &TFArcArticoli::BGraficoClick);
    connect(BVendite, &QToolButton::clicked, this, &TFArcArticoli::BVenditeClick);
    connect(BStampa, &QToolButton::clicked, this, &TFArcArticoli::BStampaClick);
    connect(BEsporta, &QToolButton::clicked, this, &TFArcArticoli::BEsportaClick);
    connect(BUscita, &QToolButton::clicked, this, &TFArcArticoli::BUscitaClick);
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
    // An explicit hide keeps Qt from showing this child together with its parent. The table is
    // then read only when somebody asks for the archive.
    hide();
}

// The callbacks given to the inventory and the under-stock list capture a bare this, so they are
// emptied before the object goes. The one given to the statistics holds a QPointer and needs no
// such step.
TFArcArticoli::~TFArcArticoli()
{
    if (FArcArticoli == this)
        FArcArticoli = nullptr;
    if (FInventario)
        FInventario->Chiamante = nullptr;
    if (FDettaglio)
        FDettaglio->Chiamante = nullptr;
    // Raised before the close, so that a figure column asked for its text meanwhile returns an
    // empty string instead of reading the table.
    m_guardia = true;
    TArticoli->close();
}

// Showing the widget is all a caller needs to do to load it: every show event goes through the
// full FormShow.
void TFArcArticoli::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

// The active test comes first, so isEmpty is asked only of an open table.
bool TFArcArticoli::vuoto() const
{
    return !TArticoli->active() || TArticoli->isEmpty();
}

// Builds the grid's columns from left to right: codes and description, three figures, then
// supplier or category. BUscitaClick reads the widths back by position, so the figures must stay
// at positions 3 to 5, where m_larghezze[3 + i] belongs to them. Any change to m_vista.set or to
// the supplier/category choice needs a new call.
void TFArcArticoli::colonne()
{
    // The widths kept in "Dati.ini" where the room allows; the description first has its room.
    std::vector<plat::GridColumn> c = ColonneArticolo(2, m_larghezze[0], m_larghezze[1]);
    const QStringList titoli = TitoliColonne(m_vista.set);
    const QColor colori[] = {QColor(0, 128, 0), QColor(0, 0, 255), QColor(255, 0, 0)};
    for (int i = 0; i < 3; ++i) {
        // Set 3 ends with UBICAZIONE, which is text; in the other sets all three figures are
        // numbers.
        const bool testo = m_vista.set == 3 && i == 2;
        plat::GridColumn p = ColonnaArticoli(QString(), titoli[i], m_larghezze[3 + i], !testo);
        p.titleColor = colori[i];
        // The stored column the figure is worked out from: its widest texts stand on those rows.
        const char *fonti[4][3] = {{"PREZZO1", "PREZZO2", "PREZZO3"},
                                   {"PREZZOACQ", "PREZZO1", "PREZZO2"},
                                   {"PREZZO1", "CARICO", "UBICAZIONE"},
                                   {"PREZZOACQ", "PREZZO1", "CARICO"}};
        // Sets count from 1 and rows from 0: set 2 with i = 0 reads fonti[1][0], PREZZOACQ. The
        // clamp keeps a set outside 1 to 4 from indexing past the table.
        p.sizedBy = QLatin1String(fonti[std::clamp(m_vista.set, 1, 4) - 1][i]);
        // Reads m_vista at each call and keeps no copy, so after a change of VAT or discount a
        // reload of the grid is enough and the columns need not be rebuilt.
        p.text = [this, i](db::Table &t) {
            if (m_guardia)
                return QString();
            return ValoriColonne(t, m_vista, false, DecDet).at(i);
        };
        c.push_back(p);
    }
    const bool fornitori = rFornitori->isChecked();
    // The supplier or the category, a name of half the description's weight.
    c.push_back(ColonnaArticoli(fornitori ? QStringLiteral("FORNITORE") : QStringLiteral("CATEGORIA"),
                                fornitori ? QStringLiteral("Fornitore") : QStringLiteral("Categoria"), 1));
    c.back().name = true;
    gArticoli->setColumns(c);
}

// Counts the stock before returning, unlike AvviaGiacenze, which only starts the count. When the
// inventory screen exists the count goes through it; otherwise it is made here for the current
// year. A database error met here is shown and the caller carries on.
void TFArcArticoli::ricalcolaGiacenze()
{
    const plat::BusyCursor clessidra;
    if (FInventario) {
        FInventario->CalcGiacenze(false);
        return;
    }
    try {
        CalcolaGiacenze(*m_db, false, FConfig && opzione(FConfig->scaprev), plat::Clock::today().year());
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

// The first checked price list wins, giving 1, 2 or 3. With none checked, or no configuration
// screen, the answer is 4, so a caller always gets a valid set.
int TFArcArticoli::insiemeColonne() const
{
    if (FConfig) {
        if (FConfig->rlistino1->isChecked())
            return 1;
        if (FConfig->rlistino2->isChecked())
            return 2;
        if (FConfig->rlistino3->isChecked())
            return 3;
    }
    return 4;
}

// Asks a temporary view whether the configured set shows stock and leaves m_vista alone: that one
// describes the columns now in the grid and changes only in FormShow. The count is not waited for
// here, so its errors are not reported here either.
void TFArcArticoli::ContaGiacenzeInAnticipo()
{
    VistaArticoli v;
    v.set = insiemeColonne();
    if (v.conGiacenza())
        AvviaGiacenze(*m_db, false, FConfig && opzione(FConfig->scaprev), plat::Clock::today().year());
}

void TFArcArticoli::FormShow()
{
    // The set has to be known first: conGiacenza depends on it, and so do the columns built
    // further down.
    m_vista.set = insiemeColonne();
    // The stock is counted from the line files while the articles are opened and their columns
    // sized; the first stock figure read waits for the whole count.
    std::optional<plat::BusyCursor> clessidra;
    // The optional lets the hourglass outlive this block: it stays until FormShow returns, and
    // does not appear at all when no stock is counted.
    if (m_vista.conGiacenza()) {
        clessidra.emplace();
        AvviaGiacenze(*m_db, false, FConfig && opzione(FConfig->scaprev), plat::Clock::today().year());
    }
    // Waits for the count started above and reports its failure. It is called on both ways out, so
    // a failed opening does not leave the count running unattended.
    const auto contate = [this] {
        if (!m_vista.conGiacenza())
            return;
        try {
            AttendiGiacenze();
        } catch (const db::DbError &e) {
            plat::dialogs().error(e.message());
        }
    };
    {
        // Both groups go back to their defaults without running colonne or ordina on a table not
        // yet reopened. The buttons being unchecked are blocked too, since they would also send
        // toggled.
        const QSignalBlocker q1(rCategorie), q2(rFornitori), q3(rDescrizione), q4(rCodice), q5(rBarcode);
        rCategorie->setChecked(true);
        rDescrizione->setChecked(true);
    }
    // Lowered before the table opens, because BUscitaClick left it raised. If it stayed so,
    // ECercaChange would stop before filtering and the figures would be blank.
    m_guardia = false;
    try {
        // Closed first in case the screen is shown again without passing through BUscitaClick. The
        // index matches rDescrizione, just checked with its signal blocked, so ordina has not set
        // it.
        TArticoli->close();
        TArticoli->setIndexName(QStringLiteral("DESCRIZION"));
        TArticoli->open();
        TArticoli->first();
    } catch (const db::DbError &e) {
        contate();
        plat::dialogs().error(e.message());
        return;
    }
    RiempiRicercaArticoli(*m_db, cFornitore, cCategoria, EBarcode, ECerca);
    colonne();
    gArticoli->setDataSource(TArticoli);
    // Called by hand so that the filter matches the search fields as they now stand, even if
    // filling them sent no signal.
    ECercaChange();
    contate();
    // Without a stock column nothing here counts the stock: the count the inventory takes begins
    // now, beside the owner's choice of a button.
    if (!m_vista.conGiacenza() && FInventario)
        AvviaGiacenze(*m_db, false, FConfig && opzione(FConfig->scaprev), plat::Clock::today().year());
}

// The remove buttons are updated before the guard is tested, so they follow the two combo boxes
// even while the table is closed.
void TFArcArticoli::ECercaChange()
{
    AbilitaRimuoviFiltri({{cFornitore, BRimuoviFornitore}, {cCategoria, BRimuoviCategoria}});
    if (m_guardia || !TArticoli->active())
        return;
    FiltraRicercaArticoli(*TArticoli, EBarcode, ECodice, ECerca, cFornitore, cCategoria);
}

// Returning true stops the key here once it has emptied a combo box; everything else goes on to
// QWidget.
bool TFArcArticoli::eventFilter(QObject *watched, QEvent *event)
{
    if (SvuotaComboConBackspace(watched, event, {cFornitore, cCategoria}))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TFArcArticoli::ordina()
{
    if (!TArticoli->active())
        return;
    // rDescrizione is not passed: it is the case where neither of these two is checked.
    OrdinaArticoli(*TArticoli, rCodice, rBarcode);
    gArticoli->cursorModel()->reload();
}

// Only the last column differs, but the whole set is rebuilt. With the table closed nothing is
// done, as FormShow builds the columns anyway.
void TFArcArticoli::cVisualizzaClick()
{
    if (TArticoli->active())
        colonne();
}

// Changes how the figures are worked out, not which rows are shown, so the grid is reloaded
// without filtering again. The choices reach "Dati.ini" only in BUscitaClick.
void TFArcArticoli::chkClick()
{
    if (m_guardia)
        return;
    ConIva = m_vista.conIva = chkconiva->isChecked();
    m_vista.scontati = chkscontati->isChecked();
    gArticoli->cursorModel()->reload();
}

void TFArcArticoli::BGraficoClick()
{
    if (!TArticoli || !TArticoli->active() || TArticoli->isEmpty())
        return;
    Lanciatori::ApriGrafico();
}

void TFArcArticoli::BVenditeClick()
{
    // Told as the statistics hide, which may be inside the main window's own closing, hiding its
    // children one by one: the archive is redrawn in the next turn, never in the middle of that.
    Lanciatori::ApriStatistico(0, QString(), [archivio = QPointer<TFArcArticoli>(this)] {
        // The pointer is tested when the statistics hide. If the archive is destroyed after that
        // but before the queued call is delivered, Qt drops the call.
        if (archivio)
            QMetaObject::invokeMethod(archivio, &TFArcArticoli::Notifica, Qt::QueuedConnection);
    });
}

// The order matters: the stock is recounted first, then the records are read again, and the grid
// is reloaded last so that it draws from both.
void TFArcArticoli::Notifica()
{
    if (m_vista.conGiacenza())
        ricalcolaGiacenze();
    if (TArticoli->active())
        TArticoli->refresh();
    gArticoli->cursorModel()->reload();
}

void TFArcArticoli::BNuovoClick()
{
    NuovoArticolo(*TArticoli);
}

void TFArcArticoli::BModificaClick()
{
    ModificaArticolo(m_db, *TArticoli);
}

// Asks once for any article and a second time only if it has loads on file; both questions propose
// No. The load check is inside the try because it reads the database and can fail too.
void TFArcArticoli::BEliminaClick()
{
    if (vuoto() ||
        !plat::dialogs().confirm(QStringLiteral("Eliminare l'articolo selezionato?"), plat::Answer::No))
        return;
    try {
        if (ArticoloConCarichi(*m_db, TArticoli->fieldByName(QStringLiteral("BARCODE")).asString()) &&
            !plat::dialogs().confirm(
                QStringLiteral("L'articolo presenta dei carichi in archivio!\rEliminare comunque?"),
                plat::Answer::No))
            return;
        db::Transaction salva(*m_db, QStringLiteral("eliminazione di un articolo"));
        TArticoli->deleteRecord();
        // Reached only if the deletion raised no error; a DbError jumps past it to the message
        // below.
        salva.commit();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void TFArcArticoli::BDuplicaClick()
{
    if (vuoto() ||
        !plat::dialogs().confirm(QStringLiteral("Duplicare l'articolo selezionato?"), plat::Answer::No))
        return;
    DuplicaArticolo(*m_db, *TArticoli, FConfig && opzione(FConfig->AutoBarCode));
    // Reads the table again so that the copy can appear in the list.
    TArticoli->refresh();
}

// Gives another screen the same panel as this one and makes it fill the panel. The parent is
// changed only when it differs, because setParent hides a widget and resets its window flags; for
// the same reason show comes after it.
void TFArcArticoli::mostraInPannello(QWidget *form)
{
    if (!form)
        return;
    QWidget *pannello = parentWidget();
    if (pannello && form->parentWidget() != pannello)
        form->setParent(pannello);
    if (pannello)
        form->setGeometry(0, 0, pannello->width(), pannello->height());
    // The screen reads its tables as it shows: the hourglass until it is painted.
    const plat::BusyCursor attesa(form);
    form->show();
    form->raise();
}

void TFArcArticoli::BSottoscortaClick()
{
    if (!TArticoli->active())
        return;
    {
        // This block ends the hourglass before the list is shown, as mostraInPannello has its own.
        // The recount precedes the filling, so the list is not drawn up on an old count; if there
        // is nothing to show for it, the false result ends here.
        const plat::BusyCursor clessidra;
        ricalcolaGiacenze();
        if (!RiempiSottoscorta(*m_db, *TArticoli))
            return;
    }
    if (FDettaglio) {
        FDettaglio->Chiamante = [this] { Notifica(); };
        mostraInPannello(FDettaglio);
    }
}

void TFArcArticoli::BInventarioClick()
{
    if (!FInventario)
        return;
    // The inventory leaves the stock arrays split by year; the stock column is recounted when it
    // closes.
    FInventario->Chiamante = [this] { Notifica(); };
    mostraInPannello(FInventario);
}

void TFArcArticoli::BStoricoClick()
{
    if (vuoto() || !FStorico)
        return;
    // CODICE goes as a number, while CODEDUE and the description go as text. All are read from the
    // current row, hence the vuoto test above.
    FStorico->Apri(TArticoli->fieldByName(QStringLiteral("CODICE")).asInteger(), 0, true,
                   TArticoli->fieldByName(QStringLiteral("CODEDUE")).asString(),
                   TArticoli->fieldByName(QStringLiteral("DESCRIZION")).asString());
    FStorico->exec();
}

// Describes the printed list with the grid's current choices: same column set, VAT and discount
// view, and same supplier or category column. It only builds the layout and does not move the
// table.
TSArcForm TFArcArticoli::LayoutStampa()
{
    TSArcForm f;
    f.QRL1 = QStringLiteral("ARCHIVIO ARTICOLI");
    f.QRL2 = QStringLiteral(" ANNO ") + QString::number(plat::Clock::today().year()) +
             QStringLiteral(" - PREZZI IVA ") +
             (m_vista.conIva ? QStringLiteral("INCLUSA") : QStringLiteral("ESCLUSA"));
    f.QRL3 = (FConfig ? FConfig->Ragione : QString()) + QStringLiteral(" - ") + QStringLiteral("P.IVA ") +
             (FConfig ? FConfig->PIva : QString());
    // This option changes the field printed in the first column, BARCODE or CODEDUE; the caption
    // remains CODICE in both cases.
    const bool barcode = FConfig && opzione(FConfig->PrnBCode);
    const bool fornitori = rFornitori->isChecked();
    f.QR0.caption = QStringLiteral("CODICE");
    f.QR0.field = barcode ? QStringLiteral("BARCODE") : QStringLiteral("CODEDUE");
    f.QR1.caption = QStringLiteral("DESCRIZIONE ARTICOLO");
    f.QR1.field = QStringLiteral("DESCRIZION");
    f.QR3.caption = fornitori ? QStringLiteral("FORNITORE") : QStringLiteral("CATEGORIA");
    f.QR3.field = fornitori ? QStringLiteral("FORNITORE") : QStringLiteral("CATEGORIA");
    const QStringList titoli = TitoliColonne(m_vista.set);
    plat::ListColumn *prezzi[] = {&f.QR4, &f.QR5, &f.QR6};
    // A copy, unlike in the grid: the report keeps the view it was built with, and its columns do
    // not depend on this widget.
    const VistaArticoli vista = m_vista;
    for (int i = 0; i < 3; ++i) {
        prezzi[i]->caption = titoli[i];
        // The figures are worked out and not stored, so no field is named and the text function
        // supplies them.
        prezzi[i]->field.clear();
        prezzi[i]->text = [vista, i](db::Table &t) { return ValoriColonne(t, vista, false, DecDet).at(i); };
    }
    return f;
}

void TFArcArticoli::BStampaClick()
{
    if (!TArticoli->active())
        return;
    // Stays empty unless the configuration asks for a choice of printer; leaving that choice
    // without an answer cancels the print.
    std::optional<plat::PrintDestination> destinazione;
    if (FConfig && opzione(FConfig->cstampante)) {
        destinazione = SceltaStampante();
        if (!destinazione)
            return;
    }
    const plat::ListReport report = LayoutStampa().report(TArticoli);
    report.previewOn(this, destinazione);
    // The report reads its rows from the same table as the grid, so the cursor is put back on the
    // first row.
    TArticoli->first();
}

void TFArcArticoli::BEsportaClick()
{
    // The rows are produced by a function, so they are built only when EsportaArticoli calls for
    // them, with the view and the filter in force then.
    EsportaArticoli(*TArticoli, QStringLiteral("AR"), [this] {
        return RigheExportArticoli(*TArticoli, m_vista, FConfig && opzione(FConfig->PrnBCode),
                                   rFornitori->isChecked());
    });
}

// Leaves the archive in a state from which FormShow can start again. The steps run in order:
// widths while the grid still has its data, guard, grid detached, table closed, settings saved.
// The destructor saves nothing, so the view is kept only by leaving through here.
void TFArcArticoli::BUscitaClick()
{
    // A width of zero or less is ignored, so the last good one is kept. With column 3 at 90,
    // m_larghezze[3] becomes 90 and is written below under C3.
    for (int i = 0; i < 6; ++i)
        if (kLarghezze[i] && gArticoli->columnWidth(i) > 0)
            m_larghezze[i] = gArticoli->columnWidth(i);
    m_guardia = true;
    gArticoli->setDataSource(nullptr);
    TArticoli->close();
    plat::IniBatch ini(iniPath());
    ini.writeBool(kGenerali, QStringLiteral("VIEWCONIVA"), m_vista.conIva);
    ini.writeBool(kGenerali, QStringLiteral("PRSCONTATI"), m_vista.scontati);
    for (int i = 0; i < 6; ++i)
        if (kLarghezze[i])
            ini.writeInteger(kArcart, QLatin1String(kLarghezze[i]), m_larghezze[i]);
    // A failed save is reported but does not hold the user here: the screen hides all the same,
    // and the view lasts in memory until the object is destroyed.
    try {
        ini.save(*m_db, QStringLiteral("vista dell'archivio articoli"));
    } catch (const db::DbError &e) {
        plat::dialogs().error(QStringLiteral("La vista dell'archivio articoli non è stata salvata.\r") +
                              e.message());
    }
    hide();
}

void TFArcArticoli::BEtichetteClick()
{
    if (FBarcode)
        FBarcode->Apri(true);
}
