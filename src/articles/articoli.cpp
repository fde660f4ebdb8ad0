/*
 * Runs the article list dialog: a grid over one table, with search boxes, a category filter, a
 * choice of order, and price and stock columns worked out row by row. Each exec goes through
 * FormActivate, which closes the table, resets the controls, reads the categories and the price
 * format, then reopens the table and applies the filter. The flag m_guardia is up while this
 * happens and again on closing, and makes the slots and cell callbacks that test it do nothing.
 * Creating and editing go through ApriCartella, after which the list is refreshed; the chosen
 * article is handed to Chiamante.
 */
#include "articoli.h"

#include "Cartella.h"
#include "GrigliaArticoli.h"
#include "RicercaArticoli.h"
#include "SchedaLavoro.h"
#include "db/Table.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/BusyCursor.h"
#include "platform/DBGrid.h"
#include "platform/DBImage.h"
#include "platform/DBMemo.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/Tasti.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// Set from the check box when the dialog is shown or the box is clicked, and read by Prezzo for
// each row.
bool ConIva = false;
TFArticoli *FArticoli = nullptr;
// Opens the article card: 1 for a new article, 0 for the one copied to the work card. It is a
// replaceable function, so callers test that it is set, and this default does nothing while there
// is no card form.
std::function<void(int)> TFArticoli::ApriCartella = [](int Nuovo) {
    if (!Fcartella)
        return;
    plat::BusyCursor::untilPainted(Fcartella); // the card reads its tables as it shows
    Fcartella->Apri(Nuovo == 1);
};

namespace {

// Positions in m_colonne and in the grid. They must follow the order in which colonne() adds the
// columns, since delegates, colours and widths are set by these numbers.
enum Colonna { cCodice, cDescrizione, cMisura, cPrezzo, cDeposito };

class Grassetto : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    // The base call fills the option, font included, from the model, so bold has to be set after
    // it.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->font.setBold(true);
    }
};

// A caption on the program's background picture; when the bitmap cannot be loaded it stays a plain
// label.
QLabel *pannello(const QString &testo, QWidget *parent)
{
    auto *l = new QLabel(testo, parent);
    const QPixmap sfondo(PathProgramma + QStringLiteral("bkgd.BMP"));
    if (!sfondo.isNull()) {
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setBrush(QPalette::Window, QBrush(sfondo));
        l->setPalette(p);
    }
    return l;
}

// The number of an article from its CODICE text.
bool numeroArticolo(db::Table &t, qint64 &n)
{
    // False when CODICE is not a whole number; callers must decide what such an article means to
    // them.
    return LeggiIntero(t.fieldByName(QStringLiteral("CODICE")).asString(), n);
}

} // namespace

TFArticoli::TFArticoli(db::Database *db, QWidget *parent)
    : QDialog(parent), TArticoli(ArticoliPerDescrizione(db, this)), m_db(db)
{
    setObjectName(QStringLiteral("FArticoli"));
    setWindowTitle(QStringLiteral("Archivio Articoli"));
    setModal(true);

    auto *testa = headerPicture(this);
    auto *titolo = titleLabel(QStringLiteral("ARCHIVIO ARTICOLI"), this);

    ECerca = new QLineEdit(this);
    ECerca->setObjectName(QStringLiteral("ECerca"));
    ECerca->setMaxLength(30);
    ECodice = new QLineEdit(this);
    ECodice->setObjectName(QStringLiteral("ECodice"));
    ECodice->setMaxLength(15);
    for (QLineEdit *e : {ECerca, ECodice})
        plat::FocusHighlight::install(e, plat::FocusHighlight::CardColor);

    auto *ordina = new QGroupBox(QStringLiteral("Ordina per"), this);
    rCodice = new QRadioButton(QStringLiteral("Codice"), ordina);
    rCodice->setObjectName(QStringLiteral("rCodice"));
    rDescrizione = new QRadioButton(QStringLiteral("Descrizione"), ordina);
    rDescrizione->setObjectName(QStringLiteral("rDescrizione"));
    // Checked before the signals are connected, so ordina does not run during construction.
    rDescrizione->setChecked(true);
    auto *ol = new QHBoxLayout(ordina);
    ol->addWidget(rCodice);
    ol->addWidget(rDescrizione);

    auto *categoria = new QGroupBox(QStringLiteral("Filtro Categoria"), this);
    cCategoria = new QComboBox(categoria);
    cCategoria->setObjectName(QStringLiteral("cCategoria"));
    // Lets eventFilter see the combo's keys, so that Backspace can empty it.
    cCategoria->installEventFilter(this);
    BRimuoviCategoria = new QToolButton(categoria);
    BRimuoviCategoria->setObjectName(QStringLiteral("BRimuoviCategoria"));
    BRimuoviCategoria->setText(QStringLiteral("X"));
    BRimuoviCategoria->setToolTip(QStringLiteral("Rimuove il filtro sulla categoria selezionata"));
    BRimuoviCategoria->setEnabled(false);
    auto *cl = new QHBoxLayout(categoria);
    cl->addWidget(cCategoria, 1);
    cl->addWidget(BRimuoviCategoria);

    chkconiva = new QCheckBox(QStringLiteral("IVA inclusa"), this);
    chkconiva->setObjectName(QStringLiteral("chkconiva"));

    BNuovo = new QPushButton(QStringLiteral("Nuovo"), this);
    BNuovo->setObjectName(QStringLiteral("BNuovo"));
    BNuovo->setToolTip(QStringLiteral("Inserimento Nuovo Articolo"));
    BModifica = new QPushButton(QStringLiteral("Modifica"), this);
    BModifica->setObjectName(QStringLiteral("BModifica"));
    BModifica->setToolTip(QStringLiteral("Modifica l'Articolo Selezionato"));
    BAggiungi = new QPushButton(QStringLiteral("Aggiungi"), this);
    BAggiungi->setObjectName(QStringLiteral("BAggiungi"));
    BAggiungi->setToolTip(QStringLiteral("aggiunge l'articolo selezionato alla vendita"));
    BUscita = new QPushButton(QStringLiteral("Uscita"), this);
    BUscita->setObjectName(QStringLiteral("BUscita"));
    // In a QDialog, push buttons are auto-default and Enter would press one of them; this turns
    // that off.
    for (QPushButton *b : {BNuovo, BModifica, BAggiungi, BUscita}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    gArticoli = new plat::DBGrid(QStringLiteral("gArticoli"), this);
    gArticoli->setReadOnly(true);
    gArticoli->setRowSelect(true);
    gArticoli->setDataSource(TArticoli);
    // The grid is the delegate's parent because setting a delegate on a column does not take
    // ownership of it.
    auto *grassetto = new Grassetto(gArticoli);
    gArticoli->setItemDelegateForColumn(cPrezzo, grassetto);
    gArticoli->setItemDelegateForColumn(cDeposito, grassetto);
    colonne();
    // Red when the stock rounds to zero or less: 0.4 is red, 0.6 is not. The guard comes before
    // deposito, so no row is read while the table is being closed or reopened.
    gArticoli->setCellColors([this](db::Table &t, int colonna, plat::CellColors &c) {
        double v = 0;
        if (colonna == cDeposito && !m_guardia && deposito(t, v) && std::nearbyint(v) <= 0)
            c.foreground = Qt::red;
    });

    const NoteFotoArticolo noteFoto = NoteEFotoArticolo(TArticoli, 120, this);
    DBNote = noteFoto.note;
    DBFoto = noteFoto.foto;

    auto *ricerca = new QHBoxLayout;
    ricerca->addWidget(pannello(QStringLiteral("Codice"), this));
    ricerca->addWidget(ECodice);
    ricerca->addWidget(pannello(QStringLiteral("Descrizione"), this));
    ricerca->addWidget(ECerca, 1);
    auto *opzioni = new QHBoxLayout;
    opzioni->addWidget(ordina);
    opzioni->addWidget(categoria, 1);
    opzioni->addWidget(chkconiva);
    auto *sotto = new QHBoxLayout;
    sotto->addWidget(DBNote, 1);
    sotto->addWidget(DBFoto);
    auto *bottoni = new QHBoxLayout;
    bottoni->addWidget(BNuovo);
    bottoni->addWidget(BModifica);
    bottoni->addStretch();
    bottoni->addWidget(BAggiungi);
    bottoni->addWidget(BUscita);
    auto *tutto = new QVBoxLayout(this);
    tutto->addWidget(testa);
    tutto->addWidget(titolo, 0, Qt::AlignHCenter);
    tutto->addLayout(ricerca);
    tutto->addLayout(opzioni);
    tutto->addWidget(gArticoli, 1);
    tutto->addLayout(sotto);
    tutto->addLayout(bottoni);
    resize(609, 560); // more rows in view, still inside an 800 x 600 screen

    connect(ECerca, &QLineEdit::textChanged, this, &TFArticoli::ECercaChange);
    connect(ECodice, &QLineEdit::textChanged, this, &TFArticoli::ECercaChange);
    // Connecting one of the two buttons is enough: they exclude each other, and toggled fires both
    // when rCodice goes on and when it goes off.
    connect(rCodice, &QRadioButton::toggled, this, &TFArticoli::ordina);
    connect(cCategoria, &QComboBox::currentIndexChanged, this, &TFArticoli::cCategoriaChange);
    connect(BRimuoviCategoria, &QToolButton::clicked, this, &TFArticoli::BRimuoviCategoriaClick);
    // Uses clicked, which setChecked from code does not emit, so just the user's own click reloads
    // the prices.
    connect(chkconiva, &QCheckBox::clicked, this, &TFArticoli::chkconivaClick);
    connect(BNuovo, &QPushButton::clicked, this, &TFArticoli::BNuovoClick);
    connect(BModifica, &QPushButton::clicked, this, &TFArticoli::BModificaClick);
    connect(BAggiungi, &QPushButton::clicked, this, &TFArticoli::BAggiungiClick);
    connect(BUscita, &QPushButton::clicked, this, &TFArticoli::BUscitaClick);
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
    // A double click on a row does the same as the Aggiungi button.
    connect(gArticoli, &QAbstractItemView::doubleClicked, this, &TFArticoli::BAggiungiClick);
}

TFArticoli::~TFArticoli()
{
    // The global is cleared just when it points to this dialog; another instance may have taken
    // its place.
    if (FArticoli == this)
        FArticoli = nullptr;
    // Raised before the close, so the cell callbacks return blanks instead of reading fields of a
    // closing table.
    m_guardia = true;
    TArticoli->close();
}

// Builds the columns in the order of the Colonna enum. Price and stock have no field name: their
// text comes from callbacks that compute it from the current row.
void TFArticoli::colonne()
{
    m_colonne.clear();
    const auto colonna = [](const QString &campo, const QString &titolo, int larghezza) {
        plat::GridColumn c;
        c.field = campo;
        c.caption = titolo;
        c.width = larghezza;
        return c;
    };
    m_colonne.push_back(colonna(QStringLiteral("CODEDUE"), QStringLiteral("Codice"), 90));
    m_colonne.push_back(colonna(QStringLiteral("DESCRIZION"), QStringLiteral("Descrizione"), 280));
    m_colonne.push_back(colonna(QStringLiteral("MISURA"), QStringLiteral("U.M."), 40));
    plat::GridColumn prezzo = colonna(QString(), QStringLiteral("Prezzo"), 80);
    prezzo.align = Qt::AlignRight | Qt::AlignVCenter;
    prezzo.text = [this](db::Table &t) { return PrezzoText(t); };
    prezzo.readOnly = true;
    m_colonne.push_back(prezzo);
    // A width of 0 stands for a hidden column; it stays in the list so that the positions do not
    // shift.
    plat::GridColumn disp = colonna(QString(), QStringLiteral("Disp."), m_disponibilita ? 63 : 0);
    disp.align = Qt::AlignRight | Qt::AlignVCenter;
    disp.text = [this](db::Table &t) {
        double v = 0;
        // Left blank, and not shown as 0, when the stock cannot be worked out.
        if (m_guardia || !deposito(t, v))
            return QString();
        const bool intero = v == std::trunc(v);
        return FormatNumero(v, intero ? 0 : DecQta);
    };
    disp.readOnly = true;
    disp.titleColor = QColor(200, 160, 0); // a yellow that reads on the grey title row
    disp.color = QColor(255, 255, 192);
    m_colonne.push_back(disp);
    gArticoli->setColumns(m_colonne);
}

// Changes the width in m_colonne and hands the whole list to the grid again, so the setting
// survives the later setColumns in FormActivate. The window widens to make room for the column and
// keeps its height.
void TFArticoli::SetDisponibilita(bool visibile)
{
    m_disponibilita = visibile;
    m_colonne[cDeposito].width = visibile ? 63 : 0;
    gArticoli->setColumns(m_colonne);
    resize(visibile ? 673 : 609, height());
}

int TFArticoli::exec()
{
    FormActivate();
    return QDialog::exec();
}

// Brings the dialog to a known state before it is shown. The order matters: guard up and table
// closed first, controls reset next, guard down and table opened last. The category chosen earlier
// is kept, while the search texts and the order start afresh.
void TFArticoli::FormActivate()
{
    // Leaving the dialog without choosing therefore gives 0.
    CodiceScelto = 0;
    ConIva = chkconiva->isChecked();
    m_guardia = true;
    TArticoli->close();
    // Pending events are handled here while the table is closed and the guard is up, so repaints
    // find nothing to compute.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // This may fire ordina, which returns because the table is closed; hence the index is set by
    // hand on the next line.
    rDescrizione->setChecked(true);
    TArticoli->setIndexName(QStringLiteral("DESCRIZION"));
    // Each clear can fire ECercaChange, which the guard stops; the filter is set once, at the end.
    ECerca->clear();
    ECodice->clear();
    caricaCategorie();

    // The price column's own colours by the list shown.
    const QChar l = Listino.isEmpty() ? QChar() : Listino.at(0);
    QColor titolo, celle;
    if (l == QLatin1Char('0')) {
        titolo = QColor(192, 192, 192);
        celle = Qt::white;
    } else if (l == QLatin1Char('1')) {
        titolo = QColor(0, 128, 0);
        celle = QColor(232, 255, 232);
    } else if (l == QLatin1Char('2')) {
        titolo = QColor(0, 0, 255);
        celle = QColor(240, 240, 255);
    } else if (l == QLatin1Char('3')) {
        titolo = QColor(255, 0, 0);
        celle = QColor(255, 224, 224);
    }
    // With any other list no colour was picked, and the column keeps the ones it had.
    if (titolo.isValid()) {
        m_colonne[cPrezzo].titleColor = titolo;
        m_colonne[cPrezzo].color = celle;
    }
    // ",0." followed by the decimals: thousands separators and that many decimals.
    const int punto = FormatoPrezzo.indexOf(QLatin1Char('.'));
    // For ",0.00" the point is at 2 and the length is 5, so 5 - 2 - 1 gives 2 decimals. Without a
    // point there are none.
    m_decimali = punto < 0 ? 0 : int(FormatoPrezzo.size()) - punto - 1;
    m_migliaia = FormatoPrezzo.startsWith(QLatin1Char(','));

    // Lowered before the table opens, so that the first rows drawn already have their price and
    // stock.
    m_guardia = false;
    try {
        TArticoli->open();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    gArticoli->setColumns(m_colonne);
    // The texts are empty by now, so this puts back the category filter, or clears the filter when
    // there is no category.
    ECercaChange();
}

void TFArticoli::caricaCategorie()
{
    // Filling the combo moves its current index; without the blocker each move would run
    // cCategoriaChange and overwrite m_categoria before it is looked up below.
    const QSignalBlocker quiet(cCategoria);
    cCategoria->clear();
    try {
        db::Table t(m_db, QStringLiteral("CATEGOR"), QStringLiteral("NOME"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            cCategoria->addItem(t.fieldByName(QStringLiteral("NOME")).asString(),
                                t.fieldByName(QStringLiteral("NUMREG")).asInteger());
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    // Finds the remembered category again by its NUMREG, since its position may have changed. If
    // it is gone, the filter falls back to none (-1) and the remove button goes grey.
    const int at = m_categoria < 0 ? -1 : cCategoria->findData(m_categoria);
    cCategoria->setCurrentIndex(at);
    if (at < 0)
        m_categoria = -1;
    BRimuoviCategoria->setEnabled(at >= 0);
}

void TFArticoli::ordina()
{
    // There is nothing to reorder on a closed table; FormActivate sets the index itself.
    if (!TArticoli->active())
        return;
    try {
        TArticoli->setIndexName(rCodice->isChecked() ? QStringLiteral("CODEDUE")
                                                     : QStringLiteral("DESCRIZION"));
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    gArticoli->cursorModel()->reload();
}

// Rebuilds the whole filter from the three controls each time, so they add up: code "AB",
// description "VI" and category 3 keep the articles that meet all three conditions. An empty box
// adds no condition.
void TFArticoli::ECercaChange()
{
    if (m_guardia || !TArticoli->active())
        return;
    db::Filter f;
    if (!ECodice->text().isEmpty())
        f = f && db::Filter::prefix(QStringLiteral("CODEDUE"), ECodice->text());
    if (!ECerca->text().isEmpty())
        f = f && db::Filter::prefix(QStringLiteral("DESCRIZION"), ECerca->text());
    // -1 means no category; 0 still counts as one.
    if (m_categoria >= 0)
        f = f && db::Filter::eq(QStringLiteral("NUMCAT"), m_categoria);
    try {
        if (f.isEmpty())
            TArticoli->clearFilter();
        else
            TArticoli->setFilter(f);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void TFArticoli::cCategoriaChange()
{
    const int i = cCategoria->currentIndex();
    // Also reached with index -1, when the combo is emptied; this is how the filter is taken off.
    m_categoria = i < 0 ? -1 : cCategoria->itemData(i).toInt();
    BRimuoviCategoria->setEnabled(i >= 0);
    ECercaChange();
}

void TFArticoli::BRimuoviCategoriaClick()
{
    // The change of index runs cCategoriaChange, which does the rest.
    cCategoria->setCurrentIndex(-1);
}

bool TFArticoli::eventFilter(QObject *watched, QEvent *event)
{
    // A key handled here stops and does not reach the combo.
    if (SvuotaComboConBackspace(watched, event, {cCategoria}))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFArticoli::chkconivaClick()
{
    if (m_guardia)
        return;
    ConIva = chkconiva->isChecked();
    gArticoli->cursorModel()->reload();
}

// The price of the current row for the list in Listino, with or without VAT by ConIva. Needs a
// list from '0' to '3', since the digit becomes part of the field names; PrezzoText checks this
// before calling.
double TFArticoli::Prezzo(db::Table &t) const
{
    // A rate of 22 gives a factor of 1.22, so a net price of 10 becomes 12.20.
    const double f = 1 + t.fieldByName(QStringLiteral("IVA")).asFloat() * 0.01;
    const QChar l = Listino.isEmpty() ? QChar() : Listino.at(0);
    if (l == QLatin1Char('0')) {
        const double p = t.fieldByName(QStringLiteral("PREZZOACQ")).asFloat();
        return ConIva ? p * f : p;
    }
    // List 2 reads PREZZO2, CHECKIVA2 and PRZBASE2.
    const QString n(l);
    const double netto = t.fieldByName(QStringLiteral("PREZZO") + n).asFloat();
    if (!ConIva)
        return netto;
    // For an article flagged this way the price with VAT is taken from PRZBASE as stored, with no
    // factor applied, so it does not pick up rounding from the net price.
    if (t.fieldByName(QStringLiteral("CHECKIVA") + n).asBoolean())
        return t.fieldByName(QStringLiteral("PRZBASE") + n).asFloat();
    return netto * f;
}

QString TFArticoli::PrezzoText(db::Table &t) const
{
    const QChar l = Listino.isEmpty() ? QChar() : Listino.at(0);
    // An empty Listino gives a null character, which is below '0', so it too shows a blank.
    if (m_guardia || l < QLatin1Char('0') || l > QLatin1Char('3'))
        return QString();
    return FormatNumero(Prezzo(t), m_decimali, m_migliaia);
}

// Stock is the starting load plus Accum1 less Accum2 at the article's number: 5 + 20 - 8 gives 17.
// Returns false, leaving valore alone, when there is no figure to show.
bool TFArticoli::deposito(db::Table &t, double &valore) const
{
    const double carico = t.fieldByName(QStringLiteral("CARICO")).asFloat();
    qint64 n = 0;
    // Without a whole number there is no place in the accumulators, so the load stands alone.
    if (!numeroArticolo(t, n)) {
        valore = carico;
        return true;
    }
    // Keeps the index inside the range used for the accumulators; a number outside it gives a
    // blank cell.
    if (n < 0 || n > 29999)
        return false;
    valore = carico + Accum1[n] - Accum2[n];
    return true;
}

// Records the number of the current row and passes it on. The dialog does not close itself here,
// so several articles can be added in turn unless Chiamante ends it. A CODICE that is not a whole
// number is passed as 0.
void TFArticoli::BAggiungiClick()
{
    if (!TArticoli->active() || TArticoli->isEmpty())
        return;
    qint64 n = 0;
    CodiceScelto = numeroArticolo(*TArticoli, n) ? int(n) : 0;
    if (Chiamante)
        Chiamante(CodiceScelto);
}

void NuovoArticolo(db::Table &articoli)
{
    if (TFArticoli::ApriCartella)
        TFArticoli::ApriCartella(1);
    // The card may have added an article, so an open list is read again; a closed one will be read
    // when it opens.
    if (articoli.active())
        articoli.refresh();
}

void ModificaArticolo(db::Database *db, db::Table &articoli)
{
    if (!articoli.active() || articoli.isEmpty())
        return;
    try {
        // The copy comes first because the card is opened with 0, which carries no article number.
        // If the copy fails the card stays shut, so it cannot show another article's data.
        CopiaInSchedaLavoro(db, articoli);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    if (TFArticoli::ApriCartella)
        TFArticoli::ApriCartella(0);
    articoli.refresh();
}

void TFArticoli::BNuovoClick()
{
    NuovoArticolo(*TArticoli);
}

void TFArticoli::BModificaClick()
{
    ModificaArticolo(m_db, *TArticoli);
}

void TFArticoli::BUscitaClick()
{
    m_guardia = true;
    TArticoli->close();
    // Calls the base class by name: the dialog's own reject() leads back here and would recurse
    // without end.
    QDialog::reject();
}

// Esc and the window's close button arrive here, so they close the table just as Uscita does.
void TFArticoli::reject()
{
    BUscitaClick();
}
