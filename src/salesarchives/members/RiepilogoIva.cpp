#include "salesarchives/members/RiepilogoIva.h"

#include "db/Table.h"
#include "foundation/shared/Routines.h"

#include <QLocale>

RiepilogoIva RiepilogoIvaBanco(db::Database &database, const QString &da, const QString &a)
{
    RiepilogoIva slot;
    db::Table righe(&database, QStringLiteral("ARCART_D"));
    righe.setReadOnly(true);
    righe.open();
    const db::Field data = righe.fieldByName("DATAREG"), importo = righe.fieldByName("IMPORTO"),
                    iva = righe.fieldByName("IVA");
    for (righe.first(); !righe.eof(); righe.next()) {
        const QString chiave = DataToMyData(data.asString());
        if (chiave < da || chiave > a)
            continue;
        const double valore = importo.asFloat();
        if (valore == 0)
            continue;
        const double aliquota = iva.asFloat();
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
