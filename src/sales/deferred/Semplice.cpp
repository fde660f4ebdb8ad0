/*
 * Runs the editor of the deferred invoice, from opening to save. The user picks a customer, moves
 * that customer's unbilled notes into the work table TBolle and types extra lines into TElementi;
 * changes to either lead to CalcoloFattura, which rewrites the totals in the header row. The notes
 * in BOLLE are only read while editing: their links change when salva hands the gathered data to
 * SalvaFatturaDifferita. NumReg at 0 means an invoice not yet stored, and Caricamento holds back
 * recalculation while the form is loading or closing.
 */
#include "sales/deferred/Semplice.h"
#include "sales/deferred/PartiDifferita.h"

#include "sales/editor/AperturaDocumento.h"

#include "foundation/shared/AccontiRoutines.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Rate.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Finestra.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/DBLookupCombo.h"
#include "platform/Dialogs.h"
#include "platform/Tasti.h"
#include "sales/editor/ElenchiVendita.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/PartiSchermo.h"
#include "sales/editor/RigheDocumento.h"
#include "sales/editor/TestataDocumento.h"
#include "sales/editor/TestataLetta.h"
#include "sales/editor/Totali.h"
#include "sales/editor/UscitaEditor.h"
#include "sales/payment/PagamentoPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TFSemplice *FSemplice = nullptr;

// Each table's index serves one use: TArcFat by customer, TArcArt by NUMREG so that dettaglio can
// select one note's lines, and TBolle by NUMFAT so that BAddClick can find duplicates and the save
// gets the notes in number order.
TFSemplice::TFSemplice(QWidget *parent)
    : TEditorDocumento(parent, QStringLiteral("FSemplice"), QStringLiteral("CLIENTI"), RigheEditor::Libere),
      TArcFat(&FDB->Database, QStringLiteral("BOLLE"), QStringLiteral("NUMCLI")),
      TArcArt(&FDB->Database, QStringLiteral("ARCART_B"), QStringLiteral("NUMREG")),
      TBolle(&FDB->Database, QStringLiteral("SEMPLICE"), QStringLiteral("NUMFAT")),
      m_istanza(this, FSemplice, [this] { FormHide(); })
{
    setWindowTitle(QStringLiteral("Fattura"));
    QVBoxLayout *col = m_corpo;

    QHBoxLayout *testa = nullptr;
    QLabel *banda = headerStrip(this, testa);
    lname = titleLabel(QStringLiteral("FATTURA DIFFERITA"), this);
    testa->addWidget(lname);
    testa->addStretch();
    // BAnnulla and bsalva are further names for the two buttons the base editor already has,
    // renamed and placed in this form's strip; no second pair is created.
    BAnnulla = BUscita;
    BAnnulla->setObjectName(QStringLiteral("BAnnulla"));
    bsalva = BSalva;
    bsalva->setObjectName(QStringLiteral("bsalva"));
    RxSpeedButton6 = toolButton(this, "RxSpeedButton6", QStringLiteral("Stampa"));
    RxSpeedButton7 = toolButton(this, "RxSpeedButton7", QStringLiteral("Anteprima"));
    RxSpeedButton14 = toolButton(this, "RxSpeedButton14", QStringLiteral("Invia"));
    for (QToolButton *b : {BAnnulla, bsalva, RxSpeedButton6, RxSpeedButton7, RxSpeedButton14})
        testa->addWidget(b);
    col->addWidget(banda);

    auto *striscia = new QHBoxLayout;
    CreaStrisciaNumero(this, striscia, "bc1", {numfat, dbsuffisso, datafat, DBCliente, bc1});
    DBCliente->setMaxVisibleItems(20);
    col->addLayout(striscia);

    ts = new QTabWidget(this);
    ts->setObjectName(QStringLiteral("ts"));
    PD = new QWidget(ts);
    PC = new QWidget(ts);
    PP = new TPagamentoPanel(ts);
    pe = new QWidget(ts);
    ts->addTab(PD, QStringLiteral("Dettaglio Vendita"));
    ts->addTab(PC, QStringLiteral("Dati Cliente"));
    ts->addTab(PP, QStringLiteral("Pagamento"));
    ts->addTab(pe, QStringLiteral("Altre Voci"));
    col->addWidget(ts, 1);

    // Delivery notes.
    {
        auto *g = new QGridLayout(PD);
        g->addWidget(new QLabel(QStringLiteral("elenco DDT emessi"), PD), 0, 0);
        g->addWidget(new QLabel(QStringLiteral("DDT in fattura"), PD), 0, 2);
        gfatture = new plat::DBGrid(QStringLiteral("gfatture"), PD);
        gbolle = new plat::DBGrid(QStringLiteral("gbolle"), PD);
        gdettaglio = new plat::DBGrid(QStringLiteral("gdettaglio"), PD);
        for (plat::DBGrid *gr : {gfatture, gbolle, gdettaglio}) {
            // The three note grids only show rows; notes enter and leave the invoice through the
            // b1 and b2 buttons.
            gr->setReadOnly(true);
            gr->setRowSelect(true);
        }
        g->addWidget(gfatture, 1, 0, 2, 1);
        auto *bottoni = new QVBoxLayout;
        b1 = toolButton(PD, "b1", QStringLiteral("Aggiungi"));
        b2 = toolButton(PD, "b2", QStringLiteral("Rimuovi"));
        bottoni->addWidget(b1);
        bottoni->addWidget(b2);
        bottoni->addStretch();
        g->addLayout(bottoni, 1, 1);
        g->addWidget(gbolle, 1, 2, 2, 1);
        g->addWidget(new QLabel(QStringLiteral("dettaglio DDT"), PD), 3, 0);
        g->addWidget(gdettaglio, 4, 0, 1, 3);
    }
    // Customer.
    {
        auto *g = new QGridLayout(PC);
        CreaCampiCliente(PC, g, {dbaddress, dbcap, dbcitta, dbprov, dbpivacf, dbcodfisc, dbagente});
        dbannotaz = CampoGriglia(PC, g, 7, 0, QStringLiteral("dbannotaz"),
                                 QStringLiteral("ANNOTAZIONI E VARIAZIONI"));
        dbspesei = CampoGriglia(PC, g, 8, 0, QStringLiteral("dbspesei"), QStringLiteral("Spese Incasso"));
        dbspeset = CampoGriglia(PC, g, 9, 0, QStringLiteral("dbspeset"), QStringLiteral("Spese Trasp."));
        g->setRowStretch(10, 1);
    }
    // Extra lines.
    {
        auto *v = new QVBoxLayout(pe);
        v->addWidget(new QLabel(QStringLiteral("ULTERIORI VOCI DA INSERIRE IN FATTURA"), pe));
        creaGriglia(pe, v, nullptr);
        // creaGriglia leaves the new grid in gvendita, and gelementi points to that same widget.
        gelementi = gvendita;
        gelementi->setObjectName(QStringLiteral("gelementi"));
        auto *h = new QHBoxLayout;
        RxSpeedButton2 = toolButton(pe, "RxSpeedButton2", QStringLiteral("Elimina"));
        h->addWidget(RxSpeedButton2);
        h->addStretch();
        pparziale = new QLabel(pe);
        pparziale->setObjectName(QStringLiteral("pparziale"));
        h->addWidget(pparziale);
        v->addLayout(h);
    }

    col->addLayout(CreaPiedeVendita(this, QStringLiteral("Imposta"), {},
                                    {PUtile, dbutile, dbsconto, dbimponibile, dbimposta, dbtotale}));

    connect(RxSpeedButton6, &QToolButton::clicked, this, &TFSemplice::SpeedButton3Click);
    connect(RxSpeedButton7, &QToolButton::clicked, this, &TFSemplice::bantepClick);
    connect(RxSpeedButton14, &QToolButton::clicked, this, &TFSemplice::RxSpeedButton14Click);
    connect(bc1, &QToolButton::clicked, this, &TFSemplice::bc1Click);
    connect(b1, &QToolButton::clicked, this, &TFSemplice::BAddClick);
    connect(b2, &QToolButton::clicked, this, &TFSemplice::BDelClick);
    connect(RxSpeedButton2, &QToolButton::clicked, this, &TFSemplice::RxSpeedButton2Click);
    // activated comes only from a choice by the user, so filling the combo boxes from code does
    // not empty the gathered notes.
    connect(DBCliente, &QComboBox::activated, this, &TFSemplice::DBClienteChange);
    connect(dbsuffisso, &QComboBox::activated, this, &TFSemplice::dbsuffissoChange);
    // currentChanged also fires when code switches the tab, which is why tsChange checks
    // Caricamento before it acts.
    connect(ts, &QTabWidget::currentChanged, this, &TFSemplice::tsChange);
    // textEdited reports typing only. Values written into these fields by the program therefore do
    // not start another calculation.
    for (plat::DBEdit *e : {dbsconto, dbspesei, dbspeset})
        connect(e, &QLineEdit::textEdited, this, &TFSemplice::totaliChange);
    // Moving along the unbilled notes changes the lines shown below them.
    connect(&TArcFat, &db::Table::afterScroll, this, &TFSemplice::dettaglio);
    totaliSeguonoRighe({&TBolle, &TArcArt}); // the notes in the invoice and their lines

    collegaPagamento(PP);
}

// Detaches the grids from their tables; it serves both m_istanza and documentoChiuso.
void TFSemplice::FormHide()
{
    gfatture->setDataSource(nullptr);
    gbolle->setDataSource(nullptr);
    gdettaglio->setDataSource(nullptr);
    gelementi->setDataSource(nullptr);
}

void TFSemplice::documentoChiuso()
{
    // The grids let go of the tables before these are closed.
    FormHide();
    for (db::Table *t : {&TArcFat, &TArcArt, &TBolle})
        t->close();
}

// Prepares the form for a new or a stored invoice. Work tables are emptied first, then the header
// fields are bound, and the header and lines are filled last. For a new invoice the list of
// unbilled notes stays closed until a customer is chosen.
void TFSemplice::apriDocumento()
{
    ts->setCurrentIndex(0);
    Emesso = 0;
    const bool nuova = Nuovo == 1;
    bc1->setVisible(nuova);
    // Customer and suffix can be changed only on a new invoice, because changing either one
    // empties the gathered notes.
    DBCliente->setEnabled(nuova);
    dbsuffisso->setEnabled(nuova);
    // The profit panel stays hidden when the configuration form does not exist, not only when its
    // box is unchecked.
    PUtile->setVisible(FConfig && FConfig->VisUtile && FConfig->VisUtile->isChecked());
    IsPrnBCode = FConfig && FConfig->PrnBCode && FConfig->PrnBCode->isChecked();
    {
        // The work tables emptied and filled for this invoice in one save.
        db::SaveScope lavoro(FDB->Database, QStringLiteral("fattura differita in modifica"));
        for (db::Table *t : {&TBolle, &TElementi}) {
            t->close();
            t->open();
            t->emptyTable();
        }
        TClienti.close();
        TClienti.open();
        // Both note tables are closed here and opened again only by apriBolle, so no rows of the
        // previous customer remain in view.
        TArcFat.close();
        TArcArt.close();
        dbsuffisso->setItems(ElencoSuffissi(FDB->Database));
        preparaPagamento();
        LegaTestata({numfat, dbsuffisso, datafat, DBCliente}, Testata, &TClienti);
        const std::pair<plat::DBEdit *, const char *> campi[] = {
            {dbaddress, "ADDRESS"},       {dbcap, "CAP"},
            {dbcitta, "CITTA"},           {dbprov, "PROV"},
            {dbpivacf, "PIVACF"},         {dbcodfisc, "CODFISC"},
            {dbagente, "AGENTE"},         {dbannotaz, "ANNOTAZ"},
            {dbsconto, "SCONTO"},         {dbspesei, "SPESEI"},
            {dbspeset, "SPESET"},         {dbutile, "UTILE"},
            {dbimponibile, "IMPONIBILE"}, {dbimposta, "IMPOSTA"},
            {dbtotale, "TOTALE"}};
        for (const auto &[e, c] : campi)
            e->setDataSource(Testata, QLatin1String(c));

        if (nuova) {
            lname->setText(QStringLiteral("FATTURA DIFFERITA"));
            setWindowTitle(QStringLiteral("Nuova Fattura"));
            // Zero makes salva treat the invoice as new; the real NUMREG is assigned inside the
            // save.
            NumReg = 0;
            const QString suffisso = FConfig ? FConfig->Suffisso : QString();
            // This number is a proposal: the save takes whatever integer stands in the number
            // field at that moment.
            NumFat = NextNumero(FDB->Database, Testata->tableName(), suffisso, false);
            Testata->append();
            Testata->fieldByName("SUFFISSO").setString(suffisso);
            Testata->fieldByName("DATAFAT").setString(TestoData(plat::Clock::today()));
            Testata->fieldByName("NUMFAT").setInteger(NumFat);
            Testata->fieldByName("TIPO").setString(QStringLiteral("S"));
            Testata->fieldByName("IMPOSPE").setFloat(FConfig ? FConfig->ImpoSpe : 0);
            Testata->fieldByName("ASPETTO").setString(QStringLiteral("VISTA"));
            Testata->fieldByName("CONSEGNA").setString(QStringLiteral("Mittente"));
            Testata->fieldByName("BOLLIE").setBoolean(false);
            Testata->fieldByName("PAGATO").setBoolean(false);
            Testata->fieldByName("ESIVA").setString(FConfig ? FConfig->Esiva : QString());
            Testata->fieldByName("PAGAMENTO").setString(QStringLiteral("Rimessa Diretta"));
            Testata->fieldByName("ANNOTAZ").setString(FConfig ? FConfig->NewAnnota : QString());
            pagamentoNuovo();
        } else {
            setWindowTitle(QStringLiteral("Modifica Fattura"));
            NumReg = Testata->fieldByName("NUMREG").asInteger();
            NumFat = Testata->fieldByName("NUMFAT").asInteger();
            CaricaAccontoTestata(FDB->Database, *Testata, *PP);
            editTestata();
            // The stored notes are copied into TBolle, and lettura() collects their rows as read.
            // The save compares them again, so a note changed by someone else in the meantime
            // stops it.
            for (const BollaInFattura &b : BolleDellaFattura(FDB->Database, NumReg, lettura())) {
                TBolle.append();
                TBolle.fieldByName("NUMFAT").setInteger(b.numFat);
                TBolle.fieldByName("NUMREG").setInteger(b.numReg);
                TBolle.fieldByName("TOTALE").setFloat(b.totale);
                TBolle.fieldByName("DATA").setString(b.data);
                TBolle.post();
            }
            posizionaAnagrafica("NUMCLI");
            // A stored invoice lists the customer's unbilled notes of every suffix. The customer
            // must already be in the header, because apriBolle takes the code from there.
            apriBolle(false);
            LoadMatrix(FDB->Database, QStringLiteral("ARCART_S"), NumReg, TElementi, lettura());
        }
        PadElementi(TElementi, 50);
        lavoro.commit();
        TElementi.first();
    }
    // FormHide may have detached this grid when the form was last closed, so its columns and table
    // are set on each opening.
    gbolle->setColumns(ColonneBolleInFattura());
    gbolle->setDataSource(&TBolle);
    gelementi->setColumns(ColonneVociDifferita());
}

void TFSemplice::documentoCaricato()
{
    PP->mostraAcconto(Testata->fieldByName("ISACCONTI").asBoolean());
}

void TFSemplice::documentoPronto()
{
    // Notes cannot be listed without a customer, so a new invoice starts on that field.
    if (Nuovo == 1)
        DBCliente->setFocus();
}

// Lists the unbilled notes of the header's customer and connects both note grids. With conSuffisso
// true it keeps only notes with the header's suffix, as when customer or suffix is chosen on a new
// invoice.
void TFSemplice::apriBolle(bool conSuffisso)
{
    qint64 codice = 0;
    // The customer code is stored as text in the header but compared as an integer in BOLLE.
    LeggiIntero(Testata->fieldByName("NUMCLI").asString(), codice);
    TArcFat.close();
    TArcFat.open();
    std::optional<QString> suffisso;
    if (conSuffisso)
        suffisso = Testata->fieldByName("SUFFISSO").asString();
    TArcFat.setFilter(FiltroBolleDaFatturare(int(codice), suffisso));
    TArcFat.first();
    gfatture->setColumns(ColonneBolleDaFatturare());
    gfatture->setDataSource(&TArcFat);
    TArcArt.close();
    TArcArt.open();
    gdettaglio->setColumns(ColonneDettaglioBolla());
    gdettaglio->setDataSource(&TArcArt);
    // Called directly because TArcFat was placed on its first note before TArcArt was reopened, so
    // that scroll could not set the detail range.
    dettaglio();
}

void TFSemplice::dettaglio()
{
    // The scroll signal can arrive while either table is closed, and a range needs both open.
    if (!TArcArt.active() || !TArcFat.active())
        return;
    // -1 stands for no current note and gives an empty detail instead of keeping the lines of the
    // last note.
    const int numreg = TArcFat.isEmpty() || TArcFat.eof() ? -1 : TArcFat.fieldByName("NUMREG").asInteger();
    TArcArt.setRange(numreg, numreg);
}

void TFSemplice::svuotaBolle()
{
    SvuotaLavoro(TBolle, QStringLiteral("fattura differita in modifica"));
    TBolle.refresh();
}

// Notes already gathered belong to the previous customer, so they are dropped before the new
// customer's list is opened. The order matters: apriBolle reads the customer and suffix from the
// header.
void TFSemplice::DBClienteChange()
{
    plat::BusyCursor clessidra;
    anagraficaScelta("NUMCLI", [this] {
        CopiaCliente(*Testata, TClienti, true);
        svuotaBolle();
        apriBolle(true);
    });
}

void TFSemplice::bc1Click()
{
    anagraficaDaArchivio(DBCliente, [this] { DBClienteChange(); });
}

// A changed suffix empties the gathered notes as a changed customer does. The list is reopened
// only if the customer is found, and the totals are redone only if the suffix really changed.
void TFSemplice::dbsuffissoChange()
{
    const bool cambiato = suffissoCambiato([this] {
        svuotaBolle();
        if (posizionaAnagrafica("NUMCLI"))
            apriBolle(true);
    });
    if (cambiato)
        CalcoloFattura();
}

// Copies the current note into the invoice and steps to the next one, so pressing the button three
// times gathers three notes in a row. BOLLE is not written, and the note stays in the left list.
void TFSemplice::BAddClick()
{
    if (!TArcFat.active() || TArcFat.isEmpty() || TArcFat.eof())
        return;
    try {
        const int numfat = TArcFat.fieldByName("NUMFAT").asInteger();
        // TBolle is searched by NUMFAT, its index. A note already gathered is not added twice, but
        // the cursor still moves on.
        if (!TBolle.findKey(numfat)) {
            ScriviTabella(TBolle, [&] {
                TBolle.append();
                TBolle.fieldByName("NUMFAT").setInteger(numfat);
                TBolle.fieldByName("NUMREG").setInteger(TArcFat.fieldByName("NUMREG").asInteger());
                TBolle.fieldByName("TOTALE").setFloat(TArcFat.fieldByName("TOTALE").asFloat());
                TBolle.fieldByName("DATA").setString(TArcFat.fieldByName("DATAFAT").asString());
                TBolle.post();
            });
        }
        if (TArcFat.recNo() < TArcFat.recordCount())
            TArcFat.next(); // on the last note the cursor stays
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    // Also reached after an error, so the totals match what TBolle really holds.
    CalcoloFattura();
}

// Takes the note out of the work table only. A note already linked in BOLLE becomes billable again
// at the save, which releases the old links before setting the new ones.
void TFSemplice::BDelClick()
{
    try {
        if (TBolle.active() && !TBolle.isEmpty() && !TBolle.eof())
            ScriviTabella(TBolle, [this] { TBolle.deleteRecord(); });
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    CalcoloFattura();
}

void TFSemplice::RxSpeedButton2Click()
{
    if (!TElementi.active() || TElementi.isEmpty() || TElementi.eof())
        return;
    try {
        ScriviTabella(TElementi, [this] {
            // A row still being typed is posted first, so that the test below reads its final
            // description and the deletion works on a stored row.
            if (TElementi.state() != db::Table::State::Browse)
                TElementi.post();
            // A row whose description is blank or only spaces is left in place.
            if (!TElementi.fieldByName("DESCRIZION").asString().trimmed().isEmpty())
                TElementi.deleteRecord();
        });
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    CalcoloFattura();
}

void TFSemplice::tsChange(int)
{
    if (Caricamento || !Testata)
        return;
    // The order counts: typed cells are delivered, the totals are computed from them, and the
    // instalments are redone last from the new total.
    postaVoce();
    CalcoloFattura();
    PP->RecalcRate();
}

void TFSemplice::totaliChange()
{
    if (!Caricamento)
        CalcoloFattura();
}

// True when there is nothing to deliver or the cells were accepted. A false result makes salva
// stop, while tsChange goes on regardless.
bool TFSemplice::postaVoce()
{
    return !TElementi.active() || ConsegnaCelle(righeMostrate());
}

// Reads the gathered notes from first to last and then returns to the row the user was on. Since
// this moves TBolle's cursor, do not call it from within another loop over that table.
QList<BollaInFattura> TFSemplice::bolleInFattura()
{
    QList<BollaInFattura> out;
    if (!TBolle.active())
        return out;
    // -1 means there was no current row, and then no position is restored.
    const db::Bookmark b = TBolle.isEmpty() || TBolle.eof() ? -1 : TBolle.bookmark();
    for (TBolle.first(); !TBolle.eof(); TBolle.next())
        out.push_back({TBolle.fieldByName("NUMFAT").asInteger(), TBolle.fieldByName("NUMREG").asInteger(),
                       TBolle.fieldByName("TOTALE").asFloat(), TBolle.fieldByName("DATA").asString()});
    if (b >= 0)
        TBolle.gotoBookmark(b);
    return out;
}

SpeseTestata TFSemplice::spese()
{
    SpeseTestata t;
    LeggiSpese(t, *Testata);
    return t;
}

// The row being edited is read from its edit buffer, so amounts follow the typing. A line without
// quantity is still passed on, with an empty amount that counts as zero.
std::vector<VoceDifferita> TFSemplice::voci()
{
    std::vector<VoceDifferita> out;
    if (!TElementi.active())
        return out;
    PerOgniRigaInCorso(FDB->Database, TElementi, [&](db::Table &r) {
        out.push_back({ImportoVoce(r.fieldByName("QUANTITA").asFloat(), r.fieldByName("PREZZO").asFloat(),
                                   r.fieldByName("SCONTO").asFloat(), DecDet),
                       r.fieldByName("IVA").asFloat()});
    });
    return out;
}

// Recomputes everything from the gathered notes, the extra lines and the header's expenses and
// discount, rereading the goods lines from ARCART_B. With goods of 200 at 22%, a 10% discount and
// expenses of 5 at 22%, the net is 180, the base 185, the VAT 40.70 and the total 225.70.
void TFSemplice::CalcoloFattura()
{
    if (Caricamento || !Testata || !Testata->active())
        return;
    try {
        const TotaliDifferita r = CalcolaFatturaDifferita(
            spese(), RigheMerce(FDB->Database, bolleInFattura()), voci(), DecDet, DecTot);
        pparziale->setText(FormatImporto(false, r.parziale));
        // The net is kept as text and has no field among the totals written below; it leaves out
        // the expenses that the taxable base includes.
        Netto = FormatImporto(false, r.netto);
        Totale = r.totale;
        scriviTotali({{"PROVVIGIO", r.provvigione},
                      {"IMPONIBILE", r.imponibile},
                      {"IMPOSTA", r.imposta},
                      {"TOTALE", r.totale},
                      {"UTILE", r.utile}});
    } catch (const db::DbError &e) {
        // Said once, when the invoice is stored; typing goes on meanwhile.
        m_totali.nonScritti(e, Testata, {"PROVVIGIO", "IMPONIBILE", "IMPOSTA", "TOTALE", "UTILE"});
    }
}

// Fills the shared VAT slots from the same sources as CalcoloFattura, but writes nothing to the
// header. A DbError is not caught here and reaches the caller.
void TFSemplice::RecalcIVA()
{
    if (Caricamento || !Testata)
        return;
    RiepilogoIvaDifferita(spese(), RigheMerce(FDB->Database, bolleInFattura()), voci());
}

bool TFSemplice::controlli()
{
    return ControlliTestata(
        {numfat, dbsuffisso, datafat, DBCliente}, *Testata,
        [this] {
            // An empty code is refused before any search; a code that is present must also lead to
            // an existing customer.
            return ClienteOppureAvviso(!Testata->fieldByName("NUMCLI").asString().trimmed().isEmpty() &&
                                       posizionaAnagrafica("NUMCLI"));
        },
        false);
}

// Returns true only when the invoice is stored. Cells are delivered and totals recomputed before
// the data is gathered, so the save sees the last typed values.
bool TFSemplice::salva()
{
    try {
        if (!postaVoce())
            return false;
        CalcoloFattura();
        // CalcoloFattura does not stop on a database error but records it in m_totali; this is
        // where such a failure blocks the save.
        if (!m_totali.controlla())
            return false;
        PP->RecalcRate();
        SalvataggioDifferita s;
        // After a successful save NumReg is no longer 0, so saving again updates the same invoice
        // instead of creating another.
        s.nuova = NumReg == 0;
        s.numReg = NumReg;
        s.numeroTesto = numfat->text();
        s.bolle = bolleInFattura();
        s.nomeCliente = TClienti.fieldByName("NOME").asString();
        s.importoAcconto = PP->importoAcconto();
        s.notaAcconto = PP->enoteacconto->text();
        s.bancaAcconto = PP->cbancaacconto->isChecked();
        DatiRiga dati;
        dati.tipo = QString();
        dati.numCli = Testata->fieldByName("NUMCLI").asString().trimmed();
        // The lines come from the rows on the screen, and only the columns named below are passed
        // on. NUMREG is not among them, because a new invoice has none until the save assigns it.
        for (const QVariantMap &r : RigheMostrateDaSalvare(righeMostrate(), dati, DecDet)) {
            QVariantMap v;
            for (const char *c :
                 {"DESCRIZION", "QUANTITA", "PREZZO", "IVA", "SCONTO", "IMPORTO", "MISURA", "NUMCLI"})
                v.insert(QLatin1String(c), r.value(QLatin1String(c)));
            s.voci << v;
        }
        // Hands over the rows as they were read at opening, so that the save can refuse if the
        // header, the linked notes or the extra lines have changed since.
        s.letti = letti();
        NumReg = SalvaFatturaDifferita(FDB->Database, *Testata, s);
        // Read back from the header because the save may have taken a different number from the
        // text field.
        NumFat = Testata->fieldByName("NUMFAT").asInteger();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        // The message comes first; then the error is passed on so that a change made elsewhere can
        // be reread. The editor stays open, as false is returned.
        rileggiSeCambiato(e);
        return false;
    }
    return true;
}

// Checks come before the save, and a failure in either leaves the editor open with its contents.
void TFSemplice::BSalvaClick()
{
    if (!controlli())
        return;
    if (!salva())
        return;
    // Set before closing so that signals raised while the form closes do not start tsChange or
    // CalcoloFattura on a document that is going away.
    Caricamento = 1;
    CloseEditor();
}

void TFSemplice::BUscitaClick()
{
    // An invoice printed or mailed is saved; any other is dropped without a question.
    esci(ChiediUscendo(emesso(), false));
}
