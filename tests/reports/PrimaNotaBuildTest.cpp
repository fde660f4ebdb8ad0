// The cash journal of a period against an independent reading of the same tables by
// python3-dbfread, over a table of periods; and the cases whose money direction and wording matter.
#include "ReportsFixture.h"
#include "reports/primanota/CostruisciPrimaNota.h"

#include <QJsonArray>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Written from the rules of the journal, not from our code: every source table read whole, the
// movement's key against the period, one row per day of counter sales and receipts, paid instalments
// (the instalments in use are the first and those whose LRATA flag is set, each written with its
// own number over the count of those in use), credit notes out and
// returns in for every instalment, down payments, the four manual journals and the two summary rows.
const char *Oracolo = R"PY(
import sys, os, json
from dbfread import DBF
dati, da, al, buoni = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == '1'
def tab(n):
    return DBF(os.path.join(dati, n + '.DBF'), encoding='cp1252', ignore_missing_memofile=True)
def mk(t):
    d, m, y = t.split('/')
    k = '%04d%02d%02d' % (int(y), int(m), int(d))
    return '20' + k[2:] if k[:2] in ('19', '00') else k
start, end = mk(da), mk(al)
if start > end:
    da, start = al, end
if int(end[:4]) - int(start[:4]) > 3:
    print(json.dumps({'refused': True})); sys.exit(0)
rows, bf, per = [], [[0.0, 0.0] for _ in range(4)], [[0.0, 0.0] for _ in range(4)]
def add(data, desc, key, amounts):
    cols = [None] * 8
    for (acc, d), v in amounts.items():
        cols[acc * 2 + d] = v
    rows.append({'DATA': data, 'DESCRIZION': desc[:70], 'MYDATA': key, 'cols': cols})
def mov(data, key, amt, acc, d, desc):
    if key < start:
        bf[acc][d] += amt
    elif key <= end:
        add(data, desc, key, {(acc, d): amt}); per[acc][d] += amt
def daily(name, text):
    days = {}
    for r in tab(name):
        k, a, tot = r['MYDATA'], 1 if r['ISBANCA'] else 0, r['TOTALE'] or 0.0
        if k < start:
            bf[a][0] += tot
        elif k <= end:
            days.setdefault((int(k[:4]), int(k[4:6]), int(k[6:8])), [0.0, 0.0])[a] += tot
    for (y, m, d) in sorted(days):
        cash, bank = days[(y, m, d)]
        if cash == 0 and bank == 0:
            continue
        am = {}
        if cash != 0: am[(0, 0)] = cash
        if bank != 0: am[(1, 0)] = bank
        data = '%02d/%02d/%04d' % (d, m, y)
        add(data, text, mk(data), am); per[0][0] += cash; per[1][0] += bank
def num(v):
    return str(int(v)) if v == int(v) else repr(v)
def instalments(name, sales):
    for r in tab(name):
        rev = r['TIPO'] == ('N' if sales else 'R')
        d = 0 if sales != rev else 1
        acc = 1 if r['ISBANCA'] else 0
        used = [1] + [k for k in (2, 3, 4) if r['LRATA%d' % k]]
        who = ' (' + (r['CLIENTE'] if sales else r['FORNITORE']) + ')'
        nf = num(r['NUMFAT']) + ((r['SUFFISSO'] or '') if sales else '')
        for k in used:
            if not r['SRATA%d' % k]:
                continue
            dt = r['DRATA%d' % k]
            text = dt.strftime('%d/%m/%Y') if dt else ''
            key = dt.strftime('%Y%m%d') if dt else '10000000'
            amt = r['PRATA%d' % k] or 0.0
            if rev and k == 1:
                desc = ("Nota d'Accredito N° " + nf if sales else 'Reso Merce N° ' + num(r['NUMFAT'])) + who
                mov(text, key, amt, acc, d, desc); continue
            if not dt:
                continue
            ref = '] rel. Fatt. N° ' + nf if sales else '] rel. Fattura N° ' + r['NUMERO']
            mov(text, key, amt, acc, d, r['PAGAMENTO'] + ' [%d/%d' % (k, len(used)) + ref + who)
def deposits(customers):
    for r in tab('ACCONTI'):
        if bool(r['ISCLIENTE']) != customers or not r['ACCONTO']:
            continue
        mov(r['DATA'], r['MYDATA'], r['ACCONTO'], 1 if r['ISBANCA'] else 0, 0 if customers else 1,
            r['COMMENTO'] + ' (' + r['CLIENTE'] + ')')
daily('BANCO', 'Incasso con Vendite al Banco')
daily('RICEVUTE', 'Incasso con Buoni di Consegna' if buoni else 'Incasso con Ricevute Fiscali')
instalments('VENDITE', True); deposits(True); instalments('ACQUISTI', False); deposits(False)
for n in range(4):
    for r in tab('BANK%d' % n):
        i, o, k = r['IMPORTOI'] or 0.0, r['IMPORTOU'] or 0.0, r['MYDATA']
        if k < start:
            bf[n][0] += i; bf[n][1] += o
        elif k <= end:
            am = {}
            if i != 0: am[(n, 0)] = i
            if o != 0: am[(n, 1)] = o
            add(r['DATA'], r['DESCRIZION'], k, am); per[n][0] += i; per[n][1] += o
add('', 'PARZIALI PRIMA DEL ' + da, '10000000', {(a, d): bf[a][d] for a in range(4) for d in range(2)})
add('', 'PARZIALI DAL ' + da + ' AL ' + al, '30000000', {(a, d): per[a][d] for a in range(4) for d in range(2)})
rows.sort(key=lambda r: r['MYDATA'])
names = ['BANK0E', 'BANK0U', 'BANK1E', 'BANK1U', 'BANK2E', 'BANK2U', 'BANK3E', 'BANK3U']
got = sorted(tab('PRIMANOT'), key=lambda r: r['MYDATA'])
bad = []
if len(got) != len(rows):
    bad.append('rows: %d, expected %d' % (len(got), len(rows)))
for i, (g, e) in enumerate(zip(got, rows)):
    for c in ('DATA', 'DESCRIZION', 'MYDATA'):
        if (g[c] or '') != e[c]:
            bad.append('row %d %s: %r, expected %r' % (i, c, g[c], e[c]))
    for c, v in zip(names, e['cols']):
        w = g[c]
        if (v is None) != (w is None) or (v is not None and abs(v - w) > 1e-6):
            bad.append('row %d %s (%s): %r, expected %r' % (i, c, e['DESCRIZION'], w, v))
saldi = [bf[a][0] + per[a][0] - per[a][1] - bf[a][1] for a in range(4)]
print(json.dumps({'refused': False, 'rows': len(rows), 'bad': bad, 'saldi': saldi}))
)PY";

// Each test starts from the rows dati() writes. A test builds PRIMANOT through FDB->Database, then
// runs the Python reader over the same DBF files, so the build has to come first: the reader
// compares what it works out from the sources with the PRIMANOT it finds on disk.
class PrimaNotaBuild : public ReportsFixture {
  protected:
    void SetUp() override
    {
        // The base setup runs first because dati() writes its rows through FDB->Database.
        ReportsFixture::SetUp();
        dati();
    }

    // Stores one sale with its instalments. Only the slots listed in rate are written, so a sale
    // given 1, 2 and 4 leaves slot 3 untouched and out of the count in use. TIPO "N" makes it a
    // credit note, which turns the money direction round. The suffix is fixed at "/A", which is
    // why the expected texts read "N° 1/A".
    void vendita(int numfat, const QString &tipo, const QString &cliente, bool banca,
                 const QString &pagamento,
                 std::initializer_list<std::tuple<int, bool, bool, QString, double>> rate)
    {
        db::Table t(&FDB->Database, QStringLiteral("VENDITE"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(++numreg);
        t["NUMFAT"].setInteger(numfat);
        t["SUFFISSO"].setString(QStringLiteral("/A"));
        t["TIPO"].setString(tipo);
        t["CLIENTE"].setString(cliente);
        t["PAGAMENTO"].setString(pagamento);
        t["ISBANCA"].setBoolean(banca);
        rateDi(t, rate);
        t.post();
    }
    // The purchase counterpart of vendita(), where TIPO "R" marks a return. Two numbers are stored
    // because the journal uses both: the first instalment of a return is worded with NUMFAT, as in
    // "Reso Merce N° 12", while the other rows cite NUMERO, as in "rel. Fattura N° RS-2".
    void acquisto(int numfat, const QString &tipo, const QString &numero, bool banca,
                  std::initializer_list<std::tuple<int, bool, bool, QString, double>> rate)
    {
        db::Table t(&FDB->Database, QStringLiteral("ACQUISTI"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(++numreg);
        t["NUMFAT"].setInteger(numfat);
        t["TIPO"].setString(tipo);
        t["NUMERO"].setString(numero);
        t["FORNITORE"].setString(QStringLiteral("Ferramenta Bassi"));
        t["PAGAMENTO"].setString(QStringLiteral("Bonifico 30/60"));
        t["ISBANCA"].setBoolean(banca);
        rateDi(t, rate);
        t.post();
    }
    // Each instalment: slot k, LRATA, SRATA, date ("" = none), amount.
    static void rateDi(db::Table &t, std::initializer_list<std::tuple<int, bool, bool, QString, double>> rate)
    {
        for (const auto &[k, in_uso, pagata, data, importo] : rate) {
            t[QStringLiteral("LRATA%1").arg(k)].setBoolean(in_uso);
            t[QStringLiteral("SRATA%1").arg(k)].setBoolean(pagata);
            // An empty text leaves DRATA unwritten, and the outcome then depends on the slot. The
            // first instalment of a credit note or return gets the key 10000000, earlier than any
            // period used here, and so is brought forward; any other paid instalment without a
            // date gives no movement at all.
            if (!data.isEmpty())
                t[QStringLiteral("DRATA%1").arg(k)].setDate(
                    QDate::fromString(data, QStringLiteral("dd/MM/yyyy")));
            t[QStringLiteral("PRATA%1").arg(k)].setFloat(importo);
        }
    }
    // Serves both BANCO and RICEVUTE, which share these columns. MYDATA is the key compared with
    // the period, so it must be derived from the same date as DATA; ISBANCA decides whether the
    // total goes to account 1 or account 0.
    void incasso(const QString &tabella, const QString &data, double totale, bool banca)
    {
        riga(tabella, {{"NUMREG", ++numreg},
                       {"DATA", data},
                       {"MYDATA", chiave(data)},
                       {"TOTALE", totale},
                       {"ISBANCA", banca}});
    }
    // conto picks both the source table, BANK0 to BANK3, and the pair of journal columns the entry
    // ends in.
    void manuale(int conto, const QString &data, const QString &descr, double in, double out)
    {
        db::Table t(&FDB->Database, QStringLiteral("BANK%1").arg(conto));
        t.open();
        t.append();
        t["DESCRIZION"].setString(descr);
        t["DATA"].setString(data);
        // A zero amount is not written at all. The journal row must then have an empty cell on
        // that side, not a 0, and the Python reader makes that distinction when it compares.
        if (in != 0)
            t["IMPORTOI"].setFloat(in);
        if (out != 0)
            t["IMPORTOU"].setFloat(out);
        t["MYDATA"].setString(chiave(data));
        t.post();
    }
    // cliente sets the direction: a customer's deposit is money in, a supplier's is money out.
    // CLIENTE holds the same name in both cases, and the description is COMMENTO followed by that
    // name in brackets.
    void acconto(const QString &data, double importo, bool cliente, bool banca, const QString &commento)
    {
        riga(QStringLiteral("ACCONTI"), {{"NUMREG", ++numreg},
                                         {"DATA", data},
                                         {"MYDATA", chiave(data)},
                                         {"ACCONTO", importo},
                                         {"ISCLIENTE", cliente},
                                         {"ISBANCA", banca},
                                         {"COMMENTO", commento},
                                         {"CLIENTE", QStringLiteral("Rossi Mario")}});
    }

    // Two years of a small shop.
    void dati()
    {
        // Counter sales: three on one day (two cash, one bank), others around the year end.
        incasso(QStringLiteral("BANCO"), QStringLiteral("10/03/2026"), 12.5, false);
        incasso(QStringLiteral("BANCO"), QStringLiteral("10/03/2026"), 7.25, false);
        incasso(QStringLiteral("BANCO"), QStringLiteral("10/03/2026"), 30, true);
        incasso(QStringLiteral("BANCO"), QStringLiteral("31/12/2025"), 99.99, false);
        incasso(QStringLiteral("BANCO"), QStringLiteral("02/01/2026"), 45, true);
        incasso(QStringLiteral("BANCO"), QStringLiteral("15/05/2025"), 10, false);
        // A leap day, which falls inside the 2024 period and the four-year one and is brought
        // forward in the periods that start later.
        incasso(QStringLiteral("BANCO"), QStringLiteral("29/02/2024"), 5, false);
        // Same day as the three counter sales, yet it must stay a row of its own: days are added
        // up per source table, so this 20 does not join their cash total.
        incasso(QStringLiteral("RICEVUTE"), QStringLiteral("10/03/2026"), 20, false);
        incasso(QStringLiteral("RICEVUTE"), QStringLiteral("30/11/2025"), 80, true);

        // 56 characters by itself, so that with the instalment number, the invoice reference and
        // the long customer name of sale 6 the description goes past the 70 characters the journal
        // keeps.
        const QString lungo = QStringLiteral("Ricevuta bancaria 30/60/90 giorni data fattura fine mese");
        vendita(1, QStringLiteral("F"), QStringLiteral("Bianchi Srl"), false,
                QStringLiteral("Rimessa Diretta"),
                {{1, true, false, QStringLiteral("31/01/2026"), 100},
                 {2, true, true, QStringLiteral("28/02/2026"), 100},
                 {3, true, false, QStringLiteral("31/03/2026"), 100.5}});
        // Instalments 1, 2 and 4 in use: the fourth, paid, keeps its own number over three.
        vendita(2, QStringLiteral("F"), QStringLiteral("Verdi Giuseppe"), true, QStringLiteral("RiBa"),
                {{1, true, true, QStringLiteral("15/01/2026"), 50},
                 {2, true, false, QStringLiteral("15/02/2026"), 50},
                 {4, true, true, QStringLiteral("15/04/2026"), 60}});
        // A paid credit note with no date: brought forward whatever the period.
        vendita(3, QStringLiteral("N"), QStringLiteral("Neri Anna"), false, QStringLiteral("Rimessa Diretta"),
                {{1, true, true, QString(), 40}});
        // A credit note whose second instalment only is paid: money out.
        vendita(4, QStringLiteral("N"), QStringLiteral("Neri Anna"), true, QStringLiteral("Rimessa Diretta"),
                {{1, true, false, QStringLiteral("01/03/2026"), 25},
                 {2, true, true, QStringLiteral("05/03/2026"), 26}});
        // Paid in December, so this 15 is a row of the journal when the period starts on
        // 01/12/2025 and part of the cash brought forward out when it starts in 2026.
        vendita(5, QStringLiteral("N"), QStringLiteral("Gialli Spa"), false, QStringLiteral("Contanti"),
                {{1, true, true, QStringLiteral("20/12/2025"), 15}});
        vendita(6, QStringLiteral("F"),
                QStringLiteral("Società Cooperativa Agricola dei Produttori Riuniti della Valle"), false,
                lungo, {{1, true, true, QStringLiteral("05/01/2026"), 1234.56}});
        // TIPO "S" is neither "N" nor "R" and follows the invoice rules. Both instalments are in
        // use and paid, but the second has no date: the first is written as [1/2] and only 300 of
        // the 600 reaches the journal.
        vendita(7, QStringLiteral("S"), QStringLiteral("Bianchi Srl"), false,
                QStringLiteral("Rimessa Diretta"),
                {{1, true, true, QStringLiteral("10/10/2025"), 300}, {2, true, true, QString(), 300}});
        vendita(8, QStringLiteral("F"), QStringLiteral("Rossi Mario"), true, QStringLiteral("Bonifico"),
                {{1, true, true, QStringLiteral("03/06/2024"), 70}});

        acconto(QStringLiteral("01/12/2025"), 150, true, false, QStringLiteral("Contanti"));
        acconto(QStringLiteral("12/03/2026"), 200, true, true, QStringLiteral("Assegno"));
        // A deposit of zero must give no row; the wording test looks for "Nulla" and expects not
        // to find it.
        acconto(QStringLiteral("12/03/2026"), 0, false, false, QStringLiteral("Nulla"));
        acconto(QStringLiteral("13/03/2026"), 75, false, true, QStringLiteral("Bonifico"));

        acquisto(11, QStringLiteral("A"), QStringLiteral("FA-778"), true,
                 {{1, true, true, QStringLiteral("31/01/2026"), 400},
                  {2, true, true, QStringLiteral("28/02/2026"), 400}});
        // Returns: the first instalment collected, and one whose second instalment is: both money in.
        acquisto(12, QStringLiteral("R"), QStringLiteral("RS-1"), false,
                 {{1, true, true, QStringLiteral("04/02/2026"), 33}});
        acquisto(13, QStringLiteral("R"), QStringLiteral("RS-2"), false,
                 {{1, true, false, QStringLiteral("04/02/2026"), 10},
                  {2, true, true, QStringLiteral("06/02/2026"), 11}});
        acquisto(14, QStringLiteral("A"), QStringLiteral("FA-900"), false,
                 {{1, true, true, QStringLiteral("28/12/2025"), 120}});

        // Moving 500 from cash to bank takes two entries, one in each account's own table: here
        // money out of account 0, on the next line money in to account 1.
        manuale(0, QStringLiteral("10/03/2026"), QStringLiteral("Versamento in banca"), 0, 500);
        manuale(1, QStringLiteral("10/03/2026"), QStringLiteral("Versamento contanti"), 500, 0);
        // This one entry meets the period in three ways: brought forward when the start is in 2026
        // or on 01/12/2025, a row of the journal when the period runs from 2023, and ignored for
        // 2024 because it comes after the end.
        manuale(1, QStringLiteral("01/01/2025"), QStringLiteral("Saldo iniziale"), 10000, 0);
        manuale(2, QStringLiteral("11/03/2026"), QStringLiteral("Conto deposito"), 42, 0);
        manuale(3, QStringLiteral("14/03/2026"), QStringLiteral("Affitto e rimborso"), 80, 650);
    }

    // Runs the Python reader over the test's data folder and returns its JSON. The closing "0"
    // selects the "Ricevute Fiscali" wording and has to match the false given as last argument to
    // BuildPrimaNota. A refused period returns "refused" alone, without "bad" or "saldi".
    QJsonObject oracolo(const QString &da, const QString &al)
    {
        return pythonJson(QString::fromUtf8(Oracolo), {dir.dati(), da, al, QStringLiteral("0")});
    }

    // Shared by the sales, purchases, takings and deposits, so a registration number is not
    // repeated across those tables. It is raised before use, which makes the first one 1, and each
    // test begins again with a new fixture object.
    int numreg = 0;
};

// Two checks are made for each period: the stored rows, compared one by one inside the Python
// script, and the balances returned by the build, compared here. In the reversed period the start
// becomes 10/03/2026, so the summary texts carry that date twice.
TEST_F(PrimaNotaBuild, AgreesWithAnIndependentReadingOverATableOfPeriods)
{
    struct Caso {
        const char *da, *al;
    } casi[] = {
        {"01/01/2026", "31/12/2026"}, // a whole year
        {"01/12/2025", "31/01/2026"}, // over the year end
        {"10/03/2026", "10/03/2026"}, // one day
        {"01/01/2023", "31/12/2026"}, // four calendar years, the most there can be
        {"20/03/2026", "10/03/2026"}, // start after the end: the single end day
        {"01/01/2027", "31/01/2027"}, // nothing in it
        {"01/01/2024", "31/12/2024"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.da) + " - " + c.al);
        const EsitoPrimaNota e =
            BuildPrimaNota(FDB->Database, QString::fromLatin1(c.da), QString::fromLatin1(c.al), false);
        ASSERT_TRUE(e.costruita);
        const QJsonObject o = oracolo(QString::fromLatin1(c.da), QString::fromLatin1(c.al));
        // Must come before the loop on "bad". A refused answer has no such list, and the loop
        // would run zero times and report nothing.
        ASSERT_FALSE(o.value(QStringLiteral("refused")).toBool());
        for (const QJsonValue &b : o.value(QStringLiteral("bad")).toArray())
            ADD_FAILURE() << b.toString().toStdString();
        const QJsonArray saldi = o.value(QStringLiteral("saldi")).toArray();
        // A balance is what was brought forward in, plus the period's money in, less the period's
        // money out, less what was brought forward out. Account 2 is included too. The tolerance
        // absorbs the rounding of sums added in a different order.
        for (int conto = 0; conto < 4; ++conto)
            EXPECT_NEAR(e.saldo(conto), saldi.at(conto).toDouble(), 1e-6) << "account " << conto;
    }
}

// The limit counts calendar years, not elapsed time. From 31/12/2022 to 01/01/2026 is little more
// than three years, but 2026 - 2022 is 4 and the most allowed is 3; the period from 01/01/2023 to
// 31/12/2026 gives 3 and is accepted.
TEST_F(PrimaNotaBuild, APeriodOverFourYearsIsRefusedAndTheJournalKept)
{
    // Leaves a journal in place, so that there is something the refused build could have emptied.
    BuildPrimaNota(FDB->Database, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"), false);
    db::Table t(&FDB->Database, QStringLiteral("PRIMANOT"));
    t.open();
    const int prima = t.recordCount();
    // The message has to be announced before the build that raises it.
    dialogs.expectError(QStringLiteral("L'intervallo massimo è 4 anni"));
    const EsitoPrimaNota e =
        BuildPrimaNota(FDB->Database, QStringLiteral("31/12/2022"), QStringLiteral("01/01/2026"), false);
    EXPECT_FALSE(e.costruita);
    dialogs.checkAllUsed();
    // The table was opened before the refused build, so it is read again before its rows are
    // counted.
    t.refresh();
    EXPECT_EQ(t.recordCount(), prima);
    EXPECT_TRUE(oracolo(QStringLiteral("31/12/2022"), QStringLiteral("01/01/2026"))
                    .value(QStringLiteral("refused"))
                    .toBool());
}

// The rows a shop owner reads, by description, in journal order.
struct Riga {
    QString data, descr;
    // Indexed as account * 2 + direction, with 0 for money in and 1 for money out: colonne[3] is
    // money out of account 1, colonne[6] money in to account 3.
    double colonne[8];
    // Kept beside the amounts because a double cannot tell an empty cell from a stored zero, and
    // the journal uses both.
    bool vuota[8];
};
std::vector<Riga> righe(db::Database &database)
{
    std::vector<Riga> out;
    // Read in MYDATA order, which puts the summary rows at the two ends: their keys, 10000000 and
    // 30000000, lie before and after those of the dated movements.
    db::Table t(&database, QStringLiteral("PRIMANOT"), QStringLiteral("MYDATA"));
    t.open();
    static const char *nomi[8] = {"BANK0E", "BANK0U", "BANK1E", "BANK1U",
                                  "BANK2E", "BANK2U", "BANK3E", "BANK3U"};
    for (t.first(); !t.eof(); t.next()) {
        Riga r{t["DATA"].asString(), t["DESCRIZION"].asString(), {}, {}};
        for (int i = 0; i < 8; ++i) {
            r.colonne[i] = t[nomi[i]].asFloat();
            r.vuota[i] = t[nomi[i]].isNull();
        }
        out.push_back(r);
    }
    return out;
}
// Returns the first row whose description begins with inizio, or null when there is none, so
// callers check the result before using it. The pointer refers into rr and lasts only while that
// vector is left unchanged.
const Riga *trova(const std::vector<Riga> &rr, const QString &inizio)
{
    for (const Riga &r : rr)
        if (r.descr.startsWith(inizio))
            return &r;
    return nullptr;
}

TEST_F(PrimaNotaBuild, RowsCarryTheDirectionAndWordingOfEachMovement)
{
    const EsitoPrimaNota e =
        BuildPrimaNota(FDB->Database, QStringLiteral("01/01/2026"), QStringLiteral("30/04/2026"), false);
    const std::vector<Riga> rr = righe(FDB->Database);
    ASSERT_GE(rr.size(), 2u);
    EXPECT_EQ(rr.front().descr, QStringLiteral("PARZIALI PRIMA DEL 01/01/2026"));
    EXPECT_TRUE(rr.front().data.isEmpty());
    EXPECT_EQ(rr.back().descr, QStringLiteral("PARZIALI DAL 01/01/2026 AL 30/04/2026"));
    // The summary rows fill all eight columns even where the sum is zero, unlike movement rows,
    // which leave the unused ones empty.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(rr.front().vuota[i] || rr.back().vuota[i]) << "summary column " << i;

    // One row for the day of three counter sales: cash and bank side by side.
    const Riga *banco = nullptr;
    // trova() will not do here: it would stop at the counter sales of 02/01/2026, which carry the
    // same description. The date has to match as well.
    for (const Riga &r : rr)
        if (r.descr == QStringLiteral("Incasso con Vendite al Banco") &&
            r.data == QStringLiteral("10/03/2026"))
            banco = &r;
    ASSERT_TRUE(banco);
    // 12.5 + 7.25 from the two cash sales of the day; the bank sale of 30 stays apart in the next
    // check.
    EXPECT_DOUBLE_EQ(banco->colonne[0], 19.75);
    EXPECT_DOUBLE_EQ(banco->colonne[2], 30);

    // Sale 1 has three instalments in use and only the second paid, hence [2/3]; the unpaid first
    // and third give no row.
    const Riga *seconda = trova(rr, QStringLiteral("Rimessa Diretta [2/3] rel. Fatt. N° 1/A (Bianchi Srl)"));
    ASSERT_TRUE(seconda);
    EXPECT_DOUBLE_EQ(seconda->colonne[0], 100);
    EXPECT_TRUE(seconda->vuota[1]);

    // After a gap in the instalments in use, the paid fourth one is written with its own number,
    // as the instalment list shows it: 4 of 3 in use.
    const Riga *quarta = trova(rr, QStringLiteral("RiBa [4/3] rel. Fatt. N° 2/A (Verdi Giuseppe)"));
    ASSERT_TRUE(quarta);
    EXPECT_EQ(quarta->data, QStringLiteral("15/04/2026"));
    EXPECT_DOUBLE_EQ(quarta->colonne[2], 60);

    // A credit note paid in its second instalment is money out; a return collected in its second
    // instalment is money in.
    const Riga *nota = trova(rr, QStringLiteral("Rimessa Diretta [2/2] rel. Fatt. N° 4/A (Neri Anna)"));
    ASSERT_TRUE(nota);
    // Column 3 is account 1, money out: ISBANCA picks the account, TIPO "N" the direction.
    EXPECT_DOUBLE_EQ(nota->colonne[3], 26);
    EXPECT_TRUE(nota->vuota[2]);
    const Riga *reso =
        trova(rr, QStringLiteral("Bonifico 30/60 [2/2] rel. Fattura N° RS-2 (Ferramenta Bassi)"));
    ASSERT_TRUE(reso);
    EXPECT_DOUBLE_EQ(reso->colonne[0], 11);
    EXPECT_TRUE(reso->vuota[1]);
    // Return 12 is paid in its first instalment, so it has the goods-return wording with no [k/n]
    // part, while return 13 above, paid in its second, is worded like an ordinary purchase
    // instalment.
    const Riga *reso1 = trova(rr, QStringLiteral("Reso Merce N° 12 (Ferramenta Bassi)"));
    ASSERT_TRUE(reso1);
    EXPECT_DOUBLE_EQ(reso1->colonne[0], 33);

    // The long description is cut to its column.
    const Riga *lunga = trova(rr, QStringLiteral("Ricevuta bancaria 30/60/90"));
    ASSERT_TRUE(lunga);
    EXPECT_EQ(lunga->descr.size(), 70);

    // A manual entry with both amounts is one row; account 2 is written but has no panel.
    const Riga *affitto = trova(rr, QStringLiteral("Affitto e rimborso"));
    ASSERT_TRUE(affitto);
    EXPECT_DOUBLE_EQ(affitto->colonne[6], 80);
    EXPECT_DOUBLE_EQ(affitto->colonne[7], 650);
    EXPECT_TRUE(trova(rr, QStringLiteral("Conto deposito")));
    EXPECT_TRUE(trova(rr, QStringLiteral("Nulla")) == nullptr);

    // The undated paid credit note is in the cash brought forward out, with December's credit
    // note and purchase.
    EXPECT_DOUBLE_EQ(e.riporto[0][1], 40 + 15 + 120);
}

// Deleted rows of every source are left out, wherever they sit among the live ones.
TEST_F(PrimaNotaBuild, DeletedRowsOfTheSourcesAreLeftOut)
{
    // The first, a middle and the last row of each table; a manual journal emptied of its only row.
    for (const char *tabella : {"BANCO", "VENDITE", "ACQUISTI", "ACCONTI", "BANK1", "BANK2"}) {
        db::Table t(&FDB->Database, QString::fromLatin1(tabella));
        t.open();
        // The rows are chosen first and deleted afterwards, so that deletions do not disturb the
        // walk or the count in n.
        std::vector<db::Bookmark> via;
        int n = 0;
        for (t.first(); !t.eof(); t.next(), ++n)
            if (n == 0 || n == 2)
                via.push_back(t.bookmark());
        t.last();
        via.push_back(t.bookmark());
        // The last row can also be the first or the third, as in BANK2 with its single entry.
        // Sorting and dropping equal bookmarks keeps a row from being deleted twice.
        std::sort(via.begin(), via.end());
        via.erase(std::unique(via.begin(), via.end()), via.end());
        for (db::Bookmark b : via) {
            t.gotoBookmark(b);
            t.deleteRecord();
        }
    }
    // With the two starts, December's deleted rows are tested both as amounts brought forward and
    // as rows of the period.
    for (const char *periodo : {"01/01/2026", "01/12/2025"}) {
        SCOPED_TRACE(periodo);
        const EsitoPrimaNota e =
            BuildPrimaNota(FDB->Database, QString::fromLatin1(periodo), QStringLiteral("31/12/2026"), false);
        ASSERT_TRUE(e.costruita);
        // dbfread passes over deleted records when it walks a table, so the expected journal is
        // worked out from the remaining rows alone.
        const QJsonObject o = oracolo(QString::fromLatin1(periodo), QStringLiteral("31/12/2026"));
        for (const QJsonValue &b : o.value(QStringLiteral("bad")).toArray())
            ADD_FAILURE() << b.toString().toStdString();
        const QJsonArray saldi = o.value(QStringLiteral("saldi")).toArray();
        for (int conto = 0; conto < 4; ++conto)
            EXPECT_NEAR(e.saldo(conto), saldi.at(conto).toDouble(), 1e-6) << "account " << conto;
    }
}

// Columns of another kind than ours (an older layout keeping the instalment dates as
// "dd/mm/yyyy" texts and the amounts and flags as texts) give the same journal, row for row.
TEST_F(PrimaNotaBuild, SourceColumnsOfAnotherKindGiveTheSameJournal)
{
    const QString da = QStringLiteral("01/12/2025"), al = QStringLiteral("30/04/2026");
    ASSERT_TRUE(BuildPrimaNota(FDB->Database, da, al, false).costruita);
    // Turns the whole journal into one line of text per row, over every field. Empty cells are
    // written as "<null>", so that a cell changing from empty to zero shows up as a difference.
    const auto leggi = [&] {
        QStringList out;
        db::Table t(&FDB->Database, QStringLiteral("PRIMANOT"), QStringLiteral("MYDATA"));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            QStringList r;
            for (int i = 0; i < t.fieldCount(); ++i)
                r << (t.field(i).isNull() ? QStringLiteral("<null>") : t.field(i).asString());
            out << r.join(QLatin1Char('|'));
        }
        return out;
    };
    const QStringList attese = leggi();
    // Guards the comparison at the end, which would prove little if both journals were nearly
    // empty.
    ASSERT_GT(attese.size(), 10);

    // Every value as a text, read before the layout changes.
    std::vector<std::map<QString, QString>> righe;
    // Only some of the VENDITE columns are converted, so the second build meets text columns and
    // untouched ones in the same row. The first letter tells the kinds apart below: S and L are
    // flags, saved as "T" or "F", and the others are saved as their text.
    const QStringList colonne = {QStringLiteral("DRATA1"), QStringLiteral("DRATA2"),
                                 QStringLiteral("DRATA4"), QStringLiteral("PRATA1"),
                                 QStringLiteral("SRATA1"), QStringLiteral("LRATA2")};
    {
        // The inner block closes this table before the layout of VENDITE is altered.
        db::Table t(&FDB->Database, QStringLiteral("VENDITE"));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            std::map<QString, QString> r;
            for (const QString &c : colonne)
                r[c] = c.startsWith(QLatin1Char('S')) || c.startsWith(QLatin1Char('L'))
                           ? (t[c].asBoolean() ? QStringLiteral("T") : QStringLiteral("F"))
                           : t[c].asString();
            righe.push_back(r);
        }
    }
    std::vector<db::FieldDef> testi;
    for (const QString &c : colonne) {
        db::FieldDef f;
        f.name = c;
        f.type = db::FieldType::Character;
        // Wide enough for a "dd/mm/yyyy" date, which takes 10 characters, and for the amounts used
        // here.
        f.width = 15;
        testi.push_back(f);
    }
    FDB->Database.alterColumns(QStringLiteral("VENDITE"), testi);
    {
        db::Table t(&FDB->Database, QStringLiteral("VENDITE"));
        t.open();
        // Saved values go back by position, so this walk must visit the rows in the same order as
        // the one that read them. The check on i stops the test before it could index past the
        // saved rows.
        size_t i = 0;
        for (t.first(); !t.eof(); t.next(), ++i) {
            ASSERT_LT(i, righe.size());
            t.edit();
            for (const QString &c : colonne) {
                // Makes sure the column really became text; otherwise the second build would only
                // repeat the first on the old layout.
                ASSERT_EQ(t[c].type(), db::FieldType::Character);
                t[c].setString(righe[i][c]);
            }
            t.post();
        }
    }
    ASSERT_TRUE(BuildPrimaNota(FDB->Database, da, al, false).costruita);
    const QStringList ottenute = leggi();
    // Equal sizes are required before the rows are compared, since the loop indexes both lists
    // with the same i.
    ASSERT_EQ(ottenute.size(), attese.size());
    for (qsizetype i = 0; i < attese.size(); ++i)
        EXPECT_EQ(ottenute[i], attese[i]) << "row " << i;
}

} // namespace
