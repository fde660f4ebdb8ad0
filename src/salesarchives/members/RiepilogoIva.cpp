#include "salesarchives/members/RiepilogoIva.h"

#include "db/Table.h"
#include "foundation/shared/Routines.h"

#include <QLocale>

#include <cstring>

namespace {

// The slot of a rate: the first four rates met get one each, any further one goes to "varie".
void aggiungi(RiepilogoIva &slot, double valore, double aliquota)
{
    SlotIva *s = &slot[4];
    for (int j = 0; j < 4; ++j) {
        if (slot[j].aliquota < 0 || slot[j].aliquota == aliquota) {
            s = &slot[j];
            break;
        }
    }
    if (s == &slot[4])
        s->aliquota = 99;
    else
        s->aliquota = aliquota;
    s->imponibile += valore;
    s->imposta += valore * aliquota * 0.01;
}

} // namespace

RiepilogoIva RiepilogoIvaBanco(db::Database &database, const QString &da, const QString &a)
{
    RiepilogoIva slot;
    db::Table righe(&database, QStringLiteral("ARCART_D"));
    righe.setReadOnly(true);
    righe.open();
    const db::Field data = righe.fieldByName("DATAREG"), importo = righe.fieldByName("IMPORTO"),
                    iva = righe.fieldByName("IVA");
    if (data.type() != db::FieldType::Character || !importo.def().isNumber() || !iva.def().isNumber()) {
        // A layout of its own: every cell read as the cursor reads it.
        for (righe.first(); !righe.eof(); righe.next()) {
            const QString chiave = DataToMyData(data.asString());
            if (chiave < da || chiave > a)
                continue;
            if (const double valore = importo.asFloat(); valore != 0)
                aggiungi(slot, valore, iva.asFloat());
        }
        return slot;
    }
    // The rows in file order straight from the table in memory, only the three cells decoded. The
    // lines of one sale share their date: the text of the last date and its verdict are kept.
    const db::DbfFile &file = righe.file();
    const db::FieldDef &fData = data.def(), &fImporto = importo.def(), &fIva = iva.def();
    const size_t larghezza = size_t(fData.width);
    QByteArray ultima;
    bool dentro = false;
    for (uint32_t r = 0, n = file.recordCount(); r < n; ++r) {
        const char *riga = file.record(r);
        if (riga[0] == '*')
            continue;
        const char *d = riga + fData.offset;
        if (size_t(ultima.size()) != larghezza || std::memcmp(ultima.constData(), d, larghezza) != 0) {
            ultima = QByteArray(d, qsizetype(larghezza));
            const QString chiave = DataToMyData(db::cell::text(riga, fData));
            dentro = chiave >= da && chiave <= a;
        }
        if (!dentro)
            continue;
        if (const double valore = db::cell::number(riga, fImporto); valore != 0)
            aggiungi(slot, valore, db::cell::number(riga, fIva));
    }
    return slot;
}

QString TestoAliquota(double aliquota)
{
    if (aliquota == 99)
        return QStringLiteral("varie");
    QString testo = TestoNumero(aliquota);
    testo.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return testo;
}
