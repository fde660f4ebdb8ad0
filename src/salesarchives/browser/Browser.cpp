/*
 * Shows an archive of documents as a list with filters, totals and buttons, all shaped by a
 * MembroArchivio descriptor, so that one class serves several archives. The constructor builds
 * only the controls the descriptor asks for, which is why later methods test some of them for
 * null. FormShow opens the tables and sets the starting filters; from then on a changed filter
 * goes through Seleziona, and a changed document through aggiorna, and both end in RecalcTable.
 * Caricamento is the shared guard: while it is set, signals from controls being filled and posts
 * from the tables start no work. Leaving closes the tables and hides the window, and the next
 * showing opens them again.
 */
#include "salesarchives/browser/Browser.h"

#include "salesarchives/browser/SceltaPeriodo.h"

#include "db/ReadAhead.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/Esporta.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Finestra.h"
#include "platform/BusyCursor.h"
#include "platform/CampoData.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/NomiMisurati.h"
#include "platform/Riletti.h"
#include "platform/Tasti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <vector>

// The destructor clears whichever of these points to the window being destroyed. A pointer added
// here must be added to the list there too, or it would be left dangling.
TFArchivioBrowser *FArcAcqVnd = nullptr;
TFArchivioBrowser *FNoteAccredito = nullptr;
TFArchivioBrowser *FBolle = nullptr;
TFArchivioBrowser *FArcBanco = nullptr;
TFArchivioBrowser *FRicevute = nullptr;
TFArchivioBrowser *FArcPrev = nullptr;
TFArchivioBrowser *FArcOrdCl = nullptr;

// Joins number and suffix as they are, with no separator of its own: 5 with the suffix "/A" reads
// "5/A". The table must have a SUFFISSO field.
QString NumeroConSuffisso(db::Table &t, const char *numero)
{
    return TestoNumero(t.fieldByName(numero).asFloat()) + t.fieldByName("SUFFISSO").asString();
}

namespace {

QToolButton *pulsante(QWidget *parent, const char *name, const QString &text, const QString &hint = {})
{
    auto *b = toolButton(parent, name, text); // reached by Tab as the filters are
    b->setToolTip(hint);
    return b;
}

QLabel *pannelloTotali(const char *name, QWidget *parent)
{
    auto *p = new QLabel(QStringLiteral("0,00"), parent);
    p->setObjectName(QLatin1String(name));
    p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setMargin(2);
    QFont f = p->font();
    f.setBold(true);
    p->setFont(f);
    return p;
}

// The customer box: as wide as its widest name, as any box fitted to its names, found without
// laying out every one of the thousands of names (their letters' advances summed find the widest
// few, and only those are measured). Worked out at the first showing, as such a box does.
class ComboNomi : public plat::NomiMisurati<QComboBox> {
  public:
    using NomiMisurati::NomiMisurati;
};

// Turns a column description into a grid column. A column with its own text function gets no field
// name and shows what the function returns; an amount is read by name and formatted; another
// column shows its field directly.
plat::GridColumn colonnaGriglia(const ColonnaArchivio &c)
{
    plat::GridColumn g;
    g.field = c.testo ? QString() : c.campo;
    g.caption = c.titolo;
    g.readOnly = true;
    g.align = (c.importo || c.destra ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    // A name takes the room the figures leave; a figure is at least as wide as its usual text.
    g.name = c.resto;
    g.width = 1;
    g.sample = !c.campione.isEmpty() ? c.campione : c.importo ? QStringLiteral("000.000,00") : QString();
    if (c.testo) {
        g.text = c.testo;
    } else if (c.importo) {
        const QString campo = c.campo;
        // The field name is captured by value because the function is kept by the grid and runs
        // long after this call. A null amount shows as a blank, not as a zero.
        g.text = [campo](db::Table &t) {
            const db::Field f = t.fieldByName(campo);
            return f.isNull() ? QString() : FormatNumero(f.asFloat(), DecTot);
        };
    }
    return g;
}

} // namespace

// The tables read their names from `membro` before it is moved into m_membro. C++ initialises
// members in the order of their declaration, so m_membro must stay declared after the tables;
// otherwise they would read a descriptor already emptied.
TFArchivioBrowser::TFArchivioBrowser(MembroArchivio membro, QWidget *parent)
    : QWidget(parent), TTable(&FDB->Database, membro.tabella, membro.tagIniziale),
      MTable(&FDB->Database, membro.tabella, membro.tagIniziale),
      TVendita(&FDB->Database, QStringLiteral("VENDITE"), QStringLiteral("NUMFAT")),
      TClienti(&FDB->Database, membro.tabellaClienti, QStringLiteral("NOME")), m_membro(std::move(membro))
{
    // From here on the descriptor is read through `m`, since `membro` has been moved from.
    const MembroArchivio &m = m_membro;
    setObjectName(m.nomeForm);
    setWindowTitle(m.titolo);
    setAutoFillBackground(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    lname = headerBand(m.intestazione ? m.intestazione() : m.titolo.toUpper(), this);
    outer->addWidget(lname);

    ToolBar = new QWidget(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    auto *bar = new QHBoxLayout(ToolBar);
    bar->setContentsMargins(8, 2, 8, 2);
    BNuovo = pulsante(ToolBar, "RxSpeedButton5", m.testoNuovo);
    BModifica = pulsante(ToolBar, "BModifica", QStringLiteral("Modifica"));
    BElimina = pulsante(ToolBar, "SpeedButton4", QStringLiteral("Elimina"));
    for (QToolButton *b : {BNuovo, BModifica, BElimina})
        bar->addWidget(b);
    for (const PulsanteArchivio &p : m.pulsanti) {
        QToolButton *b = pulsante(ToolBar, p.nome, p.testo, p.suggerimento);
        bar->addWidget(b);
        // The action is copied into the connection, so the click does not depend on the loop
        // variable. A button without an action is shown and does nothing.
        const auto azione = p.azione;
        connect(b, &QToolButton::clicked, this, [this, azione] {
            if (azione)
                azione(*this);
        });
    }
    if (!m.titoloElenco.isEmpty()) {
        BStampa = pulsante(ToolBar, "RxSpeedButton2", QStringLiteral("Stampa"));
        bar->addWidget(BStampa);
        connect(BStampa, &QToolButton::clicked, this, &TFArchivioBrowser::RxSpeedButton2Click);
    }
    if (!m.prefissoExport.isEmpty()) {
        BEsporta = pulsante(ToolBar, "RxSpeedButton10", QStringLiteral("Esporta"),
                            QStringLiteral("Esporta i documenti in un file Excel"));
        bar->addWidget(BEsporta);
        connect(BEsporta, &QToolButton::clicked, this, &TFArchivioBrowser::RxSpeedButton10Click);
    }
    bar->addStretch();
    BUscita = pulsante(ToolBar, "BUscita", QStringLiteral("Uscita"));
    bar->addWidget(BUscita);
    outer->addWidget(ToolBar);

    // The filter row.
    PFiltri = backgroundPicture(QStringLiteral("PFiltri"), this);
    auto *filtri = new QHBoxLayout(PFiltri);
    filtri->setContentsMargins(8, 4, 8, 4);
    // An empty field name in the filter description means the archive cannot be filtered that way,
    // and the control is not built. The blocks below follow the same rule for the number, the
    // check box and the numbering.
    if (!m.filtro.cliente.isEmpty()) {
        auto *box = new QVBoxLayout;
        box->addWidget(didascalia(m.didascaliaCliente, PFiltri));
        auto *riga = new QHBoxLayout;
        CCliente = new ComboNomi(PFiltri);
        CCliente->setObjectName(m.nomeComboCliente);
        CCliente->installEventFilter(this);
        bclear = pulsante(PFiltri, "bclear", QStringLiteral("X"), m.suggerimentoClear);
        bclear->setEnabled(false);
        riga->addWidget(CCliente, 1);
        riga->addWidget(bclear);
        box->addLayout(riga);
        filtri->addLayout(box, 1);
        connect(CCliente, &QComboBox::currentIndexChanged, this, &TFArchivioBrowser::CClienteChange);
        connect(bclear, &QToolButton::clicked, this, &TFArchivioBrowser::bclearClick);
    }
    if (!m.filtro.numero.isEmpty()) {
        auto *box = new QVBoxLayout;
        box->addWidget(didascalia(QStringLiteral("Numero"), PFiltri));
        ENumFat = new QLineEdit(PFiltri);
        ENumFat->setObjectName(QStringLiteral("ENumFat"));
        plat::FocusHighlight::install(ENumFat, plat::FocusHighlight::EditColor);
        box->addWidget(ENumFat);
        filtri->addLayout(box);
        connect(ENumFat, &QLineEdit::textChanged, this, &TFArchivioBrowser::Seleziona);
    }
    // One check box serves two different filters; only its object name tells which of them the
    // archive uses.
    if (!m.filtro.nonFatturate.isEmpty() || !m.filtro.nonEvasi.isEmpty()) {
        cnp = new QCheckBox(m.testoNonFatturate, PFiltri);
        cnp->setObjectName(m.filtro.nonEvasi.isEmpty() ? QStringLiteral("cnp") : QStringLiteral("ccnp"));
        auto *box = new QVBoxLayout; // on the line of the other controls, under an empty caption
        box->addWidget(didascalia(QStringLiteral(" "), PFiltri));
        box->addWidget(cnp);
        filtri->addLayout(box);
        connect(cnp, &QCheckBox::toggled, this, &TFArchivioBrowser::Seleziona);
    }
    if (!m.ordini.empty()) {
        auto *box = new QVBoxLayout;
        box->addWidget(didascalia(QStringLiteral("Ordina per"), PFiltri));
        cordine = new QComboBox(PFiltri);
        cordine->setObjectName(QStringLiteral("cordine"));
        for (const VoceOrdine &o : m.ordini)
            cordine->addItem(o.voce);
        // Chosen before the signal is connected, so building the window does not trigger a change
        // of order.
        cordine->setCurrentIndex(m.ordineIniziale);
        box->addWidget(cordine);
        filtri->addLayout(box);
        connect(cordine, &QComboBox::currentIndexChanged, this, &TFArchivioBrowser::cordineChange);
    }
    {
        // The dates of "Dal... Al..." come under the period combo: beside it they would leave the
        // customer combo no room at 800 pixels.
        auto *box = new QVBoxLayout;
        box->addWidget(didascalia(QStringLiteral("Data"), PFiltri));
        CreaSceltaPeriodo(PFiltri, cdata, PData, dal, al, [this] { Seleziona(); },
                          plat::Clock::today().toString(QStringLiteral("dd/MM/yyyy")), true);
        box->addWidget(cdata, 0, Qt::AlignLeft);
        connect(cdata, &QComboBox::currentIndexChanged, this, &TFArchivioBrowser::cdataChange);
        box->addWidget(PData, 0, Qt::AlignLeft);
        filtri->addLayout(box);
    }
    if (!m.filtro.suffisso.isEmpty()) {
        auto *box = new QVBoxLayout;
        box->addWidget(didascalia(QStringLiteral("Numeraz."), PFiltri));
        cnum = new QComboBox(PFiltri);
        cnum->setObjectName(QStringLiteral("cnum"));
        box->addWidget(cnum);
        filtri->addLayout(box);
        connect(cnum, &QComboBox::currentIndexChanged, this, &TFArchivioBrowser::Seleziona);
    }
    // Captions and controls stay on their lines when the dates make the row taller.
    for (int i = 0; i < filtri->count(); ++i)
        if (auto *box = qobject_cast<QVBoxLayout *>(filtri->itemAt(i)->layout()))
            box->addStretch();
    filtri->addStretch();
    outer->addWidget(PFiltri);

    g1 = new plat::DBGrid(m.nomeGriglia, this);
    g1->setDataSource(&TTable);
    plat::RicalcolaSeRiletti(this, {&TTable}, [this] { RecalcTable(); });
    g1->setReadOnly(true);
    g1->setRowSelect(true);
    std::vector<plat::GridColumn> colonne;
    for (const ColonnaArchivio &c : m.colonne)
        colonne.push_back(colonnaGriglia(c));
    g1->setColumns(std::move(colonne));
    outer->addWidget(g1, 3);
    connect(g1, &QAbstractItemView::doubleClicked, this, &TFArchivioBrowser::BModificaClick);

    // The total panels stand under the columns they total (placed by posaPannelli).
    PTotali = new QWidget(this);
    PTotali->setObjectName(QStringLiteral("PTotali"));
    // With TotaleUtile only two panels exist and `pi` and `pv` are not created. `pt` is built in
    // both cases, so the height below and the printed list can use it without a test.
    if (m.totali == PannelliTotali::TotaleUtile) {
        pt = pannelloTotali("Ptotale", PTotali);
        pu = pannelloTotali("putile", PTotali);
    } else {
        pi = pannelloTotali("pi", PTotali);
        pv = pannelloTotali("pv", PTotali);
        pt = pannelloTotali("pt", PTotali);
        pu = pannelloTotali(m.totali == PannelliTotali::ConUtile ? "pu" : "PUtile", PTotali);
        pu->setText(QString());
    }
    // The panels sit in no layout, so the strip needs a height of its own, taken from one panel
    // plus 4 pixels.
    PTotali->setFixedHeight(pt->sizeHint().height() + 4);
    outer->addWidget(PTotali);
    // Widening a column or scrolling sideways moves the columns away from their totals, so both
    // signals place the panels again.
    connect(g1->horizontalHeader(), &QHeaderView::sectionResized, this, &TFArchivioBrowser::posaPannelli);
    connect(g1->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TFArchivioBrowser::posaPannelli);

    // Called once the tables and the main grid exist, as the function receives the window and may
    // use them. It may return null, and then nothing is added.
    if (m.sottoGriglia) {
        if (QWidget *sotto = m.sottoGriglia(*this))
            outer->addWidget(sotto, 2);
    }

    connect(BNuovo, &QToolButton::clicked, this, &TFArchivioBrowser::SpeedButton3Click);
    connect(BModifica, &QToolButton::clicked, this, &TFArchivioBrowser::BModificaClick);
    connect(BElimina, &QToolButton::clicked, this, &TFArchivioBrowser::SpeedButton4Click);
    connect(BUscita, &QToolButton::clicked, this, &TFArchivioBrowser::BUscitaClick);

    // A modal editor returns to its caller, which refreshes the list itself. With the other kind
    // the call gives no sign of when a save happens, so the posts of the two tables start the
    // refresh.
    if (!m.editorModale) {
        // The editor posts inside its save; the totals follow once the save is over.
        TTable.afterPost = [this](db::Table &) { dopoPost(); };
        MTable.afterPost = [this](db::Table &) { dopoPost(); };
    }
    cdata->setCurrentIndex(0);
    // Stays set until FormShow has filled the controls, so nothing is selected before the first
    // showing.
    Caricamento = true;
    // Esc leaves as "Uscita" does; the list takes the focus, so Enter opens the selected row.
    plat::InstallaTasti(this, {BUscita, nullptr, g1, [this] { return m_membro.esc && m_membro.esc(*this); }});
}

// The hooks are cleared first because they capture this window, and a post during the teardown
// would call into it. `rilascia` runs in the body, while the tables and controls still exist.
TFArchivioBrowser::~TFArchivioBrowser()
{
    TTable.afterPost = nullptr;
    MTable.afterPost = nullptr;
    TVendita.afterPost = nullptr;
    TVendita.afterCancel = nullptr;
    if (m_membro.rilascia)
        m_membro.rilascia(*this);
    for (TFArchivioBrowser **f : {&FArcAcqVnd, &FNoteAccredito, &FBolle, &FArcBanco, &FRicevute, &FArcPrev, &FArcOrdCl}) {
        if (*f == this)
            *f = nullptr;
    }
}

// The shared panel comes first; the parent widget is used only when there is none.
QWidget *TFArchivioBrowser::pannello() const
{
    if (Finestra::pannello())
        return Finestra::pannello();
    return parentWidget();
}

// False also when the settings window or its check box does not exist.
bool TFArchivioBrowser::visUtile() const
{
    return FConfig && FConfig->VisUtile && FConfig->VisUtile->isChecked();
}

void TFArchivioBrowser::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window brought back from the task bar is not a new showing: what the user chose stays.
    if (!event->spontaneous())
        FormShow();
}

void TFArchivioBrowser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ResizeColumns();
}

// Backspace in the customer box removes the customer filter. Returning true keeps the key from the
// box, which would otherwise handle it as well.
bool TFArchivioBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CCliente && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backspace) {
        bclearClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Refills the customer box and keeps the choice by code, not by position, since names may have
// been added or renamed. Clearing and filling fire the change signal; FormShow calls this with
// Caricamento set, so Seleziona ignores it.
void TFArchivioBrowser::riempiClienti()
{
    if (!CCliente)
        return;
    const qint64 scelto = CCliente->currentIndex() > 0 ? CCliente->currentData().toLongLong() : -1;
    CCliente->clear();
    // The first entry is blank with code -1 and means no customer filter, hence the tests for an
    // index above 0.
    CCliente->addItem(QString(), -1);
    const db::Field nome = TClienti.fieldByName("NOME");
    const db::Field codice = TClienti.fieldByName("CODICE");
    // The names go in at once: one insertion tells the box and its list once, not per name.
    QList<QStandardItem *> voci;
    // Until the model takes them, the new items belong to this list alone, so a read error halfway
    // must delete them before it goes on to the caller.
    try {
        for (TClienti.first(); !TClienti.eof(); TClienti.next()) {
            auto *voce = new QStandardItem(nome.asString());
            voce->setData(qint64(codice.asInteger()), Qt::UserRole);
            voci << voce;
        }
    } catch (...) {
        qDeleteAll(voci);
        throw;
    }
    // appendRows hands the items over to the model. The other branch copies text and code into the
    // box, so there each item is deleted after use.
    if (auto *modello = qobject_cast<QStandardItemModel *>(CCliente->model()); modello && !voci.isEmpty())
        modello->invisibleRootItem()->appendRows(voci);
    else
        for (QStandardItem *voce : voci) {
            CCliente->addItem(voce->text(), voce->data(Qt::UserRole));
            delete voce;
        }
    // Customer 42 moved from place 7 to place 9 is found at 9; if the code is gone, findData gives
    // -1 and the blank entry is chosen.
    const int i = scelto >= 0 ? CCliente->findData(scelto) : 0;
    CCliente->setCurrentIndex(i < 0 ? 0 : i);
    bclear->setEnabled(CCliente->currentIndex() > 0);
}

// Prepares the window at each showing, in an order that matters: the controls are filled with
// Caricamento set, the tables opened, the flag dropped, and only then are the rows selected once.
// Filters left from an earlier showing are partly reset: period, order and numbering go back to
// their start, the customer is kept.
void TFArchivioBrowser::FormShow()
{
    const plat::BusyCursor attesa(this); // the first showing of a session reads the table in
    Caricamento = true;
    const MembroArchivio &m = m_membro;
    if (QWidget *p = pannello(); p && parentWidget() == p)
        setGeometry(0, 0, p->width(), p->height());
    if (m.intestazione)
        lname->setText(m.intestazione());
    ResizeColumns();
    const QDate oggi = plat::Clock::today();
    // Year and month are fixed at the showing and used for the filter and for the printed heading,
    // so the two agree even if the date changes while the window is open.
    Anno = oggi.toString(QStringLiteral("yyyy"));
    Mese = oggi.toString(QStringLiteral("MM"));
    // Opened with every row, the grid would gather and measure the whole archive before the
    // period narrows it: it lets go of the table until the rows are chosen (Seleziona).
    if (TTable.state() == db::Table::State::Inactive)
        g1->setDataSource(nullptr);
    try {
        if (cnum) {
            cnum->clear();
            if (FConfig)
                FConfig->LoadSuffissiTutte(cnum);
            else
                cnum->addItem(QStringLiteral("<Tutte>"));
            cnum->setCurrentIndex(0);
        }
        cdata->setCurrentIndex(int(m.periodoIniziale));
        // Set by hand because the combo signals only a real change: if it already stood on this
        // period, cdataChange would not run.
        PData->setVisible(m.periodoIniziale == Periodo::DalAl);
        if (cordine)
            cordine->setCurrentIndex(m.ordineIniziale);
        // A table an editor still holds a row of is left as it is.
        if (TTable.state() == db::Table::State::Inactive || TTable.state() == db::Table::State::Browse) {
            // The order is applied directly, as cordineChange does nothing while Caricamento is
            // set.
            TTable.setIndexName(m.ordini.empty() ? m.tagIniziale : m.ordini[m.ordineIniziale].tag);
            if (!TTable.active())
                TTable.open();
            else
                TTable.refresh();
        }
        if (!MTable.active())
            MTable.open();
        if (CCliente) {
            TClienti.open();
            riempiClienti();
        }
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    // Must come before Seleziona, which returns at once while the flag is set.
    Caricamento = false;
    Seleziona();
    if (g1->table() != &TTable)
        g1->setDataSource(&TTable); // the table could not be opened: the grid shows it empty
    // Once the list is on the display.
    if (!m.righeLettePrima.isEmpty())
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && FDB)
                for (const QString &t : m_membro.righeLettePrima)
                    db::readAhead(FDB->Database, t, {QStringLiteral("NUMREG")});
        });
}

// Collects the state of the filter controls. A control that was not built, or stands on its first
// entry in the customer and numbering boxes, leaves its field at the default.
Selezione TFArchivioBrowser::selezione() const
{
    Selezione s;
    if (CCliente && CCliente->currentIndex() > 0)
        s.cliente = CCliente->currentData().toLongLong();
    if (ENumFat)
        s.numero = ENumFat->text();
    LeggiPeriodo(s, cdata, dal, al, Anno, Mese);
    if (cnum && cnum->currentIndex() > 0)
        s.suffisso = cnum->currentText();
    s.soloNonFatturate = cnp && cnp->isChecked();
    return s;
}

// Applies the filters to the list and works out the totals again. It does nothing while the table
// is in a state other than Browse, so a row being edited is not pulled away by a new filter.
void TFArchivioBrowser::Seleziona()
{
    if (Caricamento || !TTable.active() || TTable.state() != db::Table::State::Browse)
        return;
    // The new rows and their totals fit the columns once, together (RecalcTable).
    const plat::DBGrid::FitHold unaVolta(g1);
    try {
        // Controls that narrow nothing give an empty filter, and the table's old one must then be
        // removed, or the previous choice would remain in force.
        const db::Filter f = FiltroArchivio(m_membro.filtro, selezione());
        if (f.isEmpty())
            TTable.clearFilter();
        else
            TTable.setFilter(f);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    if (g1->table() != &TTable)
        g1->setDataSource(&TTable); // the rows chosen, gathered and measured once
    RecalcTable();
}

// A new order shows the same rows, so the totals are not worked out again. The range test also
// covers the index -1 of a combo without a selection.
void TFArchivioBrowser::cordineChange()
{
    if (!cordine || Caricamento || !TTable.active())
        return;
    const int i = cordine->currentIndex();
    if (i < 0 || i >= int(m_membro.ordini.size()))
        return;
    try {
        TTable.setIndexName(m_membro.ordini[i].tag); // the current row stays selected
        if (m_membro.primoDopoOrdine)
            TTable.first();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void TFArchivioBrowser::cdataChange()
{
    PData->setVisible(cdata->currentIndex() == int(Periodo::DalAl));
    Seleziona();
}

void TFArchivioBrowser::CClienteChange()
{
    if (bclear)
        bclear->setEnabled(CCliente->currentIndex() > 0);
    Seleziona();
}

void TFArchivioBrowser::bclearClick()
{
    if (!CCliente)
        return;
    // Moving to the blank entry fires CClienteChange, which selects the rows again; if the box was
    // already there, nothing is read.
    CCliente->setCurrentIndex(0);
    bclear->setEnabled(false);
}

// Opens the editor on a new document. It asks for MTable and not for rows in the list, so it also
// works when the filters leave the list empty.
void TFArchivioBrowser::SpeedButton3Click()
{
    if (!m_membro.apriEditor || !MTable.active())
        return;
    m_membro.apriEditor(*this, true);
    if (m_membro.editorModale)
        aggiorna();
}

// Opens the editor on the selected document, also on a double click. An empty list has no current
// row to pass on, so the click is ignored.
void TFArchivioBrowser::BModificaClick()
{
    if (!m_membro.apriEditor || !TTable.active() || TTable.isEmpty())
        return;
    m_membro.apriEditor(*this, false);
    if (m_membro.editorModale)
        aggiorna();
}

QString TFArchivioBrowser::domandaElimina()
{
    // The document as its row reads in the grid: "la fattura N° 5/A del 05/03/2026 di ROSSI".
    const auto testo = [this](const auto &scelta) {
        for (const ColonnaArchivio &c : m_membro.colonne) {
            if (!scelta(c))
                continue;
            if (c.testo)
                return c.testo(TTable);
            const db::Field f = TTable.fieldByName(c.campo);
            return f.type() == db::FieldType::Numeric || f.type() == db::FieldType::Float
                       ? TestoNumero(f.asFloat())
                       : f.asString().trimmed();
        }
        return QString();
    };
    QString domanda = QStringLiteral("Eliminare ") + m_membro.elimina.oggetto;
    // Number and date are found by the column's caption, the name by its field. Changing the
    // caption "Numero" or "Data" in a descriptor would silently drop that piece from the question.
    const QString numero =
        testo([](const ColonnaArchivio &c) { return c.titolo == QLatin1String("Numero"); });
    if (!numero.isEmpty())
        domanda += QStringLiteral(" N° ") + numero;
    const QString data = testo([](const ColonnaArchivio &c) { return c.titolo == QLatin1String("Data"); });
    if (!data.isEmpty())
        domanda += QStringLiteral(" del ") + data;
    const QString nome = testo([](const ColonnaArchivio &c) {
        return c.campo == QLatin1String("CLIENTE") || c.campo == QLatin1String("FORNITORE");
    });
    if (!nome.isEmpty())
        domanda += QStringLiteral(" di ") + nome;
    return domanda + QLatin1Char('?');
}

// Deletes the selected document after a question whose default answer is No. A refusal from
// RifiutoElimina stops here with its reason and leaves the list alone, as nothing has changed.
void TFArchivioBrowser::SpeedButton4Click()
{
    if (!TTable.active() || TTable.isEmpty())
        return;
    if (!plat::dialogs().confirm(domandaElimina(), plat::Answer::No))
        return;
    // Read before the attempt, because the refresh after a failure may leave the cursor on another
    // row.
    const int numReg = TTable.fieldByName("NUMREG").asInteger();
    try {
        const QString rifiuto = RifiutoElimina(m_membro.elimina, TTable);
        if (!rifiuto.isEmpty()) {
            plat::dialogs().error(rifiuto);
            return;
        }
        EliminaDocumento(FDB->Database, TTable, m_membro.elimina);
    } catch (const db::DbError &e) {
        // The document is still there: the selection stays on it while the message shows, and a
        // second "Elimina" asks about the same one.
        aggiorna();
        // A guard of its own, so that a second database error does not hide the message about the
        // first.
        try {
            TTable.locate(QStringLiteral("NUMREG"), numReg);
        } catch (const db::DbError &) {
            // the grid stays where the refresh left it
        }
        // The cause a paragraph of its own: it begins with a file's name.
        plat::dialogs().error(QStringLiteral("Eliminazione non eseguita: il documento è rimasto com'era.\r\r") +
                              e.message());
        return;
    }
    aggiorna();
}

// Fills in the printed list from the descriptor and from what the window shows. Without a number
// field the number is composed with its suffix, so the field name is cleared to let the text
// function supply it.
TSimpForm TFArchivioBrowser::elenco() const
{
    TSimpForm s;
    s.QRL1 = m_membro.titoloElenco;
    s.setFirstColumn(m_membro.primaColonnaElenco);
    if (m_membro.campoNumeroElenco.isEmpty()) {
        s.QR2.field.clear();
        s.QR2.text = [](db::Table &t) { return NumeroConSuffisso(t); };
    } else {
        s.QR2.field = m_membro.campoNumeroElenco;
    }
    if (!m_membro.colonnaElenco.isEmpty()) {
        s.QR3.caption = m_membro.colonnaElenco;
        s.QR3.field = m_membro.campoElenco;
    }
    // The combo index is cast straight to Periodo, so the entries must stay in the order of that
    // enumeration.
    switch (Periodo(cdata->currentIndex())) {
    case Periodo::AnnoCorrente:
        s.QRL2 = QStringLiteral(" ANNO ") + Anno;
        break;
    case Periodo::MeseCorrente: {
        static const char *const mesi[] = {"Gennaio",   "Febbraio", "Marzo",    "Aprile",
                                           "Maggio",    "Giugno",   "Luglio",   "Agosto",
                                           "Settembre", "Ottobre",  "Novembre", "Dicembre"};
        // "03" becomes 3 and picks mesi[2], "Marzo". The bounds keep the index inside the table
        // even when Mese is empty and converts to 0.
        const int mese = qBound(1, Mese.toInt(), 12);
        s.QRL2 = QLatin1String(mesi[mese - 1]) + QLatin1Char(' ') + Anno;
        break;
    }
    case Periodo::DalAl:
        s.QRL2 = QStringLiteral("DAL ") + dal->text() + QStringLiteral(" AL ") + al->text();
        break;
    case Periodo::Qualsiasi:
        break;
    }
    if (FConfig)
        s.QRL3 = FConfig->Ragione + QStringLiteral(" - ") + FConfig->RigaPIva;
    // The totals are copied from the panels as text, so the print carries the same figures as the
    // screen.
    s.qi = pi ? pi->text() : QString();
    s.qv = pv ? pv->text() : QString();
    s.qt = pt->text();
    return s;
}

void TFArchivioBrowser::RxSpeedButton2Click()
{
    if (m_membro.titoloElenco.isEmpty() || !TTable.active())
        return;
    const bool scelta = FConfig && FConfig->cstampante && FConfig->cstampante->isChecked();
    std::optional<plat::PrintDestination> dest;
    if (scelta) {
        // An empty result here means the choice was cancelled. When no choice is asked for, `dest`
        // is also empty but goes on to the preview in that state.
        dest = SceltaStampante();
        if (!dest)
            return;
    }
    // The report reads TTable itself, so it prints the rows in the filter and order on screen.
    // This moves the cursor, which is why the first row is selected afterwards.
    const plat::ListReport report = elenco().report(&TTable);
    report.previewOn(this, dest);
    if (TTable.active())
        TTable.first();
}

void TFArchivioBrowser::RxSpeedButton10Click()
{
    if (m_membro.prefissoExport.isEmpty() || !m_membro.righeExport || !TTable.active())
        return;
    // The file is asked for before the rows are gathered, so cancelling costs no reading.
    const QString file = ScegliFileExport(m_membro.prefissoExport);
    if (file.isEmpty())
        return;
    QStringList righe;
    try {
        // The busy cursor lasts only for this block and is gone before an error message or the
        // writing of the file.
        const plat::BusyCursor busy;
        righe = m_membro.righeExport(TTable);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    ScriviExport(file, righe);
    TTable.first();
}

void TFArchivioBrowser::BUscitaClick()
{
    // Set before the tables close, so that signals or a refresh still waiting in the event queue
    // find the guard and return.
    Caricamento = true;
    MTable.close();
    TTable.close();
    TClienti.close();
    TVendita.close();
    // The window is only hidden: its controls survive, and FormShow opens the closed tables at the
    // next showing.
    hide();
}

// Reads the list again after a change to the documents, under the filter already in force. While a
// row is being edited the refresh is skipped, but the totals are still worked out.
void TFArchivioBrowser::aggiorna()
{
    if (Caricamento || !TTable.active())
        return;
    const plat::DBGrid::FitHold unaVolta(g1);
    try {
        if (TTable.state() == db::Table::State::Browse)
            TTable.refresh();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    RecalcTable();
}

// Puts off the refresh until control is back in the event loop, since a post arrives in the middle
// of a save. Three posts in one save queue a single refresh, as the flag turns the later ones
// away.
void TFArchivioBrowser::dopoPost()
{
    if (Caricamento || m_postInAttesa)
        return;
    m_postInAttesa = true;
    QTimer::singleShot(0, this, [this] {
        // Lowered before the refresh, so that a post arriving during it can queue another one.
        m_postInAttesa = false;
        aggiorna();
    });
}
