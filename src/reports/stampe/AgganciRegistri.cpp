/*
 * Turns the print menu's choices for a VAT register into the register module's own options, then
 * hands them, with the main database, to the export or the print.
 */
#include "reports/stampe/AgganciRegistri.h"

#include "foundation/startup/Data.h"
#include "reports/iva/RegistriIva.h"

void stampaRegistroIva(const SceltaRegistro &scelta, DestinazioneRegistro destinazione)
{
    // Without FDB there is no database to read, so the call ends with no output or message.
    if (!FDB)
        return;
    OpzioniRegistro o;
    // Values other than Acquisti and Fatture end as Ricevute.
    o.registro = scelta.registro == SceltaRegistro::Acquisti ? RegistroIva::Acquisti
                 : scelta.registro == SceltaRegistro::Fatture ? RegistroIva::Fatture
                                                              : RegistroIva::Ricevute;
    o.dal = scelta.dal;
    o.includiNaR = scelta.includiNaR;
    o.ragioneSociale = scelta.ragioneSociale;
    o.partitaIva = scelta.partitaIva;
    o.numeroData = scelta.numeroData;
    o.tipoDocumento = scelta.tipoDocumento;
    o.riepiloghiIva = scelta.riepiloghiIva;
    o.totale = scelta.totale;
    o.orizzontale = scelta.orizzontale;
    if (destinazione == DestinazioneRegistro::Esporta)
        EsportaRegistroIva(FDB->Database, o);
    else
        StampaRegistroIva(FDB->Database, o);
}
