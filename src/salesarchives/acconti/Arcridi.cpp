/*
 * Shows the invoices, receipts and advance payments of one customer or supplier with the resulting
 * balance, and lets the user add, change, delete and print the advances. MostraAcconti sets the
 * account and runs the dialog; each showing opens the tables, and closing shuts them again. With
 * Codice 0 the user picks the account from a searchable list, otherwise the list is hidden and the
 * account is fixed. A change of account goes through RecalcTable, which filters the detail tables
 * and then has totali compute the figures. The flag m_occupato holds both back while the tables
 * are being opened or closed.
 */
#include "salesarchives/acconti/Arcridi.h"

#include "foundation/printing/Stampa.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Finestra.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/Riletti.h"
#include "platform/Tasti.h"
#include "sales/payment/Acconti.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

// One window for customers and one for suppliers, created on first use by MostraAcconti and then
// reused.
TFArcRidi *FArcRidi = nullptr;
TFArcRidi *FArcRidiF = nullptr;

namespace {

QLabel *totale(const char *name, QWidget *parent)
{
    auto *l = new QLabel(QStringLiteral("0,00"), parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(100);
    return l;
}

plat::GridColumn col(const char *campo, const QString &titolo, int larghezza, bool importo = false)
{
    plat::GridColumn g;
    g.field = QLatin1String(campo);
    g.caption = titolo;
    g.width = larghezza;
    g.readOnly = true;
    if (importo) {
        g.align = Qt::AlignRight | Qt::AlignVCenter;
        // The field name is copied into the lambda, because the grid calls it long after this
        // local column is gone.
        const QString c = g.field;
        g.text = [c](db::Table &t) { return FormatNumero(t.fieldByName(c).asFloat(), DecTot); };
    }
    return g;
}

} // namespace

// Builds the widgets and connections only; the tables are opened in FormActivate. Whether the
// window is for customers or suppliers is fixed here, as it decides the tables, the columns and
// the captions.
TFArcRidi::TFArcRidi(bool cliente, QWidget *parent)
    : QDialog(parent), IsCliente(cliente),
      TClienti(&FDB->Database, cliente ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITOR"),
               QStringLiteral("NOME")),
      TArcFat(&FDB->Database, cliente ? QStringLiteral("VENDITE") : QStringLiteral("ACQUISTI")),
      TArcRice(&FDB->Database, QStringLiteral("RICEVUTE")),
      TAcconti(&FDB->Database, QStringLiteral("ACCONTI"), QStringLiteral("NUMCLI"))
{
    setObjectName(cliente ? QStringLiteral("FArcRidi") : QStringLiteral("FArcRidiF"));
    setWindowTitle(QStringLiteral("Archivio Acconti"));
    resize(790, 570); // with its frame, inside an 800 x 600 screen
    setMinimumSize(700, 500);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(
        headerBand(cliente ? QStringLiteral("ACCONTI CLIENTI") : QStringLiteral("ACCONTI FORNITORI"), this));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 2, 8, 2);
    BNuovo = toolButton(this, "SpeedButton2", QStringLiteral("Nuovo"));
    BModifica = toolButton(this, "SpeedButton6", QStringLiteral("Modifica"));
    BElimina = toolButton(this, "SpeedButton7", QStringLiteral("Elimina"));
    BStampa = toolButton(this, "RxSpeedButton12", QStringLiteral("Stampa"));
    BUscita = toolButton(this, "BUscita", QStringLiteral("Uscita"));
    for (QToolButton *b : {BNuovo, BModifica, BElimina, BStampa})
        bar->addWidget(b);
    bar->addStretch();
    PCliente = new QWidget(this);
    PCliente->setObjectName(QStringLiteral("PCliente"));
    {
        auto *h = new QHBoxLayout(PCliente);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(cliente ? QStringLiteral("Cliente") : QStringLiteral("Fornitore"), PCliente));
        PNomeCliente = new QLabel(PCliente);
        PNomeCliente->setObjectName(QStringLiteral("PNomeCliente"));
        h->addWidget(PNomeCliente);
        if (cliente)
            h->addWidget(new QLabel(QStringLiteral("Saldo"), PCliente));
        // Created for suppliers too, only hidden, so totali can write to it without testing for
        // null.
        Psaldo = totale("Psaldo", PCliente);
        Psaldo->setVisible(cliente);
        h->addWidget(Psaldo);
    }
    bar->addWidget(PCliente);
    bar->addStretch();
    bar->addWidget(BUscita);
    outer->addLayout(bar);

    auto *corpo = new QHBoxLayout;
    PClienti = new QWidget(this);
    PClienti->setObjectName(QStringLiteral("PClienti"));
    {
        auto *v = new QVBoxLayout(PClienti);
        ECerca = new QLineEdit(PClienti);
        ECerca->setObjectName(QStringLiteral("ECerca"));
        v->addWidget(ECerca);
        DBGrid1 = new plat::DBGrid(QStringLiteral("DBGrid1"), PClienti);
        DBGrid1->setDataSource(&TClienti);
        DBGrid1->setReadOnly(true);
        DBGrid1->setRowSelect(true);
        DBGrid1->setColumns(
            {col("NOME", cliente ? QStringLiteral("CLIENTE") : QStringLiteral("FORNITORE"), 240)});
        v->addWidget(DBGrid1, 1);
    }
    corpo->addWidget(PClienti, 1);
    auto *destra = new QGridLayout;
    destra->addWidget(
        new QLabel(cliente ? QStringLiteral(" Fatture Emesse") : QStringLiteral("Fatture Ricevute"), this), 0,
        0);
    g1 = new plat::DBGrid(QStringLiteral("g1"), this);
    g1->setDataSource(&TArcFat);
    g1->setReadOnly(true);
    if (cliente) {
        plat::GridColumn numero = col("NUMFAT", QStringLiteral("Numero"), 70);
        // The column is detached from its field because the text joins two of them: number 12 with
        // suffix A shows as 12A.
        numero.field.clear();
        numero.text = [](db::Table &t) {
            return TestoNumero(t.fieldByName("NUMFAT").asFloat()) + t.fieldByName("SUFFISSO").asString();
        };
        g1->setColumns({col("TIPO", QStringLiteral("TD"), 30), numero,
                        col("DATAFAT", QStringLiteral("Data"), 80),
                        col("TOTALE", QStringLiteral("Totale"), 90, true)});
    } else {
        g1->setColumns(
            {col("TIPODOC", QStringLiteral("Documento"), 100), col("NUMERO", QStringLiteral("Numero"), 70),
             col("DATAFAT", QStringLiteral("Data"), 80), col("TOTALE", QStringLiteral("Totale"), 90, true)});
    }
    destra->addWidget(g1, 1, 0);
    LTotale = totale("LTotale", this);
    destra->addWidget(LTotale, 2, 0, Qt::AlignRight);
    g3 = new plat::DBGrid(QStringLiteral("g3"), this);
    g3->setDataSource(&TArcRice);
    g3->setReadOnly(true);
    g3->setColumns({col("NUMERO", QStringLiteral("Numero"), 70), col("DATA", QStringLiteral("Data"), 80),
                    col("TOTALE", QStringLiteral("Totale"), 90, true)});
    LTotRic = totale("LTotRic", this);
    auto *lric = new QLabel(this);
    lric->setObjectName(QStringLiteral("lricevute"));
    const bool buoni = FConfig && FConfig->buonicons && FConfig->buonicons->isChecked();
    lric->setText(buoni ? QStringLiteral(" Buoni Consegna") : QStringLiteral(" Ricevute Fiscali"));
    destra->addWidget(lric, 3, 0);
    destra->addWidget(g3, 4, 0);
    destra->addWidget(LTotRic, 5, 0, Qt::AlignRight);
    // For suppliers the receipt widgets exist but stay hidden; their data source and total are
    // still handled by the common code.
    for (QWidget *w :
         {static_cast<QWidget *>(lric), static_cast<QWidget *>(g3), static_cast<QWidget *>(LTotRic)})
        w->setVisible(cliente);
    destra->addWidget(
        new QLabel(cliente ? QStringLiteral("Acconti ricevuti") : QStringLiteral("Acconti dati"), this), 0,
        1);
    g2 = new plat::DBGrid(QStringLiteral("g2"), this);
    g2->setDataSource(&TAcconti);
    g2->setReadOnly(true);
    g2->setRowSelect(true);
    g2->setColumns({col("COMMENTO", QStringLiteral("Commento"), 160), col("DATA", QStringLiteral("Data"), 80),
                    col("ACCONTO", QStringLiteral("Acconto"), 90, true)});
    // "Commento" takes what the date and the amount leave: the amount stays in view.
    g2->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Spans rows 1 to 4, so the advances stand beside both the invoices and the receipts, with
    // their total level with that of the receipts.
    destra->addWidget(g2, 1, 1, 4, 1);
    LATotale = totale("LATotale", this);
    destra->addWidget(LATotale, 5, 1, Qt::AlignRight);
    destra->addWidget(
        new QLabel(cliente ? QStringLiteral("Saldo Cliente") : QStringLiteral("Saldo Fornitore"), this), 6, 0,
        Qt::AlignRight);
    LCredito = totale("LCredito", this);
    destra->addWidget(LCredito, 6, 1, Qt::AlignLeft);
    corpo->addLayout(destra, 3);
    outer->addLayout(corpo, 1);

    connect(ECerca, &QLineEdit::textChanged, this, &TFArcRidi::ECercaChange);
    // Moving through the list changes the account only when the user picks from it; with a fixed
    // Codice the position of TClienti has no meaning. The flag ignores the scrolling caused by
    // opening and closing the table.
    connect(&TClienti, &db::Table::afterScroll, this, [this] {
        if (!m_occupato && Codice == 0)
            RecalcTable();
    });
    // Only the figures are computed again. RecalcTable would also set the filters anew on these
    // same three tables.
    plat::RicalcolaSeRiletti(this, {&TArcFat, &TArcRice, &TAcconti}, [this] { totali(); });
    connect(BNuovo, &QToolButton::clicked, this, &TFArcRidi::SpeedButton2Click);
    connect(BModifica, &QToolButton::clicked, this, &TFArcRidi::SpeedButton6Click);
    connect(g2, &QAbstractItemView::doubleClicked, this, &TFArcRidi::SpeedButton6Click);
    connect(BElimina, &QToolButton::clicked, this, &TFArcRidi::SpeedButton7Click);
    connect(BStampa, &QToolButton::clicked, this, &TFArcRidi::RxSpeedButton12Click);
    connect(BUscita, &QToolButton::clicked, this, &QDialog::accept);
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
}

// Clears the global that points here, so that MostraAcconti builds a new window instead of using a
// destroyed one.
TFArcRidi::~TFArcRidi()
{
    if (FArcRidi == this)
        FArcRidi = nullptr;
    if (FArcRidiF == this)
        FArcRidiF = nullptr;
}

void TFArcRidi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; they must not reload the data.
    if (!event->spontaneous())
        FormActivate();
}

void TFArcRidi::done(int r)
{
    // Stays raised after closing, so nothing is calculated on closed tables; FormActivate lowers
    // it at the next showing.
    m_occupato = true;
    for (db::Table *t : {&TClienti, &TArcFat, &TArcRice, &TAcconti})
        t->close();
    QDialog::done(r);
}

// Prepares the window for the account set by MostraAcconti. The flag is up throughout, so opening
// and filtering do not start a calculation at every step; a single one follows at the end.
void TFArcRidi::FormActivate()
{
    m_occupato = true;
    const plat::BusyCursor clessidra(this);
    PCliente->setVisible(Codice != 0);
    PClienti->setVisible(Codice == 0);
    PNomeCliente->setText(NomeCliente);
    try {
        TClienti.close();
        // The index is changed while the table is closed: by name for browsing the list, by code
        // when the account is fixed.
        TClienti.setIndexName(Codice == 0 ? QStringLiteral("NOME") : QStringLiteral("CODICE"));
        TClienti.open();
        // The search box keeps its text between showings, so its filter is applied again to the
        // reopened list.
        if (Codice == 0)
            ECercaChange();
        for (db::Table *t : {&TArcFat, &TArcRice, &TAcconti}) {
            if (!t->active())
                t->open();
        }
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    // Must be lowered before RecalcTable, which otherwise returns at once. After a failed opening,
    // RecalcTable stops by itself if TAcconti is not active.
    m_occupato = false;
    RecalcTable();
    if (Codice == 0)
        ECerca->setFocus();
}

void TFArcRidi::ECercaChange()
{
    if (!TClienti.active())
        return;
    const QString t = ECerca->text();
    // A name from the typed text on; a quote typed stays a quote.
    if (t.isEmpty())
        TClienti.clearFilter();
    else
        TClienti.setFilter(db::Filter::prefix(QStringLiteral("NOME"), t));
    // During FormActivate the calculation is left to the end of that method; while typing it is
    // needed here, since the filter may put another account on the current row.
    if (!m_occupato)
        RecalcTable();
}

// Gives the account all the rest works on: the fixed Codice if there is one, otherwise the current
// row of the list. The result is -1 when the list is closed or the search matches nobody, and
// callers test for a negative value.
int TFArcRidi::codiceScelto() const
{
    if (Codice != 0)
        return Codice;
    // The cast only serves to call the table's reading methods from a const method; nothing is
    // modified.
    auto &t = const_cast<db::Table &>(TClienti);
    if (!t.active() || t.isEmpty())
        return -1;
    return t.fieldByName("CODICE").asInteger();
}

QString TFArcRidi::nomeScelto() const
{
    if (Codice != 0)
        return NomeCliente;
    auto &t = const_cast<db::Table &>(TClienti);
    return t.active() && !t.isEmpty() ? t.fieldByName("NOME").asString() : QString();
}

void TFArcRidi::dettagli()
{
    const int codice = codiceScelto();
    TArcFat.setFilter(codice < 0 ? db::Filter::none() : FiltroDocumentiAcconti(IsCliente, codice));
    // Receipts concern customers only, so a supplier gets the same filter as when no account is
    // chosen.
    TArcRice.setFilter(codice < 0 || !IsCliente ? db::Filter::none() : FiltroRicevuteAcconti(codice));
    TAcconti.setFilter(codice < 0 ? db::Filter::none() : FiltroAcconti(IsCliente, codice));
}

// Call this when the account or its advances change. If a filter fails the figures are not
// computed, and the labels keep their previous values.
void TFArcRidi::RecalcTable()
{
    if (m_occupato || !TAcconti.active())
        return;
    try {
        dettagli();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    totali();
}

void TFArcRidi::totali()
{
    if (m_occupato || !TAcconti.active())
        return;
    try {
        const int codice = codiceScelto();
        // The sums come from a calculation on the database, not from adding up the grid rows.
        // Without an account an empty ContoAcconti is used, so figures of the previous account do
        // not remain.
        Conto = codice < 0 ? ContoAcconti() : CalcolaContoAcconti(FDB->Database, IsCliente, codice);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    LTotale->setText(FormatImporto(false, Conto.documenti));
    LTotRic->setText(FormatImporto(false, Conto.ricevute));
    LATotale->setText(FormatImporto(false, Conto.acconti));
    LCredito->setText(FormatImporto(false, Conto.saldo()));
    Psaldo->setText(LCredito->text());
}

void TFArcRidi::SpeedButton2Click()
{
    const int codice = codiceScelto();
    if (codice < 0)
        return;
    TFAcconto dialogo(&FDB->Database, this);
    // Register number 0 stands for a new advance, so the name and code of the account are passed
    // along with it.
    dialogo.Apri({0, nomeScelto(), QString::number(codice), IsCliente});
    // The dialog works on the database and not on TAcconti, so the grid has to read its rows again
    // to show the change.
    TAcconti.refresh();
    RecalcTable();
}

void TFArcRidi::SpeedButton6Click()
{
    if (!TAcconti.active() || TAcconti.isEmpty())
        return;
    TFAcconto dialogo(&FDB->Database, this);
    // An existing advance is identified by its NUMREG alone, so name and code are left empty.
    dialogo.Apri({TAcconti.fieldByName("NUMREG").asInteger(), {}, {}, IsCliente});
    TAcconti.refresh();
    RecalcTable();
}

void TFArcRidi::SpeedButton7Click()
{
    if (!TAcconti.active() || TAcconti.isEmpty())
        return;
    // The preset answer is No, so confirming by habit does not delete the advance.
    if (!plat::dialogs().confirm(QStringLiteral("Eliminare l'acconto selezionato?"), plat::Answer::No))
        return;
    try {
        db::SaveScope salva(FDB->Database, QStringLiteral("acconto"));
        TAcconti.deleteRecord();
        // The deletion counts only from here: an error in deleteRecord leaves the scope without a
        // commit. RecalcTable runs in either case, so the figures follow what the table really
        // holds.
        salva.commit();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    RecalcTable();
}

// Each question can end the print: no account, no printer chosen, no start date given or an
// invalid one. The data is read only after all of them.
void TFArcRidi::RxSpeedButton12Click()
{
    const int codice = codiceScelto();
    if (codice < 0)
        return;
    const std::optional<plat::PrintDestination> dest = SceltaStampante();
    if (!dest)
        return;
    // Proposes the first day of the current month: on 17 May the box shows 01/05 of that year.
    QString inizio = QStringLiteral("01/") + plat::Clock::today().toString(QStringLiteral("MM/yyyy"));
    if (!plat::dialogs().input(QStringLiteral("STAMPA MOVIMENTI"), QStringLiteral("DATA INIZIO"), inizio))
        return;
    if (!CheckData(inizio))
        return;
    IntestazioneMovimenti h;
    // Without the configuration form the heading is printed with the company names blank.
    if (FConfig) {
        h.ragione = FConfig->Ragione;
        h.ragion2 = FConfig->Ragion2;
    }
    h.nome = nomeScelto();
    h.dataInizio = inizio;
    h.oggi = TestoData(plat::Clock::today());
    h.cliente = IsCliente;
    const bool buoni = FConfig && FConfig->buonicons && FConfig->buonicons->isChecked();
    SituazionePrima prima;
    try {
        const plat::BusyCursor clessidra;
        // Prepared before the print job starts, so a database error is reported and no page comes
        // out.
        prima = PreparaMovimenti(FDB->Database, IsCliente, codice, MakeMyData(inizio), buoni);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    EseguiStampa(*dest, 1, QStringLiteral("Lista movimenti"),
                 [&](plat::Canvas &c) { DisegnaMovimenti(c, FDB->Database, h, prima); });
}

void MostraAcconti(bool IsCliente, int Codice, const QString &nome)
{
    // A reference to the global pointer, so the window created below is stored in the right one of
    // the two.
    TFArcRidi *&f = IsCliente ? FArcRidi : FArcRidiF;
    if (!f)
        f = new TFArcRidi(IsCliente, Finestra::principale());
    // Both values must be set before exec, because showing the window runs FormActivate, which
    // reads them. Codice 0 opens the window with the list to choose from.
    f->Codice = Codice;
    f->NomeCliente = nome;
    f->exec();
}
