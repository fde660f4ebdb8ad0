// "Stam&pa" of the till: the sale slip, then the save.

#include "sales/till/Banco.h"

#include "sales/till/BancoRighe.h"
#include "sales/till/Bolletta.h"
#include "sales/register/CashRegister.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/Routines.h"
#include "foundation/printing/Stampa.h"
#include "platform/DBEdit.h"
#include "platform/Dialogs.h"

namespace {

// Copies everything the slip needs into plain values before printing starts, so drawing reads no
// table and a database error shows up before the first page.
DatiBolletta datiBolletta(const GrigliaDocumento &righe, db::Table &testata, bool barcode)
{
    DatiBolletta d;
    db::Table config(&FDB->Database, QStringLiteral("CONFIG"));
    config.open();
    config.first();
    LeggiDitta(d, config);
    d.tel = config.fieldByName("TEL").asString();
    d.fax = config.fieldByName("FAX").asString();
    d.data = testata.fieldByName("DATA").asString();
    d.totale = testata.fieldByName("TOTALE").asFloat();
    const int ultima = righe.righe->recordCount();
    PerOgniRigaMostrata(righe, [&](db::Table &e) {
        RigaStampata r = RigaStampataBanco(e, barcode, DecDet);
        // Tells the drawing whether a page break may follow: of three records the first two get
        // true and the last false.
        r.altreRighe = e.recNo() < ultima;
        d.righe.push_back(r);
    });
    return d;
}

} // namespace

void TFBanco::SpeedButton3Click()
{
    // No slip while the register job is still running or the sale is not ready.
    if (!Testata || !TElementi.active() || m_cassa->isRunning() || !venditaPronta())
        return;
    const std::optional<plat::PrintDestination> destinazione = SceltaStampante();
    // Leaving the printer choice or having an invalid date ends here, with nothing printed or
    // saved.
    if (!destinazione || !dataValida())
        return;
    // Comes before the totals check and the copy of the data, so both follow a fresh calculation.
    RecalcTable();
    if (!m_totali.controlla())
        return;
    DatiBolletta dati;
    try {
        // If the data cannot be read, the sale is neither printed nor saved.
        dati = datiBolletta(righeMostrate(), *Testata, PrnBCode);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    // A printer error is shown by the print; the sale is stored all the same.
    EseguiStampa(*destinazione, 1, QStringLiteral("Vendita al banco"),
                 [&dati](plat::Canvas &c) { DisegnaBolletta(c, dati); });
    TElementi.first();
    BSalvaClick();
}
