/*
 * Describes the archive kept in RICEVUTE, which serves as fiscal receipts or delivery vouchers
 * according to a configuration checkbox. Its number field is NUMERO, used for the first order, the
 * filter and the column alike, where the invoice archive has NUMFAT.
 */
#include "salesarchives/members/Membri.h"

#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "salesarchives/acconti/Arcridi.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/members/Editori.h"

#include <QCheckBox>

MembroArchivio MembroRicevute()
{
    MembroArchivio m = NuovoMembro(QStringLiteral("FRicevute"), QStringLiteral("Archivio Ricevute Fiscali"), {},
                                   QStringLiteral("RICEVUTE"), QStringLiteral("NUMERO"));
    // Replaces the empty heading given above. The checkbox is read at each call, so the heading
    // follows the current setting; with no form or no checkbox it falls back to receipts.
    m.intestazione = [] {
        const bool buoni = FConfig && FConfig->buonicons && FConfig->buonicons->isChecked();
        return buoni ? QStringLiteral("ARCHIVIO BUONI DI CONSEGNA")
                     : QStringLiteral("ARCHIVIO RICEVUTE FISCALI");
    };
    m.ordini = OrdiniDocumento(QStringLiteral("Cliente"), QStringLiteral("Numero Documento"), QStringLiteral("NUMERO"),
                               QStringLiteral("Data Emissione"), QStringLiteral("NUMANNO"));
    m.primoDopoOrdine = true;
    m.filtro.cliente = QStringLiteral("NUMCLI");
    m.filtro.numero = QStringLiteral("NUMERO");

    m.colonne = ConImporti({ColonnaResto(QStringLiteral("CLIENTE"), QStringLiteral("Cliente")),
                            Colonna(QStringLiteral("DATA"), QStringLiteral("Data")), ColonnaNumeroIntero()});
    m.colonne.push_back(ColonnaUtile());
    m.totali = PannelliTotali::ConUtile;

    // ApriCon adapts the receipt editor to the browser's callback: a new receipt opens on MTable,
    // an existing one on TTable.
    Documenti(m, ApriCon(ApriRicepage), ChiudiEditori, QStringLiteral("la Ricevuta Fiscale"),
              {QStringLiteral("ARCART_F")});
    m.pulsanti = {
        {"BArcRidi", QStringLiteral("Acconti"), {}, [](TFArchivioBrowser &) { MostraAcconti(true, 0); }}};
    return m;
}
