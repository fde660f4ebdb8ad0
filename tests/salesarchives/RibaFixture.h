/*
 * Prepares a program folder in which a bank-receipt run can be made without a user, and decodes
 * the file that the run writes. SetUp fixes the clock, the firm's data and the printer. A test
 * then adds invoices, sets the last receipt number and queues the dialog answers before it calls
 * the run. Afterwards it gives the bytes of the file to leggiFlusso and compares the fields it
 * gets back. The folder, the queued dialogs and the global FDB and FConfig are shared by these
 * steps, so code that replaces one of the globals must leave a working one for TearDown.
 */
#pragma once

// Invoices paid by bank receipt and credit notes in a fresh program folder, the firm's bank
// codes, and a reader of the bank's file written from the CBI record tables (in Python, apart
// from our writer) that parses a flow whole or says why it cannot.

#include "FileBytes.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/PrintJob.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

// One instalment slot: in use (LRATAk), amount, due date ("" blank), paid.
struct RataProva {
    // A default slot is not in use, so RataProva{} stands for an empty place among the four.
    bool inUso = false;
    double importo = 0;
    QString scadenza;
    bool pagata = false;
};

// The defaults describe an invoice that the run collects once it has a date in the period and a
// slot in use. A test then sets just the fields its case is about.
struct FatturaProva {
    int numReg = 0;
    int numFat = 0;
    QString suffisso;
    QString tipo = QStringLiteral("F"); // "N" credit note
    QString numCli;
    QString cliente;
    QString data; // dd/mm/yyyy
    double totale = 0;
    QString tp = QStringLiteral("RB");
    QString abi = QStringLiteral("01005"), cab = QStringLiteral("03200");
    // Index 0 goes to the columns ending in 1 and index 3 to those ending in 4.
    std::array<RataProva, 4> rate{};
    QString citta = QStringLiteral("MILANO"), prov = QStringLiteral("MI");
};

class RibaFixture : public StartupFixture {
  protected:
    // The base class comes first because the folder used below is its own. The clock stands at 20
    // March 2026, which fixes both the creation date in the header (200326) and the last day of
    // the period: an invoice of 21 March is already too late. The codes are set before makeConfig,
    // and a test that changes them later has to delete FConfig and make it again.
    void SetUp() override
    {
        StartupFixture::SetUp();
        plat::Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(9, 30)));
        setConfig({{QStringLiteral("RAGIONE"), QStringLiteral("FERRAMENTA ROSSI")},
                   {QStringLiteral("RAGION2"), QStringLiteral("di Rossi Luca")},
                   {QStringLiteral("ADDRESS"), QStringLiteral("VIA ROMA 1")},
                   {QStringLiteral("CITTA"), QStringLiteral("20100 MILANO")},
                   {QStringLiteral("PIVA"), QStringLiteral("01234567890")},
                   {QStringLiteral("SIA"), QStringLiteral("A1B2C")},
                   {QStringLiteral("ABI"), QStringLiteral("03069")},
                   {QStringLiteral("CAB"), QStringLiteral("01600")}});
        makeConfig();
        QDir().mkpath(dir.file(QStringLiteral("archivio")));
        pdf = dir.file(QStringLiteral("elenco.pdf"));
        // The printer destination is global to the process, so TearDown has to reset it or the
        // next test would print into this folder.
        plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    }
    void TearDown() override
    {
        plat::PrintJob::setCurrent({});
        plat::Clock::clearFixed();
        StartupFixture::TearDown();
    }

    // Appends one record to VENDITE through a table object of its own. Nothing here checks for a
    // number already used, so callers must give distinct NUMREG values.
    void fattura(const FatturaProva &f)
    {
        db::Table t(&FDB->Database, QStringLiteral("VENDITE"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(f.numReg);
        t["NUMFAT"].setInteger(f.numFat);
        t["SUFFISSO"].setString(f.suffisso);
        t["TIPO"].setString(f.tipo);
        t["TP"].setString(f.tp);
        t["NUMCLI"].setString(f.numCli);
        t["CLIENTE"].setString(f.cliente);
        t["ADDRESS"].setString(QStringLiteral("VIA VERDI 2"));
        t["CAP"].setString(QStringLiteral("20121"));
        t["CITTA"].setString(f.citta);
        t["PROV"].setString(f.prov);
        // The ten fixed digits and a one-digit customer number make eleven characters: customer 1
        // gets 09876543211. A longer customer number would make the code longer too.
        t["PIVACF"].setString(QStringLiteral("0987654321") + f.numCli);
        t["BANCA"].setString(QStringLiteral("BANCA DI PROVA"));
        t["ABI"].setString(f.abi);
        t["CAB"].setString(f.cab);
        t["DATAFAT"].setString(f.data);
        // MYDATA holds the invoice date again as year, month and day: 05/03/2026 becomes 20260305.
        // A date that does not parse gives an empty text here.
        const QDate d = QDate::fromString(f.data, QStringLiteral("dd/MM/yyyy"));
        t["MYDATA"].setString(d.toString(QStringLiteral("yyyyMMdd")));
        t["TOTALE"].setFloat(f.totale);
        for (int k = 1; k <= 4; ++k) {
            const RataProva &r = f.rate[size_t(k - 1)];
            t[QStringLiteral("LRATA%1").arg(k)].setBoolean(r.inUso);
            t[QStringLiteral("SRATA%1").arg(k)].setBoolean(r.pagata);
            t[QStringLiteral("PRATA%1").arg(k)].setFloat(r.importo);
            // An empty due date is not written at all, so the new record keeps its blank cell. The
            // missing due date case depends on this.
            if (!r.scadenza.isEmpty())
                t[QStringLiteral("DRATA%1").arg(k)].setString(r.scadenza);
        }
        t.post();
    }

    // Replaces bytes in VENDITE.DBF behind the engine's back (a cell no date reader takes), with
    // the database closed around it.
    void rovinaDate(const QByteArray &da, const QByteArray &a)
    {
        delete FConfig;
        FConfig = nullptr;
        delete FDB;
        FDB = nullptr;
        const QString path = dir.dati() + QStringLiteral("/VENDITE.DBF");
        QByteArray b = readAll(path);
        ASSERT_TRUE(b.contains(da));
        b.replace(da, a);
        writeAll(path, b);
        FDB = new TFDB;
        FDB->FDBCreate();
        makeConfig();
    }

    QString iniPath() const { return dir.file(QStringLiteral("Dati.ini")); }
    // Reads "Dati.ini" afresh at each call, so it sees what the run left on disk. A missing key
    // gives -1, which cannot be mistaken for the valid number 0.
    int numeroRiba() const
    {
        return plat::IniFile(iniPath()).readInteger(QStringLiteral("FATTURA"), QStringLiteral("RIBA"), -1);
    }
    // The value is the last number already used: after 7 the next receipt is 8. The save goes
    // through FDB->Database, so FDB must exist.
    void setNumeroRiba(int n)
    {
        plat::IniBatch ini(iniPath());
        ini.writeInteger(QStringLiteral("FATTURA"), QStringLiteral("RIBA"), n);
        ini.save(FDB->Database);
    }

    // The run's dialogs up to the credit-note question: the file to `file` (empty: "No", the
    // fixed file), the start date, and the answer on credit notes.
    void rispondi(const QString &file, const QString &dal, bool note)
    {
        if (file.isEmpty()) {
            dialogs.expectConfirm(QStringLiteral("Generare il file per la banca?"), false);
        } else {
            dialogs.expectConfirm(QStringLiteral("Generare il file per la banca?"), true);
            dialogs.expectSaveFile(file);
        }
        dialogs.expectInput(QStringLiteral("FATTURE EMESSE DAL"), dal);
        dialogs.expectConfirm(QStringLiteral("Includere le Note di Accredito?"), note);
    }

    // The flow read by the standard's record tables: {"ok": true, "testa": {...}, "ricevute":
    // [...], "coda": {...}} or {"ok": false, "errore": "..."}.
    static QJsonObject leggiFlusso(const QByteArray &bytes)
    {
        const auto r = peers::python(QString::fromUtf8(LettoreCbi), {}, bytes);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out).object();
    }

    // Three customers, two of them of the same name, with credit notes, paid instalments and a
    // gap in the instalment flags, and invoices the run must leave out.
    void scenario()
    {
        auto rata = [](double importo, const char *scadenza, bool pagata = false) {
            return RataProva{true, importo, QString::fromLatin1(scadenza), pagata};
        };
        FatturaProva f;
        f.numReg = 1, f.numFat = 10, f.suffisso = QStringLiteral("/A"), f.numCli = QStringLiteral("1");
        f.cliente = QStringLiteral("ROSSI MARIO"), f.data = QStringLiteral("05/03/2026"), f.totale = 120;
        f.rate = {rata(60, "30/04/2026"), rata(60, "31/05/2026"), RataProva{}, RataProva{}};
        fattura(f);
        f.numReg = 2, f.numFat = 12, f.suffisso.clear(), f.data = QStringLiteral("18/03/2026"), f.totale = 50;
        f.rate = {rata(50, "30/06/2026"), RataProva{}, RataProva{}, RataProva{}};
        fattura(f);
        // Credit notes of customer 1 from the start of the period (one before it does not count).
        FatturaProva n;
        n.tipo = QStringLiteral("N"), n.tp.clear(), n.numCli = QStringLiteral("1");
        n.cliente = QStringLiteral("ROSSI MARIO");
        n.numReg = 3, n.numFat = 3, n.data = QStringLiteral("02/03/2026"), n.totale = 70;
        fattura(n);
        n.numReg = 4, n.numFat = 4, n.data = QStringLiteral("15/03/2026"), n.totale = 30;
        fattura(n);
        // The amount is large on purpose: 500 is more than the 170 that customer 1 owes, so
        // counting this note by mistake would remove that customer's receipts altogether.
        n.numReg = 5, n.numFat = 1, n.data = QStringLiteral("01/02/2026"), n.totale = 500;
        fattura(n);

        // Another customer of the same name, with a credit note of its own.
        f.numReg = 6, f.numFat = 11, f.numCli = QStringLiteral("2"), f.data = QStringLiteral("06/03/2026");
        f.totale = 300;
        f.rate = {rata(100, "30/04/2026"), rata(100, "31/05/2026"), rata(100, "30/06/2026"), RataProva{}};
        fattura(f);
        n.numReg = 7, n.numFat = 5, n.numCli = QStringLiteral("2"), n.data = QStringLiteral("10/03/2026");
        n.totale = 30;
        fattura(n);

        // Four instalments, the second paid; then a gap (third in use, second not).
        f.numReg = 8, f.numFat = 13, f.numCli = QStringLiteral("3"),
        f.cliente = QStringLiteral("NICOLÒ CAFÉ & C.");
        f.citta = QStringLiteral("FORLÌ"), f.prov = QStringLiteral("FC");
        f.data = QStringLiteral("07/03/2026"), f.totale = 102;
        // The half euros check the conversion to cents, 25.50 to 2550. The paid second slot must
        // give no receipt, while the two after it still do.
        f.rate = {rata(25.5, "30/04/2026"), rata(25.5, "31/05/2026", true), rata(25.5, "30/06/2026"),
                  rata(25.5, "31/07/2026")};
        fattura(f);
        f.numReg = 9, f.numFat = 14, f.data = QStringLiteral("08/03/2026"), f.totale = 30;
        // The empty second slot must not end the search: the 20.00 in the third is still due.
        f.rate = {rata(10, "30/04/2026"), RataProva{}, rata(20, "30/06/2026"), RataProva{}};
        fattura(f);

        // Left out: not by bank receipt, before the period, after today.
        f.rate = {rata(99, "30/04/2026"), RataProva{}, RataProva{}, RataProva{}};
        f.numReg = 10, f.numFat = 15, f.tp = QStringLiteral("RD"), f.data = QStringLiteral("09/03/2026");
        fattura(f);
        // The TP value goes back to "RB", so that the date is the one reason left for leaving this
        // invoice out and the next.
        f.numReg = 11, f.numFat = 16, f.tp = QStringLiteral("RB"), f.data = QStringLiteral("25/02/2026");
        fattura(f);
        f.numReg = 12, f.numFat = 17, f.data = QStringLiteral("21/03/2026");
        fattura(f);
    }

    // Where the printed list goes. The tests also use it to check that a refused run printed
    // nothing.
    QString pdf;

    // Record layouts of the CBI collection flow for bank receipts (positions 1-based, both ends
    // included), as the interbank standard tables give them.
    static constexpr const char *LettoreCbi = R"PY(
import sys, json, datetime
data = sys.stdin.buffer.read()
def fail(msg):
    print(json.dumps({"ok": False, "errore": msg})); sys.exit(0)
if not data.endswith(b"\r\n"):
    fail("the flow does not end with CR LF")
lines = data[:-2].split(b"\r\n")
for i, l in enumerate(lines):
    if len(l) != 120:
        fail("record %d has %d characters" % (i + 1, len(l)))
    if any(b < 0x20 or b > 0x7e for b in l):
        fail("record %d has characters outside the standard's set" % (i + 1))
def f(l, a, b):
    return l[a - 1:b].decode("ascii")
def num(l, a, b, what):
    s = f(l, a, b)
    if not s.isdigit():
        fail("%s is not numeric: %r" % (what, s))
    return int(s)
def date(l, a, b, what):
    s = f(l, a, b)
    try:
        datetime.datetime.strptime(s, "%d%m%y")
    except ValueError:
        fail("%s is not a date ddmmyy: %r" % (what, s))
    return s
def blank(l, a, b, what):
    if f(l, a, b).strip():
        fail("%s must be blank: %r" % (what, f(l, a, b)))
ib = lines[0]
if f(ib, 1, 3) != " IB":
    fail("the first record is not the header IB: %r" % f(ib, 1, 3))
testa = {"mittente": f(ib, 4, 8), "ricevente": num(ib, 9, 13, "receiving ABI"),
         "data": date(ib, 14, 19, "creation date"), "supporto": f(ib, 20, 39).rstrip()}
blank(ib, 46, 104, "IB filler")
if f(ib, 114, 114) != "E":
    fail("IB currency is not E")
ef = lines[-1]
if f(ef, 1, 3) != " EF":
    fail("the last record is not the trailer EF")
body = lines[1:-1]
if len(body) % 7:
    fail("the dispositions are not whole groups of seven records")
order = [" 14", " 20", " 30", " 40", " 50", " 51", " 70"]
ricevute = []
for g in range(len(body) // 7):
    grp = body[g * 7:(g + 1) * 7]
    for j, l in enumerate(grp):
        if f(l, 1, 3) != order[j]:
            fail("group %d: record %d is %r, %r expected" % (g + 1, j + 1, f(l, 1, 3), order[j]))
        if num(l, 4, 10, "progressive number") != g + 1:
            fail("group %d: record %r carries number %s" % (g + 1, f(l, 1, 3), f(l, 4, 10)))
    r14, r20, r30, r40, r50, r51, r70 = grp
    if f(r14, 29, 33) != "30000": fail("causale is not 30000")
    if f(r14, 47, 47) != "-": fail("sign is not -")
    if f(r14, 97, 97) != "4": fail("code type is not 4")
    if f(r14, 120, 120) != "E": fail("14 currency is not E")
    imp = num(r14, 34, 46, "amount")
    if imp <= 0: fail("group %d collects %d cents" % (g + 1, imp))
    ricevute.append({
        "scadenza": date(r14, 23, 28, "due date"), "centesimi": imp,
        "abiAssuntrice": num(r14, 48, 52, "ABI"), "cabAssuntrice": num(r14, 53, 57, "CAB"),
        "abi": f(r14, 70, 74), "cab": f(r14, 75, 79),
        "sia": f(r14, 92, 96), "debitore": f(r14, 98, 113),
        "creditore": [f(r20, 11, 34).rstrip(), f(r20, 35, 58).rstrip(), f(r20, 59, 82).rstrip(), f(r20, 83, 106).rstrip()],
        "nome": f(r30, 11, 70).rstrip(), "cfDebitore": f(r30, 71, 86).rstrip(),
        "indirizzo": f(r40, 11, 40).rstrip(), "cap": f(r40, 41, 45), "comune": f(r40, 46, 70).rstrip(),
        "riferimento": f(r50, 11, 90).rstrip(), "cfCreditore": f(r50, 101, 116).rstrip(),
        "ricevuta": num(r51, 11, 20, "receipt number"), "denominazione": f(r51, 21, 40).rstrip(),
    })
    if not ricevute[-1]["abi"].isdigit() or not ricevute[-1]["cab"].isdigit():
        fail("group %d: domiciliary ABI/CAB not numeric" % (g + 1))
    blank(r70, 11, 120, "70 body")
coda = {"mittente": f(ef, 4, 8), "ricevente": num(ef, 9, 13, "EF ABI"), "data": f(ef, 14, 19),
        "supporto": f(ef, 20, 39).rstrip(), "disposizioni": num(ef, 46, 52, "EF count"),
        "negativi": num(ef, 53, 67, "EF negative total"), "positivi": num(ef, 68, 82, "EF positive total"),
        "record": num(ef, 83, 89, "EF record count")}
if f(ef, 114, 114) != "E":
    fail("EF currency is not E")
if (coda["mittente"], coda["ricevente"], coda["data"], coda["supporto"]) != (testa["mittente"], testa["ricevente"], testa["data"], testa["supporto"]):
    fail("EF does not repeat the header")
if coda["disposizioni"] != len(ricevute): fail("EF counts %d dispositions, %d found" % (coda["disposizioni"], len(ricevute)))
if coda["negativi"] != sum(r["centesimi"] for r in ricevute): fail("EF total differs from the dispositions")
if coda["positivi"] != 0: fail("EF positive total is not 0")
if coda["record"] != len(lines): fail("EF counts %d records, %d found" % (coda["record"], len(lines)))
print(json.dumps({"ok": True, "testa": testa, "ricevute": ricevute, "coda": coda}))
)PY";
};
