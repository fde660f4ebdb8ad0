/*
 * Runs one editor page for four kinds of sales document, picked by Modo. The constructor lays out
 * and connects the widgets; apriDocumento then shapes them for the kind, binds them to the header
 * table and either fills a new header or loads a stored one with its lines. documentoCaricato
 * works on that loaded header to set the payment, carrier and price controls. Later edits reach
 * small handlers that change the header where needed and call RecalcTable, with Caricamento
 * holding the recalculation back in those that test it.
 */
#include "sales/editor/Vendpage.h"

#include "foundation/startup/Opzione.h"
#include "sales/editor/AperturaDocumento.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/IntestazioneEditor.h"
#include "sales/editor/PartiSchermo.h"

#include "articles/articoli.h"
#include "foundation/cards/arccli.h"
#include "foundation/shared/AccontiRoutines.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Finestra.h"
#include "platform/BusyCursor.h"
#include "platform/CampoData.h"
#include "platform/Clock.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/DBLookupCombo.h"
#include "platform/Dialogs.h"
#include "platform/Tasti.h"
#include "sales/editor/ElenchiVendita.h"
#include "sales/editor/RigheDocumento.h"
#include "sales/editor/TestataDocumento.h"
#include "sales/editor/UscitaEditor.h"
#include "sales/payment/Pagamento.h"
#include "sales/payment/PagamentoPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TFVendPage *FVendPage = nullptr;

namespace {

// The four kinds, by Modo: immediate invoice, delivery note, quote, order confirmation.
const GenereDocumento generiVendita[] = {
    {"FATTURA IMMEDIATA", "ARCART_V", "F", true, true, true, false},
    {"DOCUMENTO DI TRASPORTO", "ARCART_B", "B", false, true, false, false},
    {"PREVENTIVO", "ARCART_P", "P", true, false, false, true},
    {"CONFERMA D'ORDINE", "ARCART_L", "L", true, false, false, true},
};

} // namespace

// Lays the page out from top to bottom: title bar, number strip, tabs, totals. The boxes get their
// columns later, in apriDocumento, so the same widgets can serve each kind of document.
TFVendPage::TFVendPage(QWidget *parent)
    : TEditorDocumento(parent, QStringLiteral("FVendPage"), QStringLiteral("CLIENTI")),
      m_istanza(this, FVendPage, [this] { FormHide(); })
{
    QVBoxLayout *col = m_corpo;
    auto *testa = new QHBoxLayout;
    BStampa = toolButton(this, "BStampa", QStringLiteral("Stampa"));
    BAnteprima = toolButton(this, "BAnteprima", QStringLiteral("Anteprima"));
    BInvia = toolButton(this, "BInvia", QStringLiteral("Invia"));
    // The title given here is only a start: apriDocumento replaces it with the one of the kind
    // being opened.
    lname = IntestazioneEditor(testa, this, QStringLiteral("FATTURA IMMEDIATA"),
                               {BUscita, BSalva, BStampa, BAnteprima, BInvia});
    col->addLayout(testa);

    auto *striscia = new QHBoxLayout;
    CreaStrisciaNumero(this, striscia, "bclienti", {numfat, dbsuffisso, datafat, DBCliente, bclienti});
    // Accepts nothing or up to nine digits. The largest number, 999999999, still fits a 32-bit
    // integer, which a tenth digit could overflow.
    numfat->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), numfat));
    DBCliente->setMinimumWidth(140);
    bclienti->setToolTip(QStringLiteral("Archivio Clienti"));
    // The delivery date beside the tabs, whose row has room: on the number strip it left the
    // customer box too little at 800 pixels.
    auto *consegna = new QWidget(this);
    auto *rigaConsegna = new QHBoxLayout(consegna);
    rigaConsegna->setContentsMargins(0, 0, 2, 2);
    ldatacons = new QLabel(QStringLiteral("Data Consegna"), consegna);
    rigaConsegna->addWidget(ldatacons);
    datacons = new plat::DBEdit(QStringLiteral("datacons"), consegna);
    datacons->setFixedWidth(LarghezzaData(datacons));
    plat::FormaData(datacons);
    rigaConsegna->addWidget(datacons);
    col->addLayout(striscia);

    TabSet1 = new QTabWidget(this);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    TabSet1->setCornerWidget(consegna, Qt::TopRightCorner);
    // The date box sits in the corner of the tabs, away from the strip, but the Tab key still goes
    // to it straight from the customer button.
    QWidget::setTabOrder(bclienti, datacons);
    plinee = new QWidget(TabSet1);
    pcliente = new QWidget(TabSet1);
    pspedizione = new QWidget(TabSet1);
    ppagamento = new TPagamentoPanel(TabSet1);
    // The pages are filled before the signals are connected: dbspesei and dbspeset, used in the
    // loop at the end of the constructor, exist only once creaSpedizione has run.
    creaRighe(plinee);
    creaCliente(pcliente);
    creaSpedizione(pspedizione);
    col->addWidget(TabSet1, 1);

    bAbbuono = toolButton(this, "bAbbuono", QStringLiteral("Abbuono"));
    bAbbuono->setToolTip(QStringLiteral("Arrotonda il totale della fattura"));
    QHBoxLayout *piede = CreaPiedeVendita(this, QStringLiteral("IVA"), {bAbbuono},
                                          {putile, dbutile, dbsconto, dbimponibile, dbimposta, dbtotale});
    LNetto = new QLabel(this);
    LNetto->setObjectName(QStringLiteral("LNetto"));
    LNetto->hide();
    col->addLayout(piede);

    connect(BAnteprima, &QToolButton::clicked, this, &TFVendPage::BAnteprimaClick);
    connect(BStampa, &QToolButton::clicked, this, &TFVendPage::BStampaClick);
    connect(BInvia, &QToolButton::clicked, this, &TFVendPage::BInviaClick);
    connect(bclienti, &QToolButton::clicked, this, &TFVendPage::bclientiClick);
    // `activated` comes only from a choice of the user. Setting the box from code, as a load does,
    // therefore does not run the handler and copy the customer over the header again.
    connect(DBCliente, &QComboBox::activated, this, &TFVendPage::DBClienteChange);
    connect(dbsuffisso, &QComboBox::activated, this, &TFVendPage::dbsuffissoChange);
    connect(TabSet1, &QTabWidget::currentChanged, this, &TFVendPage::TabSet1Change);
    connect(bAbbuono, &QToolButton::clicked, this, &TFVendPage::bAbbuonoClick);
    // `textEdited` fires for typing but not for setText, so a recalculation that refreshes these
    // boxes does not start another one.
    for (plat::DBEdit *e : {dbsconto, dbspesei, dbspeset})
        connect(e, &QLineEdit::textEdited, this, &TFVendPage::totaliChange);

    collegaPagamento(ppagamento);
}

// Lays out the customer's own data through CreaCampiCliente and puts the other destination and the
// notes in columns 2 and 3.
void TFVendPage::creaCliente(QWidget *page)
{
    auto *g = new QGridLayout(page);
    CreaCampiCliente(page, g, {dbaddress, dbcap, dbcitta, dbprov, dbpivacf, dbcodfisc, dbagente});
    g->addWidget(new QLabel(QStringLiteral("DIVERSA DESTINAZIONE"), page), 0, 2, 1, 2);
    dbdestinazio = new plat::DBEdit(QStringLiteral("dbdestinazio"), page);
    dbdestinazi1 = new plat::DBEdit(QStringLiteral("dbdestinazi1"), page);
    g->addWidget(dbdestinazio, 1, 2, 1, 2);
    g->addWidget(dbdestinazi1, 2, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("ANNOTAZIONI E VARIAZIONI"), page), 3, 2, 1, 2);
    dbannotaz = new plat::DBEdit(QStringLiteral("dbannotaz"), page);
    g->addWidget(dbannotaz, 4, 2, 1, 2);
    // Row 7 takes the spare height, so the rows above stay together at the top.
    g->setRowStretch(7, 1);
}

// Builds a grid in two halves: label, combo and "..." button in columns 0 to 2, then the plain
// fields from column 3 on. The two lambdas capture by reference and are used only within this
// call.
void TFVendPage::creaSpedizione(QWidget *page)
{
    auto *g = new QGridLayout(page);
    // `modificabile` lets the user type a text that is not in the list. It is false for delivery
    // and port, whose texts are compared in the handlers below.
    const auto combo = [&](const char *nome, const QString &etichetta, int riga, bool modificabile) {
        g->addWidget(new QLabel(etichetta, page), riga, 0);
        auto *c = new plat::DBComboBox(QLatin1String(nome), page);
        c->setEditable(modificabile);
        // Wide enough for a carrier's or a reason's whole name.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(26);
        g->addWidget(c, riga, 1);
        return c;
    };
    const auto nuovo = [&](const char *nome, const QString &hint, int riga) {
        QToolButton *b = toolButton(page, nome, QStringLiteral("..."));
        b->setToolTip(hint);
        g->addWidget(b, riga, 2);
        return b;
    };
    dbcausale = combo("dbcausale", QStringLiteral("Causale"), 0, true);
    bcausale = nuovo("bcausale", QStringLiteral("Nuova Causale di vendita"), 0);
    dbaspetto = combo("dbaspetto", QStringLiteral("Aspetto"), 1, true);
    baspetto = nuovo("baspetto", QStringLiteral("Nuovo Aspetto merci"), 1);
    dbconsegna = combo("dbconsegna", QStringLiteral("Consegna"), 2, false);
    // These texts carry meaning: "Vettore" enables the carrier in abilitaSpedizione, and a text
    // starting with "Dest" zeroes the transport charge in dbconsegnaChange. Change an entry here
    // and those tests must change with it.
    dbconsegna->setItems(
        {QStringLiteral("Mittente"), QStringLiteral("Destinatario"), QStringLiteral("Vettore")});
    dbvettore = combo("dbvettore", QStringLiteral("Vettore"), 3, true);
    bvettore = nuovo("bvettore", QStringLiteral("Nuovo Vettore"), 3);
    dbporto = combo("dbporto", QStringLiteral("Porto"), 4, false);
    // The empty entry lets the port be left unset. "Franco" is the text that dbportoChange looks
    // for.
    dbporto->setItems({QString(), QStringLiteral("Franco"), QStringLiteral("Assegnato")});
    dbdatat = CampoGriglia(page, g, 0, 3, QStringLiteral("dbdatat"), QStringLiteral("Data Trasporto"));
    dboratr = CampoGriglia(page, g, 1, 3, QStringLiteral("dboratr"), QStringLiteral("Ora Trasporto"));
    dbcolli = CampoGriglia(page, g, 2, 3, QStringLiteral("dbcolli"), QStringLiteral("Colli (Nr)"));
    dbpeso = CampoGriglia(page, g, 3, 3, QStringLiteral("dbpeso"), QStringLiteral("Peso (Kg)"));
    dbspesei = CampoGriglia(page, g, 4, 3, QStringLiteral("dbspesei"), QStringLiteral("Spese Incasso"));
    dbspeset = CampoGriglia(page, g, 5, 3, QStringLiteral("dbspeset"), QStringLiteral("Spese Trasp."));
    g->setRowStretch(6, 1);
    // Columns 1 and 4 share the spare width two to one, in favour of the combos.
    g->setColumnStretch(1, 2);
    g->setColumnStretch(4, 1);

    connect(dbconsegna, &QComboBox::activated, this, &TFVendPage::dbconsegnaChange);
    connect(dbporto, &QComboBox::activated, this, &TFVendPage::dbportoChange);
    connect(bcausale, &QToolButton::clicked, this, &TFVendPage::bcausaleClick);
    connect(baspetto, &QToolButton::clicked, this, &TFVendPage::baspettoClick);
    connect(bvettore, &QToolButton::clicked, this, &TFVendPage::bvettoreClick);
}

void TFVendPage::FormHide()
{
    // Nothing is posted here: a document is stored by its save only, never by being hidden (the
    // program closing hides it with the header half typed).
}

// The stock flag is read from the configuration each time the page is fitted; the end of
// apriDocumento reads it to decide whether to compute the stock.
void TFVendPage::FitToPanel()
{
    IsDisponibilita = opzione(&TFConfig::AvvScorta);
    TEditorDocumento::FitToPanel();
}

// Refills the combos from their tables. It runs at opening and again from nuovaVoce, so that a new
// entry shows at once.
void TFVendPage::caricaListe()
{
    const auto voci = [](db::Table &t) {
        QStringList v;
        // A closed table is opened here and stays open; one already open is read again from its
        // first record. The loop leaves the cursor at the end, and an empty table gives an empty
        // list.
        if (!t.active())
            t.open();
        for (t.first(); !t.eof(); t.next())
            v << t.fieldByName("DESCRIZION").asString();
        return v;
    };
    dbcausale->setItems(voci(FDB->TOggetto));
    dbaspetto->setItems(voci(FDB->TMerce));
    dbvettore->setItems(voci(FDB->Tvettori));
    dbsuffisso->setItems(ElencoSuffissi(FDB->Database));
}

// Prepares the page for one document. The order counts: kind and options first, then the lines,
// lists and payment, then the binding of the boxes, and only then the values of a new or stored
// header.
void TFVendPage::apriDocumento()
{
    // An out-of-range Modo takes the nearest kind: -1 opens as 0, the immediate invoice, and 7 as
    // 3, the order confirmation. The test `Modo <= 0` below agrees with this for negative values.
    const GenereDocumento &g = GenereDi(generiVendita, std::clamp(Modo, 0, 3));
    // Starting values for the price list and the exemption. They hold until a customer is chosen
    // or, for a stored document, found.
    Listino = QStringLiteral("1");
    IsEsente = false;
    dbsconto->setEnabled(g.sconto);
    ldatacons->setVisible(g.dataConsegna);
    datacons->setVisible(g.dataConsegna);

    // The tabs of the kind; an invoice that carries its shipping as lines has no shipping page.
    IsVocisped = opzione(&TFConfig::Vocisped);
    const bool fattura = Modo <= 0;
    // With Modo 0 and IsVocisped on, the bracket is true and its negation hides the shipping page
    // whatever the kind allows. With Modo 1 the option has no effect here.
    MostraSchede(TabSet1, {{plinee, "Dettaglio Vendita"},
                           {pcliente, "Dati Cliente"},
                           {pspedizione, "Spedizione", g.spedizione && !(fattura && IsVocisped)},
                           {ppagamento, "Pagamento", g.pagamento}});
    lname->setText(fattura && IsVocisped ? QStringLiteral("FATTURA") : QString::fromUtf8(g.titolo));
    TabellaRighe = QLatin1String(g.tabellaRighe);
    Tipo = QLatin1String(g.tipo);

    putile->setVisible(opzione(&TFConfig::VisUtile));
    StampaPrezzi = opzione(&TFConfig::PrezzoDDT);
    IsCalcPeso = opzione(&TFConfig::CalcPeso);
    IsPrnBCode = opzione(&TFConfig::PrnBCode);
    // With this option on, packages and weight can be read but not typed.
    dbcolli->setReadOnly(IsCalcPeso);
    dbpeso->setReadOnly(IsCalcPeso);

    // Cleared so that nothing carries over from the document opened before; NumReg gets a value
    // below only when a stored document is loaded.
    Emesso = 0;
    NumReg = 0;
    // The work table emptied, given the document's lines and its blank rows in one save: one
    // flush to the disk instead of three.
    db::SaveScope salva(FDB->Database, QStringLiteral("apertura del documento"));
    preparaRighe();
    caricaListe();
    caricaCategorie();
    preparaPagamento();

    // The header fields.
    LegaTestata({numfat, dbsuffisso, datafat, DBCliente}, Testata, &TClienti);
    // DATAT is also bound to dbdatat on the shipping page, so both boxes edit the same date.
    datacons->setDataSource(Testata, QStringLiteral("DATAT"));
    const std::pair<plat::DBEdit *, const char *> campi[] = {
        {dbaddress, "ADDRESS"},       {dbcap, "CAP"},
        {dbcitta, "CITTA"},           {dbprov, "PROV"},
        {dbpivacf, "PIVACF"},         {dbcodfisc, "CODFISC"},
        {dbagente, "AGENTE"},         {dbdestinazio, "DESTINAZIO"},
        {dbdestinazi1, "DESTINAZI1"}, {dbannotaz, "ANNOTAZ"},
        {dbdatat, "DATAT"},           {dboratr, "ORATR"},
        {dbcolli, "COLLI"},           {dbpeso, "PESO"},
        {dbspesei, "SPESEI"},         {dbspeset, "SPESET"},
        {dbutile, "UTILE"},           {dbsconto, "SCONTO"},
        {dbimponibile, "IMPONIBILE"}, {dbimposta, "IMPOSTA"},
        {dbtotale, "TOTALE"}};
    for (const auto &[e, c] : campi)
        e->setDataSource(Testata, QLatin1String(c));
    const std::pair<plat::DBComboBox *, const char *> combo[] = {{dbcausale, "CASUALE"},
                                                                 {dbaspetto, "ASPETTO"},
                                                                 {dbconsegna, "CONSEGNA"},
                                                                 {dbvettore, "VETTORE"},
                                                                 {dbporto, "PORTO"}};
    for (const auto &[c, col] : combo)
        c->setDataSource(Testata, QLatin1String(col));

    if (Nuovo == 1) {
        setWindowTitle(QStringLiteral("Nuova"));
        DataOggi = TestoData(plat::Clock::today());
        // FConfig may be null: the texts taken from it then start empty and IMPOSPE starts at 0.
        const QString suffisso = FConfig ? FConfig->Suffisso : QString();
        // The suffix passed here is the one stored in SUFFISSO below, so the number and the suffix
        // it was requested for stay together.
        NumFat = NextNumero(FDB->Database, Testata->tableName(), suffisso, false);
        appendiTestata(Tipo);
        Testata->fieldByName("SUFFISSO").setString(suffisso);
        Testata->fieldByName("IMPOSPE").setFloat(FConfig ? FConfig->ImpoSpe : 0);
        Testata->fieldByName("ASPETTO").setString(QStringLiteral("VISTA"));
        Testata->fieldByName("CASUALE").setString(QStringLiteral("VENDITA"));
        // Must be one of the entries of dbconsegna, which does not accept free text. With this
        // value abilitaSpedizione leaves the carrier disabled.
        Testata->fieldByName("CONSEGNA").setString(QStringLiteral("Mittente"));
        Testata->fieldByName("BOLLIE").setBoolean(false);
        Testata->fieldByName("PAGATO").setBoolean(false);
        Testata->fieldByName("ESIVA").setString(FConfig ? FConfig->Esiva : QString());
        Testata->fieldByName("NRIFPERBOL").setInteger(0);
        Testata->fieldByName("ANNOTAZ").setString(FConfig ? FConfig->NewAnnota : QString());
        pagamentoNuovo();
    } else {
        setWindowTitle(QStringLiteral("Modifica"));
        // The header must already stand on the document to modify. NumReg is read from it here
        // because LoadMatrix needs it to find the lines.
        NumReg = Testata->fieldByName("NUMREG").asInteger();
        if (g.pagamento)
            CaricaAccontoTestata(FDB->Database, *Testata, *ppagamento);
        editTestata();
        // When the customer is not found, the price list stays "1" and the exemption stays off, as
        // set at the top.
        if (posizionaCliente()) {
            Listino = TClienti.fieldByName("LISTINO").asString();
            IsEsente = TClienti.fieldByName("ISESIVA").asBoolean();
        }
        LoadMatrix(FDB->Database, TabellaRighe, NumReg, TElementi, lettura());
        // The delivery rule applies on loading too: a stored document delivered by "Destinatario"
        // gets its transport charge set to 0. This needs the header already in edit or able to
        // enter it.
        dbconsegnaChange();
        ShowListino();
    }
    righePronte();
    // Reached only if all the steps above succeeded, since an exception skips it. The stock is
    // computed afterwards, outside this save.
    salva.commit();
    // The stock is computed for the current year, not for the year of the document's date.
    if (IsDisponibilita)
        CalcolaGiacenze(FDB->Database, false, opzione(&TFConfig::scaprev), plat::Clock::today().year());
}

// Sets the controls that depend on the loaded header, so Testata must be filled and open by now.
void TFVendPage::documentoCaricato()
{
    ppagamento->mostraAcconto(Testata->fieldByName("ISACCONTI").asBoolean());
    abilitaSpedizione();

    IsIvato = opzione(&TFConfig::privati);
    // The articles window may not exist. When it does, its VAT box is set like the one on this
    // page, so the two agree.
    if (FArticoli)
        FArticoli->chkconiva->setChecked(IsIvato);
    // setChecked does not emit `clicked`, which is why the handler is called by hand below.
    civato->setChecked(IsIvato);
    if (IsIvato) {
        IsIvato = false; // the loaded prices are net: the box converts them
        civatoClick();
    }
}

// Gives anagraficaScelta the work to do for the chosen customer. Price list and exemption are
// updated before ShowListino, in the same order as when a stored document is loaded.
void TFVendPage::DBClienteChange()
{
    anagraficaScelta("NUMCLI", [this] {
        // The last argument is false only for Modo 1, the delivery note.
        CopiaCliente(*Testata, TClienti, Modo != 1);
        Listino = TClienti.fieldByName("LISTINO").asString();
        IsEsente = TClienti.fieldByName("ISESIVA").asBoolean();
        ShowListino();
    });
}

void TFVendPage::bclientiClick()
{
    // A customer picked in the archive goes through the same handler as one picked in the box, so
    // the header is filled the same way.
    anagraficaDaArchivio(DBCliente, [this] { DBClienteChange(); });
}

void TFVendPage::dbsuffissoChange()
{
    suffissoCambiato();
}

// Enables the carrier box and its button only when CONSEGNA is exactly "Vettore"; an empty value
// disables both. A carrier already in the header is not cleared.
void TFVendPage::abilitaSpedizione()
{
    const bool vettore = Testata->fieldByName("CONSEGNA").asString() == QLatin1String("Vettore");
    dbvettore->setEnabled(vettore);
    bvettore->setEnabled(vettore);
}

void TFVendPage::dbconsegnaChange()
{
    // Compares only the first four letters, in capitals: "Destinatario" becomes "DEST" and
    // matches, "Mittente" becomes "MITT" and does not.
    if (Testata->fieldByName("CONSEGNA").asString().left(4).toUpper() == QLatin1String("DEST")) {
        // The header has to be in edit before the charge is written, because a column refuses a
        // value otherwise.
        editTestata();
        Testata->fieldByName("SPESET").setFloat(0);
    }
    abilitaSpedizione();
    // Comes after the charge is zeroed, so that the totals no longer include it. During loading it
    // is skipped.
    if (!Caricamento)
        RecalcTable();
}

void TFVendPage::dbportoChange()
{
    // "Franco" gives "FRANCO" and zeroes the charge; "Assegnato" or an empty port leaves it alone.
    // Going back from "Franco" does not restore the earlier amount.
    if (Testata->fieldByName("PORTO").asString().left(6).toUpper() == QLatin1String("FRANCO")) {
        editTestata();
        Testata->fieldByName("SPESET").setFloat(0);
    }
    if (!Caricamento)
        RecalcTable();
}

// Runs at each key typed in the discount or in the two charges, so the totals follow the typing.
void TFVendPage::totaliChange()
{
    if (!Caricamento)
        RecalcTable();
}

void TFVendPage::TabSet1Change(int)
{
    // A tab widget also signals when its first page is added, and at that point there may be no
    // header to work on.
    if (Caricamento || !Testata)
        return;
    // The line being typed is posted first so that the totals can count it, and the instalments
    // are recalculated last, from the updated totals.
    postaRiga();
    RecalcTable();
    ppagamento->RecalcRate();
}

// Asks for a new entry, adds it to `lista` and puts it in `colonna` of the header. OK with an
// empty text adds no record and empties the column.
void TFVendPage::nuovaVoce(db::Table &lista, const QString &titolo, const QString &prompt,
                           const QString &colonna)
{
    QString testo;
    const bool ok = plat::dialogs().input(titolo, prompt, testo);
    try {
        if (ok && !testo.isEmpty()) {
            if (!lista.active())
                lista.open();
            ScriviTabella(lista, [&] {
                lista.append();
                lista.fieldByName("DESCRIZION").setString(testo);
                lista.post();
            });
            // The table is refreshed and the combos refilled before the header gets the text, so
            // the new entry is already in the list when the box shows it.
            lista.refresh();
            caricaListe();
        }
        editTestata();
        if (ok || testo.isEmpty())
            Testata->fieldByName(colonna).setString(ok ? testo : QString());
    } catch (const db::DbError &e) {
        // A failed write, to the list or to the header, ends in a message and the editor stays
        // open. An entry already posted is not removed if the header then fails.
        plat::dialogs().error(e.message());
    }
}

void TFVendPage::bcausaleClick()
{
    // The column is spelled CASUALE, as in the binding and in the defaults of a new document; it
    // must match the table, not the name of the box.
    nuovaVoce(FDB->TOggetto, QStringLiteral("Nuova Causale Fattura"), QStringLiteral("Inserisci la voce"),
              QStringLiteral("CASUALE"));
}

void TFVendPage::baspettoClick()
{
    nuovaVoce(FDB->TMerce, QStringLiteral("Nuovo Aspetto Merce"), QStringLiteral("Inserisci la voce"),
              QStringLiteral("ASPETTO"));
}

void TFVendPage::bvettoreClick()
{
    // abilitaSpedizione enables this button only while the delivery is "Vettore", so a new carrier
    // is normally added when the document uses one.
    nuovaVoce(FDB->Tvettori, QStringLiteral("Nuovo Vettore"), QStringLiteral("Inserisci il nominativo"),
              QStringLiteral("VETTORE"));
}
