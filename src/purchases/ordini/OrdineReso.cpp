/*
 * Computes the editor's numbers, table names, package counts and return columns from tables and
 * Dati.ini alone. The two proposals only read; a number is taken when the document is saved.
 */
#include "purchases/ordini/OrdineReso.h"

#include "db/Table.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/IniFile.h"

#include <QDate>

#include <cmath>

namespace {

QString datiIni()
{
    return PathProgramma + QStringLiteral("Dati.ini");
}

} // namespace

QString TabellaRigheOrdine(int Modo)
{
    return Modo == 2 ? QStringLiteral("ARCART_R") : QStringLiteral("ARCART_O");
}

QString TestataOrdine(int Modo)
{
    return Modo == 2 ? QStringLiteral("ACQUISTI") : QStringLiteral("ORDINI");
}

int NumeroOrdineProposto(db::Database &db)
{
    // The NUMFAT tag of ORDINI runs from the highest number down.
    db::Table t(&db, QStringLiteral("ORDINI"), QStringLiteral("NUMFAT"));
    t.setReadOnly(true);
    t.open();
    t.first();
    if (t.eof())
        return 1;
    return int(std::trunc(t.fieldByName("NUMFAT").asFloat())) + 1;
}

int NumeroResoProposto()
{
    const plat::IniFile ini(datiIni());
    qint64 n = 0;
    // A missing key, or text that LeggiIntero rejects, counts as 0, so the first proposal is 1.
    if (!LeggiIntero(
            ini.readString(QStringLiteral("RESOMERCE"), QStringLiteral("NUMERO"), QStringLiteral("0")), n))
        n = 0;
    return int(n) + 1;
}

void ColliPeso::aggiungi(double quantita, double imballo, double pesoRiga)
{
    // Quantity and pack size are cut to whole numbers before dividing: 25 pieces in packs of 12
    // give ceil(2.08) = 3 packages. A pack size below 1 adds none. The weight uses the uncut
    // quantity.
    const double pacco = std::trunc(imballo);
    if (pacco > 0 && std::isfinite(quantita))
        colli += std::ceil(std::trunc(quantita) / pacco);
    peso += pesoRiga * quantita;
}

void ImballiMancanti(db::Database &db, db::Table &elementi)
{
    db::Table articoli(&db, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
    articoli.setReadOnly(true);
    articoli.open();
    // One scope covers all the rows, so an exception midway leaves before the commit.
    db::SaveScope salva(db, QStringLiteral("righe in modifica"));
    for (elementi.first(); !elementi.eof(); elementi.next()) {
        const double codice = elementi.fieldByName("CODICE").asFloat();
        // The range test comes before the search, so only codes between 0 and 30000 are converted
        // to int and looked up.
        if (!elementi.fieldByName("IMBALLO").isNull() || codice <= 0 || codice >= 30000 ||
            !TrovaCodice(articoli, QStringLiteral("CODICE"), int(codice)))
            continue;
        elementi.edit();
        elementi.fieldByName("IMBALLO").setFloat(articoli.fieldByName("IMBALLO").asFloat());
        elementi.post();
    }
    salva.commit();
}

// Needs a row already in edit state: it sets fields but calls neither `edit` nor `post`.
void CompletaTestataReso(db::Table &t)
{
    const QString data = t.fieldByName("DATAFAT").asString();
    t.fieldByName("NUMERO").setString(TestoNumero(t.fieldByName("NUMFAT").asFloat()));
    // The editor checked the date before the save.
    QDate d;
    if (ParseDataDoc(d, data))
        t.fieldByName("DRATA1").setDate(d);
    t.fieldByName("PRATA1").setFloat(t.fieldByName("TOTALE").asFloat());
    t.fieldByName("LRATA1").setBoolean(true);
    t.fieldByName("TIPODOC").setString(QStringLiteral("RESO MERCE"));
    if (t.fieldByName("ISACCONTI").asBoolean())
        t.fieldByName("SRATA1").setBoolean(false);
}
