/*
 * Describes the supplier order archive to the browser, on the table ORDINI. Besides the usual
 * opening, deletion and export, its buttons hand the selected order to the routines that load it
 * into stock or take inventory from it.
 */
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
    m.colonne = ColonneNumerate(NonEvasi(m, QStringLiteral("cPAGATO")));
    Documenti(m, ApriAcquisto(nuovoOrdineFornitore, apriOrdineFornitore), chiudiEditoriAcquisto,
              QStringLiteral("il documento"), {QStringLiteral("ARCART_O")});
    // No export title is passed, so the sheet is headed "ELENCO ORDINI" like the list.
    ElencoAcquisti(m, QStringLiteral("ELENCO ORDINI"), QStringLiteral("NUMFAT"), QStringLiteral("OR"));

    // Both buttons run the same routine; the TipoCarico value decides whether the order becomes a
    // delivery note or an invoice.
    m.pulsanti = {{"RxSpeedButton1", QStringLiteral("DDT"),
                   QStringLiteral("Carica l'Ordine in Magazzino come DDT di acquisto"),
                   [](TFArchivioBrowser &a) { CaricaOrdineSelezionato(a, TipoCarico::Ddt); }},
                  {"RxSpeedButton11", QStringLiteral("Fattura"),
                   QStringLiteral("Carica l'Ordine in Magazzino come fattura di acquisto"),
                   [](TFArchivioBrowser &a) { CaricaOrdineSelezionato(a, TipoCarico::Fattura); }}};
    // Has to follow the assignment above, which replaces the whole button list and would drop an
    // entry added earlier.
    if (conInventario)
        m.pulsanti.push_back(
            {"binventario", QStringLiteral("Inventario"),
             QStringLiteral("Eguaglia le giacenze degli articoli con le quantità nell'ordine "
                            "selezionato"),
             InventarioOrdineSelezionato});
    return m;
}
