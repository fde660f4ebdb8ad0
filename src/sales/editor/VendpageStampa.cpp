// The sales document editor's "Stampa", "Anteprima" and "Invia": the checks, the recomputation
// before drawing, and the document as the page layout reads it.

#include "sales/editor/Vendpage.h"

#include "sales/payment/PagamentoPanel.h"
#include "sales/prints/Paint.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/RigheDocumento.h"
#include "sales/editor/TestataDocumento.h"
#include "sales/editor/TestataLetta.h"
#include "sales/prints/StampaDocumento.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Iva.h"
#include "foundation/shared/Routines.h"
#include "foundation/printing/Send.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBLookupCombo.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QLabel>

#include <exception>

namespace {

// Takes a pointer to a member, so one test covers both a missing configuration form and a missing
// box; either counts as not ticked.
bool spuntato(QCheckBox *TFConfig::*box)
{
    return FConfig && (FConfig->*box) && (FConfig->*box)->isChecked();
}

// An instalment without a valid date gives an empty text rather than a formatted invalid date.
QString testoData(const db::Field &f)
{
    const QDate d = f.asDate();
    return d.isValid() ? TestoData(d) : QString();
}

} // namespace

// The customer test is turned round because ControlliTestata wants true for "go on". The parsed
// date comes back in data, which BInviaClick uses for the subject.
bool TFVendPage::controlliStampa(QDate &data)
{
    return ControlliTestata(
        {numfat, dbsuffisso, datafat, DBCliente}, *Testata, [this] { return !nessunCliente(); }, true, &data);
}

// Cells are handed over first, then totals, VAT summary and instalments are computed, so each step
// works on the lines as typed. A failed write of the totals does not show in the result;
// WriteDocumentHead stops on it later.
bool TFVendPage::preparaStampa()
{
    numfat->setFocus();
    if (!ConsegnaCelle(righeMostrate()))
        return false;
    RecalcTable();
    // The VAT summary is always that of the document drawn, never one left by another.
    RecalcIVA();
    ppagamento->RecalcRate();
    return true;
}

// Copies the open document into plain values, partly from the header row, partly from the controls
// and partly from the shared VAT arrays. Those arrays and the totals are current only after
// preparaStampa, so that has to run first. It also moves TClienti to the document's customer.
DocumentoStampa TFVendPage::DocumentoDaStampare(const PageStyle &stile)
{
    DocumentoStampa d;
    db::Table &t = *Testata;
    const auto testo = [&t](const char *colonna) { return t.fieldByName(colonna).asString(); };
    const auto numero = [&t](const char *colonna) { return t.fieldByName(colonna).asFloat(); };
    d.modo = Modo;
    d.vocisped = IsVocisped;
    d.ivato = IsIvato;
    d.prezzi = StampaPrezzi;
    d.separatori = spuntato(&TFConfig::csepcol);
    d.titolo = lname->text();
    d.infoInFatt = FConfig ? FConfig->InfoInFatt : QString();

    d.cliente = DBCliente->currentText();
    LeggiDestinatario(d, t);
    d.destinazio = testo("DESTINAZIO");
    d.destinazi1 = testo("DESTINAZI1");
    // Telephone and fax are read from the customer's row, not the header; if the row is not found
    // they keep their defaults and the rest is still filled.
    if (posizionaCliente()) {
        d.telefono = TClienti.fieldByName("TELEFONO").asString();
        d.fax = TClienti.fieldByName("FAX").asString();
    }
    d.numero = numfat->text() + dbsuffisso->currentText();
    d.data = datafat->text();
    d.datat = testo("DATAT");
    d.pagamento = testo("PAGAMENTO");
    // With the box ticked the bank comes from the configuration, otherwise from the document. Bank
    // "X" with codes 01234, 05678 and 99 gives "X ABI:01234 CAB:05678 N/CC:99"; an empty bank name
    // prints no codes either. A ticked box implies FConfig is set, so it is used without another
    // test.
    if (spuntato(&TFConfig::bancapp)) {
        d.bancaCaption = QStringLiteral("BANCA D'APPOGGIO");
        d.banca = FConfig->Banca;
        if (!d.banca.isEmpty())
            d.banca += QStringLiteral(" ABI:") + FConfig->Abi + QStringLiteral(" CAB:") + FConfig->Cab +
                       QStringLiteral(" N/CC:") + FConfig->Ncc;
    } else {
        d.bancaCaption = QStringLiteral("BANCA");
        d.banca = testo("BANCA");
    }

    d.sconto = numero("SCONTO");
    d.spesei = numero("SPESEI");
    d.speset = numero("SPESET");
    d.impospe = TestoSemplice(numero("IMPOSPE"));
    d.imponibile = numero("IMPONIBILE");
    d.imposta = numero("IMPOSTA");
    d.totale = numero("TOTALE");
    d.netto = LNetto->text();
    d.portoMostrato = dbporto->currentText();
    d.esiva = testo("ESIVA");
    for (int k = 0; k < 4; ++k) {
        // The columns count from 1 and the arrays from 0: k = 0 reads PRATA1 and DRATA1, k = 3
        // reads PRATA4 and DRATA4.
        const QByteArray n = QByteArray::number(k + 1);
        d.prata[size_t(k)] = numero(("PRATA" + n).constData());
        d.drata[size_t(k)] = testoData(t.fieldByName(("DRATA" + n).constData()));
    }
    d.consegna = testo("CONSEGNA");
    d.aspetto = testo("ASPETTO");
    d.casuale = testo("CASUALE");
    d.porto = testo("PORTO");
    d.colli = testo("COLLI");
    // A null weight leaves the default in place, so a weight never entered is not turned into a
    // value read from the row.
    if (!t.fieldByName("PESO").isNull())
        d.peso = numero("PESO");
    d.oratr = testo("ORATR");
    d.vettore = testo("VETTORE");
    d.annotazione = dbannotaz->text();

    for (size_t k = 0; k < 5; ++k) {
        // The shared arrays are read from index 1: k = 0 takes entry 1 and k = 4 takes entry 5,
        // while entry 0 is not used.
        d.ivaAliquota[k] = IvaAliquota[k + 1];
        d.ivaImponibile[k] = IvaImponibile[k + 1];
        d.ivaImposta[k] = IvaImposta[k + 1];
    }

    PerOgniRigaMostrata(righeMostrate(), [&](db::Table &e) {
        RigaStampa r;
        // One code column serves both layouts; the option decides whether it carries the barcode
        // or CODEDUE.
        r.codice = e.fieldByName(IsPrnBCode ? "BARCODE" : "CODEDUE").asString();
        r.descrizione = e.fieldByName("DESCRIZION").asString();
        r.misura = e.fieldByName("MISURA").asString();
        r.quantita = e.fieldByName("QUANTITA").asFloat();
        r.prezzo = e.fieldByName("PREZZO").asFloat();
        r.sconto = e.fieldByName("SCONTO").asFloat();
        r.importo = ImportoRiga(r.quantita, r.prezzo, r.sconto, DecDet);
        r.iva = e.fieldByName("IVA").asFloat();
        d.righe.push_back(r);
    });
    d.intestazione = companyHeader(FConfig, stile); // opens the configuration row when needed
    d.logo = d.intestazione.isLogo;
    d.privacy = FConfig && FConfig->dbprivacy ? FConfig->dbprivacy->text() : QString();
    return d;
}

void TFVendPage::BStampaClick()
{
    QDate data;
    if (!controlliStampa(data))
        return;
    // Printer, copies and prices are all asked before anything is computed or written, so giving
    // up at any of these questions leaves the document as it was.
    const std::optional<plat::PrintDestination> destinazione = SceltaStampante();
    if (!destinazione)
        return;
    const int copie = AskCopie();
    if (copie == 0)
        return;
    if (Modo == 0)
        StampaPrezzi = true;
    if ((Modo == 2 || Modo == 3) && !chiediPrezzi())
        return;
    // Must come before WriteDocumentHead, which stores these totals; after it Emesso is 1 and
    // BSalvaClick no longer recomputes them.
    if (!preparaStampa())
        return;
    // The head is written before the pages, so the document printed exists as a stored row.
    if (!WriteDocumentHead())
        return;
    const StileDocumento stile = StileDocumento::stampa();
    // A failure is shown; the save below runs all the same, since the head is already written.
    try {
        const DocumentoStampa doc = DocumentoDaStampare(stile.pagina);
        EseguiStampa(*destinazione, copie, lname->text() + QLatin1Char(' ') + numfat->text(),
                     [&](plat::Canvas &canvas) { DisegnaDocumento(canvas, stile, doc); });
    } catch (const std::exception &e) {
        plat::dialogs().error(QStringLiteral("Errore durante la stampa: ") + QString::fromUtf8(e.what()));
    }
    BSalvaClick();
}

// Stores no header row and leaves Emesso alone, so the document can still be changed and saved
// normally afterwards. That is why a valid date and a customer are enough here.
void TFVendPage::BAnteprimaClick()
{
    QDate d;
    if (!ParseDataDoc(d, Testata->fieldByName("DATAFAT").asString())) {
        datafat->setFocus();
        return;
    }
    if (nessunCliente())
        return;
    if (!preparaStampa())
        return;
    // Prices are off for Modo 1 and on for the others; for 2 and 3 the question that follows can
    // still stop the preview.
    StampaPrezzi = Modo != 1;
    if ((Modo == 2 || Modo == 3) && !chiediPrezzi())
        return;
    if (!FPaint)
        return;
    FPaint->SuFile = false;
    // The preview form is told 2 for both Modo 2 and Modo 3, while the editor's own Modo, which
    // DocumentoDaStampare copies, stays 3.
    FPaint->Modo = Modo == 3 ? 2 : Modo;
    FPaint->exec();
}

void TFVendPage::BInviaClick()
{
    QDate data;
    if (!controlliStampa(data))
        return;
    if (!preparaStampa())
        return;
    if (!WriteDocumentHead())
        return;
    StampaPrezzi = Modo != 1;
    if (FSend) {
        // A customer that cannot be found gives an empty address, and the send form is called all
        // the same.
        const QString email = posizionaCliente() ? TClienti.fieldByName("EMAIL").asString() : QString();
        FSend->InviaDocumento(0, email, TFSend::Oggetto(lname->text(), numfat->text(), data),
                              DBCliente->currentText());
    }
    // Runs even without a send form, because the head is already stored and its lines have to
    // follow.
    BSalvaClick();
}
