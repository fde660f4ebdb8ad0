#include "reports/statistiche/Statistiche.h"

#include "db/Table.h"
#include "foundation/shared/Routines.h"
#include "reports/statistiche/RigheFile.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstring>

ChiaviPeriodo chiaviPeriodo(PeriodoStat p, const QString &anno, const QString &mese, const QString &dal,
                            const QString &al)
{
    switch (p) {
    case PeriodoStat::Qualsiasi:
        return {QStringLiteral("10000000"), QStringLiteral("30000000")};
    case PeriodoStat::AnnoCorrente:
        return {anno + QStringLiteral("0101"), anno + QStringLiteral("1231")};
    case PeriodoStat::MeseCorrente:
        return {anno + mese + QStringLiteral("01"), anno + mese + QStringLiteral("31")};
    case PeriodoStat::DalAl:
        break;
    }
    const QString da = MakeMyData(dal);
    return {da, MakeMyData(al)};
}

QString testoPeriodo(PeriodoStat p, const QString &anno, const QString &mese, const QString &dal,
                     const QString &al)
{
    switch (p) {
    case PeriodoStat::Qualsiasi:
        return {};
    case PeriodoStat::AnnoCorrente:
        return QStringLiteral("Anno ") + anno;
    case PeriodoStat::MeseCorrente:
        return QStringLiteral("Mese ") + mese + QLatin1Char('/') + anno;
    case PeriodoStat::DalAl:
        break;
    }
    return QStringLiteral("dal ") + dal + QStringLiteral(" al ") + al;
}

namespace {

// The line's customer: its NUMCLI as a whole number, 10000 when it is none.
int clienteRiga(const QString &numcli)
{
    qint64 n = 0;
    if (!LeggiIntero(numcli, n) || n < INT_MIN || n > INT_MAX)
        return 10000;
    return int(n);
}

// The sums read straight from the file; false when the table must be read through a cursor. The
// lines of a document share date, customer and kind, so those are worked out once per change.
bool sommaFile(db::Database &db, const QString &nome, bool tutti, bool conCliente, bool note, int codice,
               const QString &da, const QString &a, SommeArticoli &s)
{
    const bool perCliente = conCliente && !tutti;
    static constexpr std::array<righe::Colonna, 7> colonne = {{{"DATAREG", false},
                                                               {"NUMCLI", false},
                                                               {"CODICE", true},
                                                               {"QUANTITA", true},
                                                               {"IMPORTO", true},
                                                               {"PREZZOACQ", true},
                                                               {"TIPO", false}}};
    // The same bytes as last time: nothing to work out again.
    const auto uguale = [](QByteArray &ultimo, const char *riga, const db::FieldDef &f) {
        const char *p = riga + f.offset;
        if (ultimo.size() == f.width && std::memcmp(ultimo.constData(), p, size_t(f.width)) == 0)
            return true;
        ultimo = QByteArray(p, f.width);
        return false;
    };
    QByteArray ultimaData, ultimoCliente, ultimoTipo;
    bool dataDentro = false, clienteGiusto = false;
    double segnoTipo = 1.0;
    return righe::PerOgniRiga(db, nome, colonne, [&](const char *riga, const auto &c) {
        if (!uguale(ultimaData, riga, *c[0])) {
            const QString chiave = DataToMyData(db::cell::text(riga, *c[0]));
            dataDentro = !(chiave < da || chiave > a);
        }
        if (!dataDentro)
            return;
        if (perCliente) {
            if (!uguale(ultimoCliente, riga, *c[1]))
                clienteGiusto = clienteRiga(db::cell::text(riga, *c[1])) == codice;
            if (!clienteGiusto)
                return;
        }
        if (db::cell::isBlank(riga, *c[2]))
            return;
        const double cod = db::cell::number(riga, *c[2]);
        if (cod < 0 || cod >= 30000 || cod != std::floor(cod))
            return;
        const size_t n = size_t(cod);
        const double q = db::cell::number(riga, *c[3]), v = db::cell::number(riga, *c[4]);
        const double u = v - q * db::cell::number(riga, *c[5]);
        if (note && !uguale(ultimoTipo, riga, *c[6]))
            segnoTipo = db::cell::text(riga, *c[6]) == QLatin1String("N") ? -1.0 : 1.0;
        const double segno = note ? segnoTipo : 1.0;
        s.quantita[n] += segno * q;
        s.importo[n] += segno * v;
        s.utile[n] += segno * u;
    });
}

void sommaTabella(db::Database &db, const QString &nome, bool tutti, bool conCliente, bool note, int codice,
                  const QString &da, const QString &a, SommeArticoli &s)
{
    if (sommaFile(db, nome, tutti, conCliente, note, codice, da, a, s))
        return;
    db::Table t(&db, nome);
    t.setReadOnly(true);
    t.open();
    const db::Field fData = t.fieldByName("DATAREG"), fCli = t.fieldByName("NUMCLI"),
                    fCod = t.fieldByName("CODICE"), fQta = t.fieldByName("QUANTITA"),
                    fImp = t.fieldByName("IMPORTO"), fAcq = t.fieldByName("PREZZOACQ"),
                    fTipo = t.fieldByName("TIPO");
    for (t.first(); !t.eof(); t.next()) {
        const QString chiave = DataToMyData(fData.asString());
        if (chiave < da || chiave > a)
            continue;
        if (conCliente && !tutti && clienteRiga(fCli.asString()) != codice)
            continue;
        if (fCod.isNull())
            continue;
        const double c = fCod.asFloat();
        if (c < 0 || c >= 30000 || c != std::floor(c))
            continue;
        const int n = int(c);
        const double q = fQta.asFloat(), v = fImp.asFloat();
        const double u = v - q * fAcq.asFloat();
        const double segno = (note && fTipo.asString() == QLatin1String("N")) ? -1.0 : 1.0;
        s.quantita[n] += segno * q;
        s.importo[n] += segno * v;
        s.utile[n] += segno * u;
    }
}

// A float cell from an article's column: blank when it is blank or its text is no number.
void copiaNumero(db::Field f, const db::Field &da)
{
    if (da.isNull()) {
        f.clear();
        return;
    }
    if (da.type() != db::FieldType::Character) {
        f.setFloat(da.asFloat());
        return;
    }
    bool ok = false;
    const double v = da.asString().trimmed().toDouble(&ok);
    if (ok)
        f.setFloat(v);
    else
        f.clear();
}

} // namespace

SommeArticoli CalcVendite(db::Database &db, int codice, const QString &da, const QString &a, bool preventivi)
{
    SommeArticoli s;
    const bool tutti = codice == 0;
    if (tutti)
        sommaTabella(db, QStringLiteral("ARCART_D"), tutti, false, false, codice, da, a, s);
    sommaTabella(db, QStringLiteral("ARCART_V"), tutti, true, true, codice, da, a, s);
    sommaTabella(db, QStringLiteral("ARCART_B"), tutti, true, false, codice, da, a, s);
    if (preventivi)
        sommaTabella(db, QStringLiteral("ARCART_P"), tutti, true, false, codice, da, a, s);
    sommaTabella(db, QStringLiteral("ARCART_F"), tutti, true, false, codice, da, a, s);
    return s;
}

void CaricaTable5(db::Database &db, const SommeArticoli &somme)
{
    db::Table t5(&db, QStringLiteral("TABLE5"));
    t5.open();
    // A work table emptied and refilled in one save.
    db::Transaction tx(db, QStringLiteral("statistico vendite"));
    t5.emptyTable();
    db::Table art(&db, QStringLiteral("ARTICOLI"), QStringLiteral("DESCRIZION"));
    art.setReadOnly(true);
    art.open();
    for (art.first(); !art.eof(); art.next()) {
        qint64 n = 0;
        if (!LeggiIntero(art.fieldByName("CODICE").asString(), n) || n < 0 || n >= 30000)
            continue;
        if (somme.quantita[size_t(n)] == 0)
            continue;
        const double iva = art.fieldByName("IVA").asFloat();
        t5.append();
        t5.fieldByName("BARCODE").setString(art.fieldByName("BARCODE").asString());
        t5.fieldByName("CODEDUE").setString(art.fieldByName("CODEDUE").asString());
        t5.fieldByName("ARTICOLO").setString(art.fieldByName("DESCRIZION").asString());
        t5.fieldByName("QUANTITA").setFloat(somme.quantita[size_t(n)]);
        t5.fieldByName("INCASSO").setFloat(somme.importo[size_t(n)] + somme.importo[size_t(n)] * iva * 0.01);
        t5.fieldByName("UTILE").setFloat(somme.utile[size_t(n)]);
        copiaNumero(t5.fieldByName("NUMCAT"), art.fieldByName("NUMCAT"));
        copiaNumero(t5.fieldByName("NUMFOR"), art.fieldByName("NUMFOR"));
        copiaNumero(t5.fieldByName("IVA"), art.fieldByName("IVA"));
        t5.post();
    }
    tx.commit();
}

SommeCategorie VenditePerCategoria(db::Database &db)
{
    SommeCategorie s;
    db::Table t5(&db, QStringLiteral("TABLE5"));
    t5.setReadOnly(true);
    t5.open();
    for (t5.first(); !t5.eof(); t5.next()) {
        // A blank category reads as 0: the articles without one, which no category row shows.
        const double c = t5.fieldByName("NUMCAT").asFloat();
        if (c < 0 || c > 29999 || c != std::floor(c))
            continue;
        const double tot = t5.fieldByName("INCASSO").asFloat();
        const double imponibile = tot / (1 + t5.fieldByName("IVA").asFloat() * 0.01);
        s.imponibile[size_t(c)] += imponibile;
        s.imposta[size_t(c)] += tot - imponibile;
        s.totale[size_t(c)] += tot;
    }
    return s;
}
