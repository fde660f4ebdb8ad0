/*
 * Shows the instalments held in TABLE3, a working list made again from the invoices whenever the
 * window opens, a payment is saved or the documents change. Control runs from MostraRate through
 * the show event to FormShow, then BuildRate fills the table, Seleziona filters it and RecalcTable
 * totals what is left. Caricamento is the shared switch that keeps the filter controls' signals
 * from filtering while the list is being loaded, so it must be cleared before the closing call to
 * Seleziona. The grid, the totals and the printout all work on the same TTable.
 */
#include "salesarchives/rate/Arcpagam.h"

#include "salesarchives/browser/SceltaPeriodo.h"

#include "foundation/printing/Stampa.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Finestra.h"
#include "platform/BusyCursor.h"
#include "platform/CampoData.h"
#include "platform/Clock.h"
#include "platform/NomiMisurati.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/Riletti.h"
#include "platform/Tasti.h"
#include "salesarchives/rate/Gestpag1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TFArcPagam *FArcPagam = nullptr;

namespace {

QLabel *pannello(const char *name, QWidget *parent)
{
    auto *p = new QLabel(QStringLiteral("0,00"), parent);
    p->setObjectName(QLatin1String(name));
    p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setMinimumWidth(110);
    return p;
}

// Puts a caption above a control, with an optional button beside it, and makes the new wrapper the
// parent of both. Hiding the wrapper therefore hides caption, control and button together, which
// FormShow uses for the customer and agent filters.
QWidget *conDidascalia(const QString &titolo, QWidget *controllo, QWidget *parent, QWidget *accanto = nullptr)
{
    auto *w = new QWidget(parent);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(didascalia(titolo, w));
    auto *h = new QHBoxLayout;
    controllo->setParent(w);
    h->addWidget(controllo, 1);
    if (accanto) {
        accanto->setParent(w);
        h->addWidget(accanto);
    }
    v->addLayout(h);
    return w;
}

// The grid let go of TABLE3 while the list is made, ordered and filtered, and given it again with
// the rows chosen: the grid gathers and measures the rows once, not at every step.
class GrigliaSospesa {
  public:
    GrigliaSospesa(plat::DBGrid *griglia, db::Table *tabella) : m_griglia(griglia), m_tabella(tabella)
    {
        m_griglia->setDataSource(nullptr);
    }
    // Reattaching in the destructor gives the grid its table back on every way out of the scope,
    // exceptions included.
    ~GrigliaSospesa() { m_griglia->setDataSource(m_tabella); }
    GrigliaSospesa(const GrigliaSospesa &) = delete;
    GrigliaSospesa &operator=(const GrigliaSospesa &) = delete;

  private:
    plat::DBGrid *m_griglia;
    db::Table *m_tabella;
};

} // namespace

// Builds the controls and connects them, but reads no rows: the tables are only named here and are
// opened from FormShow. Caricamento starts as true, so a signal raised before the first opening
// leaves the list alone.
TFArcPagam::TFArcPagam(QWidget *parent)
    : QWidget(parent), TTable(&FDB->Database, QStringLiteral("TABLE3"), QStringLiteral("MYDATA")),
      TClifor(&FDB->Database, QStringLiteral("CLIENTI"), QStringLiteral("NOME")),
      TAgenti(&FDB->Database, QStringLiteral("AGENTI"), QStringLiteral("AGENTE"))
{
    setObjectName(QStringLiteral("FArcPagam"));
    setWindowTitle(QStringLiteral("Elenco rate dei pagamenti"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    pp = headerBand(QStringLiteral("PAGAMENTI CLIENTI"), this);
    pp->setObjectName(QStringLiteral("pp"));
    outer->addWidget(pp);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 2, 8, 2);
    bpagam = toolButton(this, "bpagam", QStringLiteral("Pagamento"));
    bpagam->setToolTip(QStringLiteral("Gestione Date/Rate del Pagamento"));
    bstampa = toolButton(this, "bstampa", QStringLiteral("Stampa"));
    BUscita = toolButton(this, "BUscita", QStringLiteral("Uscita"));
    bar->addWidget(bpagam);
    bar->addWidget(bstampa);
    bar->addStretch();
    lragsoc = new QLabel(this);
    lragsoc->setObjectName(QStringLiteral("lragsoc"));
    QFont f = lragsoc->font();
    f.setBold(true);
    lragsoc->setFont(f);
    bar->addWidget(lragsoc);
    bar->addStretch();
    bar->addWidget(BUscita);
    outer->addLayout(bar);

    // Two lines of filters: at 800 pixels one line would leave the counterpart and agent combos
    // no room for a name.
    QWidget *filtri = backgroundPicture(QStringLiteral("PFiltri"), this);
    auto *righe = new QVBoxLayout(filtri);
    righe->setContentsMargins(8, 4, 8, 4);
    auto *riga = new QHBoxLayout;
    auto *riga2 = new QHBoxLayout;
    righe->addLayout(riga);
    righe->addLayout(riga2);
    // Sized from its widest names without laying out each of thousands.
    CCliente = new plat::NomiMisurati<QComboBox>;
    CCliente->setObjectName(QStringLiteral("CCliente"));
    CCliente->setMinimumWidth(200);
    bclear = toolButton(filtri, "bclear", QStringLiteral("X"));
    riga->addWidget(conDidascalia(QStringLiteral("Nominativo"), CCliente, filtri, bclear), 3);
    cagente = new plat::NomiMisurati<QComboBox>;
    cagente->setObjectName(QStringLiteral("cagente"));
    cagente->setMinimumWidth(160);
    bclearF = toolButton(filtri, "bclearF", QStringLiteral("X"));
    pag = conDidascalia(QStringLiteral("Filtro Agente"), cagente, filtri, bclearF);
    pag->setObjectName(QStringLiteral("pag"));
    riga->addWidget(pag, 2);
    ENumFat = new QLineEdit;
    ENumFat->setObjectName(QStringLiteral("ENumFat"));
    ENumFat->setMaxLength(10);
    ENumFat->setFixedWidth(90);
    plat::FocusHighlight::install(ENumFat, plat::FocusHighlight::EditColor);
    riga2->addWidget(conDidascalia(QStringLiteral("Numero"), ENumFat, filtri));
    cnp = new QCheckBox(QStringLiteral("Solo non pagate"), filtri);
    cnp->setObjectName(QStringLiteral("cnp"));
    riga2->addWidget(cnp, 0, Qt::AlignBottom);
    cordine = new QComboBox;
    cordine->setObjectName(QStringLiteral("cordine"));
    cordine->addItems(
        {QStringLiteral("Rag. Sociale"), QStringLiteral("Data Rata"), QStringLiteral("Numero Documento")});
    riga2->addWidget(conDidascalia(QStringLiteral("Ordina per"), cordine, filtri));
    CreaSceltaPeriodo(filtri, cdata, PData, dal, al, [this] { Seleziona(); });
    riga2->addWidget(conDidascalia(QStringLiteral("Data"), cdata, filtri));
    riga2->addWidget(PData, 0, Qt::AlignBottom);
    riga2->addStretch();
    outer->addWidget(filtri);

    g1 = new plat::DBGrid(QStringLiteral("g1"), this);
    g1->setDataSource(&TTable);
    g1->setReadOnly(true);
    g1->setRowSelect(true);
    outer->addWidget(g1, 1);

    auto *tot = new QHBoxLayout;
    tot->setContentsMargins(8, 0, 8, 4);
    tot->addStretch();
    tot->addWidget(didascalia(QStringLiteral("N° Rate"), this));
    pnumero = pannello("pnumero", this);
    pnumero->setText(QStringLiteral("0"));
    tot->addWidget(pnumero);
    tot->addWidget(didascalia(QStringLiteral("Totale"), this));
    ptotale = pannello("ptotale", this);
    tot->addWidget(ptotale);
    outer->addLayout(tot);

    // The instalments are copied from the documents: a change to those makes the list again.
    plat::RicalcolaSeRiletti(this, {&TTable}, [this] { Ricostruisci(); });
    connect(bpagam, &QToolButton::clicked, this, &TFArcPagam::bpagamClick);
    connect(g1, &QAbstractItemView::doubleClicked, this, &TFArcPagam::bpagamClick);
    connect(bstampa, &QToolButton::clicked, this, &TFArcPagam::RxSpeedButton2Click);
    connect(BUscita, &QToolButton::clicked, this, &TFArcPagam::BUscitaClick);
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
    // Filters at every keystroke, without waiting for Enter.
    connect(ENumFat, &QLineEdit::textChanged, this, &TFArcPagam::Seleziona);
    connect(cnp, &QCheckBox::toggled, this, &TFArcPagam::Seleziona);
    connect(cdata, &QComboBox::currentIndexChanged, this, &TFArcPagam::cdataChange);
    connect(cordine, &QComboBox::currentIndexChanged, this, &TFArcPagam::cordineChange);
    connect(CCliente, &QComboBox::currentIndexChanged, this, [this] {
        bclear->setEnabled(CCliente->currentIndex() > 0);
        Seleziona();
    });
    connect(cagente, &QComboBox::currentIndexChanged, this, [this] {
        bclearF->setEnabled(cagente->currentIndex() > 0);
        Seleziona();
    });
    // Row 0 is the blank entry meaning no choice; going back to it raises the index signal, which
    // disables the button and filters again.
    connect(bclear, &QToolButton::clicked, this, [this] { CCliente->setCurrentIndex(0); });
    connect(bclearF, &QToolButton::clicked, this, [this] { cagente->setCurrentIndex(0); });
    bclear->setEnabled(false);
    bclearF->setEnabled(false);
}

// Clears the global pointer when the work panel deletes this widget as its child, so that
// MostraRate makes a new list instead of using a dead one.
TFArcPagam::~TFArcPagam()
{
    if (FArcPagam == this)
        FArcPagam = nullptr;
}

void TFArcPagam::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; reloading then would throw away the filters the user has set.
    if (!event->spontaneous())
        FormShow();
}

// Fills a combo with a blank first entry and one entry per row, the code kept as item data.
// riempito holds the state of the table at the last complete filling, so an unchanged table costs
// no walk. Clearing and filling raise index signals, so it has to run while Caricamento is true.
void TFArcPagam::riempi(QComboBox *combo, db::Table &t, const char *nome, const char *codice,
                        db::Reader::Stamp &riempito)
{
    // The same rows as at the last filling (the table looked at as a read does): the combo holds
    // them already, and what was chosen stays.
    t.lookAtFile();
    const db::Reader::Stamp ora = db::Reader::stampOf(t);
    if (combo->count() > 0 && ora == riempito) {
        db::Reader::noteAllRead(t);
        return;
    }
    // Forgotten before the walk: if reading a row throws, the half-filled combo is not taken for a
    // complete one next time.
    riempito = {};
    // The choice is remembered by code rather than by position, since rows added or removed shift
    // the positions.
    const qint64 scelto = combo->currentIndex() > 0 ? combo->currentData().toLongLong() : -1;
    combo->clear();
    combo->addItem(QString(), qint64(-1));
    for (t.first(); !t.eof(); t.next())
        combo->addItem(t.fieldByName(nome).asString(), qint64(t.fieldByName(codice).asInteger()));
    // A code no longer in the table gives -1 from findData and falls back to the blank entry. With
    // 42 chosen and row 42 deleted, the combo ends on index 0.
    const int i = scelto >= 0 ? combo->findData(scelto) : 0;
    combo->setCurrentIndex(i < 0 ? 0 : i);
    // The stamp is kept only if the table did not change during the walk; otherwise riempito stays
    // empty and the next call fills again.
    if (db::Reader::stampOf(t) == ora)
        riempito = ora;
}

// Puts the window in its opening state for the IsCliente and Codice set by the caller: default
// period and order, captions, columns, then the rows and the combos. The steps that change
// controls come first, under Caricamento, so that the list is filtered once at the end and not at
// each of them.
void TFArcPagam::FormShow()
{
    Caricamento = true;
    if (parentWidget())
        setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
    // Laid out before the rebuild passes the message queue: its controls are never drawn where
    // they were made.
    if (layout())
        layout()->activate();
    m_segnalati.clear(); // each opening reports a bad instalment date once
    // Today is read once per opening. Anno and Mese then serve both the filter and the printed
    // title, so the two agree even if the list stays open past midnight at the end of a month.
    const QDate oggi = plat::Clock::today();
    Anno = oggi.toString(QStringLiteral("yyyy"));
    Mese = oggi.toString(QStringLiteral("MM"));
    dal->setText(TestoData(oggi));
    al->setText(dal->text());
    cdata->setCurrentIndex(1);
    PData->hide();
    cordine->setCurrentIndex(1);
    // With a single customer or supplier there is nobody to choose: the filter gives way to the
    // name in lragsoc. The parent is the wrapper made by conDidascalia, so caption and clear
    // button go too.
    CCliente->parentWidget()->setVisible(Codice == 0);
    pag->setVisible(Codice == 0 && IsCliente);
    lragsoc->setVisible(Codice != 0);
    // Closed before the name changes, because the same object reads customers at one opening and
    // suppliers at another.
    TClifor.close();
    TAgenti.close();
    TClifor.setTableName(IsCliente ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITOR"));
    pp->setText(IsCliente ? QStringLiteral("PAGAMENTI CLIENTI") : QStringLiteral("PAGAMENTI FORNITORI"));
    std::vector<plat::GridColumn> colonne(8);
    const char *campi[] = {"NOMEDITTA", "NUMRATA", "NUMERO", "DATA", "RDATA", "PDATA", "PAG", "NOTE"};
    const QString titoli[] = {IsCliente ? QStringLiteral("Cliente") : QStringLiteral("Fornitore"),
                              QStringLiteral("Rata"),
                              QStringLiteral("N° Doc."),
                              QStringLiteral("Data Doc."),
                              QStringLiteral("Data Rata"),
                              QStringLiteral("Importo Rata"),
                              QStringLiteral("Pag"),
                              QStringLiteral("Note")};
    const int larghezze[] = {220, 50, 80, 85, 85, 110, 40, 160};
    for (int i = 0; i < 8; ++i) {
        colonne[i].field = QLatin1String(campi[i]);
        colonne[i].caption = titoli[i];
        colonne[i].width = larghezze[i];
        colonne[i].readOnly = true;
    }
    colonne[5].align = Qt::AlignRight | Qt::AlignVCenter;
    colonne[5].text = [](db::Table &t) { return FormatNumero(t.fieldByName("PDATA").asFloat(), 2); };
    colonne[6].text = [](db::Table &t) {
        return t.fieldByName("PAG").asBoolean() ? QStringLiteral("Si") : QString();
    };
    g1->setColumns(std::move(colonne));
    ResizeColumns();
    // Declared after the columns are set and destroyed on return, after Seleziona, so the grid
    // receives rows already ordered and filtered.
    const GrigliaSospesa sospesa(g1, &TTable);
    try {
        BuildRate();
        if (Codice == 0) {
            TClifor.open();
            riempi(CCliente, TClifor, "NOME", "CODICE", m_clifor);
            if (IsCliente) {
                TAgenti.open();
                riempi(cagente, TAgenti, "AGENTE", "NUMREG", m_agenti);
            }
        }
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    bclear->setEnabled(CCliente->currentIndex() > 0);
    // Must come before Seleziona, which does nothing while this is true.
    Caricamento = false;
    Seleziona();
}

void TFArcPagam::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ResizeColumns();
}

void TFArcPagam::ResizeColumns()
{
    // "Note" takes what the other columns leave of the grid.
    const int colonne = g1->model()->columnCount();
    // A resize can arrive before FormShow has defined the columns; there is no eighth one to size
    // then.
    if (colonne < 8)
        return;
    int altre = 0;
    for (int c = 0; c < 7; ++c)
        altre += g1->columnWidth(c);
    const QFontMetrics fm(g1->horizontalHeader()->font());
    // Never narrower than its own title. With the other seven columns adding up to 670 in a grid
    // 1000 wide, 1000 - 36 - 670 leaves 294; in a grid 700 wide the result is negative and the
    // title's width is used.
    g1->setColumnWidth(7, qMax(fm.horizontalAdvance(QStringLiteral("Note")) + 14, g1->width() - 36 - altre));
}

// Remakes TABLE3 through the free function of the same name and opens it again in the chosen
// order. A database error is shown and ends the method, possibly with TTable closed, which is why
// Seleziona and RecalcTable test active() first.
void TFArcPagam::BuildRate()
{
    const plat::BusyCursor clessidra(this);
    QStringList errori;
    try {
        // Let go of before the free function makes the rows again, and opened only once it has
        // finished.
        TTable.close();
        errori = ::BuildRate(FDB->Database, IsCliente);
        TTable.setIndexName(QStringLiteral("MYDATA"));
        TTable.open();
        cordineChange();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    for (const QString &m : errori) {
        if (m_segnalati.contains(m))
            continue; // reported already since the list was opened
        m_segnalati.insert(m);
        // While a GrigliaSospesa is alive the grid has no table, and the message would stand over
        // an empty list. The holder sets the same table once more when it goes.
        if (g1->table() != &TTable)
            g1->setDataSource(&TTable); // the list in view behind the message
        plat::dialogs().error(m);
    }
}

// Gathers the controls into one value for FiltroRate. Fields whose control is on the blank entry
// keep their defaults.
SelezioneRate TFArcPagam::selezione() const
{
    SelezioneRate s;
    LeggiPeriodo(s, cdata, dal, al, Anno, Mese);
    s.codice = Codice;
    if (CCliente->currentIndex() > 0)
        s.cliente = CCliente->currentData().toLongLong();
    // isVisibleTo asks whether the agent filter is hidden within this window, whether or not the
    // window itself is on screen. An agent left over from an earlier opening thus has no effect
    // for suppliers or a single customer.
    if (pag->isVisibleTo(this) && cagente->currentIndex() > 0)
        s.agente = cagente->currentData().toLongLong();
    s.numero = ENumFat->text();
    s.soloNonPagate = cnp->isChecked();
    return s;
}

// The common end of every filter change. If the filter is refused the error is shown and the
// totals are still worked out, so they describe the rows actually in view.
void TFArcPagam::Seleziona()
{
    if (Caricamento || !TTable.active())
        return;
    try {
        TTable.setFilter(FiltroRate(selezione()));
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    RecalcTable();
}

void TFArcPagam::RecalcTable()
{
    if (Caricamento || !TTable.active())
        return;
    // The rows the grid shows, from the walk it has made already; summed in record order, as
    // the amounts were written, so the total does not move with the order chosen.
    const auto vista = TTable.rowsInView();
    // Copied because the view comes in display order and has to be sorted by bookmark.
    // Floating-point addition depends on order, so the same rows added differently could differ in
    // the last digits.
    std::vector<db::Bookmark> righe(vista->begin(), vista->end());
    std::sort(righe.begin(), righe.end());
    const db::Field importo = TTable.fieldByName("PDATA");
    double totale = 0;
    // Reads the amount by bookmark, without moving the cursor and so without losing the row
    // selected in the grid.
    for (const db::Bookmark b : righe)
        totale += importo.asFloatAt(b);
    ptotale->setText(FormatImporto(false, totale));
    pnumero->setText(QString::number(righe.size()));
}

// Applies the index matching the chosen order. It does not look at Caricamento, because BuildRate
// calls it during loading to restore the order on the reopened table.
void TFArcPagam::cordineChange()
{
    if (!TTable.active())
        return;
    static const char *const tag[] = {"NUMDITTA", "MYDATA", "NUMERO"};
    // The tags follow the order of the combo's entries. The bounds keep an empty combo, whose
    // index is -1, inside the array.
    const int i = qBound(0, cordine->currentIndex(), 2);
    try {
        TTable.setIndexName(QLatin1String(tag[i]));
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void TFArcPagam::cdataChange()
{
    PData->setVisible(cdata->currentIndex() == int(Periodo::DalAl));
    Seleziona();
}

// Opens the dialog on the invoice of the current row, since NUMREG identifies the document and not
// the single instalment. The list is made again only if the dialog saved.
void TFArcPagam::bpagamClick()
{
    if (!TTable.active() || TTable.isEmpty())
        return;
    TFGestPag1 dialogo(this);
    dialogo.Apri(TTable.fieldByName("NUMREG").asInteger(), IsCliente);
    if (dialogo.Salvato)
        Ricostruisci();
}

void TFArcPagam::Ricostruisci()
{
    // A hidden list is left as it is, because FormShow makes it again at the next opening. The
    // Caricamento test also stops a second rebuild from starting inside the first.
    if (Caricamento || !isVisible())
        return;
    Caricamento = true;
    const GrigliaSospesa sospesa(g1, &TTable);
    BuildRate();
    Caricamento = false;
    Seleziona();
}

// Heading for the printout, built from the same controls as the filter. For March 2026 and
// customers the title reads "RATE PAGAMENTI CLIENTI - SCADENZA 03/2026".
IntestazioneRate TFArcPagam::intestazione() const
{
    IntestazioneRate i;
    if (FConfig) {
        i.ragione = FConfig->Ragione;
        i.ragion2 = FConfig->Ragion2;
    }
    i.titolo = QStringLiteral("RATE ") + pp->text();
    switch (Periodo(cdata->currentIndex())) {
    case Periodo::AnnoCorrente:
        i.titolo += QStringLiteral(" - SCADENZA ") + Anno;
        break;
    case Periodo::MeseCorrente:
        i.titolo += QStringLiteral(" - SCADENZA ") + Mese + QLatin1Char('/') + Anno;
        break;
    case Periodo::DalAl:
        i.titolo +=
            QStringLiteral(" - SCAD. PERIODO DAL ") + dal->text() + QStringLiteral(" AL ") + al->text();
        break;
    case Periodo::Qualsiasi:
        break;
    }
    if (pag->isVisibleTo(this) && cagente->currentIndex() > 0)
        i.agente = cagente->currentText();
    return i;
}

// An empty destination means that no printer was chosen and nothing is drawn. Otherwise the
// drawing routine gets the very table behind the grid, with the filter and order in force.
void TFArcPagam::RxSpeedButton2Click()
{
    if (!TTable.active())
        return;
    const std::optional<plat::PrintDestination> dest = SceltaStampante();
    if (!dest)
        return;
    const IntestazioneRate testa = intestazione();
    EseguiStampa(*dest, 1, QStringLiteral("Elenco rate"),
                 [&](plat::Canvas &c) { DisegnaRate(c, TTable, testa); });
}

// Hides the window without destroying it, so the next MostraRate finds it again. Caricamento is
// left true until then, which keeps late signals from touching the closed tables.
void TFArcPagam::BUscitaClick()
{
    Caricamento = true;
    TTable.close();
    TClifor.close();
    TAgenti.close();
    InAttesa = false;
    hide();
    // Moved out and cleared before the call, so it runs once and a new callback set from inside
    // it, by opening the list again, is not wiped out afterwards.
    if (auto chiusura = std::move(AllaChiusura)) {
        AllaChiusura = nullptr;
        chiusura();
    }
}

// Creates the window at the first call and reuses it afterwards. The fields are filled in before
// show(), since FormShow reads them from the show event.
void MostraRate(bool IsCliente, int Codice, const QString &nome, std::function<void()> chiusura)
{
    QWidget *pannello = Finestra::pannello();
    if (!FArcPagam)
        FArcPagam = new TFArcPagam(pannello);
    FArcPagam->IsCliente = IsCliente;
    FArcPagam->Codice = Codice;
    FArcPagam->lragsoc->setText(nome);
    FArcPagam->InAttesa = Codice != 0;
    FArcPagam->AllaChiusura = std::move(chiusura);
    // A widget already visible gets no new show event, so without this a second call for another
    // customer would leave the old rows on screen.
    FArcPagam->hide();
    if (pannello)
        FArcPagam->setGeometry(0, 0, pannello->width(), pannello->height());
    FArcPagam->show();
    FArcPagam->raise();
}
