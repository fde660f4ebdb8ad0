#include "purchases/archives/AperturaEditori.h"
#include "purchases/archives/MembriAcquisti.h"
#include "purchases/archives/CaricoOrdine.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/members/Membri.h"

MembroArchivio MembroOrdiniFornitore(bool conInventario)
{
    MembroArchivio m = NuovoMembro(QStringLiteral("FArcOrdFo"), QStringLiteral("Archivio Ordini a Fornitore"),
                                   QStringLiteral("ARCHIVIO ORDINI FORNITORI"), QStringLiteral("ORDINI"),
                                   QStringLiteral("NUMFAT"));
    m.ordini = {{QStringLiteral("Fornitore"), QStringLiteral("FORNITORE")},
                {QStringLiteral("Numero Acquisto"), QStringLiteral("NUMFAT")}};
    FiltroFornitore(m, "CCliFor");
    m.filtro.numero = QStringLiteral("NUMFAT");
    m.filtro.nonEvasi = QStringLiteral("PAGATO");
    m.testoNonFatturate = QStringLiteral("Solo non evasi");
    m.testoNuovo = QStringLiteral("Nuovo");

    ColonnaArchivio evaso = Colonna(QStringLiteral("cPAGATO"), QStringLiteral("Evaso"));
    evaso.testo = [](db::Table &t) {
        return t.fieldByName("PAGATO").asBoolean() ? QStringLiteral("Si") : QString();
    };
    m.colonne = ColonneNumerate(evaso);

    m.apriEditor = ApriAcquisto(nuovoOrdineFornitore, apriOrdineFornitore);
    m.rilascia = chiudiEditoriAcquisto;
    m.elimina.oggetto = QStringLiteral("il documento");
    m.elimina.righe = {QStringLiteral("ARCART_O")};

    m.titoloElenco = QStringLiteral("ELENCO ORDINI");
    m.campoNumeroElenco = QStringLiteral("NUMFAT");
    m.prefissoExport = QStringLiteral("OR");
    m.righeExport = [](db::Table &t) {
        return RigheExportAcquisti(t, QStringLiteral("ELENCO ORDINI"), QStringLiteral("NUMFAT"));
    };

    m.pulsanti = {{"RxSpeedButton1", QStringLiteral("DDT"),
                   QStringLiteral("Carica l'Ordine in Magazzino come DDT di acquisto"),
                   [](TFArchivioBrowser &a) { CaricaOrdineSelezionato(a, TipoCarico::Ddt); }},
                  {"RxSpeedButton11", QStringLiteral("Fattura"),
                   QStringLiteral("Carica l'Ordine in Magazzino come fattura di acquisto"),
                   [](TFArchivioBrowser &a) { CaricaOrdineSelezionato(a, TipoCarico::Fattura); }}};
    if (conInventario)
        m.pulsanti.push_back(
            {"binventario", QStringLiteral("Inventario"),
             QStringLiteral("Eguaglia le giacenze degli articoli con le quantità nell'ordine "
                            "selezionato"),
             InventarioOrdineSelezionato});
    return m;
}
