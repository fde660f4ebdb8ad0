#include "reports/statistiche/Statistiche.h"

#include "db/Table.h"
#include "foundation/shared/Routines.h"
#include "reports/statistiche/RigheFile.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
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
// lines of a document share date, customer and kind, so those are worked out once per change. A
// big file is read by a few readers side by side, each summing its run of lines apart; the runs'
// sums are added in file order.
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
    struct Lettore {
        std::unique_ptr<SommeArticoli> proprie; // a reader's own sums when there are several
        SommeArticoli *somme = nullptr;
        QByteArray ultimaData, ultimoCliente, ultimoTipo;
        bool dataDentro = false, clienteGiusto = false;
        double segnoTipo = 1.0;
    };
    std::vector<Lettore> lettori;
    const auto prepara = [&](size_t n) {
        lettori.resize(n);
        for (Lettore &l : lettori) {
            if (n > 1)
                l.proprie = std::make_unique<SommeArticoli>();
            l.somme = n > 1 ? l.proprie.get() : &s;
        }
    };
    const bool letto = righe::PerOgniRigaAFette(db, nome, colonne, prepara, [&](size_t k, const char *riga, const auto &c) {
        Lettore &l = lettori[k];
        if (!uguale(l.ultimaData, riga, *c[0])) {
            const QString chiave = DataToMyData(db::cell::text(riga, *c[0]));
            l.dataDentro = !(chiave < da || chiave > a);
        }
        if (!l.dataDentro)
            return;
        if (perCliente) {
            if (!uguale(l.ultimoCliente, riga, *c[1]))
                l.clienteGiusto = clienteRiga(db::cell::text(riga, *c[1])) == codice;
            if (!l.clienteGiusto)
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
        if (note && !uguale(l.ultimoTipo, riga, *c[6]))
            l.segnoTipo = db::cell::text(riga, *c[6]) == QLatin1String("N") ? -1.0 : 1.0;
        const double segno = note ? l.segnoTipo : 1.0;
        l.somme->quantita[n] += segno * q;
        l.somme->importo[n] += segno * v;
        l.somme->utile[n] += segno * u;
    });
    if (!letto)
        return false;
    for (const Lettore &l : lettori) {
        if (!l.proprie)
            continue;
        for (size_t n = 0; n < size_t(CodiciArticolo); ++n) {
            s.quantita[n] += l.proprie->quantita[n];
            s.importo[n] += l.proprie->importo[n];
            s.utile[n] += l.proprie->utile[n];
        }
    }
    return true;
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

// A text column holding a code of a few plain digits (the usual text), read from its bytes;
// false for anything else, which is read as text.
bool cifre(const db::CurrentRow &riga, const db::Field &colonna, qint64 &valore)
{
    if (colonna.type() != db::FieldType::Character)
        return false;
    QByteArrayView b = riga.bytes(colonna);
    while (!b.isEmpty() && b.front() == ' ')
        b = b.sliced(1);
    if (b.isEmpty() || b.size() > 15 || !std::all_of(b.begin(), b.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    valore = 0;
    for (const char c : b)
        valore = valore * 10 + (c - '0');
    return true;
}

// A float cell from an article's column: blank when it is blank or its text is no number.
void copiaNumero(db::Field f, const db::Field &da, const db::CurrentRow &riga)
{
    if (da.isNull()) {
        f.clear();
        return;
    }
    if (da.type() != db::FieldType::Character) {
        f.setFloat(da.asFloat());
        return;
    }
    if (qint64 v = 0; cifre(riga, da, v)) {
        f.setFloat(double(v));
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
    // A work table emptied and refilled in one save. No cursor keeps an order on it meanwhile,
    // so its orders are made once, when the grid first asks for one.
    db::Transaction tx(db, QStringLiteral("statistico vendite"));
    t5.emptyTable();
    db::Table art(&db, QStringLiteral("ARTICOLI"), QStringLiteral("DESCRIZION"));
    art.setReadOnly(true);
    art.open();
    const db::Field aCodice = art.fieldByName("CODICE"), aIva = art.fieldByName("IVA"),
                    aBarcode = art.fieldByName("BARCODE"), aCodedue = art.fieldByName("CODEDUE"),
                    aDescrizion = art.fieldByName("DESCRIZION"), aNumcat = art.fieldByName("NUMCAT"),
                    aNumfor = art.fieldByName("NUMFOR");
    db::Field barcode = t5.fieldByName("BARCODE"), codedue = t5.fieldByName("CODEDUE"),
                    articolo = t5.fieldByName("ARTICOLO"), quantita = t5.fieldByName("QUANTITA"),
                    incasso = t5.fieldByName("INCASSO"), utile = t5.fieldByName("UTILE"),
                    numcat = t5.fieldByName("NUMCAT"), numfor = t5.fieldByName("NUMFOR"), iva = t5.fieldByName("IVA");
    for (art.first(); !art.eof(); art.next()) {
        const db::CurrentRow riga = art.row();
        qint64 n = 0;
        if (!cifre(riga, aCodice, n) && !LeggiIntero(aCodice.asString(), n))
            continue;
        if (n < 0 || n >= 30000 || somme.quantita[size_t(n)] == 0)
            continue;
        const double aliquota = aIva.asFloat();
        t5.append();
        barcode.setString(aBarcode.asString());
        codedue.setString(aCodedue.asString());
        articolo.setString(aDescrizion.asString());
        quantita.setFloat(somme.quantita[size_t(n)]);
        incasso.setFloat(somme.importo[size_t(n)] + somme.importo[size_t(n)] * aliquota * 0.01);
        utile.setFloat(somme.utile[size_t(n)]);
        copiaNumero(numcat, aNumcat, riga);
        copiaNumero(numfor, aNumfor, riga);
        copiaNumero(iva, aIva, riga);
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
