/*
 * Sums the year's document headers by month and writes the result into the rows of SCADIVAA. Leggi
 * runs once per header table and adds to one shared Somme, so all four tables must be read before
 * the first row is written. CalcoloAnnuale then walks the schedule in NUM order, one row per
 * month, carrying a VAT credit from each month into the next. The rows must already exist: the
 * walk ends early if the table has fewer than twelve.
 */
#include "CalcoloIva.h"

#include "db/Table.h"

#include <array>

namespace {

struct Somme {
    // Indexed by month number, 1 to 12; element 0 stays unused.
    std::array<double, 13> impV{}, ivaV{}, impA{}, ivaA{};
    // The latest month with a document on either side, sales or purchases; 0 when the year has
    // none, and then all the months are blanked.
    int ultimoMese = 0;
};

void Leggi(db::Database &database, const QString &tabella, const QString &anno, bool acquisti, Somme &s)
{
    db::Table t(&database, tabella, QStringLiteral("NUMREG"));
    t.open();
    db::Field mydata = t.fieldByName("MYDATA"), imponibile = t.fieldByName("IMPONIBILE"),
              imposta = t.fieldByName("IMPOSTA");
    // Receipts are never subtracted, even if their table has a TIPO column. Where this is false,
    // the empty field below is not read.
    const bool conTipo = t.hasField(QStringLiteral("TIPO")) && tabella != QLatin1String("RICEVUTE");
    db::Field tipo = conTipo ? t.fieldByName("TIPO") : db::Field();
    const QString storno = acquisti ? QStringLiteral("R") : QStringLiteral("N");
    for (t.first(); !t.eof(); t.next()) {
        // MYDATA starts with the year and the month, as in 202403.
        const QString chiave = mydata.asString();
        if (chiave.left(4) != anno)
            continue;
        const int m = chiave.mid(4, 2).toInt();
        if (m < 1 || m > 12)
            continue; // no month to put it in
        const double segno = conTipo && tipo.asString() == storno ? -1.0 : 1.0;
        auto &imp = acquisti ? s.impA : s.impV;
        auto &iva = acquisti ? s.ivaA : s.ivaV;
        imp[m] += segno * imponibile.asFloat();
        iva[m] += segno * imposta.asFloat();
        s.ultimoMese = std::max(s.ultimoMese, m);
    }
}

void Importo(db::Table &t, const char *colonna, double valore, bool anche0 = false)
{
    // Clearing also wipes what an earlier calculation left in the column.
    if (valore != 0 || anche0)
        t.fieldByName(colonna).setFloat(valore);
    else
        t.fieldByName(colonna).clear();
}

} // namespace

void CalcoloAnnuale(db::Database &database, const QString &anno)
{
    Somme s;
    Leggi(database, QStringLiteral("VENDITE"), anno, false, s);
    Leggi(database, QStringLiteral("BANCO"), anno, false, s);
    Leggi(database, QStringLiteral("RICEVUTE"), anno, false, s);
    Leggi(database, QStringLiteral("ACQUISTI"), anno, true, s);

    db::Table t(&database, QStringLiteral("SCADIVAA"), QStringLiteral("NUM"));
    t.open();
    t.first();
    // The twelve months in one save.
    db::SaveScope salva(database, QStringLiteral("scadenzario IVA %1").arg(anno));
    // Only a negative balance is carried. With differences of -100, 30, 120 and 10, the balances
    // are -100, -70, 50 and 10: the 50 is not added to the fourth month.
    double precedente = 0;
    for (int m = 1; m <= 12 && !t.eof(); ++m, t.next()) {
        const QString mm = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        t.edit();
        t["DATAI"].setString(anno + mm + QStringLiteral("01"));
        t["DATAF"].setString(anno + mm + QStringLiteral("31"));
        // Months after the last document keep their dates but lose their amounts. A month without
        // documents before it is still worked out, so a credit passes through it.
        if (m > s.ultimoMese) {
            for (const char *c :
                 {"IMPONIB_A", "IMPOSTA_A", "IMPONIB_V", "IMPOSTA_V", "IMPOSTA_P", "IMPOSTA_T"})
                t[c].clear();
            t.post();
            continue;
        }
        // A month's VAT is shown only beside a taxable amount; the difference counts it all the same.
        Importo(t, "IMPONIB_A", s.impA[m]);
        Importo(t, "IMPOSTA_A", s.impA[m] != 0 ? s.ivaA[m] : 0.0);
        Importo(t, "IMPONIB_V", s.impV[m]);
        Importo(t, "IMPOSTA_V", s.impV[m] != 0 ? s.ivaV[m] : 0.0);
        // Above 0 it is VAT to pay, below 0 a credit.
        const double d = s.ivaV[m] - s.ivaA[m];
        Importo(t, "IMPOSTA_P", d);
        double saldo = d;
        if (m == 1) {
            Importo(t, "IMPOSTA_T", saldo, true);
        } else if (precedente < 0) {
            saldo = d + precedente; // the credit carried from the month before
            Importo(t, "IMPOSTA_T", saldo, true);
        } else {
            Importo(t, "IMPOSTA_T", saldo);
        }
        precedente = saldo;
        t.post();
    }
    salva.commit();
}
