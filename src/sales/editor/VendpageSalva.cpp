// Totals and saving of the sales document editor: RecalcTable, RecalcIVA, "Abbuono", the head
// write and "Salva".

#include "sales/editor/Vendpage.h"

#include "foundation/shared/AccontiRoutines.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Documenti.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/RigheDocumento.h"
#include "sales/editor/TestataAperta.h"
#include "sales/editor/TestataDocumento.h"
#include "sales/editor/TestataLetta.h"
#include "sales/payment/PagamentoPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <optional>

namespace {

// Reads whichever row the table stands on. The amount is not taken from a column but worked out
// from quantity, price and discount at DecDet decimals, by the same call DocumentoDaStampare uses,
// so the totals and the printed lines come from equal amounts.
RigaTotali rigaTotali(db::Table &e)
{
    RigaTotali r;
    r.quantita = e.fieldByName("QUANTITA").asFloat();
    r.importo =
        ImportoRiga(r.quantita, e.fieldByName("PREZZO").asFloat(), e.fieldByName("SCONTO").asFloat(), DecDet);
    r.iva = e.fieldByName("IVA").asFloat();
    r.provvigio = e.fieldByName("PROVVIGIO").asFloat();
    r.prezzoAcq = e.fieldByName("PREZZOACQ").asFloat();
    r.peso = e.fieldByName("PESO").asFloat();
    r.imballo = e.fieldByName("IMBALLO").asFloat();
    return r;
}

// The header put back, then the save's error (and the putting back's, if any).
void segnala(const db::DbError &e, TestataAperta *aperta)
{
    // A null pointer means the failure came before the header was captured, so there is nothing to
    // put back. Otherwise the header is restored before the first message opens, and its own error
    // text waits its turn.
    const QString errore = aperta ? aperta->ripristina() : QString();
    plat::dialogs().error(e.message());
    if (!errore.isEmpty())
        plat::dialogs().error(errore);
}

} // namespace

std::vector<RigaTotali> TFVendPage::righeTotali()
{
    std::vector<RigaTotali> out;
    perOgniRigaInCorso([&out](db::Table &e) { out.push_back(rigaTotali(e)); });
    return out;
}

// Testata must be set. The result is a separate value which callers change for their own sums:
// bAbbuonoClick zeroes its discount and RecalcIVA replaces its VAT flag, while the header row
// keeps what it holds.
TestataTotali TFVendPage::testataTotali()
{
    TestataTotali t;
    LeggiSpese(t, *Testata);
    t.porto = Testata->fieldByName("PORTO").asString();
    t.modo = Modo;
    t.ivato = IsIvato;
    t.calcPeso = IsCalcPeso;
    return t;
}

void TFVendPage::RecalcTable()
{
    // Caricamento makes the recomputation do nothing, so code that raised it has to lower it
    // before calling here, as civatoClick does, or the old totals stay.
    if (Caricamento || !TElementi.active() || !Testata || !Testata->active())
        return;
    try {
        const TotaliDocumento r = CalcolaTotali(testataTotali(), righeTotali(), DecTot);
        LNetto->setText(FormatImporto(false, r.netto));
        // Kept in the member before the header is written, so bAbbuonoClick sees the current total
        // even when scriviTotali fails.
        Totale = r.totale;
        scriviTotali({{"PROVVIGIO", r.provvigione},
                      {"IMPONIBILE", r.imponibile},
                      {"IMPOSTA", r.imposta},
                      {"TOTALE", Totale},
                      {"UTILE", r.utile}});
        // Without the weight option the packages and weight in the header are not touched, so
        // typed values survive every recomputation.
        if (IsCalcPeso)
            scriviColliPeso(r.colli, r.peso);
    } catch (const db::DbError &e) {
        // Said once, when the document is saved, printed or mailed; typing goes on meanwhile.
        m_totali.nonScritti(e, Testata, {"PROVVIGIO", "IMPONIBILE", "IMPOSTA", "TOTALE", "UTILE"});
    }
}

// RecalcTable only records a failed write of the totals. WriteDocumentHead and BSalvaClick ask
// here before they open their transaction, so a header without its totals stops the save.
bool TFVendPage::totaliScritti()
{
    return m_totali.controlla();
}

void TFVendPage::RecalcIVA()
{
    if (Caricamento || !TElementi.active())
        return;
    TestataTotali t = testataTotali();
    // The VAT view comes from the check box itself, while RecalcTable takes it from IsIvato.
    t.ivato = civato->isChecked();
    CalcolaRiepilogoIva(t, righeTotali());
}

void TFVendPage::bAbbuonoClick()
{
    // Totale is what the last RecalcTable left; at zero there is nothing to round.
    if (Totale == 0 || !Testata)
        return;
    nascondiOverlay();
    // The total without head discount and the expenses exactly as the totals count them.
    TestataTotali t = testataTotali();
    // Zeroed in the copy only. If the header already has a discount of 10, the total is computed
    // as if it were 0, so the new discount replaces the 10 instead of being added on top of it.
    t.sconto = 0;
    const double senzaSconto = CalcolaTotali(t, righeTotali(), DecTot).totale;
    const std::optional<double> sconto = ScontoAbbuono(senzaSconto, SpeseConIva(t));
    if (!sconto) {
        plat::dialogs().information(
            QStringLiteral("Impossibile arrotondare il totale: la merce non ha un importo positivo."));
        return;
    }
    try {
        editTestata();
        Testata->fieldByName("SCONTO").setFloat(*sconto);
        TElementi.first();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    // Reached only once the discount is in the header; the totals there still belong to the old
    // discount until this runs.
    RecalcTable();
}

// Shared by WriteDocumentHead and BSalvaClick. It expects their transaction to be open and NumReg
// to be assigned already, and it lets database errors through so that the caller rolls back and
// restores the header.
void TFVendPage::scriviTestata()
{
    // Made from DATAFAT in every mode, because NUMANNO below is built on it. Only MYDATA differs:
    // in Modo 3 it follows DATAT.
    const QString chiave = MakeMyData(Testata->fieldByName("DATAFAT").asString());
    editTestata();
    Testata->fieldByName("MYDATA").setString(Modo == 3 ? MakeMyData(Testata->fieldByName("DATAT").asString())
                                                       : chiave);
    // The callers have already checked the customer; this moves TClienti back onto that row,
    // without which NOME could be read from another customer.
    posizionaCliente();
    Testata->fieldByName("CLIENTE").setString(TClienti.fieldByName("NOME").asString());
    Testata->fieldByName("NUMREG").setInteger(NumReg);
    // The key is built from the stored whole number, never from a display text.
    const QString numero = TestoNumero(Testata->fieldByName("NUMFAT").asFloat());
    Testata->fieldByName("NUMANNO").setFloat(NumAnno(chiave, numero));
    TestataComeLetta(*Testata, letti());
    Testata->post();
    if (Testata->fieldByName("ISACCONTI").asBoolean()) {
        QString nota = ppagamento->enoteacconto->text();
        if (nota.isEmpty())
            nota = QStringLiteral("Acconto Fattura Imm. N° ") + numero;
        qint64 numcli = 0;
        LeggiIntero(Testata->fieldByName("NUMCLI").asString(), numcli);
        const int numacc = SaveAcconto(
            FDB->Database, Testata->fieldByName("NUMACC").asInteger(), int(numcli),
            ppagamento->importoAcconto(), Testata->fieldByName("CLIENTE").asString(), nota,
            Testata->fieldByName("DATAFAT").asString(), true, ppagamento->cbancaacconto->isChecked());
        // The deposit's number is known only after SaveAcconto, so the header, already posted, is
        // opened and posted a second time. If 12 comes back, NUMACC becomes 12 and the next save
        // hands 12 in again.
        editTestata();
        Testata->fieldByName("NUMACC").setInteger(numacc);
        Testata->post();
    }
}

// Writes the header alone, ahead of a print or a mail. Once it succeeds Emesso is 1, so the
// BSalvaClick that follows neither recomputes the totals nor runs scriviTestata again: it goes on
// to the lines.
bool TFVendPage::WriteDocumentHead()
{
    if (!totaliScritti())
        return false;
    // On failure NumReg goes back to this value. Left at the number drawn in the undone
    // transaction, it would no longer be 0, and the next attempt would skip NextCounter.
    const int numRegPrima = NumReg;
    TestataAperta aperta(*Testata);
    try {
        db::Transaction tx(FDB->Database, lname->text().toLower() + QStringLiteral(" N° ") + numfat->text() +
                                              dbsuffisso->currentText());
        // Only a new document still without a number draws one. If the head was written by a
        // print, NumReg is already set and the later save keeps it.
        if (Nuovo == 1 && NumReg == 0)
            NumReg = NextCounter(FDB->Database, QStringLiteral("VENDITE"), 1);
        scriviTestata();
        tx.commit();
    } catch (const db::DbError &e) {
        NumReg = numRegPrima;
        segnala(e, &aperta);
        rileggiSeCambiato(e);
        return false;
    }
    testataScritta();
    Emesso = 1;
    return true;
}

// Checks the header, gathers lines and totals in memory, then writes everything in one transaction
// and closes the editor. Each early return leaves the editor open.
void TFVendPage::BSalvaClick()
{
    if (!ControlliTestata(
            {numfat, dbsuffisso, datafat, DBCliente}, *Testata,
            [this] { return ClienteOppureAvviso(clienteScelto()); }, true))
        return;
    // Moving the focus makes the field being typed in hand over its text before anything is read.
    numfat->setFocus();
    const int numRegPrima = NumReg;
    // Empty until the header is captured just before the transaction, so an error raised earlier
    // reaches segnala as a null pointer.
    std::optional<TestataAperta> aperta;
    try {
        // What is still open on the grid is handed over first, so the totals count it.
        if (!ConsegnaCelle(righeMostrate()))
            return;
        if (!Emesso)
            RecalcTable();
        if (!totaliScritti())
            return;
        ppagamento->RecalcRate();
        DatiRiga dati;
        dati.tipo = Tipo;
        // In Modo 3 the lines are dated by DATAT, the same choice scriviTestata makes for MYDATA.
        dati.dataReg = Testata->fieldByName(Modo == 3 ? "DATAT" : "DATAFAT").asString();
        dati.numCli = Testata->fieldByName("NUMCLI").asString().trimmed();
        dati.ivato = IsIvato;
        // The rows are copied out of the grid before the transaction, since RiscriviRighe removes
        // the stored lines and writes these in their place.
        const QList<QVariantMap> righe = RigheMostrateDaSalvare(righeMostrate(), dati, DecDet);

        // Header, old lines out, new lines in, counter and down payment: all or nothing.
        aperta.emplace(*Testata);
        db::Transaction tx(FDB->Database, lname->text().toLower() + QStringLiteral(" N° ") + numfat->text() +
                                              dbsuffisso->currentText());
        if (!Emesso) {
            if (Nuovo == 1 && NumReg == 0)
                NumReg = NextCounter(FDB->Database, QStringLiteral("VENDITE"), 1);
            scriviTestata();
        } else if (Testata->state() == db::Table::State::Edit) {
            // Printed or mailed: the head is not written again, but what changed in it since goes
            // with the lines rather than at closing, after the save has said it is done.
            TestataComeLetta(*Testata, letti());
            Testata->post();
        }
        RiscriviRighe(FDB->Database, TabellaRighe, NumReg, righe, letti());
        tx.commit();
    } catch (const db::DbError &e) {
        NumReg = numRegPrima;
        segnala(e, aperta ? &*aperta : nullptr);
        rileggiSeCambiato(e);
        return;
    }
    Emesso = 1;
    // Raised before closing so that handlers set off by the closing, RecalcTable among them,
    // return at once.
    Caricamento = 1;
    CloseEditor();
}
