/*
 * Lets the user type a label count beside an article and prints labels from those counts, on a
 * sheet or on a label printer. Apri shows the form, and showEvent runs FormShow, which reads the
 * saved choices, opens TArticoli and fills the lookups. Search edits, combos and the show-all box
 * then meet in ECercaChange, which rebuilds one filter from their current state. A typed count
 * stays in the table's open row until postaGriglia writes it, so filtering, reordering, clearing,
 * printing and leaving call it first. m_guardia silences the filter while the form is loading or
 * closing.
 */
#include "Etichette.h"

#include "EtichetteStampa.h"
#include "RicercaArticoli.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/FormParts.h"
#include "foundation/startup/Finestra.h"
#include "foundation/printing/Stampa.h"
#include "platform/BusyCursor.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/IniFile.h"
#include "platform/QuietCursor.h"
#include "platform/Tasti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

TFBarcode *FBarcode = nullptr;

namespace {

// The name is appended to PathProgramma as it is, so that path has to end with its own separator.
// FormShow reads through this object, while the writers take just its path for an IniBatch.
plat::IniFile datiIni()
{
    return plat::IniFile(PathProgramma + QStringLiteral("Dati.ini"));
}

// A caption on two lines, kept whole: the layout gives it the width of its longer line.
QLabel *etichetta(const QString &testo, QWidget *parent)
{
    return new QLabel(testo, parent);
}

// The range also holds for saved values: QSpinBox pulls setValue back inside it, so a stored NUR
// of 40 shows as 15 in nrig, which is built with 2 to 15.
QSpinBox *numero(const char *nome, int minimo, int massimo, QWidget *parent)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(nome));
    s->setRange(minimo, massimo);
    return s;
}

// The length caps what can be typed, and so the longest prefix ECercaChange can search for.
QLineEdit *ricerca(const char *nome, int lunghezza, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(nome));
    e->setMaxLength(lunghezza);
    plat::FocusHighlight::install(e, plat::FocusHighlight::EditColor); // ECodiceEnter / ECodiceExit
    return e;
}

// Shared by colonne and by the search row in the constructor, so a code edit starts out as wide as
// the grid column it searches. Change a width here rather than in one of those two places.
constexpr int LarghezzaBarcode = 110; // the article archive's first two columns
constexpr int LarghezzaCodice = 90;
constexpr int LarghezzaCategoria = 140;
constexpr int LarghezzaEtichette = 80;

} // namespace

// Builds the widgets first and connects them last: filling an empty combo moves its index from -1
// to 0 and emits currentIndexChanged, which would otherwise reach the slots while the form is half
// built. The table is not opened here but in FormShow.
TFBarcode::TFBarcode(db::Database *db, QWidget *parent)
    : QWidget(parent), TArticoli(db, QStringLiteral("ARTICOLI"), QStringLiteral("DESCRIZION")), m_db(db)
{
    setObjectName(QStringLiteral("FBarcode"));
    setWindowTitle(QStringLiteral("Stampa Etichette Articoli"));
    setAutoFillBackground(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(headerBand(QStringLiteral("STAMPA ETICHETTE"), this));

    // Tool bar: the print choices and the buttons.
    toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    auto *bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(8, 4, 8, 4);
    CPrezzo = new QComboBox(toolbar);
    CPrezzo->setObjectName(QStringLiteral("CPrezzo"));
    CPrezzo->addItems({QStringLiteral("Listino1"), QStringLiteral("Listino2"), QStringLiteral("Listino3"),
                       QStringLiteral("Nessuno")});
    clabel = new QCheckBox(QStringLiteral("Usa Etichettatrice"), toolbar);
    clabel->setObjectName(QStringLiteral("clabel"));
    cfoto = new QCheckBox(QStringLiteral("Stampa Foto"), toolbar);
    cfoto->setObjectName(QStringLiteral("cfoto"));
    // The sheet settings share this parent so that clabelClick can hide them in one call.
    pfoglio = new QWidget(toolbar);
    pfoglio->setObjectName(QStringLiteral("pfoglio"));
    auto *fl = new QHBoxLayout(pfoglio);
    fl->setContentsMargins(0, 0, 0, 0);
    nrig = numero("nrig", 2, 15, pfoglio);
    ncol = numero("ncol", 2, 5, pfoglio);
    IRiga = numero("IRiga", -500, 500, pfoglio);
    fl->addWidget(etichetta(QStringLiteral("Numero\nRighe"), pfoglio));
    fl->addWidget(nrig);
    fl->addWidget(etichetta(QStringLiteral("Numero\nColonne"), pfoglio));
    fl->addWidget(ncol);
    fl->addWidget(etichetta(QStringLiteral("Spazio\ntra righe"), pfoglio));
    fl->addWidget(IRiga);
    bstampa = toolButton(toolbar, "bstampa", QStringLiteral("Stampa"));
    BUscita = toolButton(toolbar, "BUscita", QStringLiteral("Uscita"));
    bar->addWidget(etichetta(QStringLiteral("Usa il\nprezzo"), toolbar));
    bar->addWidget(CPrezzo);
    // The two boxes one over the other: the bar fits a screen of 800 pixels with every caption whole.
    auto *caselle = new QVBoxLayout;
    caselle->setSpacing(0);
    caselle->addWidget(clabel);
    caselle->addWidget(cfoto);
    bar->addLayout(caselle);
    bar->addWidget(pfoglio);
    bar->addStretch();
    bar->addWidget(bstampa);
    bar->addWidget(BUscita);
    outer->addWidget(toolbar);

    // Search and filter panel.
    pcerca = new QWidget(this);
    pcerca->setObjectName(QStringLiteral("pcerca"));
    auto *sl = new QGridLayout(pcerca);
    sl->setContentsMargins(8, 2, 8, 2);
    ecodice = ricerca("ecodice", 15, pcerca);
    ecodedue = ricerca("ecodedue", 15, pcerca);
    ecerca = ricerca("ecerca", 100, pcerca);
    chow = new QCheckBox(QStringLiteral("Visualizza tutti"), pcerca);
    chow->setObjectName(QStringLiteral("chow"));
    cfornitore = new QComboBox(pcerca);
    cfornitore->setObjectName(QStringLiteral("cfornitore"));
    cfornitore->installEventFilter(this);
    ccategorie = new QComboBox(pcerca);
    ccategorie->setObjectName(QStringLiteral("ccategorie"));
    ccategorie->installEventFilter(this);
    bclearF = toolButton(pcerca, "bclearF", QStringLiteral("X"));
    bclearF->setToolTip(QStringLiteral("Rimuove il filtro sul fornitore selezionato"));
    // Nothing is chosen yet, so there is no filter to remove. From here on cfornitoreChange and
    // caricaLookup switch the button.
    bclearF->setEnabled(false);
    bclearC = toolButton(pcerca, "bclearC", QStringLiteral("X"));
    bclearC->setToolTip(QStringLiteral("Rimuove il filtro sulla categoria selezionata"));
    bclearC->setEnabled(false);
    cordine = new QComboBox(pcerca);
    cordine->setObjectName(QStringLiteral("cordine"));
    // The position of an entry is the index into tag in cordineChange, and FormShow selects entry
    // 2 for the description. A new or moved entry has to be matched in both.
    cordine->addItems({QStringLiteral("Codice"), QStringLiteral("Barcode"), QStringLiteral("Descrizione")});
    BtnCancel = toolButton(pcerca, "BtnCancel", QStringLiteral("Azzera"));
    BtnCancel->setToolTip(QStringLiteral("Cancella tutte le quantità inserite"));
    SceltaInGriglia(sl, 0, 0, QStringLiteral("Filtro Fornitore"), cfornitore, bclearF);
    SceltaInGriglia(sl, 0, 3, QStringLiteral("Filtro Categoria"), ccategorie, bclearC);
    sl->addWidget(new QLabel(QStringLiteral("Ordina per"), pcerca), 0, 6);
    sl->addWidget(cordine, 0, 7);
    sl->setColumnStretch(8, 1);
    auto *campi = new QHBoxLayout;
    campi->setSpacing(0);
    ecodice->setFixedWidth(LarghezzaBarcode);
    ecodedue->setFixedWidth(LarghezzaCodice);
    campi->addWidget(ecodice);
    campi->addWidget(ecodedue);
    campi->addWidget(ecerca, 1);
    // "Visualizza tutti" and "Azzera" above the category and label columns, beside the search
    // edits: the filter row then fits a screen of 800 pixels with every caption whole.
    auto *coda = new QWidget(pcerca);
    // 140 + 80 + 36 = 256 pixels, with the same 36 that colonne subtracts when it works out the
    // description's width.
    coda->setFixedWidth(LarghezzaCategoria + LarghezzaEtichette + 36);
    auto *cl = new QHBoxLayout(coda);
    cl->setContentsMargins(6, 0, 0, 0);
    cl->addWidget(chow);
    cl->addStretch();
    cl->addWidget(BtnCancel);
    campi->addWidget(coda);
    sl->addLayout(campi, 1, 0, 1, 9);
    outer->addWidget(pcerca);

    g1 = new plat::DBGrid(QStringLiteral("g1"), this);
    g1->setDataSource(&TArticoli);
    outer->addWidget(g1, 1);
    colonne();

    connect(ecodice, &QLineEdit::textChanged, this, &TFBarcode::ECercaChange);
    connect(ecodedue, &QLineEdit::textChanged, this, &TFBarcode::ECercaChange);
    connect(ecerca, &QLineEdit::textChanged, this, &TFBarcode::ECercaChange);
    connect(chow, &QCheckBox::toggled, this, &TFBarcode::ECercaChange);
    connect(cordine, &QComboBox::currentIndexChanged, this, &TFBarcode::cordineChange);
    connect(cfornitore, &QComboBox::currentIndexChanged, this, &TFBarcode::cfornitoreChange);
    connect(ccategorie, &QComboBox::currentIndexChanged, this, &TFBarcode::ccategorieChange);
    connect(bclearF, &QToolButton::clicked, this, &TFBarcode::bclearFClick);
    connect(bclearC, &QToolButton::clicked, this, &TFBarcode::bclearCClick);
    connect(BtnCancel, &QToolButton::clicked, this, &TFBarcode::BtnCancelClick);
    connect(clabel, &QCheckBox::toggled, this, &TFBarcode::clabelClick);
    connect(bstampa, &QToolButton::clicked, this, &TFBarcode::bstampaClick);
    connect(BUscita, &QToolButton::clicked, this, &TFBarcode::BUscitaClick);
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
    connect(g1, &plat::DBGrid::writeFailed, this, [](const QString &m) { plat::dialogs().error(m); });
}

// The global pointer is cleared only when it names this form, so destroying another instance
// leaves it alone. The guard goes up before the close so that a late signal can't rebuild the
// filter.
TFBarcode::~TFBarcode()
{
    if (FBarcode == this)
        FBarcode = nullptr;
    m_guardia = true;
    TArticoli.close();
}

// Called in the constructor and again in FormShow once the form has been given the panel's size,
// since the description's width is worked out from the grid's.
void TFBarcode::colonne()
{
    const auto colonna = [](const char *campo, const QString &titolo, int larghezza, bool sola) {
        plat::GridColumn c;
        c.field = QLatin1String(campo);
        c.caption = titolo;
        c.width = larghezza;
        c.readOnly = sola;
        return c;
    };
    // The fixed widths add up to 110 + 90 + 140 + 80 = 420. A grid 1000 wide gives the description
    // 1000 - 420 - 36 = 544, while one 400 wide would give -56 and gets the floor of 80.
    const int fisse = LarghezzaBarcode + LarghezzaCodice + LarghezzaCategoria + LarghezzaEtichette;
    std::vector<plat::GridColumn> c;
    c.push_back(colonna("BARCODE", QStringLiteral("Barcode"), LarghezzaBarcode, true));
    c.back().sample = QStringLiteral("0000000000000"); // an EAN-13 in the grid's own type
    c.push_back(colonna("CODEDUE", QStringLiteral("Codice"), LarghezzaCodice, true));
    // The description and the category are sized on every article in view and take the room the
    // codes and the count leave, in these proportions.
    c.push_back(
        colonna("DESCRIZION", QStringLiteral("Descrizione"), std::max(80, g1->width() - fisse - 36), true));
    c.back().name = true;
    c.push_back(colonna("CATEGORIA", QStringLiteral("Categoria"), LarghezzaCategoria, true));
    c.back().name = true;
    // The count is the one column open to typing.
    plat::GridColumn n = colonna("ETICHETTE", QStringLiteral("N° Etichette"), LarghezzaEtichette, false);
    n.align = Qt::AlignRight | Qt::AlignVCenter;
    c.push_back(n);
    g1->setColumns(std::move(c));
}

void TFBarcode::Apri(bool visualizzaTutti)
{
    // On a hidden form the tick just waits for FormShow, which applies it through ECercaChange. On
    // a visible form show() brings no new show event, and the toggled signal applies it instead.
    chow->setChecked(visualizzaTutti);
    // Reparenting hides a widget in Qt, so it has to come before show().
    if (Finestra::pannello() && parentWidget() != Finestra::pannello())
        setParent(Finestra::pannello());
    show();
    raise();
}

void TFBarcode::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored.
    // Running FormShow then would wipe the search text and reset the order in the middle of the
    // work.
    if (!event->spontaneous())
        FormShow();
}

// Puts the form back to its starting state at each opening, but keeps the supplier and category
// chosen before, which caricaLookup restores. The guard stays up during loading so that the
// changes made here lead to a single filter pass, the call at the end. If the table can't be
// opened, the method leaves with the guard still up and search changes do nothing.
void TFBarcode::FormShow()
{
    m_guardia = true;
    if (Finestra::pannello() && parentWidget() == Finestra::pannello())
        setGeometry(0, 0, Finestra::pannello()->width(), Finestra::pannello()->height());
    colonne();
    CPrezzo->setCurrentIndex(0);
    {
        // cordineChange looks only at whether the table is open, not at m_guardia, so its signal
        // is blocked here. Entry 2 agrees with the DESCRIZION index set below.
        const QSignalBlocker quiet(cordine);
        cordine->setCurrentIndex(2);
    }
    const plat::IniFile ini = datiIni();
    // stampaFoglio saves these three when a sheet is printed, while BUscitaClick saves the two
    // tick boxes on leaving. A sheet size changed but not printed is therefore replaced by the
    // stored one at the next opening.
    nrig->setValue(ini.readInteger(QStringLiteral("BARCODE"), QStringLiteral("NUR"), 10));
    ncol->setValue(ini.readInteger(QStringLiteral("BARCODE"), QStringLiteral("NUC"), 4));
    IRiga->setValue(ini.readInteger(QStringLiteral("BARCODE"), QStringLiteral("INR"), 0));
    clabel->setChecked(ini.readBool(QStringLiteral("GENERALI"), QStringLiteral("LABELS"), false));
    cfoto->setChecked(ini.readBool(QStringLiteral("GENERALI"), QStringLiteral("PRNFOTO"), false));
    try {
        TArticoli.close();
        TArticoli.setIndexName(QStringLiteral("DESCRIZION"));
        TArticoli.open();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    caricaLookup();
    for (QLineEdit *e : {ecodice, ecodedue, ecerca}) {
        const QSignalBlocker quiet(e);
        e->clear();
    }
    // Called by hand because setChecked emits toggled only on a change: if the stored value equals
    // the current tick, the slot would not run and the controls might not match it.
    clabelClick();
    m_guardia = false;
    ECercaChange();
}

// Refills a combo in NOME order, then looks for the earlier choice by its key, since positions
// shift when records are added or removed. A key no longer found gives -1, which means no filter.
// If reading fails, the message is shown and the entries read so far stay.
void TFBarcode::caricaLookup()
{
    const auto carica = [this](QComboBox *combo, QToolButton *pulisci, const char *tabella,
                               const char *chiave) {
        const QSignalBlocker quiet(combo);
        const QVariant scelto = combo->currentData();
        combo->clear();
        try {
            db::Table t(m_db, QLatin1String(tabella), QStringLiteral("NOME"));
            t.open();
            for (t.first(); !t.eof(); t.next())
                combo->addItem(t.fieldByName("NOME").asString(),
                               t.fieldByName(QLatin1String(chiave)).asInteger());
        } catch (const db::DbError &e) {
            plat::dialogs().error(e.message());
        }
        const int at = scelto.isValid() ? combo->findData(scelto) : -1;
        combo->setCurrentIndex(at);
        // The combo's signals are blocked here, so its change slot doesn't run and the button has
        // to be set directly.
        pulisci->setEnabled(at >= 0);
    };
    carica(cfornitore, bclearF, "FORNITOR", "CODICE");
    carica(ccategorie, bclearC, "CATEGOR", "NUMREG");
}

// Rebuilds the whole filter each time and joins the conditions with "and"; an empty edit or a
// combo at -1 adds none. With 80 in ecodice, supplier 7 chosen and chow unticked, a row needs a
// BARCODE starting with 80, NUMFOR 7 and ETICHETTE above 0.
void TFBarcode::ECercaChange()
{
    if (m_guardia || !TArticoli.active())
        return;
    db::Filter f;
    if (!ecodice->text().isEmpty())
        f = f && db::Filter::prefix(QStringLiteral("BARCODE"), ecodice->text());
    if (!ecodedue->text().isEmpty())
        f = f && db::Filter::prefix(QStringLiteral("CODEDUE"), ecodedue->text());
    if (!ecerca->text().isEmpty())
        f = f && db::Filter::prefix(QStringLiteral("DESCRIZION"), ecerca->text());
    if (cfornitore->currentIndex() >= 0)
        f = f && db::Filter::eq(QStringLiteral("NUMFOR"), cfornitore->currentData().toInt());
    if (ccategorie->currentIndex() >= 0)
        f = f && db::Filter::eq(QStringLiteral("NUMCAT"), ccategorie->currentData().toInt());
    if (!chow->isChecked())
        f = f && db::Filter::gt(QStringLiteral("ETICHETTE"), 0);
    try {
        // The open count is written before the set of rows changes under it. If that fails, the
        // exception skips the lines below and the old filter stays.
        postaGriglia();
        // f is empty only when chow is ticked and no other criterion is set; the whole archive is
        // then in view.
        if (f.isEmpty())
            TArticoli.clearFilter();
        else
            TArticoli.setFilter(f);
        TArticoli.refresh();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void TFBarcode::cordineChange()
{
    if (!TArticoli.active())
        return;
    static const char *const tag[] = {"CODEDUE", "BARCODE", "DESCRIZION"};
    // An index of -1, no entry selected, is raised to 0 and so orders by CODEDUE.
    const int i = std::clamp(cordine->currentIndex(), 0, 2);
    try {
        postaGriglia();
        TArticoli.setIndexName(QLatin1String(tag[i]));
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    // Outside the try, so the grid is read again after a failure too and follows the order the
    // table really has.
    g1->cursorModel()->reload();
}

void TFBarcode::cfornitoreChange()
{
    bclearF->setEnabled(cfornitore->currentIndex() >= 0);
    ECercaChange();
}

void TFBarcode::ccategorieChange()
{
    bclearC->setEnabled(ccategorie->currentIndex() >= 0);
    ECercaChange();
}

void TFBarcode::bclearFClick()
{
    // The index change fires cfornitoreChange, which disables this button and filters again, so
    // nothing else is needed. bclearCClick relies on ccategorieChange in the same way.
    cfornitore->setCurrentIndex(-1);
}

void TFBarcode::bclearCClick()
{
    ccategorie->setCurrentIndex(-1);
}

bool TFBarcode::eventFilter(QObject *watched, QEvent *event)
{
    // CFornitoreKeyPress / ccategorieKeyPress: Backspace empties the choice.
    if (SvuotaComboConBackspace(watched, event, {cfornitore, ccategorie}))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Writes the count being typed in two steps: the editor's text goes to the row, then the row is
// posted if the table is in Edit or Insert. With neither pending it does nothing. A DbError passes
// through to the caller, so call it inside a try, as the callers here do.
void TFBarcode::postaGriglia()
{
    // An open cell editor first hands its text to the row.
    if (QWidget *editor = g1->indexWidget(g1->currentIndex())) {
        // commitData has to come before closeEditor, while the editor still holds its text.
        emit g1->itemDelegate()->commitData(editor);
        emit g1->itemDelegate()->closeEditor(editor);
    }
    if (TArticoli.state() == db::Table::State::Edit || TArticoli.state() == db::Table::State::Insert) {
        // The scope is committed only after post has returned; if post throws, the block is left
        // without the commit.
        db::SaveScope salva(*m_db, QStringLiteral("numero di etichette"));
        TArticoli.post();
        salva.commit();
    }
}

void TFBarcode::abilita(bool on)
{
    toolbar->setEnabled(on);
    pcerca->setEnabled(on);
}

// Works in two passes, collecting bookmarks first and writing afterwards, so the walk over the
// table is finished before a row is changed.
void TFBarcode::BtnCancelClick()
{
    if (!TArticoli.active())
        return;
    abilita(false);
    {
        plat::BusyCursor attesa;
        try {
            // Posting here, in this try, means a failure stops the clearing before it starts.
            // Ticking chow then drops the ETICHETTE condition through ECercaChange; with it in
            // force, a row would stop matching the filter as soon as its count was cleared.
            postaGriglia();
            chow->setChecked(true);
            std::vector<db::Bookmark> righe;
            {
                const plat::QuietCursor quiet(&TArticoli);
                // Rows whose count is already null are left out and not rewritten. A count of 0 is
                // not null, so it is cleared as well.
                for (TArticoli.first(); !TArticoli.eof(); TArticoli.next())
                    if (!TArticoli.fieldByName("ETICHETTE").isNull())
                        righe.push_back(TArticoli.bookmark());
            }
            // All or none: a failure half way leaves every count as it was. The grid is read
            // again once, after the loop.
            const QSignalBlocker quiet(&TArticoli);
            db::Transaction tx(*m_db, QStringLiteral("azzeramento delle etichette"));
            for (db::Bookmark b : righe) {
                TArticoli.gotoBookmark(b);
                TArticoli.edit();
                TArticoli.fieldByName("ETICHETTE").clear();
                TArticoli.post();
            }
            tx.commit();
        } catch (const db::DbError &e) {
            // A failure between edit and post leaves the row open. Cancelling drops that change,
            // so the refresh below starts from a table in Browse.
            if (TArticoli.state() != db::Table::State::Browse)
                TArticoli.cancel();
            plat::dialogs().error(e.message());
        }
        // Needed after success and failure alike: the table's signals were blocked during the
        // loop, so the grid has not followed it.
        TArticoli.refresh();
        TArticoli.first();
    }
    abilita(true);
}

void TFBarcode::clabelClick()
{
    // Rows, columns and spacing matter only for a sheet, and the photo only for the label printer.
    // cfoto keeps its tick while disabled, which is why bstampaClick tests both boxes before
    // asking for photos.
    pfoglio->setVisible(!clabel->isChecked());
    cfoto->setEnabled(clabel->isChecked());
}

// Collects the labels into a list before a printer is chosen, then passes that list to one of the
// two printing methods. A total of zero ends here with a message, before any print dialog.
void TFBarcode::bstampaClick()
{
    if (!TArticoli.active())
        return;
    // Entries 0, 1 and 2 give price lists 1, 2 and 3. "Nessuno" at 3, or no choice at -1, gives 0.
    const int listino =
        CPrezzo->currentIndex() >= 0 && CPrezzo->currentIndex() < 3 ? CPrezzo->currentIndex() + 1 : 0;
    try {
        // Without this the count still being typed would be missing from the labels. If it can't
        // be written, nothing is printed.
        postaGriglia();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    std::vector<Etichetta> etichette;
    try {
        const plat::QuietCursor quiet(&TArticoli);
        etichette = RaccogliEtichette(TArticoli, listino, clabel->isChecked() && cfoto->isChecked());
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    if (TotaleEtichette(etichette) == 0) {
        plat::dialogs().error(
            QStringLiteral("Devi specificare il numero di etichette\r(prima colonna a destra)"));
        return;
    }
    if (clabel->isChecked())
        stampaEtichettatrice(etichette);
    else
        stampaFoglio(etichette);
}

// Asks for the printer, the starting row and the starting column in turn. Cancelling any of them
// returns false before a setting is saved or a control disabled.
bool TFBarcode::stampaFoglio(const std::vector<Etichetta> &etichette)
{
    const std::optional<plat::PrintDestination> dest = SceltaStampante();
    if (!dest)
        return false;
    const int righe = nrig->value();
    const int colonne = ncol->value();
    QString riga = QStringLiteral("1");
    if (!plat::dialogs().input(QStringLiteral("Riga di partenza"), QStringLiteral("(1-%1)").arg(righe), riga))
        return false;
    QString colonna = QStringLiteral("1");
    if (!plat::dialogs().input(QStringLiteral("Colonna di partenza"), QStringLiteral("(1-%1)").arg(colonne),
                               colonna))
        return false;

    FoglioEtichette foglio;
    foglio.righe = righe;
    foglio.colonne = colonne;
    // The user counts rows and columns from 1, the sheet from 0: a starting position of 3 is
    // stored as 2.
    foglio.rigaPartenza = PosizionePartenza(riga, righe) - 1;
    foglio.colonnaPartenza = PosizionePartenza(colonna, colonne) - 1;
    foglio.spazioRighe = IRiga->value();
    foglio.ragione = FConfig ? FConfig->Ragione : QString();
    foglio.carattere = Carattere.isEmpty() ? QStringLiteral("Arial") : Carattere;

    pcerca->setEnabled(false);
    plat::BusyCursor attesa;
    // The sheet size is saved once the questions are answered and before printing, so it is kept
    // even if the print then fails.
    plat::IniBatch ini(datiIni().path());
    ini.writeInteger(QStringLiteral("BARCODE"), QStringLiteral("NUR"), righe);
    ini.writeInteger(QStringLiteral("BARCODE"), QStringLiteral("NUC"), colonne);
    ini.writeInteger(QStringLiteral("BARCODE"), QStringLiteral("INR"), foglio.spazioRighe);
    salvaImpostazioni(ini); // the sheet is printed all the same
    const bool fatto = EseguiStampa(*dest, 1, QStringLiteral("Etichette Articoli"),
                                    [&](plat::Canvas &canvas) { StampaFoglio(canvas, foglio, etichette); });
    TArticoli.first();
    pcerca->setEnabled(true);
    return fatto;
}

bool TFBarcode::stampaEtichettatrice(const std::vector<Etichetta> &etichette)
{
    // The set-up dialog lets the user pick the label printer; the print goes on either way.
    plat::Dialogs &d = plat::dialogs();
    // An accepted dialog changes the current destination only if it names a file or a printer, and
    // a file name wins over a printer. Otherwise StampanteCorrente is asked for the destination as
    // it stands, and without one nothing is printed.
    if (d.printerSetup() && (!d.printerName().isEmpty() || !d.outputFileName().isEmpty()))
        plat::PrintJob::setCurrent(d.outputFileName().isEmpty()
                                       ? plat::PrintDestination::queue(d.printerName())
                                       : plat::PrintDestination::pdf(d.outputFileName()));
    const std::optional<plat::PrintDestination> dest = StampanteCorrente();
    if (!dest)
        return false;

    Etichettatrice stampante;
    stampante.ragione = FConfig ? FConfig->Ragione : QString();
    stampante.foto = cfoto->isChecked();

    pcerca->setEnabled(false);
    plat::BusyCursor attesa;
    const bool fatto =
        EseguiStampa(*dest, 1, QStringLiteral("Etichette Articoli"),
                     [&](plat::Canvas &canvas) { StampaEtichettatrice(canvas, stampante, etichette); });
    TArticoli.first();
    pcerca->setEnabled(true);
    return fatto;
}

// Reports a failure itself and returns false instead of letting the DbError out, so settings that
// can't be saved hold up neither printing nor leaving.
bool TFBarcode::salvaImpostazioni(const plat::IniBatch &ini)
{
    try {
        ini.save(*m_db, QStringLiteral("impostazioni delle etichette"));
    } catch (const db::DbError &e) {
        plat::dialogs().error(QStringLiteral("Le impostazioni delle etichette non sono state salvate.\r") +
                              e.message());
        return false;
    }
    return true;
}

// Hides the form without destroying it; the next Apri shows it again and FormShow reloads the
// table and the saved choices.
void TFBarcode::BUscitaClick()
{
    try {
        postaGriglia();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    plat::IniBatch ini(datiIni().path());
    ini.writeBool(QStringLiteral("GENERALI"), QStringLiteral("LABELS"), clabel->isChecked());
    ini.writeBool(QStringLiteral("GENERALI"), QStringLiteral("PRNFOTO"), cfoto->isChecked());
    salvaImpostazioni(ini);
    // The guard goes up before the table closes, and FormShow takes it down after the next
    // successful opening.
    m_guardia = true;
    TArticoli.close();
    hide();
}
