/*
 * Holds what the purchase archives have in common: the supplier filter, the opening of editors,
 * the columns of shop-numbered documents and the list with its export sheet. The member functions
 * call these while filling in a MembroArchivio, and the callbacks stored there run later, when the
 * user opens a document or exports.
 */
#include "purchases/archives/MembriAcquisti.h"

#include "db/Table.h"
#include "foundation/shared/Esporta.h"
#include "platform/Clock.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/export/EsportaFatture.h"
#include "salesarchives/members/Membri.h"

void FiltroFornitore(MembroArchivio &m, const char *combo)
{
    m.filtro.cliente = QStringLiteral("NUMFOR");
    m.tabellaClienti = QStringLiteral("FORNITOR");
    m.didascaliaCliente = QStringLiteral("Fornitore");
    m.nomeComboCliente = QLatin1String(combo);
    m.suggerimentoClear = QStringLiteral("Rimuove il filtro sul fornitore selezionato");
    m.primaColonnaElenco = QStringLiteral("Fornitore");
}

std::function<void(TFArchivioBrowser &, bool)> ApriAcquisto(void (*nuovo)(TFArchivioBrowser &),
                                                             void (*apri)(TFArchivioBrowser &, int))
{
    // Both function pointers are captured by value, since the callback outlives this call. NUMREG
    // is read when the callback runs, from the row current at that moment, and not at all for a
    // new document.
    return [nuovo, apri](TFArchivioBrowser &a, bool nuovoDocumento) {
        if (nuovoDocumento)
            nuovo(a);
        else
            apri(a, a.TTable.fieldByName("NUMREG").asInteger());
    };
}

std::vector<ColonnaArchivio> ColonneNumerate(const ColonnaArchivio &quarta)
{
    std::vector<ColonnaArchivio> c = ConImporti({ColonnaResto(QStringLiteral("FORNITORE"), QStringLiteral("Fornitore")),
                                                 Colonna(QStringLiteral("DATAFAT"), QStringLiteral("Data")),
                                                 Colonna(QStringLiteral("NUMFAT"), QStringLiteral("Numero")), quarta});
    // Position 2 is NUMFAT, counted from zero; the alignment follows the position, so inserting a
    // column before it would move the setting to the wrong one.
    c[2].destra = true;
    return c;
}

QStringList RigheExportAcquisti(db::Table &testate, const QString &titolo, const QString &numero)
{
    QStringList righe = {
        titolo + QStringLiteral(" - ANNO ") + QString::number(plat::Clock::today().year()),
        QStringLiteral(" "),
        QStringLiteral("CODICE\tFORNITORE\tNUMERO\tDATA\tIMPONIBILE\tIMPOSTA\tTOTALE\tPAGAMENTO")};
    // A second cursor in the grid's order and filter: the grid is not scrolled row by row.
    db::Table t(testate.database(), testate.tableName(), testate.indexName());
    t.setReadOnly(true);
    t.open();
    // The filter is copied once, so rows hidden in the grid stay out of the sheet.
    if (!testate.filter().isEmpty())
        t.setFilter(testate.filter());
    // The handles are fetched once before the loop and give the values of whichever row `t` stands
    // on.
    const db::Field numfor = t.fieldByName("NUMFOR"), fornitore = t.fieldByName("FORNITORE"),
                    num = t.fieldByName(numero), data = t.fieldByName("DATAFAT"),
                    imponibile = t.fieldByName("IMPONIBILE"), imposta = t.fieldByName("IMPOSTA"),
                    totale = t.fieldByName("TOTALE"), pagamento = t.fieldByName("PAGAMENTO");
    // The number column may be text or numeric. A text number such as "12/A" is written as it is,
    // and only columns 4, 5 and 6 are declared numeric; a numeric one goes through CellaNumero and
    // adds column 2.
    const bool numeroNumerico = num.type() != db::FieldType::Character;
    const QList<int> numeri = numeroNumerico ? QList<int>{2, 4, 5, 6} : QList<int>{4, 5, 6};
    for (t.first(); !t.eof(); t.next()) {
        righe << RigaExport({numfor.asString(), fornitore.asString(),
                             numeroNumerico ? CellaNumero(num) : num.asString(), data.asString(),
                             CellaNumero(imponibile), CellaNumero(imposta), CellaNumero(totale),
                             pagamento.asString()},
                            numeri);
    }
    return righe;
}

void ElencoAcquisti(MembroArchivio &m, const QString &titolo, const QString &numero, const QString &prefisso,
                    const QString &titoloExport)
{
    m.titoloElenco = titolo;
    m.campoNumeroElenco = numero;
    m.prefissoExport = prefisso;
    const QString foglio = titoloExport.isEmpty() ? titolo : titoloExport;
    // Title and column name are copied into the callback, while the table and the year in the
    // heading are those of the moment of export.
    m.righeExport = [foglio, numero](db::Table &t) { return RigheExportAcquisti(t, foglio, numero); };
}
