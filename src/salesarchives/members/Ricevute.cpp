#include "salesarchives/members/Membri.h"

#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "salesarchives/acconti/Arcridi.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/members/Editori.h"

#include <QCheckBox>

MembroArchivio MembroRicevute()
{
    MembroArchivio m;
    m.nomeForm = QStringLiteral("FRicevute");
    m.titolo = QStringLiteral("Archivio Ricevute Fiscali");
    m.intestazione = [] {
        const bool buoni = FConfig && FConfig->buonicons && FConfig->buonicons->isChecked();
        return buoni ? QStringLiteral("ARCHIVIO BUONI DI CONSEGNA")
                     : QStringLiteral("ARCHIVIO RICEVUTE FISCALI");
    };
    m.tabella = QStringLiteral("RICEVUTE");
    m.tagIniziale = QStringLiteral("NUMERO");
    m.ordini = {{QStringLiteral("Cliente"), QStringLiteral("CLIENTE")},
                {QStringLiteral("Numero Documento"), QStringLiteral("NUMERO")},
                {QStringLiteral("Data Emissione"), QStringLiteral("NUMANNO")}};
    m.primoDopoOrdine = true;
    m.filtro.cliente = QStringLiteral("NUMCLI");
    m.filtro.numero = QStringLiteral("NUMERO");

    ColonnaArchivio numero = Colonna(QStringLiteral("NUMERO"), QStringLiteral("Numero"));
    numero.destra = true;
    numero.testo = [](db::Table &t) { return TestoNumero(t.fieldByName("NUMERO").asFloat()); };
    ColonnaArchivio utile = ColonnaImporto(QStringLiteral("UTILE"), QStringLiteral("Utile"));
    utile.utile = true;
    m.colonne = {ColonnaResto(QStringLiteral("CLIENTE"), QStringLiteral("Cliente")),
                 Colonna(QStringLiteral("DATA"), QStringLiteral("Data")),
                 numero,
                 ColonnaImporto(QStringLiteral("IMPONIBILE"), QStringLiteral("Imponibile")),
                 ColonnaImporto(QStringLiteral("IMPOSTA"), QStringLiteral("IVA")),
                 ColonnaImporto(QStringLiteral("TOTALE"), QStringLiteral("Totale")),
                 utile};
    m.totali = PannelliTotali::ConUtile;

    m.apriEditor = [](TFArchivioBrowser &a, bool nuovo) {
        ApriRicepage(a, nuovo ? a.MTable : a.TTable, nuovo ? 1 : 0);
    };
    m.rilascia = ChiudiEditori;
    m.elimina.oggetto = QStringLiteral("la Ricevuta Fiscale");
    m.elimina.righe = {QStringLiteral("ARCART_F")};
    m.pulsanti = {
        {"BArcRidi", QStringLiteral("Acconti"), {}, [](TFArchivioBrowser &) { MostraAcconti(true, 0); }}};
    return m;
}
