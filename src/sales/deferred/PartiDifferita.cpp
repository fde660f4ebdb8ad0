/*
 * Describes the columns of the invoice's grids and turns the editor's rows and header into the
 * data of the printed page. Amount cells are computed by small functions that receive the row's
 * table, so they follow the row shown. The visitor of work lines lets totals include unsaved
 * typing without moving the editor's cursor.
 */
#include "sales/deferred/PartiDifferita.h"

#include "db/Table.h"
#include "foundation/shared/Iva.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "sales/deferred/FatturaDifferita.h"
#include "sales/deferred/StampaFattura.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/TestataLetta.h"
#include "sales/editor/TotaliTestata.h"

namespace {

// A null field shows a blank cell, while a stored zero is still formatted as a number.
QString testoImporto(db::Table &t, const char *col, int dec)
{
    const db::Field f = t.fieldByName(col);
    return f.isNull() ? QString() : FormatNumero(f.asFloat(), dec);
}

// Right-aligns from index da to the last column, so numeric columns must be kept together at the
// end.
void allineaDestra(std::vector<plat::GridColumn> &c, size_t da)
{
    for (size_t i = da; i < c.size(); ++i)
        c[i].align = Qt::AlignRight | Qt::AlignVCenter;
}

} // namespace

std::vector<plat::GridColumn> ColonneBolleDaFatturare()
{
    std::vector<plat::GridColumn> c(3);
    c[0] = ColonnaGriglia(QStringLiteral("NUMFAT"), QStringLiteral("DDT N°"), 70);
    c[1] = ColonnaGriglia(QStringLiteral("DATAFAT"), QStringLiteral("Data"), 90);
    c[2] = ColonnaGriglia(QStringLiteral("TOTALE"), QStringLiteral("Totale"), 90);
    // DecTot is read when the cell text is asked for, not when the column is built.
    c[2].text = [](db::Table &t) { return testoImporto(t, "TOTALE", DecTot); };
    c[2].align = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

std::vector<plat::GridColumn> ColonneDettaglioBolla()
{
    std::vector<plat::GridColumn> d(4);
    d[0] = ColonnaGriglia(QStringLiteral("CODEDUE"), QStringLiteral(" Codice"), 90);
    d[1] = ColonnaGriglia(QStringLiteral("DESCRIZION"), QStringLiteral("Descrizione"), 360);
    d[2] = ColonnaGriglia(QStringLiteral("QUANTITA"), QStringLiteral("Q.tà"), 60);
    d[3] = ColonnaGriglia(QStringLiteral("PREZZO"), QStringLiteral("Prezzo"), 80);
    d[3].text = [](db::Table &t) { return testoImporto(t, "PREZZO", DecDet); };
    allineaDestra(d, 2);
    return d;
}

std::vector<plat::GridColumn> ColonneBolleInFattura()
{
    std::vector<plat::GridColumn> cb(2);
    cb[0] = ColonnaGriglia(QStringLiteral("NUMFAT"), QStringLiteral("DDT N°"), 70);
    cb[1] = ColonnaGriglia(QStringLiteral("DATA"), QStringLiteral("Data"), 90);
    return cb;
}

std::vector<plat::GridColumn> ColonneVociDifferita()
{
    std::vector<plat::GridColumn> ce(7);
    ce[0] = ColonnaGriglia(QStringLiteral("DESCRIZION"), QStringLiteral("Descrizione"), 360);
    ce[1] = ColonnaGriglia(QStringLiteral("MISURA"), QStringLiteral("U.M. "), 40);
    ce[2] = ColonnaGriglia(QStringLiteral("QUANTITA"), QStringLiteral("Q.tà"), 60);
    ce[3] = ColonnaGriglia(QStringLiteral("PREZZO"), QStringLiteral("Prezzo"), 80);
    ce[3].text = [](db::Table &t) { return testoImporto(t, "PREZZO", DecDet); };
    ce[4] = ColonnaGriglia(QStringLiteral("SCONTO"), QStringLiteral("Sc."), 40);
    ce[5] = ColonnaGriglia(QString(), QStringLiteral("Importo"), 80);
    // The amount column has no field behind it, so there is nothing to type into.
    ce[5].readOnly = true;
    ce[5].text = [](db::Table &t) {
        // The cell uses the same ImportoVoce as the editor's totals, so the two agree; a quantity
        // of 0 gives no amount and a blank cell.
        const std::optional<double> a =
            ImportoVoce(t.fieldByName("QUANTITA").asFloat(), t.fieldByName("PREZZO").asFloat(),
                        t.fieldByName("SCONTO").asFloat(), DecDet);
        return a ? FormatNumero(*a, DecDet) : QString();
    };
    ce[6] = ColonnaGriglia(QStringLiteral("IVA"), QStringLiteral("IVA"), 40);
    // Called after both columns are assigned, since a later assignment would replace the column it
    // was given.
    LimitaScontoEIva(ce[4], ce[6]);
    allineaDestra(ce, 2);
    return ce;
}

// The separate reader leaves the cursor of elementi where the user has it. The visitor gets either
// table and must only read fields: moving the one it gets would break this loop or disturb the row
// being edited.
void PerOgniRigaInCorso(db::Database &db, db::Table &elementi, const std::function<void(db::Table &)> &visita)
{
    db::Table lettore(&db, elementi.tableName());
    lettore.open();
    for (lettore.first(); !lettore.eof(); lettore.next()) {
        // Equal bookmarks identify the same row in the two cursors. If a stored quantity of 2 is
        // being changed to 5, the visitor sees the 5.
        const bool inModifica =
            elementi.state() == db::Table::State::Edit && lettore.bookmark() == elementi.bookmark();
        visita(inModifica ? elementi : lettore);
    }
}

// The amount keeps its default here, because callers compute it in different ways.
RigaStampata RigaStampataDaRiga(db::Table &riga, const char *colonnaCodice)
{
    RigaStampata x;
    if (colonnaCodice)
        x.codice = riga.fieldByName(colonnaCodice).asString();
    x.descrizione = riga.fieldByName("DESCRIZION").asString();
    x.misura = riga.fieldByName("MISURA").asString();
    x.quantita = riga.fieldByName("QUANTITA").asFloat();
    x.prezzo = riga.fieldByName("PREZZO").asFloat();
    x.sconto = riga.fieldByName("SCONTO").asFloat();
    x.iva = riga.fieldByName("IVA").asFloat();
    return x;
}

void TestataStampaEditor(TestataStampa &t, db::Table &testata, const QString &cliente, const QString &numero,
                         const QString &suffisso, const QString &data, const QString &netto)
{
    // The header row is read first so that the texts shown in the editor replace whatever it put
    // in the same fields.
    LeggiTestataStampa(t, testata);
    t.cliente = cliente;
    t.numero = numero;
    t.suffisso = suffisso;
    t.data = data;
    t.netto = netto;
    // The VAT slots are copied as they stand, so the VAT summary must be recomputed before this
    // call.
    t.ivaAliquota = IvaAliquota;
    t.ivaImponibile = IvaImponibile;
    t.ivaImposta = IvaImposta;
}
