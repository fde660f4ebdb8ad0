/*
 * Describes the invoice archive to the generic browser: its table, orders, filters, columns,
 * editors, deletion rules, export and buttons. VENDITE holds several document types, and the TIPO
 * field decides the label shown, the editor opened and the line table emptied on deletion. The
 * browser gets this behaviour as values and callbacks in the returned MembroArchivio.
 */
#include "salesarchives/members/Membri.h"

#include "salesarchives/acconti/Arcridi.h"
#include "foundation/startup/Lanciatori.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/export/EsportaFatture.h"
#include "salesarchives/members/Editori.h"
#include "salesarchives/rate/Arcpagam.h"
#include "salesarchives/riba/Riba.h"

MembroArchivio MembroFatture()
{
    MembroArchivio m = NuovoMembro(QStringLiteral("FArcAcqVnd"), QStringLiteral("Archivio Fatture"),
                                   QStringLiteral("ARCHIVIO FATTURE"), QStringLiteral("VENDITE"), QStringLiteral("NUMFAT"));
    m.ordini = OrdiniDocumento(QStringLiteral("Cliente"), QStringLiteral("Numero Fattura"), QStringLiteral("NUMFAT"),
                               QStringLiteral("Data Fattura"), QStringLiteral("NUMANNO"));
    m.primoDopoOrdine = true;
    // Credit notes live in the same table.
    m.filtro.fissa = db::Filter::ne(QStringLiteral("TIPO"), QStringLiteral("N"));
    m.filtro.cliente = QStringLiteral("NUMCLI");
    m.filtro.numero = QStringLiteral("NUMFAT");
    m.filtro.suffisso = QStringLiteral("SUFFISSO");

    ColonnaArchivio id = Colonna(QStringLiteral("FTD"), QStringLiteral("I/D"));
    // The cell is computed from TIPO, not read from a field named FTD: "F" shows I, "S" shows D,
    // and other values leave it blank.
    id.testo = [](db::Table &t) {
        const QString tipo = t.fieldByName("TIPO").asString();
        return tipo == QLatin1String("F")   ? QStringLiteral("I")
               : tipo == QLatin1String("S") ? QStringLiteral("D")
                                            : QString();
    };
    m.colonne = ConImporti({id, ColonnaResto(QStringLiteral("CLIENTE"), QStringLiteral("Cliente")),
                            Colonna(QStringLiteral("DATAFAT"), QStringLiteral("Data")), ColonnaNumero(),
                            ColonnaResto(QStringLiteral("PAGAMENTO"), QStringLiteral("Pagamento"))});
    // Added after ConImporti so the profit follows the total; the totals panels are set to the
    // layout that includes it.
    m.colonne.push_back(ColonnaUtile());
    m.totali = PannelliTotali::ConUtile;

    // A new invoice opens in the sales editor in mode 0 on the second cursor. An existing one is
    // chosen by TIPO on the grid's row: "F" goes to the sales editor, and the rest to Semplice.
    m.apriEditor = [](TFArchivioBrowser &a, bool nuovo) {
        if (nuovo)
            ApriVendPage(a, a.MTable, 0, 1);
        else if (a.TTable.fieldByName("TIPO").asString() == QLatin1String("F"))
            ApriVendPage(a, a.TTable, 0, 0);
        else
            ApriSemplice(a, a.TTable, 0);
    };
    m.rilascia = ChiudiEditori;
    m.righeLettePrima = {QStringLiteral("ARCART_V")};
    m.elimina.oggetto = QStringLiteral("la fattura");
    // The lines of the two types live in different tables, so the deletion must pick by TIPO: an
    // "F" invoice empties ARCART_V, an "S" one ARCART_S.
    m.elimina.perTipo = {{QStringLiteral("F"), {QStringLiteral("ARCART_V")}},
                         {QStringLiteral("S"), {QStringLiteral("ARCART_S")}}};
    m.elimina.tipoConBolle = QStringLiteral("S");

    m.titoloElenco = QStringLiteral("ELENCO FATTURE");
    m.prefissoExport = QStringLiteral("FT");
    m.righeExport = RigheExportFatture;

    // The first three actions ignore the browser they receive and pass fixed arguments, so they do
    // not depend on the selected row.
    m.pulsanti = {
        {"BArcRiba", QStringLiteral("Pagamenti"), {}, [](TFArchivioBrowser &) { MostraRate(true, 0); }},
        {"Bistogramma", QStringLiteral("Grafico"), QStringLiteral("Grafico delle Vendite"),
         [](TFArchivioBrowser &) { Lanciatori::ApriIstogramma(0, 0, true, QStringLiteral("TOTALE FATTURE")); }},
        {"BArcRidi", QStringLiteral("Acconti"), {}, [](TFArchivioBrowser &) { MostraAcconti(true, 0); }},
        {"briba", QStringLiteral("Ri. Ba."), QStringLiteral("Stampa l'elenco delle Ricevute Bancarie"), bribaClick}};
    return m;
}
