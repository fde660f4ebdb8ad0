// The article chart read through the index of the codes kept between two charts: the first chart
// reads the line files through and makes the index, later ones read only the article's rows. Both
// are checked against python3-dbfread summing the same files, and after every kind of change to a
// line file (through the engine, or by another program) the index must give way to the new rows.

#include "Peers.h"
#include "RigaGrafico.h"
#include "StartupFixture.h"
#include "db/Table.h"
#include "reports/statistiche/Grafici.h"
#include "reports/statistiche/IndiceRighe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

// The chart as the rules give it, from the files: the line tables in order, rows in stored order
// without the deleted ones, codes compared as text, each quantity rounded (halves to even) and
// subtracted on a credit note of ARCART_V, the running peak of the slots taken to the scale.
const char *const ScriptGrafico = R"py(
import glob, json, os, sys
from datetime import date
from dbfread import DBF
cartella, codice, anno, mese, preventivi = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5] == '1'
def apri(nome):
    for f in glob.glob(os.path.join(cartella, '*')):
        if os.path.basename(f).upper() == nome + '.DBF':
            return DBF(f, encoding='cp1252')
    raise SystemExit('manca ' + nome)
def testo(v):
    if v is None:
        return ''
    return str(int(v)) if float(v) == int(v) else repr(float(v)).replace('.', ',')
def giorno(t):
    p = t.strip().split('/')
    try:
        return date(int(p[2]), int(p[1]), int(p[0]))
    except (ValueError, IndexError):
        return None
tabelle = ['ARCART_V', 'ARCART_B'] + (['ARCART_P'] if preventivi else []) + ['ARCART_D', 'ARCART_F']
valori = [0] * (12 if mese == 0 else 31)
picco = 0
for nome in tabelle:
    for r in apri(nome):
        if testo(r['CODICE']) != codice:
            continue
        d = giorno(r['DATAREG'] or '')
        if d is None or d.year != anno or (mese and d.month != mese):
            continue
        posto = d.month - 1 if mese == 0 else d.day - 1
        q = round(r['QUANTITA'] or 0)
        valori[posto] += -q if nome == 'ARCART_V' and (r['TIPO'] or '').strip() == 'N' else q
        picco = max(picco, valori[posto])
d = len(str(picco))
p = 10 ** d
massimo = max(10, (p // 10) * ((picco * 10) // p + 1))
print(json.dumps({'valori': valori, 'totale': sum(valori), 'massimo': massimo}))
)py";

} // namespace

class GraficoIndice : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        righe::DimenticaIndici();
    }

    // Appends a line; returns its record number.
    qint64 riga(const char *tabella, double codice, double q, const char *tipo, const char *data)
    {
        return AggiungiRigaGrafico(tabella, codice, q, tipo, data);
    }
    void senzaCodice(const char *tabella, double q, const char *data)
    {
        db::Table t(&FDB->Database, QString::fromLatin1(tabella));
        t.open();
        t.append();
        t.fieldByName("QUANTITA").setFloat(q);
        t.fieldByName("DATAREG").setString(QString::fromLatin1(data));
        t.post();
    }
    // Goes to the row `recno` of a line table; false when it is not in view.
    static bool vaiA(db::Table &t, qint64 recno)
    {
        for (t.first(); !t.eof(); t.next())
            if (t.physicalRecNo() == recno)
                return true;
        return false;
    }
    void cancella(const char *tabella, qint64 recno)
    {
        db::Table t(&FDB->Database, QString::fromLatin1(tabella));
        t.open();
        ASSERT_TRUE(vaiA(t, recno));
        t.deleteRecord();
    }
    void cambiaQuantita(const char *tabella, qint64 recno, double q)
    {
        db::Table t(&FDB->Database, QString::fromLatin1(tabella));
        t.open();
        ASSERT_TRUE(vaiA(t, recno));
        t.edit();
        t.fieldByName("QUANTITA").setFloat(q);
        t.post();
    }

    // Lines of several articles, years, kinds and tables; a few deleted.
    void archivio()
    {
        riga("ARCART_V", 7, 3.5, "F", "05/01/2026"); // 4
        riga("ARCART_V", 7, 2.5, "F", "06/01/2026"); // 2: halves to the even neighbour
        riga("ARCART_V", 8, 4, "F", "06/01/2026");
        riga("ARCART_V", 7, 37, "F", "10/02/2026");
        riga("ARCART_V", 7, 10, "N", "11/02/2026"); // a credit note lowers February after its peak
        riga("ARCART_V", 7, 50, "N", "12/03/2026"); // March below zero
        riga("ARCART_V", 7, 5, "F", "01/04/2025");  // other years
        riga("ARCART_V", 7, 6, "F", "30/12/2027");
        riga("ARCART_V", 7, 9, "F", "31/02/2026"); // no such day: no month
        senzaCodice("ARCART_V", 8, "05/01/2026");  // a free line
        riga("ARCART_V", 1234567, 3, "F", "07/07/2026");
        riga("ARCART_V", 4294967294, 4, "F", "07/07/2026"); // from here up the index keeps one mark
        riga("ARCART_V", 5000000000, 5, "F", "08/07/2026");
        cancella("ARCART_V", riga("ARCART_V", 7, 100, "F", "15/05/2026"));
        cancella("ARCART_V", riga("ARCART_V", 8, 100, "F", "15/05/2026"));
        riga("ARCART_B", 7, 1, "", "12/01/2026");
        riga("ARCART_B", 9, 2, "", "12/01/2026");
        riga("ARCART_D", 7, 1, "", "1/3/2026");
        riga("ARCART_D", 7, 70, "", "2/3/2026");
        cancella("ARCART_D", riga("ARCART_D", 7, 1000, "", "3/3/2026"));
        riga("ARCART_P", 7, 50, "", "1/3/2026"); // a quote: only with the option
        riga("ARCART_F", 8, 99, "", "1/3/2026");
        riga("ARCART_F", 7, 2, "", "20/03/2026");
        riga("ARCART_S", 7, 99, "F", "1/3/2026"); // extra lines never count
    }

    struct Caso {
        const char *nome;
        const char *codice;
        int anno;
        int mese;
        bool preventivi;
    };

    // The chart against python3-dbfread's sums of the same files.
    void controlla(const Caso &c)
    {
        SCOPED_TRACE(c.nome);
        const ValoriArticolo v =
            SommaGrafico(FDB->Database, QString::fromLatin1(c.codice), c.anno, c.mese, c.preventivi);
        const peers::Result r = peers::python(QString::fromLatin1(ScriptGrafico),
                                              {FDB->Database.folder(), QString::fromLatin1(c.codice),
                                               QString::number(c.anno), QString::number(c.mese),
                                               c.preventivi ? QStringLiteral("1") : QStringLiteral("0")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonObject atteso = QJsonDocument::fromJson(r.out).object();
        std::vector<long long> valori;
        for (const QJsonValue &x : atteso.value(QStringLiteral("valori")).toArray())
            valori.push_back(x.toInteger());
        EXPECT_EQ(v.valori, valori);
        EXPECT_EQ(v.totale, atteso.value(QStringLiteral("totale")).toInteger());
        EXPECT_EQ(v.massimo, atteso.value(QStringLiteral("massimo")).toInteger());
    }
};

TEST_F(GraficoIndice, EveryChartAgreesWithTheFilesReadThroughOrByTheIndex)
{
    archivio();
    const Caso casi[] = {
        {"lines in every table, other years, deleted rows, credit notes", "7", 2026, 0, false},
        {"the quotes too", "7", 2026, 0, true},
        {"the days of March, lowered below zero", "7", 2026, 3, false},
        {"the days of February", "7", 2026, 2, false},
        {"another year", "7", 2025, 0, false},
        {"an article with no lines", "5", 2026, 0, false},
        {"an article whose only other line is deleted", "8", 2026, 5, false},
        {"a code of seven digits", "1234567", 2026, 0, false},
        {"a code of ten digits", "5000000000", 2026, 0, false},
        {"the smallest code sharing that mark", "4294967294", 2026, 0, false},
        {"a code written with leading zeros matches no line", "007", 2026, 0, false},
        {"a year with no line", "7", 2024, 0, false},
    };
    // The first chart reads the files through and makes the index of each; every later one,
    // whatever the article, year or month, reads through those indexes.
    const int prima = righe::IndiciCostruiti();
    controlla(casi[0]);
    EXPECT_EQ(righe::IndiciCostruiti(), prima + 4); // ARCART_V, _B, _D, _F
    for (const Caso &c : casi)
        controlla(c);
    EXPECT_EQ(righe::IndiciCostruiti(), prima + 5); // ARCART_P once, with the quotes
}

TEST_F(GraficoIndice, AnyChangeToALineFileGivesTheIndexUp)
{
    archivio();
    const qint64 gennaio = riga("ARCART_V", 7, 3, "F", "20/01/2026");
    const qint64 marzo = riga("ARCART_D", 7, 4, "", "20/03/2026");
    const Caso anno{"the year", "7", 2026, 0, false};
    controlla(anno);

    // Each change comes right after a chart that used (or made) the index, so a change that left
    // the index in place would show as a wrong sum.
    struct Cambio {
        const char *nome;
        std::function<void()> fai;
        int indiciNuovi; // indexes made again by the next chart
    };
    const QString v = FDB->Database.resolve(QStringLiteral("ARCART_V"));
    // A change to ARCART_V made by a Python script, as another program would.
    const auto altroProgramma = [&](const char *script) {
        const peers::Result r = peers::python(QString::fromUtf8(script), {v});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    };
    const Cambio cambi[] = {
        {"a quantity changed in place through the engine", [&] { cambiaQuantita("ARCART_V", gennaio, 30); },
         1},
        {"a line appended through the engine", [&] { riga("ARCART_V", 7, 11, "F", "21/04/2026"); }, 1},
        {"a line deleted through the engine", [&] { cancella("ARCART_D", marzo); }, 1},
        {"a credit note written inside a save",
         [&] {
             db::Transaction tx(FDB->Database);
             riga("ARCART_F", 7, 2, "", "22/06/2026");
             cambiaQuantita("ARCART_V", gennaio, 31);
             tx.commit();
         },
         2},
        {"a line appended by another program (size)",
         [&] {
             altroProgramma(R"py(
import dbf, sys
t = dbf.Table(sys.argv[1], codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append({'codice': 7, 'quantita': 13, 'tipo': 'F', 'datareg': '23/07/2026'})
t.close()
)py");
         },
         1},
        {"a quantity rewritten in place by another program (time)",
         [&] {
             altroProgramma(R"py(
import dbf, os, sys, time
t = dbf.Table(sys.argv[1], codepage='cp1252')
t.open(dbf.READ_WRITE)
for rec in t:
    if not dbf.is_deleted(rec) and rec['codice'] == 7 and rec['datareg'].strip() == '10/02/2026':
        dbf.write(rec, quantita=1)
t.close()
# Written within the same tick of the clock as the chart before, the file could keep its time:
# another program's write is told by the time it leaves.
s = os.stat(sys.argv[1])
os.utime(sys.argv[1], ns=(s.st_atime_ns, s.st_mtime_ns - 3600 * 10**9))
)py");
         },
         1},
    };
    for (const Cambio &c : cambi) {
        SCOPED_TRACE(c.nome);
        controlla(anno); // through the index
        const int prima = righe::IndiciCostruiti();
        c.fai();
        controlla(anno);
        EXPECT_EQ(righe::IndiciCostruiti(), prima + c.indiciNuovi);
    }
}

TEST_F(GraficoIndice, InsideASaveTheRowsNotYetWrittenCount)
{
    archivio();
    const Caso anno{"the year", "7", 2026, 0, false};
    controlla(anno);
    db::Transaction tx(FDB->Database);
    riga("ARCART_V", 7, 40, "F", "20/01/2026");
    // The row waits in memory for the commit: the chart reads the table through the engine.
    const ValoriArticolo v = SommaGrafico(FDB->Database, QStringLiteral("7"), 2026, 0, false);
    EXPECT_EQ(v.valori[0], 4 + 2 + 1 + 40);
    tx.commit();
    controlla(anno);
}

TEST_F(GraficoIndice, ALongFileReadInSlicesKeepsTheStoredOrder)
{
    // Sixteen megabytes and more of lines are read by several readers at once, a slice each; the
    // article's rows lie at the start, in the middle and at the end, so that the running peak (a
    // sale, a larger sale, then a credit note below zero) comes out right only in stored order.
    const qint64 primo = riga("ARCART_V", 7, 10, "F", "05/01/2026");
    const qint64 secondo = riga("ARCART_V", 7, 30, "F", "06/01/2026");
    const qint64 nota = riga("ARCART_V", 7, 90, "N", "07/01/2026");
    const qint64 altro = riga("ARCART_V", 8, 1, "F", "05/01/2026");
    cancella("ARCART_V", riga("ARCART_V", 7, 500, "F", "05/01/2026"));
    const peers::Result r = peers::python(QStringLiteral(R"py(
import struct, sys
path, primo, secondo, nota, altro, cancellata = sys.argv[1], *map(int, sys.argv[2:])
data = open(path, 'rb').read()
testa, lung = struct.unpack_from('<HH', data, 8)
rec = lambda n: data[testa + n * lung: testa + (n + 1) * lung]  # numbered from 0
riempi = (rec(altro) * 19 + rec(cancellata)) * (16 * 2**20 // (20 * lung) + 1)
corpo = rec(primo) + riempi + rec(secondo) + riempi + rec(nota) + riempi
with open(path, 'wb') as f:
    f.write(data[:4] + struct.pack('<I', len(corpo) // lung) + data[8:testa] + corpo + b'\x1a')
)py"),
                                          {FDB->Database.resolve(QStringLiteral("ARCART_V")),
                                           QString::number(primo), QString::number(secondo),
                                           QString::number(nota), QString::number(altro),
                                           QString::number(altro + 1)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const int prima = righe::IndiciCostruiti();
    const Caso casi[] = {{"the year", "7", 2026, 0, false},
                         {"the days of January", "7", 2026, 1, false},
                         {"the filling article", "8", 2026, 1, false}};
    for (const Caso &c : casi)
        controlla(c); // the first reads the file through, the others through its index
    EXPECT_EQ(righe::IndiciCostruiti(), prima + 1); // the other line tables are empty
    const ValoriArticolo v = SommaGrafico(FDB->Database, QStringLiteral("7"), 2026, 0, false);
    EXPECT_EQ(v.valori[0], 10 + 30 - 90);
    EXPECT_EQ(v.massimo, 50); // from the peak of 40 before the credit note
}
