// The deferred invoice's page from the open editor: "Stampa", "Anteprima" and "Invia", each
// followed by the save.

#include "sales/deferred/Semplice.h"
#include "sales/deferred/PartiDifferita.h"

#include "sales/payment/PagamentoPanel.h"
#include "sales/prints/Paint.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/TestataLetta.h"
#include "foundation/shared/Iva.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/printing/Send.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/DBLookupCombo.h"

// Gathers the open invoice into plain values, so that the drawing code works from this copy and
// reads neither tables nor widgets. RecalcIVA comes before the header is read.
DatiFatturaDifferita TFSemplice::DatiStampa()
{
    DatiFatturaDifferita d;
    db::Table &h = *Testata;
    TestataStampa &t = d.testata;
    RecalcIVA();
    TestataStampaEditor(t, h, DBCliente->currentText(), numfat->text(), dbsuffisso->currentText(),
                        datafat->text(), Netto);
    const auto s = [&](const char *c) { return h.fieldByName(c).asString(); };
    t.banca = s("BANCA");
    t.pagamento = s("PAGAMENTO");
    t.annotaz = s("ANNOTAZ");
    t.speseIncasso = ValoreTestata(h, "SPESEI");
    t.speseTrasporto = ValoreTestata(h, "SPESET");
    t.impoSpe = ValoreTestata(h, "IMPOSPE");
    db::Table righe(&FDB->Database, QStringLiteral("ARCART_B"), QStringLiteral("NUMREG"));
    righe.open();
    // Goods rows print the IMPORTO stored with the note. Extra lines have theirs worked out from
    // quantity, price and discount, with 0 when ImportoVoce gives no value.
    const auto riga = [&](db::Table &r, bool merce) {
        RigaStampata x = RigaStampataDaRiga(r, merce ? (IsPrnBCode ? "BARCODE" : "CODEDUE") : nullptr);
        x.importo = merce ? r.fieldByName("IMPORTO").asFloat()
                          : ImportoVoce(x.quantita, x.prezzo, x.sconto, DecDet).value_or(0);
        return x;
    };
    for (const BollaInFattura &b : bolleInFattura()) {
        BollaStampa bs;
        bs.numFat = b.numFat;
        bs.data = b.data;
        // The one open table serves every note: equal lower and upper bounds narrow it to the rows
        // of that NUMREG.
        righe.setRange(b.numReg, b.numReg);
        for (; !righe.eof(); righe.next())
            bs.righe << riga(righe, true);
        d.bolle << bs;
    }
    PerOgniRigaMostrata(righeMostrate(), [&](db::Table &e) { d.voci << riga(e, false); });
    // The index follows the field names DRATA1 to DRATA4, so slot 0 is left alone here and
    // piedeFattura reads slots 1 to 4 as well.
    for (int k = 1; k <= 4; ++k) {
        d.dataRata[size_t(k)] = s(QStringLiteral("DRATA%1").arg(k).toLatin1().constData());
        d.importoRata[size_t(k)] = ValoreTestata(h, QStringLiteral("PRATA%1").arg(k).toLatin1().constData());
    }
    return d;
}

bool TFSemplice::emetti()
{
    // Moving the focus makes another field still being typed in lose it before the values are
    // read.
    numfat->setFocus();
    if (!postaVoce())
        return false;
    CalcoloFattura();
    // Emesso is set only after this check, so a refused total does not mark the invoice as issued.
    if (!m_totali.controlla())
        return false;
    Emesso = 1;
    PP->RecalcRate();
    return true;
}

void TFSemplice::SpeedButton3Click()
{
    if (!controlli())
        return;
    // The printer is asked for before emetti: cancelling here leaves Emesso as it was.
    const std::optional<plat::PrintDestination> dest = SceltaStampante();
    if (!dest)
        return;
    if (!emetti())
        return;
    Copie = AskCopie();
    if (Copie <= 0)
        return;
    gfatture->setEnabled(false);
    // Taken once, ahead of the copies, so each copy is drawn from the same figures.
    const DatiFatturaDifferita dati = DatiStampa();
    const ConfigStampa cfg = ConfigStampaCorrente(PageStyle::printer());
    // A failed copy is shown by EseguiStampa and ends the copies; the invoice is saved all the same.
    EseguiStampa(*dest, Copie, QStringLiteral("Fattura"),
                 [&](plat::Canvas &c) { DisegnaFatturaDifferita(c, PageStyle::printer(), cfg, dati); });
    gfatture->setEnabled(true);
    BSalvaClick();
}

// Unlike print and mail, the preview does not go through emetti: it needs only a readable date,
// leaves Emesso alone and does not save.
void TFSemplice::bantepClick()
{
    QDate d;
    if (!ParseDataDoc(d, Testata->fieldByName("DATAFAT").asString()))
        return;
    numfat->setFocus();
    if (!postaVoce())
        return;
    CalcoloFattura();
    PP->RecalcRate();
    if (!FPaint)
        return;
    FPaint->SuFile = false;
    FPaint->Modo = 3;
    FPaint->exec();
}

void TFSemplice::RxSpeedButton14Click()
{
    if (!controlli() || !FSend)
        return;
    if (!emetti())
        return;
    const DatiFatturaDifferita dati = DatiStampa();
    // The e-mail form draws the pages of mode 1 through the preview's routine; the other modes
    // stay with whoever set it.
    auto prima = TFSend::DisegnaPagine;
    // DisegnaPagine is shared by the whole program and this handler refers to the local dati, so
    // it must not stay installed after this method returns. Modes other than 1 go on to the
    // previous handler, or raise an error if there was none.
    TFSend::DisegnaPagine = [&, prima](int modo, const TFSend::PaginaPronta &pagina) -> qint64 {
        if (modo != 1)
            return prima ? prima(modo, pagina)
                         : throw db::DbError(QStringLiteral("Documento non disponibile"));
        for (const QImage &p : PaintFattura(dati, true))
            pagina(p);
        qint64 numero = NumFat;
        LeggiIntero(numfat->text(), numero);
        return numero;
    };
    FSend->InviaDocumento(1, TClienti.fieldByName("EMAIL").asString(),
                          QStringLiteral("FATTURA N. ") + numfat->text() + QStringLiteral(" DEL ") +
                              datafat->text(),
                          DBCliente->currentText());
    // Put back before the save, while dati still exists.
    TFSend::DisegnaPagine = prima;
    BSalvaClick();
}
