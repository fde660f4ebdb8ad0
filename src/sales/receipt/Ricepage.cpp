/*
 * Turns the till's screen into an editor for receipts made out to a named customer. apriDocumento
 * opens the tables, proposes a new receipt or loads a stored one, and only then ties the customer
 * box to the header row. A customer picked in the box or through the archive button goes through
 * DBClienteChange, which copies name and address into the header and takes over the price list.
 * Saving and printing both need a customer found in TClienti, and a print that runs to its end
 * finishes in the normal save.
 */
#include "sales/receipt/Ricepage.h"

#include "sales/till/BancoRighe.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/receipt/StampaRicevuta.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/printing/Stampa.h"
#include "foundation/cards/arccli.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/DBLookupCombo.h"
#include "platform/Dialogs.h"
#include "platform/Tasti.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

TFRicepage *FRicepage = nullptr;

TFRicepage::TFRicepage(QWidget *parent)
    : TFBanco(parent)
{
    setObjectName(QStringLiteral("FRicepage"));
    setWindowTitle(QStringLiteral("Emissione Ricevuta Fiscale"));
    BCassa->hide();
    CPrezzo->hide();
    lprezzo->hide();
    BStampa->setObjectName(QStringLiteral("RxSpeedButton1"));
    BStampa->setText(QStringLiteral("Stampa"));
    BUscita->setText(QStringLiteral("Salva"));
    bannulla->setText(QStringLiteral("Annulla"));
    DBCliente = new plat::DBLookupCombo(QStringLiteral("DBCliente"), this);
    DBCliente->setMinimumWidth(220);
    bc1 = toolButton(this, "bc1", QStringLiteral("Clienti"));
    bc1->setToolTip(QStringLiteral("Archivio Clienti"));
    // The customer sits after the date.
    auto *testa = qobject_cast<QBoxLayout *>(layout()->itemAt(1)->layout());
    // The three inserts count on each other: with the date at place 3, label, box and button land
    // at 4, 5 and 6. The second item of the form's layout must stay the row that holds datafat.
    // The stretch of 1 gives the box the spare width.
    const int dopoData = testa->indexOf(datafat) + 1;
    testa->insertWidget(dopoData, new QLabel(QStringLiteral("Cliente"), this));
    testa->insertWidget(dopoData + 1, DBCliente, 1);
    testa->insertWidget(dopoData + 2, bc1);
    // activated fires only for a choice by the user; code that sets the customer must call
    // DBClienteChange itself, as bc1Click does.
    connect(DBCliente, &QComboBox::activated, this, &TFRicepage::DBClienteChange);
    connect(bc1, &QToolButton::clicked, this, &TFRicepage::bc1Click);
    plat::SegnaRiposo(this); // the till's controls hidden here take their letters last
}

TFRicepage::~TFRicepage()
{
    if (FRicepage == this)
        FRicepage = nullptr;
}

int TFRicepage::listino() const
{
    // toInt gives 0 for blank or non-numeric text, so both end at list 1, as does a number outside
    // the range: "2" gives 2, "7" gives 1.
    const int n = Listino.trimmed().toInt();
    return n >= 1 && n <= 3 ? n : 1; // a customer without a list buys at list 1
}

double TFRicepage::prezzoArticolo(db::Table &articolo, bool)
{
    return PrezzoBanco(articolo, listino(), DecDet, true);
}

// More than a test: it also moves TClienti to the header's customer, and the print relies on that
// when it reads PAGAMENTO and CODFISC afterwards.
bool TFRicepage::clienteScelto()
{
    return Testata && !DBCliente->currentKey().trimmed().isEmpty() && posizionaCliente();
}

bool TFRicepage::rigaAmmessa()
{
    if (clienteScelto())
        return true;
    plat::dialogs().error(QStringLiteral("Devi scegliere un Cliente!"));
    gvendita->setFocus();
    // The row begun without a customer is dropped; in Browse there is no pending edit to cancel.
    if (TElementi.active() && TElementi.state() != db::Table::State::Browse)
        TElementi.cancel();
    return false;
}

void TFRicepage::apriDocumento()
{
    Buoni = FConfig && FConfig->buonicons && FConfig->buonicons->isChecked();
    lname->setText(Buoni ? QStringLiteral("BUONO DI CONSEGNA") : QStringLiteral("RICEVUTA FISCALE"));
    // Detached while the tables are opened and the header row changes; it is tied again below once
    // that row is in place.
    DBCliente->setDataSource(nullptr, {});
    apriTabelle();
    VendBanco = false; // a receipt always closes the form
    Listino = QStringLiteral("1");
    if (Nuovo != 0) {
        proponiNuovo();
        Testata->fieldByName("TIPO").setString(QStringLiteral("Z"));
    } else {
        caricaRighe();
        if (posizionaCliente())
            Listino = TClienti.fieldByName("LISTINO").asString();
    }
    DBCliente->setDataSource(Testata, QStringLiteral("NUMCLI"));
    DBCliente->setLookup(&TClienti, QStringLiteral("CODICE"), QStringLiteral("NOME"));
    coloriPrezzo(listino());
    finisciApertura();
}

void TFRicepage::DBClienteChange()
{
    if (Caricamento || !Testata || !posizionaCliente())
        return;
    try {
        editTestata();
        Listino = TClienti.fieldByName("LISTINO").asString();
        // Pairs of customer field and header field. The receipt keeps its own copy, and the print
        // reads the address from there, not from TClienti.
        const std::pair<const char *, const char *> copie[] = {
            {"NOME", "CLIENTE"}, {"CLIENT1", "CLIENT1"}, {"ADDRESS", "INDIRIZZO"}, {"CAP", "CAP"},
            {"CITTA", "CITTA"},  {"PROV", "PR"},         {"PIVACF", "PIVA"}};
        for (const auto &[da, a] : copie)
            Testata->fieldByName(a).setString(TClienti.fieldByName(da).asString());
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    coloriPrezzo(listino());
}

void TFRicepage::bc1Click()
{
    if (!FArccli || !Testata)
        return;
    // Emptied first, so that leaving the archive without a choice can't bring back an earlier one.
    FArccli->CodiceScelto.clear();
    FArccli->exec();
    // Customers may have been changed in the archive, so table and list are read again even when
    // no code was chosen.
    TClienti.refresh();
    DBCliente->reloadList();
    qint64 n = 0;
    if (!LeggiIntero(FArccli->CodiceScelto.trimmed(), n))
        return;
    editTestata();
    Testata->fieldByName("NUMCLI").setFloat(double(n));
    DBCliente->refresh();
    DBClienteChange();
}

void TFRicepage::scriviTestata()
{
    // TClienti must stand on the customer before NOME is read; the base class then writes the
    // header with that name in it.
    posizionaCliente();
    editTestata();
    Testata->fieldByName("CLIENTE").setString(TClienti.fieldByName("NOME").asString());
    TFBanco::scriviTestata();
}

void TFRicepage::BSalvaClick()
{
    if (!Testata || !TElementi.active())
        return;
    if (!clienteScelto()) {
        plat::dialogs().error(QStringLiteral("Devi scegliere un cliente!"));
        return;
    }
    if (!dataValida())
        return;
    // The focus leaves the grid before the rows are handed over, and the totals are computed only
    // after that, so they include the last cell typed.
    NumFat->setFocus();
    if (!consegnaRighe())
        return;
    RecalcTable();
    if (!salvaRighe())
        return;
    chiudiVendita(true);
}

// Collects everything into d, prints the copies from it, then saves. Giving up at the printer
// choice or at the number of copies returns before the save.
void TFRicepage::SpeedButton3Click()
{
    if (!Testata || !TElementi.active() || !dataValida())
        return;
    if (!clienteScelto()) {
        plat::dialogs().error(QStringLiteral("Devi scegliere un cliente!"));
        return;
    }
    const std::optional<plat::PrintDestination> destinazione = SceltaStampante();
    if (!destinazione)
        return;
    NumFat->setFocus();
    DatiRicevuta d;
    try {
        if (!ConsegnaCelle(righeMostrate()))
            return;
        RecalcTable();
        d.buono = Buoni;
        d.cliente = DBCliente->currentText();
        const auto testo = [this](const char *c) { return Testata->fieldByName(c).asString(); };
        d.client1 = testo("CLIENT1");
        d.indirizzo = testo("INDIRIZZO");
        d.cap = testo("CAP");
        d.citta = testo("CITTA");
        d.pr = testo("PR");
        d.piva = testo("PIVA");
        d.imponibile = Testata->fieldByName("IMPONIBILE").asFloat();
        d.imposta = Testata->fieldByName("IMPOSTA").asFloat();
        d.totale = Testata->fieldByName("TOTALE").asFloat();
        d.numero = NumFat->text();
        d.data = datafat->text();
        d.pagamento = TClienti.fieldByName("PAGAMENTO").asString();
        d.codfisc = TClienti.fieldByName("CODFISC").asString();
        d.privacy = FConfig && FConfig->dbprivacy ? FConfig->dbprivacy->text() : QString();
        d.separaColonne = FConfig && FConfig->csepcol && FConfig->csepcol->isChecked();
        PerOgniRigaMostrata(righeMostrate(),
                            [&](db::Table &e) { d.righe.push_back(RigaStampataBanco(e, PrnBCode, DecDet)); });
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    if (!m_totali.controlla())
        return;
    const int copie = AskCopie();
    if (copie <= 0)
        return;
    // A failed copy is shown and ends the copies; the receipt is stored all the same.
    EseguiStampa(*destinazione, copie, lname->text(),
                 [&d](plat::Canvas &c) { DisegnaRicevuta(c, FConfig, d); });
    TElementi.first();
    BSalvaClick();
}
