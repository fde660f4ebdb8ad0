#include "salesarchives/members/Membri.h"

#include "salesarchives/browser/Browser.h"
#include "salesarchives/members/ConvertiDaArchivio.h"
#include "salesarchives/members/Editori.h"

namespace {

QString numeroConSuffisso(TFArchivioBrowser &a)
{
    return NumeroConSuffisso(a.TTable);
}

} // namespace

// "Evaso": "Si" on a quote or an order already converted.
void ColonneDaEvadere(MembroArchivio &m)
{
    ColonnaArchivio evaso = Colonna(QStringLiteral("PAGATO"), QStringLiteral("Evaso"), 0, 42);
    evaso.testo = [](db::Table &t) {
        return t.fieldByName("PAGATO").asBoolean() ? QStringLiteral("Si") : QString();
    };
    m.colonne = {ColonnaResto(QStringLiteral("CLIENTE"), QStringLiteral("Cliente")),
                 Colonna(QStringLiteral("DATAFAT"), QStringLiteral("Data"), 3, 0),
                 ColonnaNumero(),
                 Colonna(QStringLiteral("DATAT"), QStringLiteral("Consegna"), 3, 0),
                 evaso,
                 ColonnaImporto(QStringLiteral("IMPONIBILE"), QStringLiteral("Imponibile")),
                 ColonnaImporto(QStringLiteral("IMPOSTA"), QStringLiteral("IVA"), 3),
                 ColonnaImporto(QStringLiteral("TOTALE"), QStringLiteral("Totale"))};
    m.misure = {80, 26, 80, 16};
    m.misureUtile = m.misure;
    m.colonnaElenco = QStringLiteral("Consegna");
    m.campoElenco = QStringLiteral("DATAT");
}

MembroArchivio MembroPreventivi()
{
    MembroArchivio m;
    m.nomeForm = QStringLiteral("FArcPrev");
    m.titolo = QStringLiteral("Archivio Preventivi");
    m.intestazione = [] { return QStringLiteral("ARCHIVIO PREVENTIVI"); };
    m.tabella = QStringLiteral("PREVENTI");
    m.tagIniziale = QStringLiteral("NUMFAT");
    m.ordini = {{QStringLiteral("Cliente"), QStringLiteral("CLIENTE")},
                {QStringLiteral("Numero Preventivo"), QStringLiteral("NUMFAT")},
                {QStringLiteral("Data Preventivo"), QStringLiteral("NUMANNO")}};
    m.filtro.cliente = QStringLiteral("NUMCLI");
    m.filtro.numero = QStringLiteral("NUMFAT");
    m.filtro.nonEvasi = QStringLiteral("PAGATO");
    m.testoNonFatturate = QStringLiteral("Solo non evasi");
    m.testoNuovo = QStringLiteral("Nuovo");

    ColonneDaEvadere(m);

    m.apriEditor = [](TFArchivioBrowser &a, bool nuovo) {
        ApriVendPage(a, nuovo ? a.MTable : a.TTable, 2, nuovo ? 1 : 0);
    };
    m.rilascia = ChiudiConversioni;
    m.elimina.oggetto = QStringLiteral("il preventivo");
    m.elimina.righe = {QStringLiteral("ARCART_P")};

    m.titoloElenco = QStringLiteral("ELENCO PREVENTIVI");
    m.pulsanti = {
        {"SpeedButton2", QStringLiteral("Conf. Ordine"),
         QStringLiteral("Converte il Preventivo in Conferma d'Ordine"),
         [](TFArchivioBrowser &a) {
             if (!a.TTable.active() || a.TTable.isEmpty())
                 return;
             ConvertiDaArchivio(a, Destinazione::ConfermaOrdine,
                                QStringLiteral("Convertire il preventivo Nr ") + numeroConSuffisso(a) +
                                    QStringLiteral(" in Conferma d'Ordine?"));
         }},
        {"bduplica", QStringLiteral("Duplica"), QStringLiteral("Duplica il Preventivo selezionato"),
         [](TFArchivioBrowser &a) {
             if (!a.TTable.active() || a.TTable.isEmpty())
                 return;
             ConvertiDaArchivio(a, Destinazione::CopiaPreventivo,
                                QStringLiteral("Duplicare il preventivo Nr ") + numeroConSuffisso(a));
         }}};
    return m;
}
