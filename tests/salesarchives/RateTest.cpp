// The instalment list: rebuilt from the invoice headers and checked row by row against an
// independent python3-dbfread computation, its filters, the dialog that marks instalments paid
// (and with them the customer's balance), and the printed list.
#include "salesarchives/rate/Rate.h"
#include "../platform/PdfColumns.h"
#include "AltroProgramma.h"
#include "ArchiviFixture.h"
#include "FileBytes.h"
#include "db/Dbf.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/DBGrid.h"
#include "platform/PrintJob.h"
#include "platform/Schermi.h"
#include "platform/RecordingCanvas.h"
#include "salesarchives/rate/Arcpagam.h"
#include "salesarchives/rate/Gestpag1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

#include <set>
#include <tuple>

namespace {

struct Rata {
    bool attiva;
    double importo;
    QDate scadenza; // invalid: none
    bool saldata;
    QString nota;
};

class Rate : public ArchiviFixture {
  protected:
    void SetUp() override
    {
        ArchiviFixture::SetUp();
        DecDet = 2;
        DecTot = 2;
        const QDate g(2026, 1, 31);
        // Sales: three instalments; a gap (third without second); only the second; a credit
        // note; one settled against a down payment; one of another agent and another year.
        doc("VENDITE", 1, 10, "/A", "F", 2, "BETA SNC", 1000,
            {{true, 400, g, true, "Prima"},
             {true, 300, g.addMonths(1), false, {}},
             {true, 300, g.addMonths(2), false, {}},
             {}},
            false, 7);
        doc("VENDITE", 2, 11, {}, "F", 1, "ALFA SRL", 500,
            {{true, 250, g, false, {}},
             {false, 0, {}, false, {}},
             {true, 250, g.addDays(45), false, "Terza"},
             {}},
            false, 7);
        doc("VENDITE", 3, 12, {}, "F", 1, "ALFA SRL", 200,
            {{false, 0, {}, false, {}}, {true, 200, QDate(2026, 3, 20), true, {}}, {}, {}}, false, 8);
        doc("VENDITE", 4, 1, {}, "N", 2, "BETA SNC", 100,
            {{true, 100, QDate(2026, 3, 5), false, {}}, {}, {}, {}}, false, 7);
        doc("VENDITE", 5, 13, {}, "F", 2, "BETA SNC", 90,
            {{true, 90, QDate(2026, 3, 6), false, {}}, {}, {}, {}}, true, 7);
        doc("VENDITE", 6, 14, {}, "F", 3, "GAMMA", 70,
            {{true, 70, QDate(2025, 12, 6), false, {}}, {}, {}, {}}, false, 9);
        // Purchases: an invoice with two instalments and a return.
        doc("ACQUISTI", 20, 1, {}, "F", 5, "FORNITORE UNO", 800,
            {{true, 500, QDate(2026, 2, 10), true, {}}, {true, 300, QDate(2026, 4, 10), false, {}}, {}, {}},
            false, 0, "FT-77");
        doc("ACQUISTI", 21, 2, {}, "R", 5, "FORNITORE UNO", 50,
            {{true, 50, QDate(2026, 3, 1), false, {}}, {}, {}, {}}, false, 0, "R-1");
    }
    void TearDown() override
    {
        delete FArcPagam;
        FArcPagam = nullptr;
        ArchiviFixture::TearDown();
    }

    void doc(const char *tabella, int numReg, int numFat, const QString &suffisso, const char *tipo,
             int codice, const QString &nome, double totale, const std::vector<Rata> &rate, bool acconti,
             int agente, const QString &numero = {})
    {
        const bool vendite = QLatin1String(tabella) == QLatin1String("VENDITE");
        db::Table t(&FDB->Database, QLatin1String(tabella));
        t.open();
        t.append();
        t["NUMREG"].setInteger(numReg);
        t["NUMFAT"].setInteger(numFat);
        t["TIPO"].setString(QLatin1String(tipo));
        t["DATAFAT"].setString(QStringLiteral("15/01/2026"));
        t["TOTALE"].setFloat(totale);
        t["ISACCONTI"].setBoolean(acconti);
        if (vendite) {
            t["SUFFISSO"].setString(suffisso);
            t["NUMCLI"].setString(QString::number(codice));
            t["CLIENTE"].setString(nome);
            t["NUMAGE"].setInteger(agente);
        } else {
            t["NUMFOR"].setString(QString::number(codice));
            t["FORNITORE"].setString(nome);
            t["NUMERO"].setString(numero);
        }
        for (int k = 1; k <= 4; ++k) {
            const Rata r = size_t(k) <= rate.size() ? rate[size_t(k - 1)] : Rata{};
            t.fieldByName(QStringLiteral("LRATA%1").arg(k)).setBoolean(r.attiva);
            t.fieldByName(QStringLiteral("SRATA%1").arg(k)).setBoolean(r.saldata);
            t.fieldByName(QStringLiteral("PRATA%1").arg(k)).setFloat(r.importo);
            if (r.scadenza.isValid())
                t.fieldByName(QStringLiteral("DRATA%1").arg(k)).setDate(r.scadenza);
            t.fieldByName(QStringLiteral("NRATA%1").arg(k)).setString(r.nota);
        }
        t.post();
    }

    using Riga = std::tuple<QString, QString, QString, QString, double, bool, QString, int>;

    // The rows of TABLE3, and the rows an independent reading of the headers expects.
    std::multiset<Riga> costruite()
    {
        std::multiset<Riga> out;
        for (const auto &v : leggi(QStringLiteral("TABLE3"))) {
            const QJsonObject r = v.toObject();
            out.insert({r[QStringLiteral("NOMEDITTA")].toString(), r[QStringLiteral("NUMRATA")].toString(),
                        r[QStringLiteral("NUMERO")].toString(), r[QStringLiteral("MYDATA")].toString(),
                        r[QStringLiteral("PDATA")].toDouble(), r[QStringLiteral("PAG")].toBool(),
                        r[QStringLiteral("NOTE")].toString(), r[QStringLiteral("NUMDITTA")].toInt()});
        }
        return out;
    }
    // Read from the headers of either layout: flags as L or as numbers, due dates as D or as
    // "dd/mm/yyyy" texts, amounts and invoice numbers as N or as texts, notes as texts or memos.
    std::multiset<Riga> attese(bool cliente)
    {
        const auto r = peers::python(
            "import sys,json\n"
            "from dbfread import DBF\n"
            "cli = sys.argv[2] == '1'\n"
            "def num(v): return float(v) if isinstance(v, str) and v.strip() else (v or 0)\n"
            "def giorno(v):\n"
            "    if not isinstance(v, str): return None if v is None else v.strftime('%Y%m%d')\n"
            "    g = v.strip().split('/')\n"
            "    return g[2] + g[1] + g[0] if len(g) == 3 else None\n"
            "out = []\n"
            "for d in DBF(sys.argv[1], encoding='cp1252'):\n"
            "    if d['ISACCONTI']: continue\n"
            "    neg = d['TIPO'] in ('N', 'R')\n"
            "    n = 1 + sum(1 for k in (2, 3, 4) if d['LRATA%d' % k])\n"
            "    num_ = ('%d' % num(d['NUMFAT']) + (d['SUFFISSO'] or '')) if cli else d['NUMERO']\n"
            "    for k in (1, 2, 3, 4):\n"
            "        if not d['LRATA%d' % k] or giorno(d['DRATA%d' % k]) is None: continue\n"
            "        imp = num(d['PRATA%d' % k])\n"
            "        nota = ('Nota di Accredito' if cli else 'Reso Merce') if neg else (d['NRATA%d' % k] or "
            "'')\n"
            "        out.append([d['CLIENTE' if cli else 'FORNITORE'], '%d/%d' % (k, n), num_,\n"
            "                    giorno(d['DRATA%d' % k]), -imp if neg else imp,\n"
            "                    bool(d['SRATA%d' % k]), nota, int(d['NUMCLI' if cli else 'NUMFOR'])])\n"
            "print(json.dumps(out))\n",
            {dir.dati() + (cliente ? QStringLiteral("/VENDITE.DBF") : QStringLiteral("/ACQUISTI.DBF")),
             cliente ? QStringLiteral("1") : QStringLiteral("0")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        std::multiset<Riga> out;
        for (const auto &v : QJsonDocument::fromJson(r.out).array()) {
            const QJsonArray a = v.toArray();
            out.insert({a[0].toString(), a[1].toString(), a[2].toString(), a[3].toString(), a[4].toDouble(),
                        a[5].toBool(), a[6].toString(), a[7].toInt()});
        }
        return out;
    }

    void mostra(bool cliente, int codice = 0)
    {
        pannello.show();
        FArcPagam = new TFArcPagam(&pannello);
        FArcPagam->IsCliente = cliente;
        FArcPagam->Codice = codice;
        FArcPagam->show();
        QCoreApplication::processEvents();
    }
};

TEST_F(Rate, TheListAgreesRowByRowWithAnIndependentReadingOfTheHeaders)
{
    for (bool cliente : {true, false}) {
        SCOPED_TRACE(cliente);
        EXPECT_TRUE(BuildRate(FDB->Database, cliente).isEmpty());
        const auto righe = costruite();
        EXPECT_EQ(righe, attese(cliente));
        if (cliente) {
            // The third instalment without a second, and the second without a first, are listed.
            EXPECT_EQ(righe.count({QStringLiteral("ALFA SRL"), QStringLiteral("3/2"), QStringLiteral("11"),
                                   QStringLiteral("20260317"), 250.0, false, QStringLiteral("Terza"), 1}),
                      1u);
            EXPECT_EQ(righe.count({QStringLiteral("ALFA SRL"), QStringLiteral("2/2"), QStringLiteral("12"),
                                   QStringLiteral("20260320"), 200.0, true, QString(), 1}),
                      1u);
            EXPECT_EQ(righe.size(), 8u);
        } else {
            EXPECT_EQ(righe.size(), 3u);
        }
    }
}

// The list rebuilt again and again, as each opening does: with the same invoices, after notes were
// wiped and paid flags turned (as many rows, each written over its old self), with fewer rows and
// with more. TABLE3 always holds exactly the rows of the headers, none left over, none deleted.
TEST_F(Rate, RebuildingOverAnEarlierListLeavesExactlyTheNewRows)
{
    const auto tabella3 = [&] { return db::DbfFile::open(dir.dati() + QStringLiteral("/TABLE3.DBF")); };
    const struct {
        bool cliente;
        bool cambia; // notes wiped and the first paid flag turned in every invoice first
        size_t righe;
    } passi[] = {{true, false, 8}, {true, false, 8}, {true, true, 8}, {false, false, 3}, {true, false, 8}};
    int n = 0;
    for (const auto &p : passi) {
        SCOPED_TRACE(++n);
        if (p.cambia) {
            db::Table t(&FDB->Database, QStringLiteral("VENDITE"));
            t.open();
            for (t.first(); !t.eof(); t.next()) {
                t.edit();
                for (int k = 1; k <= 4; ++k)
                    t.fieldByName(QStringLiteral("NRATA%1").arg(k)).setString(QString());
                t["SRATA1"].setBoolean(!t["SRATA1"].asBoolean());
                t.post();
            }
        }
        EXPECT_TRUE(BuildRate(FDB->Database, p.cliente).isEmpty());
        const auto righe = costruite();
        EXPECT_EQ(righe, attese(p.cliente));
        EXPECT_EQ(righe.size(), p.righe);
        const auto file = tabella3();
        EXPECT_EQ(file->recordCount(), p.righe);
        EXPECT_EQ(file->deletedCount(), 0u);
    }
}

// Every byte of every row of TABLE3 is what an independent writer makes of the headers (python3
// reads the invoices with dbfread and lays each row out from TABLE3's own header: texts in the
// code page padded with blanks, figures right-aligned with the column's decimals, the due date as
// yyyymmdd, the paid flag T or F), whether the list is written into an empty table, over a longer
// one, over a shorter one, or over itself with one note changed.
TEST_F(Rate, EveryByteOfTheListIsWhatAnIndependentWriterMakesOfTheHeaders)
{
    const auto byteUguali = [&](bool cliente) {
        const auto r = peers::python(
            "import sys, struct\n"
            "from dbfread import DBF\n"
            "cli = sys.argv[3] == '1'\n"
            "raw = open(sys.argv[1], 'rb').read()\n"
            "n, hlen, rlen = struct.unpack('<IHH', raw[4:12])\n"
            "campi, pos, off = {}, 32, 1\n"
            "while raw[pos] != 0x0D:\n"
            "    nome = raw[pos:pos + 11].split(b'\\0')[0].decode()\n"
            "    campi[nome] = (chr(raw[pos + 11]), off, raw[pos + 16], raw[pos + 17])\n"
            "    off += raw[pos + 16]\n"
            "    pos += 32\n"
            "def cella(riga, nome, v):\n"
            "    tipo, o, w, dec = campi[nome]\n"
            "    if v is None: b = b' ' * w\n"
            "    elif tipo == 'C': b = v.encode('cp1252')[:w].ljust(w)\n"
            "    elif tipo == 'N': b = ('%*.*f' % (w, dec, v)).encode()\n"
            "    elif tipo == 'L': b = b'T' if v else b'F'\n"
            "    elif tipo == 'D': b = v.strftime('%Y%m%d').encode()\n"
            "    assert len(b) == w, (nome, b)\n"
            "    riga[o:o + w] = b\n"
            "attese = []\n"
            "for d in DBF(sys.argv[2], encoding='cp1252'):\n"
            "    if d['ISACCONTI']: continue\n"
            "    neg = d['TIPO'] in ('N', 'R')\n"
            "    n_ = 1 + sum(1 for k in (2, 3, 4) if d['LRATA%d' % k])\n"
            "    num = ('%d' % d['NUMFAT'] + (d['SUFFISSO'] or '')) if cli else (d['NUMERO'] or '')\n"
            "    for k in (1, 2, 3, 4):\n"
            "        if not d['LRATA%d' % k] or d['DRATA%d' % k] is None: continue\n"
            "        riga = bytearray(b' ' * rlen)\n"
            "        cella(riga, 'NOMEDITTA', d['CLIENTE' if cli else 'FORNITORE'])\n"
            "        cella(riga, 'NUMDITTA', int(d['NUMCLI' if cli else 'NUMFOR']))\n"
            "        if cli: cella(riga, 'NUMAGE', d['NUMAGE'])\n"
            "        cella(riga, 'NUMREG', d['NUMREG'])\n"
            "        cella(riga, 'NUMERO', num[:10])\n"
            "        fat = d['DATAFAT']\n"
            "        cella(riga, 'DATA', fat if isinstance(fat, str) else fat.strftime('%d/%m/%Y'))\n"
            "        cella(riga, 'NUMRATA', '%d/%d' % (k, n_))\n"
            "        cella(riga, 'RDATA', d['DRATA%d' % k])\n"
            "        imp = d['PRATA%d' % k] or 0\n"
            "        cella(riga, 'PDATA', -imp if neg else imp)\n"
            "        cella(riga, 'MYDATA', d['DRATA%d' % k].strftime('%Y%m%d'))\n"
            "        cella(riga, 'PAG', bool(d['SRATA%d' % k]))\n"
            "        cella(riga, 'NOTE', ('Nota di Accredito' if cli else 'Reso Merce') if neg else "
            "(d['NRATA%d' % k] or ''))\n"
            "        attese.append(bytes(riga))\n"
            "righe = [raw[hlen + i * rlen:hlen + (i + 1) * rlen] for i in range(n)]\n"
            "if righe != attese:\n"
            "    print(len(righe), len(attese))\n"
            "    for a, b in zip(righe, attese):\n"
            "        if a != b: print(a); print(b); break\n"
            "    sys.exit(1)\n"
            "print('OK', n)\n",
            {dir.dati() + QStringLiteral("/TABLE3.DBF"),
             dir.dati() + (cliente ? QStringLiteral("/VENDITE.DBF") : QStringLiteral("/ACQUISTI.DBF")),
             cliente ? QStringLiteral("1") : QStringLiteral("0")});
        return ::testing::AssertionResult(r.exitCode == 0) << r.out.toStdString() << r.err.toStdString();
    };
    EXPECT_TRUE(BuildRate(FDB->Database, true).isEmpty());
    EXPECT_TRUE(byteUguali(true)); // into the empty table
    EXPECT_TRUE(BuildRate(FDB->Database, false).isEmpty());
    EXPECT_TRUE(byteUguali(false)); // over a longer list
    EXPECT_TRUE(BuildRate(FDB->Database, true).isEmpty());
    EXPECT_TRUE(byteUguali(true)); // over a shorter list
    {
        db::Table t(&FDB->Database, QStringLiteral("VENDITE"), QStringLiteral("NUMREG"));
        t.open();
        ASSERT_TRUE(t.findKey(2));
        t.edit();
        t["NRATA3"].setString(QStringLiteral("Però"));
        t.post();
    }
    EXPECT_TRUE(BuildRate(FDB->Database, true).isEmpty());
    EXPECT_TRUE(byteUguali(true)); // over itself, one note changed
}

// A list's table of an older layout, its note a memo: every note is there, made afresh and made
// again over itself (the row through its Field, the memo with it), as python3-dbfread reads it.
TEST_F(Rate, AListWhoseNotesAreMemosHoldsEveryNote)
{
    const QString tabella3 = dir.dati() + QStringLiteral("/TABLE3.DBF");
    std::vector<db::FieldDef> colonne = db::DbfFile::open(tabella3, true)->fields();
    for (db::FieldDef &f : colonne)
        if (f.name == QLatin1String("NOTE")) {
            f.type = db::FieldType::Memo;
            f.width = 10;
        }
    for (const QString &f : QDir(dir.dati()).entryList({QStringLiteral("TABLE3.*")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(dir.dati() + QLatin1Char('/') + f));
    db::DbfFile::create(tabella3, colonne);
    for (int volta = 1; volta <= 2; ++volta) {
        SCOPED_TRACE(volta);
        EXPECT_TRUE(BuildRate(FDB->Database, true).isEmpty());
        EXPECT_EQ(costruite(), attese(true));
    }
    // A note changed in the invoices, the list made over itself again.
    {
        db::Table t(&FDB->Database, QStringLiteral("VENDITE"), QStringLiteral("NUMREG"));
        t.open();
        ASSERT_TRUE(t.findKey(1));
        t.edit();
        t["NRATA1"].setString(QStringLiteral("Cambiata"));
        t.post();
    }
    EXPECT_TRUE(BuildRate(FDB->Database, true).isEmpty());
    EXPECT_EQ(costruite(), attese(true));
}

// The invoices of an older layout (flags kept as numbers, due dates, amounts, invoice numbers and
// agents as texts, notes as memos) are read through the cursor, not from their rows' bytes: the
// list's table holds byte for byte what the usual layout gave, the same instalments are reported,
// and the rows are what python3-dbfread reads in the invoices of that layout.
TEST_F(Rate, InvoicesOfAnOlderLayoutGiveTheSameList)
{
    doc("VENDITE", 7, 15, QStringLiteral("/B"), "F", 1, "ALFA SRL", 10, {{true, 10, {}, false, {}}}, false, 7);
    doc("ACQUISTI", 22, 3, {}, "F", 5, "FORNITORE UNO", 20, {{true, 20, {}, false, {}}}, false, 0,
        QStringLiteral("FT-78"));
    const auto righe3 = [&] {
        const QByteArray b = readAll(dir.dati() + QStringLiteral("/TABLE3.DBF"));
        const int inizio = uchar(b[8]) | uchar(b[9]) << 8;
        return b.mid(inizio);
    };
    // The table rewritten in the older layout, each cell given its value through its Field.
    const auto piuVecchio = [&](const QString &tabella) {
        std::vector<std::vector<QVariant>> valori;
        std::vector<db::FieldDef> colonne;
        {
            db::Table t(&FDB->Database, tabella);
            t.open();
            colonne = t.file().fields();
            for (t.first(); !t.eof(); t.next()) {
                valori.emplace_back();
                for (size_t c = 0; c < colonne.size(); ++c) {
                    const db::Field f = t.field(int(c));
                    switch (colonne[c].type) {
                    case db::FieldType::Logical: valori.back().push_back(f.asBoolean()); break;
                    case db::FieldType::Date: valori.back().push_back(f.asDate()); break;
                    case db::FieldType::Numeric:
                    case db::FieldType::Float:
                        valori.back().push_back(f.isNull() ? QVariant() : QVariant(f.asFloat()));
                        break;
                    default: valori.back().push_back(f.asString());
                    }
                }
            }
        }
        for (db::FieldDef &f : colonne) {
            const QString n = f.name;
            if (n == QLatin1String("ISACCONTI") || n.startsWith(QLatin1String("LRATA")) ||
                n.startsWith(QLatin1String("SRATA")))
                f = {n, db::FieldType::Numeric, 1, 0};
            else if (n.startsWith(QLatin1String("DRATA")))
                f = {n, db::FieldType::Character, 10, 0};
            else if (n.startsWith(QLatin1String("PRATA")) || n == QLatin1String("NUMFAT") ||
                     n == QLatin1String("NUMAGE"))
                f = {n, db::FieldType::Character, 14, 0};
            else if (n.startsWith(QLatin1String("NRATA")))
                f = {n, db::FieldType::Memo, 10, 0};
        }
        for (const QString &f : QDir(dir.dati()).entryList({tabella + QStringLiteral(".*")}, QDir::Files))
            ASSERT_TRUE(QFile::remove(dir.dati() + QLatin1Char('/') + f));
        db::DbfFile::create(dir.dati() + QLatin1Char('/') + tabella + QStringLiteral(".DBF"), colonne);
        db::Table t(&FDB->Database, tabella);
        t.open();
        for (const std::vector<QVariant> &riga : valori) {
            t.append();
            for (size_t c = 0; c < riga.size(); ++c) {
                db::Field f = t.field(int(c));
                if (riga[c].typeId() == QMetaType::Bool)
                    f.setBoolean(riga[c].toBool());
                else if (riga[c].typeId() == QMetaType::QDate && riga[c].toDate().isValid())
                    f.setDate(riga[c].toDate());
                else if (riga[c].typeId() == QMetaType::Double)
                    f.setFloat(riga[c].toDouble());
                else if (riga[c].typeId() == QMetaType::QString)
                    f.setString(riga[c].toString());
            }
            t.post();
        }
    };
    for (const bool cliente : {true, false}) {
        SCOPED_TRACE(cliente);
        const QString tabella = cliente ? QStringLiteral("VENDITE") : QStringLiteral("ACQUISTI");
        const QStringList errori = BuildRate(FDB->Database, cliente);
        EXPECT_EQ(errori, QStringList{cliente ? QStringLiteral("Errore Data Rata N°1\r in Fattura N°15/B")
                                              : QStringLiteral("Errore Data Rata N°1\r in Fattura N°FT-78")});
        const QByteArray usuale = righe3();
        const auto attesoUsuale = attese(cliente);
        EXPECT_EQ(costruite(), attesoUsuale);
        piuVecchio(tabella);
        {
            const auto file = db::DbfFile::open(dir.dati() + QLatin1Char('/') + tabella + QStringLiteral(".DBF"), true);
            ASSERT_EQ(file->fields()[size_t(file->fieldIndex(QStringLiteral("DRATA1")))].type,
                      db::FieldType::Character);
        }
        EXPECT_EQ(BuildRate(FDB->Database, cliente), errori);
        EXPECT_EQ(righe3(), usuale);
        EXPECT_EQ(attese(cliente), attesoUsuale); // python reads the older layout as the same headers
        EXPECT_EQ(costruite(), attesoUsuale);
    }
}

// The supplier list written over a longer customer list: the rows it reuses keep nothing of the
// customer rows, not even the agent it never fills.
TEST_F(Rate, ASupplierListOverACustomerListKeepsNoAgentOfTheOldRows)
{
    for (int i = 0; i < 3; ++i)
        doc("ACQUISTI", 30 + i, 3 + i, {}, "F", 6, "FORNITORE DUE", 200,
            {{true, 100, QDate(2026, 5, 10 + i), false, {}},
             {true, 100, QDate(2026, 6, 10 + i), false, {}},
             {},
             {}},
            false, 0, QStringLiteral("FT-%1").arg(80 + i));
    EXPECT_TRUE(BuildRate(FDB->Database, true).isEmpty());
    EXPECT_TRUE(BuildRate(FDB->Database, false).isEmpty());
    EXPECT_EQ(costruite(), attese(false));
    const QJsonArray righe = leggi(QStringLiteral("TABLE3"));
    EXPECT_EQ(righe.size(), 9);
    for (const auto &v : righe)
        EXPECT_EQ(v.toObject()[QStringLiteral("NUMAGE")].toDouble(), 0.0)
            << v.toObject()[QStringLiteral("NUMERO")].toString().toStdString();
}

// Three thousand invoices, read in stretches side by side: the list holds their rows in the
// invoices' order and the instalments without a due date are reported in that order too, whatever
// stretch each falls in; deleted invoices and those settled against a down payment give nothing,
// names and notes outside Latin-1 ("€") come across in the code page. Rows and messages as
// python3-dbfread reads the headers.
TEST_F(Rate, ManyInvoicesGiveTheirRowsAndMessagesInTheInvoicesOrder)
{
    {
        db::SaveScope salva(FDB->Database, QStringLiteral("fatture"));
        db::Table t(&FDB->Database, QStringLiteral("VENDITE"));
        t.open();
        for (int i = 0; i < 3000; ++i) {
            t.append();
            t["NUMREG"].setInteger(100 + i);
            t["NUMFAT"].setInteger(1000 + i);
            t["SUFFISSO"].setString(i % 13 == 0 ? QStringLiteral("/€")
                                    : i % 5 == 0 ? QStringLiteral("/E")
                                                 : QString());
            t["TIPO"].setString(i % 9 == 0 ? QStringLiteral("N") : QStringLiteral("F"));
            t["DATAFAT"].setString(QStringLiteral("15/01/2026"));
            t["ISACCONTI"].setBoolean(i % 401 == 0);
            t["NUMCLI"].setString(i % 17 == 0 ? QStringLiteral(" +%1").arg(1 + i % 40) : QString::number(1 + i % 40));
            t["CLIENTE"].setString(i % 7 == 0 ? QStringLiteral("EURO € SRL %1").arg(i)
                                              : QStringLiteral("CLIENTE %1").arg(i));
            t["NUMAGE"].setInteger(i % 3);
            const int rate = 1 + i % 4;
            for (int k = 1; k <= rate; ++k) {
                t.fieldByName(QStringLiteral("LRATA%1").arg(k)).setBoolean(true);
                t.fieldByName(QStringLiteral("PRATA%1").arg(k)).setFloat(10.5 * k + i);
                t.fieldByName(QStringLiteral("SRATA%1").arg(k)).setBoolean((i + k) % 2 == 0);
                // Every 333rd invoice has its second instalment without a due date.
                if (!(k == 2 && i % 333 == 1))
                    t.fieldByName(QStringLiteral("DRATA%1").arg(k))
                        .setDate(QDate(2026, 1, 1).addDays(i % 300 + k));
                t.fieldByName(QStringLiteral("NRATA%1").arg(k))
                    .setString(i % 11 == 0 ? QStringLiteral("€ %1").arg(i) : QStringLiteral("N%1").arg(i));
            }
            t.post();
            if (i % 250 == 3)
                t.deleteRecord();
        }
        salva.commit();
    }
    const QStringList errori = BuildRate(FDB->Database, true);
    const auto r = peers::python(
        "import sys,json\n"
        "from dbfread import DBF\n"
        "righe, errori = [], []\n"
        "for d in DBF(sys.argv[1], encoding='cp1252'):\n"
        "    if d['ISACCONTI']: continue\n"
        "    neg = d['TIPO'] in ('N', 'R')\n"
        "    n = 1 + sum(1 for k in (2, 3, 4) if d['LRATA%d' % k])\n"
        "    num = '%d' % d['NUMFAT'] + (d['SUFFISSO'] or '')\n"
        "    for k in (1, 2, 3, 4):\n"
        "        if not d['LRATA%d' % k]: continue\n"
        "        if d['DRATA%d' % k] is None:\n"
        "            errori.append('Errore Data Rata N°%d\\r in Fattura N°%s' % (k, num))\n"
        "            continue\n"
        "        imp = d['PRATA%d' % k] or 0\n"
        "        nota = 'Nota di Accredito' if neg else (d['NRATA%d' % k] or '')\n"
        "        righe.append('%s|%d/%d|%s|%s|%.2f|%s|%s|%d|%d' % (d['CLIENTE'], k, n, num,\n"
        "                     d['DRATA%d' % k].strftime('%Y%m%d'), -imp if neg else imp,\n"
        "                     'T' if d['SRATA%d' % k] else 'F', nota, int(d['NUMCLI']), d['NUMAGE']))\n"
        "print(json.dumps([righe, errori]))\n",
        {dir.dati() + QStringLiteral("/VENDITE.DBF")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray atteso = QJsonDocument::fromJson(r.out).array();
    QStringList righeAttese, erroriAttesi;
    for (const auto &v : atteso[0].toArray())
        righeAttese << v.toString();
    for (const auto &v : atteso[1].toArray())
        erroriAttesi << v.toString();
    ASSERT_GT(righeAttese.size(), 6000);
    ASSERT_EQ(erroriAttesi.size(), 8);
    EXPECT_EQ(errori, erroriAttesi);
    QStringList righe;
    for (const auto &v : leggi(QStringLiteral("TABLE3"))) {
        const QJsonObject o = v.toObject();
        righe << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                     .arg(o[QStringLiteral("NOMEDITTA")].toString(), o[QStringLiteral("NUMRATA")].toString(),
                          o[QStringLiteral("NUMERO")].toString(), o[QStringLiteral("MYDATA")].toString(),
                          QString::number(o[QStringLiteral("PDATA")].toDouble(), 'f', 2),
                          QLatin1String(o[QStringLiteral("PAG")].toBool() ? "T" : "F"),
                          o[QStringLiteral("NOTE")].toString())
                     .arg(o[QStringLiteral("NUMDITTA")].toInt())
                     .arg(o[QStringLiteral("NUMAGE")].toInt());
    }
    // The fixture's own six invoices come first, in the file as in the list.
    ASSERT_EQ(righe.size(), righeAttese.size());
    EXPECT_EQ(righe, righeAttese);
}

TEST_F(Rate, AnInstalmentWithoutADueDateIsReportedAndLeftOut)
{
    doc("VENDITE", 7, 15, QStringLiteral("/B"), "F", 1, "ALFA SRL", 10, {{true, 10, {}, false, {}}}, false,
        7);
    const QStringList errori = BuildRate(FDB->Database, true);
    EXPECT_EQ(errori, QStringList{QStringLiteral("Errore Data Rata N°1\r in Fattura N°15/B")});
    EXPECT_EQ(costruite(), attese(true));
}

TEST_F(Rate, FiltersSelectTheRowsOfPeriodCounterpartAgentNumberAndPaidFlag)
{
    BuildRate(FDB->Database, true);
    SelezioneRate base;
    base.anno = QStringLiteral("2026");
    base.mese = QStringLiteral("03");
    const auto con = [&](auto cambia) {
        SelezioneRate s = base;
        cambia(s);
        return s;
    };
    const struct {
        const char *nome;
        SelezioneRate s;
        int righe;
        double totale;
    } casi[] = {
        {"anno", base, 7, 400 + 300 + 300 + 250 + 250 + 200 - 100},
        {"qualsiasi", con([](SelezioneRate &s) { s.periodo = Periodo::Qualsiasi; }), 8, 1670},
        {"mese", con([](SelezioneRate &s) { s.periodo = Periodo::MeseCorrente; }), 4, 300 + 250 + 200 - 100},
        {"dal al", con([](SelezioneRate &s) {
             s.periodo = Periodo::DalAl;
             s.dal = QStringLiteral("20260201");
             s.al = QStringLiteral("20260228");
         }),
         1, 300},
        {"cliente", con([](SelezioneRate &s) { s.cliente = 1; }), 3, 700},
        {"codice fisso", con([](SelezioneRate &s) {
             s.codice = 2;
             s.cliente = 1; // ignored
         }),
         4, 900},
        {"agente", con([](SelezioneRate &s) { s.agente = 8; }), 1, 200},
        {"numero", con([](SelezioneRate &s) { s.numero = QStringLiteral("10/A"); }), 3, 1000},
        {"numero con apice", con([](SelezioneRate &s) { s.numero = QStringLiteral("1'0"); }), 0, 0},
        {"non pagate", con([](SelezioneRate &s) { s.soloNonPagate = true; }), 5, 300 + 300 + 250 + 250 - 100},
    };
    db::Table t(&FDB->Database, QStringLiteral("TABLE3"));
    t.open();
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        t.setFilter(FiltroRate(c.s));
        double totale = 0;
        for (t.first(); !t.eof(); t.next())
            totale += t["PDATA"].asFloat();
        EXPECT_EQ(t.recordCount(), c.righe);
        EXPECT_DOUBLE_EQ(totale, c.totale);
    }
}

// Another program (a process of its own) marks an instalment paid in the invoices, then changes
// an amount: at the owner's next click on "Solo non pagate" the list, its count and its total are
// made again from the invoices as the file holds them now (an independent reading of the headers),
// the list still open; the owner is told once of each change.
TEST_F(Rate, AnotherProgramsChangeToTheInvoicesIsFollowedByTheOpenList)
{
    mostra(true);
    FArcPagam->cdata->setCurrentIndex(int(Periodo::Qualsiasi));
    QCoreApplication::processEvents();
    const QString vendite = dir.dati() + QStringLiteral("/VENDITE.DBF");
    // What the list should show: the instalments of the headers, the unpaid ones alone when asked.
    const auto controlla = [&](bool soloNonPagate) {
        int righe = 0;
        double totale = 0;
        for (const Riga &r : attese(true))
            if (!soloNonPagate || !std::get<5>(r)) {
                ++righe;
                totale += std::get<4>(r);
            }
        EXPECT_EQ(FArcPagam->cnp->isChecked(), soloNonPagate);
        EXPECT_EQ(FArcPagam->TTable.recordCount(), righe);
        EXPECT_EQ(FArcPagam->pnumero->text(), QString::number(righe));
        EXPECT_NEAR(altro::numero(FArcPagam->ptotale->text()), totale, 0.005) << FArcPagam->ptotale->text().toStdString();
    };
    const auto clic = [&] {
        QTest::mouseClick(FArcPagam->cnp, Qt::LeftButton, {}, QPoint(4, FArcPagam->cnp->height() / 2));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    controlla(false);
    ASSERT_EQ(FArcPagam->pnumero->text(), QStringLiteral("8"));

    // ALFA SRL's first instalment of 250 (invoice 11), unpaid, marked paid.
    dialogs.expectError(QStringLiteral("VENDITE.DBF è stato cambiato da un altro programma"));
    altro::scriviCelle(vendite, 1, {QStringLiteral("SRATA1=T")});
    clic();
    controlla(true);
    EXPECT_EQ(FArcPagam->pnumero->text(), QStringLiteral("5"));

    // BETA SNC's second instalment of invoice 10/A from 300 to 333.
    dialogs.expectError(QStringLiteral("VENDITE.DBF è stato cambiato da un altro programma"));
    altro::scriviCelle(vendite, 0, {QStringLiteral("PRATA2=333")});
    clic();
    controlla(false);
    EXPECT_EQ(dialogs.pending(), 0);
}

// The list closed and shown again: whatever changed the invoices or the list's own table while it
// was closed shows, and an unchanged list still follows another program's change once it is open.
TEST_F(Rate, AListShownAgainShowsWhatChangedWhileItWasClosed)
{
    const QString vendite = dir.dati() + QStringLiteral("/VENDITE.DBF");
    const QString tabella3 = dir.dati() + QStringLiteral("/TABLE3.DBF");
    // A screen of the work panel, as the main window shows it: closing it forgets what it read.
    plat::SegnaPannello(&pannello);
    const std::shared_ptr<void> togli(nullptr, [](void *) { plat::SegnaPannello(nullptr); });
    mostra(true);
    const auto riapri = [&] {
        FArcPagam->BUscitaClick();
        QCoreApplication::processEvents();
        FArcPagam->show();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        FArcPagam->cdata->setCurrentIndex(int(Periodo::Qualsiasi));
        QCoreApplication::processEvents();
    };
    // What the open list shows against the headers as python3-dbfread reads them now.
    const auto controlla = [&] {
        EXPECT_EQ(costruite(), attese(true));
        int righe = 0;
        double totale = 0;
        for (const Riga &r : attese(true)) {
            ++righe;
            totale += std::get<4>(r);
        }
        EXPECT_EQ(FArcPagam->pnumero->text(), QString::number(righe));
        EXPECT_NEAR(altro::numero(FArcPagam->ptotale->text()), totale, 0.005)
            << FArcPagam->ptotale->text().toStdString();
    };
    const struct {
        const char *caso;
        std::function<void()> cambia;
    } casi[] = {
        {"nothing changed", [] {}},
        {"another program marks ALFA's first instalment of invoice 11 paid",
         [&] { altro::scriviCelle(vendite, 1, {QStringLiteral("SRATA1=T")}); }},
        {"another program changes the second instalment of invoice 10/A to 333",
         [&] { altro::scriviCelle(vendite, 0, {QStringLiteral("PRATA2=333")}); }},
        {"the dialog marks the third instalment of invoice 10/A paid",
         [&] {
             PianoRate p = LeggiPianoRate(FDB->Database, true, 1);
             ASSERT_TRUE(p.trovato);
             p.saldata[2] = true;
             SalvaPianoRate(FDB->Database, true, 1, p);
         }},
        {"another program blanks a note in the list's own table",
         [&] { altro::scriviCelle(tabella3, 0, {QStringLiteral("NOTE=ALTERATA")}); }},
        {"the supplier list made meanwhile", [&] { BuildRate(FDB->Database, false); }},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        c.cambia();
        riapri();
        controlla();
        EXPECT_EQ(dialogs.pending(), 0);
    }

    // Shown again with nothing changed, the list still follows another program's change to the
    // invoices as the owner goes on.
    riapri();
    ASSERT_EQ(FArcPagam->cnp->isChecked(), false);
    dialogs.expectError(QStringLiteral("VENDITE.DBF è stato cambiato da un altro programma"));
    altro::scriviCelle(vendite, 2, {QStringLiteral("SRATA2=F")});
    QTest::mouseClick(FArcPagam->cnp, Qt::LeftButton, {}, QPoint(4, FArcPagam->cnp->height() / 2));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(costruite(), attese(true));
    int nonPagate = 0;
    for (const Riga &r : attese(true))
        nonPagate += std::get<5>(r) ? 0 : 1;
    EXPECT_EQ(FArcPagam->pnumero->text(), QString::number(nonPagate));
    EXPECT_EQ(dialogs.pending(), 0);
}

// The list opened: the grid is given the list's rows once they are chosen (this year's, in due
// date order), never all the rows of TABLE3 on the way, so a list of ten years is not gathered
// and measured for nothing before the first paint.
TEST_F(Rate, TheGridIsGivenOnlyTheRowsChosen)
{
    pannello.show();
    FArcPagam = new TFArcPagam(&pannello);
    FArcPagam->IsCliente = true;
    std::vector<int> righe; // the grid's rows at each new set of rows
    QObject::connect(FArcPagam->g1->model(), &QAbstractItemModel::modelReset,
                     [&] { righe.push_back(FArcPagam->g1->model()->rowCount()); });
    FArcPagam->show();
    QCoreApplication::processEvents();
    // Every instalment of 2026: all but GAMMA's of December 2025.
    ASSERT_EQ(FArcPagam->pnumero->text(), QStringLiteral("7"));
    ASSERT_EQ(FArcPagam->g1->model()->rowCount(), 7);
    ASSERT_FALSE(righe.empty());
    for (const int n : righe)
        EXPECT_TRUE(n == 0 || n == 7) << n;
}

// The counterpart and agent choices, kept while the list was closed, follow what another program
// changed meanwhile (a name changed, a customer or an agent added); the customer chosen stays
// chosen, and with nothing changed they stay as they were.
TEST_F(Rate, TheChoicesFollowWhatChangedWhileTheListWasClosed)
{
    {
        db::Table t(&FDB->Database, QStringLiteral("AGENTI"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(7);
        t["AGENTE"].setString(QStringLiteral("ROSSI"));
        t.post();
    }
    const QString clienti = dir.dati() + QStringLiteral("/CLIENTI.DBF");
    const QString agenti = dir.dati() + QStringLiteral("/AGENTI.DBF");
    plat::SegnaPannello(&pannello);
    const std::shared_ptr<void> togli(nullptr, [](void *) { plat::SegnaPannello(nullptr); });
    mostra(true);
    const auto voci = [](QComboBox *c) {
        QStringList v;
        for (int i = 1; i < c->count(); ++i)
            v << c->itemText(i);
        v.sort();
        return v;
    };
    // The names as python3-dbfread reads the table now.
    const auto nomi = [&](const QString &tabella, const char *colonna) {
        const auto r = peers::python("import sys\n"
                                     "from dbfread import DBF\n"
                                     "for d in DBF(sys.argv[1], encoding='cp1252'):\n"
                                     "    print(d[sys.argv[2]])\n",
                                     {tabella, QLatin1String(colonna)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList v = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        v.sort();
        return v;
    };
    FArcPagam->CCliente->setCurrentIndex(FArcPagam->CCliente->findText(QStringLiteral("BETA SNC")));
    QCoreApplication::processEvents();
    ASSERT_EQ(FArcPagam->CCliente->currentData().toLongLong(), 2);
    const struct {
        const char *caso;
        std::function<void()> cambia;
    } casi[] = {
        {"nothing changed", [] {}},
        {"another program renames BETA SNC",
         [&] { altro::scriviCelle(clienti, 1, {QStringLiteral("NOME=BETA E FIGLI SNC")}); }},
        {"another program adds a customer",
         [&] {
             altro::aggiungiRiga(clienti, 0,
                                 {QStringLiteral("NOME=ZETA NUOVA"), QStringLiteral("CODICE=40")});
         }},
        {"another program adds an agent",
         [&] {
             altro::aggiungiRiga(agenti, 0, {QStringLiteral("AGENTE=VERDI"), QStringLiteral("NUMREG=8")});
         }},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        c.cambia();
        FArcPagam->BUscitaClick();
        QCoreApplication::processEvents();
        FArcPagam->show();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(voci(FArcPagam->CCliente), nomi(clienti, "NOME"));
        EXPECT_EQ(voci(FArcPagam->cagente), nomi(agenti, "AGENTE"));
        EXPECT_EQ(FArcPagam->CCliente->currentData().toLongLong(), 2);
        EXPECT_TRUE(FArcPagam->bclear->isEnabled());
        EXPECT_EQ(dialogs.pending(), 0);
    }
}

// Marking an instalment paid in the dialog: the document changes, the list follows, and the
// customer's collected amount grows by it.
TEST_F(Rate, TheDialogMarksAnInstalmentPaidAndTheBalanceFollows)
{
    CalcolaSaldi(FDB->Database, true);
    const double incassatoPrima = Accum1[2];
    mostra(true);
    ASSERT_TRUE(FArcPagam->TTable.locate(QStringLiteral("NUMRATA"), QStringLiteral("2/3")));
    TFGestPag1 dialogo;
    dialogo.FormActivate(FArcPagam->TTable.fieldByName("NUMREG").asInteger(), true);
    EXPECT_TRUE(dialogo.pannelli[2]->isVisibleTo(&dialogo));
    EXPECT_FALSE(dialogo.pannelli[3]->isVisibleTo(&dialogo));
    EXPECT_FALSE(dialogo.i[0]->isEnabled());
    dialogo.i[1]->setText(QStringLiteral("350"));
    dialogo.i2Change();
    EXPECT_EQ(dialogo.i[0]->text(), QStringLiteral("350,00"));
    dialogo.s[1]->setChecked(true);
    dialogo.BSalvaClick();
    EXPECT_EQ(dialogo.Salvato, 1);

    const QJsonObject fattura = leggi(QStringLiteral("VENDITE"))[0].toObject();
    EXPECT_TRUE(fattura[QStringLiteral("SRATA2")].toBool());
    EXPECT_DOUBLE_EQ(fattura[QStringLiteral("PRATA1")].toDouble(), 350);
    EXPECT_DOUBLE_EQ(fattura[QStringLiteral("PRATA2")].toDouble(), 350);
    CalcolaSaldi(FDB->Database, true);
    EXPECT_DOUBLE_EQ(Accum1[2], incassatoPrima - 400 + 350 + 350);

    // With "Solo non pagate" the paid instalment leaves the list once it is rebuilt.
    FArcPagam->cnp->setChecked(true);
    const int prima = FArcPagam->TTable.recordCount();
    FArcPagam->BuildRate();
    FArcPagam->Seleziona();
    EXPECT_EQ(FArcPagam->TTable.recordCount(), prima - 1);
}

TEST_F(Rate, APlanFromThePaymentTermOnlyTakesPaidFlagsAndNotes)
{
    {
        db::Table t(&FDB->Database, QStringLiteral("VENDITE"), QStringLiteral("NUMREG"));
        t.open();
        ASSERT_TRUE(t.findKey(1));
        t.edit();
        t["AUTOMATICO"].setBoolean(true);
        t.post();
    }
    TFGestPag1 dialogo;
    dialogo.FormActivate(1, true);
    EXPECT_FALSE(dialogo.d[0]->isEnabled());
    EXPECT_FALSE(dialogo.i[1]->isEnabled());
    EXPECT_TRUE(dialogo.s[2]->isEnabled());
    EXPECT_TRUE(dialogo.n[2]->isEnabled());
    dialogo.n[2]->setText(QStringLiteral("Bonifico"));
    dialogo.s[2]->setChecked(true);
    dialogo.BSalvaClick();
    const QJsonObject fattura = leggi(QStringLiteral("VENDITE"))[0].toObject();
    EXPECT_EQ(fattura[QStringLiteral("NRATA3")].toString(), QStringLiteral("Bonifico"));
    EXPECT_TRUE(fattura[QStringLiteral("SRATA3")].toBool());
    EXPECT_DOUBLE_EQ(fattura[QStringLiteral("PRATA1")].toDouble(), 400);
}

TEST_F(Rate, FromACustomerOnlyItsInstalmentsShowAndClosingCallsBack)
{
    bool richiamato = false;
    pannello.show();
    MostraRate(false, 5, QStringLiteral("FORNITORE UNO"), [&] { richiamato = true; });
    QCoreApplication::processEvents();
    ASSERT_TRUE(FArcPagam);
    FArcPagam->cdata->setCurrentIndex(0);
    EXPECT_FALSE(FArcPagam->CCliente->isVisibleTo(FArcPagam));
    EXPECT_FALSE(FArcPagam->pag->isVisibleTo(FArcPagam));
    EXPECT_EQ(FArcPagam->pp->text(), QStringLiteral("PAGAMENTI FORNITORI"));
    EXPECT_EQ(FArcPagam->TTable.recordCount(), 3);
    EXPECT_EQ(FArcPagam->ptotale->text(), QStringLiteral("750,00"));
    EXPECT_EQ(FArcPagam->g1->cellText(1, 7), QStringLiteral("Reso Merce")); // by due date
    FArcPagam->BUscitaClick();
    EXPECT_TRUE(richiamato);
    EXPECT_FALSE(FArcPagam->InAttesa);
}

TEST_F(Rate, ThePrintedListHasTitleRowsAndTotal)
{
    mostra(true);
    FArcPagam->cdata->setCurrentIndex(2); // Mese Corrente: March
    plat::RecordingCanvas c;
    DisegnaRate(c, FArcPagam->TTable, FArcPagam->intestazione());
    ASSERT_EQ(c.pages().size(), 1u);
    const plat::RecordedPage &p = c.pages()[0];
    EXPECT_TRUE(p.contains(QStringLiteral("RATE PAGAMENTI CLIENTI - SCADENZA 03/2026")));
    EXPECT_TRUE(p.contains(QStringLiteral("Nota di Accredito")));
    EXPECT_TRUE(p.contains(QStringLiteral("-100,00")));
    const plat::RecordedText *totale = p.find(QStringLiteral("TOTALE"));
    ASSERT_TRUE(totale);
    EXPECT_TRUE(p.contains(QStringLiteral("650,00")));
    // The amounts end at the same right edge.
    const plat::RecordedText *a = p.find(QStringLiteral("650,00"));
    const plat::RecordedText *b = p.find(QStringLiteral("-100,00"));
    EXPECT_EQ(a->x + a->width, b->x + b->width);
}

// Instalments of nine-digit invoices: on the printed list every number, date and amount, the
// total included, stays whole inside its column, a column's rows in one size and every line on
// one baseline; the names and the notes too wide for theirs are whole on the lines under.
TEST_F(Rate, NineDigitInstalmentsStayInsideTheirColumns)
{
    const QString nome = QStringLiteral("COOPERATIVA AGRICOLA ORTOFRUTTICOLA DELLA BASSA VALLE");
    doc("VENDITE", 30, 123456, QStringLiteral("/AB"), "F", 2, nome, 246913578.24,
        {{true, 123456789.12, QDate(2026, 3, 10), false,
          QStringLiteral("Bonifico bancario su conto corrente postale")},
         {true, 123456789.12, QDate(2026, 3, 31), true, {}},
         {},
         {}},
        false, 7);
    mostra(true);
    FArcPagam->cdata->setCurrentIndex(2); // Mese Corrente: March
    const QString pdf = dir.file(QStringLiteral("rate.pdf"));
    plat::PrintJob job(plat::PrintDestination::pdf(pdf));
    ASSERT_TRUE(
        job.run(1, [](plat::Canvas &c) { DisegnaRate(c, FArcPagam->TTable, FArcPagam->intestazione()); }));
    const auto pagine = pdfWords(pdf);
    ASSERT_EQ(pagine.size(), 1u);
    const auto &parole = pagine[0];
    for (const QString &t : {FormatImporto(false, 123456789.12), FormatImporto(false, 246913578.24 + 650),
                             QStringLiteral("123456/AB"), QStringLiteral("10/03/2026")})
        EXPECT_TRUE(findWord(parole, t)) << t.toStdString() << " in " << pageText(parole).toStdString();
    // Name 7u, instalment u, number, document date, due date and amount 2u each, paid u, notes 5u.
    const int pagina = plat::PrintJob::pageSize(plat::PrintDestination::pdf(pdf), false).width();
    const int u = (pagina - 100) / 22;
    std::vector<int> bordi;
    for (const int b : {0, 7, 8, 10, 12, 14, 16, 17, 22})
        bordi.push_back(50 + b * u);
    const PdfWord *testa = findWord(parole, QStringLiteral("Nominativo"));
    ASSERT_TRUE(testa);
    const std::vector<PdfColumn> colonne = pdfColumns(bordi, pdfLeftMargin(pdf, pagina));
    for (const QString &e : columnFaults(parole, colonne, testa->yMin - 0.5))
        ADD_FAILURE() << e.toStdString();
    // The long name and note as the list's table holds them, read by another reader.
    QStringList nomi, note;
    for (const auto &r : leggi(QStringLiteral("TABLE3"))) {
        const QString n = r.toObject()[QStringLiteral("NOMEDITTA")].toString();
        const QString t = r.toObject()[QStringLiteral("NOTE")].toString();
        if (n.startsWith(QStringLiteral("COOPERATIVA")))
            nomi << n;
        if (t.startsWith(QStringLiteral("Bonifico")))
            note << t;
    }
    ASSERT_FALSE(nomi.isEmpty());
    ASSERT_FALSE(note.isEmpty());
    for (const QString &e : textsNotWhole(parole, colonne[0], testa->yMax + 0.5, nomi) +
                                textsNotWhole(parole, colonne[7], testa->yMax + 0.5, note))
        ADD_FAILURE() << e.toStdString();
    const PdfWord *importo = findWord(parole, FormatImporto(false, 123456789.12));
    const PdfWord *piccolo = findWord(parole, FormatImporto(false, -100));
    ASSERT_TRUE(importo && piccolo);
    for (const QString &e : sizeAndBaselineFaults(parole, *importo, *piccolo))
        ADD_FAILURE() << e.toStdString();
}

} // namespace
