// The three VAT registers against an independent computation with python3-dbfread, read from the
// "AV" sheet with Python's csv; the print read back by pdftotext.
#include "../foundation/Golden.h"
#include "../platform/PdfColumns.h"
#include "../platform/PdfWords.h"
#include "PageText.h"
#include "ReportsFixture.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/PrintJob.h"
#include "platform/RecordingCanvas.h"
#include "reports/iva/RegistriIva.h"
#include "reports/stampe/Stampe.h"

#include <QButtonGroup>
#include <QFile>
#include <QRadioButton>
#include <QToolButton>

#include <QJsonArray>

namespace {

// Written from the rules of the registers: documents from the first date in date and number order,
// credit notes and returns only on request; costs first in the breakdown (transport left out when
// carriage is forward), then the lines by rate less the header discount (a deferred invoice: the
// lines of its delivery notes and its free extra lines); a credit note's free lines as the note
// totals them, quantity x price rounded to the line decimals, at their rate, with no discount;
// three slots shown; the total lowered by credit notes and returns.
const char *Oracolo = R"PY(
import sys, os, csv, json
from dbfread import DBF
dati, reg, dal, inc, sheet, dec, cfgrate, decdet = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == '1', sys.argv[5], int(sys.argv[6]), float(sys.argv[7]), int(sys.argv[8])
def fig(v):
    # an older layout keeps some line columns as text
    return float(v.strip() or 0) if isinstance(v, str) else (v or 0.0)
def tab(n):
    return list(DBF(os.path.join(dati, n + '.DBF'), encoding='cp1252', ignore_missing_memofile=True))
def money(v):
    s = '%.*f' % (dec, v)
    neg = s.startswith('-')
    s = s.lstrip('-')
    whole, _, frac = s.partition('.')
    g = ''
    while len(whole) > 3:
        g = '.' + whole[-3:] + g; whole = whole[:-3]
    out = whole + g + (',' + frac if frac else '')
    if neg and any(c not in '0.,' for c in out):
        out = '-' + out
    return out
def rate(v):
    return str(int(v)) if v == int(v) else repr(v).replace('.', ',')
def cell(t):
    t = t.replace('\t', ' ').replace('\r', ' ').replace('\n', ' ')
    return "'" + t if t[:1] in ('=', '+', '-', '@') else t
d, m, y = dal.split('/')
K = '%04d%02d%02d' % (int(y), int(m), int(d))
head = {'A': 'ACQUISTI', 'F': 'VENDITE', 'R': 'RICEVUTE'}[reg]
lines = {n: tab(n) for n in ('ARCART_A', 'ARCART_B', 'ARCART_C', 'ARCART_V', 'ARCART_R', 'ARCART_F', 'ARCART_S')}
notes = tab('BOLLEACQ' if reg == 'A' else 'BOLLE')
docs = [r for r in tab(head) if (r['MYDATA'] or '') >= K and (inc or r['TIPO'] not in ('R', 'N'))]
docs.sort(key=lambda r: (r['MYDATA'], r['NUMERO'] if reg == 'R' else r['NUMFAT']))
expected, total = [], 0.0
for r in docs:
    slots = []
    def add(imp, rt):
        if imp == 0: return
        for s in slots[:4]:
            if s[0] == rt:
                s[1] += imp; s[2] += imp * rt * 0.01; return
        if len(slots) < 4: slots.append([rt, imp, imp * rt * 0.01])
    disc = r.get('SCONTO') or 0.0
    costs = (r.get('SPESEI') or 0.0)
    tr = r.get('SPESET') or 0.0
    if reg == 'F' and (r['NUMDOC'] or '')[:9].upper() == 'ASSEGNATO':
        tr = 0.0
    costs += tr
    if costs > 0:
        add(costs, cfgrate if reg == 'A' else (r.get('IMPOSPE') or 0.0))
    kind = (r['TIPO'] or ' ')[0]
    if reg == 'A' and kind == 'F': kind = 'A'
    def of(table, n):
        for l in lines[table]:
            if l['NUMREG'] == n: add(fig(l['IMPORTO']) * (1 - disc * 0.01), fig(l['IVA']))
    if kind == 'S':
        for b in notes:
            if b['NRIFPERBOL'] == r['NUMREG']:
                of('ARCART_C' if reg == 'A' else 'ARCART_B', b['NUMREG'])
    else:
        t = {'A': 'ARCART_A', 'B': 'ARCART_B', 'C': 'ARCART_C', 'F': 'ARCART_V', 'N': 'ARCART_V', 'R': 'ARCART_R', 'Z': 'ARCART_F'}.get(kind)
        if t: of(t, r['NUMREG'])
    if reg == 'F' and kind == 'S':
        of('ARCART_S', r['NUMREG'])
    if reg == 'F' and kind == 'N':
        for l in lines['ARCART_S']:
            if l['NUMREG'] == r['NUMREG'] and fig(l['PREZZO']):
                add(float('%.*f' % (decdet, fig(l['QUANTITA']) * fig(l['PREZZO']))), fig(l['IVA']))
    name = r['FORNITORE'] if reg == 'A' else r['CLIENTE'] + ' ' + r['CLIENT1']
    num = str(int(r['NUMERO'] if reg == 'R' else r['NUMFAT'])) + (r['SUFFISSO'] if reg == 'F' else '')
    row = [cell(name), r['PIVA'] if reg == 'R' else r['PIVACF'], num, r['DATA'] if reg == 'R' else r['DATAFAT'], r['TIPO']]
    for k in range(3):
        row += [money(slots[k][1]), rate(slots[k][0]), money(slots[k][2])] if k < len(slots) else ['', '', '']
    row += [money(r['TOTALE']), '']
    expected.append(row)
    total += -r['TOTALE'] if r['TIPO'] in ('R', 'N') else r['TOTALE']
with open(sheet, encoding='cp1252', newline='') as f:
    got = list(csv.reader(f, delimiter='\t', quoting=csv.QUOTE_NONE))
title = {'A': 'FATTURE RICEVUTE DAL ', 'F': 'FATTURE EMESSE DAL ', 'R': 'RICEVUTE FISCALI EMESSE DAL '}[reg] + dal
want = [[title], [' '], ['RAGIONE SOCIALE', 'PARTITA IVA', 'NUMERO', 'DATA', 'T.D.'] + ['IMPONIBILE', 'IVA', 'IMPOSTA'] * 3 + ['TOTALE', '']]
want += expected + [[' '], ['TOTALE', money(total)]]
bad = ['line %d: %r, expected %r' % (i + 1, g, w) for i, (g, w) in enumerate(zip(got, want)) if g != w]
if len(got) != len(want):
    bad.append('%d lines, expected %d' % (len(got), len(want)))
print(json.dumps({'bad': bad, 'documents': len(expected)}))
)PY";

// Fixture for the VAT register tests. SetUp fills a fresh archive through dati(): testata() writes
// a document head and hands back its NUMREG, and riga() hangs lines on that number. Tests may add
// further documents before they read. From there the register is taken by three ways: exported to
// a sheet and compared cell by cell with the Python script (verifica), exported and split into
// cells here (foglio), or printed through the menu form to a PDF whose words are measured
// (stampaDalMenu). Changing the documents of dati() shifts the counts, positions and totals the
// tests state as plain numbers.
class IvaRegistri : public ReportsFixture {
  protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines after it use the database and the
        // configuration. The IMPOSPE of 22 must stay equal to the "22" that verifica() hands to
        // the script, which taxes the costs of purchases at that rate.
        ReportsFixture::SetUp();
        setConfig({{QStringLiteral("IMPOSPE"), QStringLiteral("22")}});
        dati();
    }
    // Short form for a line that needs just an amount and a rate. It hides the base class's
    // riga(), so a caller that wants other columns has to write ReportsFixture::riga in full.
    void riga(const QString &tabella, int numreg, double importo, double iva)
    {
        ReportsFixture::riga(
            tabella,
            {{"NUMREG", numreg}, {"IMPORTO", importo}, {"IVA", iva}, {"DESCRIZION", QStringLiteral("x")}});
    }
    // Appends a head with the given columns and returns the number it was filed under. TOTALE is
    // whatever the caller gives: the register shows and sums the stored total, so the totals in
    // the test data need not follow from the lines.
    int testata(const QString &tabella, Valori valori)
    {
        db::Table t(&FDB->Database, tabella);
        t.open();
        t.append();
        // One counter serves the heads of every table, so a NUMREG belongs to a single document
        // across sales, purchases, notes and receipts. It starts from 0 and is raised before use,
        // which gives the first invoice of dati() number 1.
        t["NUMREG"].setInteger(++numreg);
        for (const auto &[colonna, valore] : valori)
            t.fieldByName(colonna).setValue(valore);
        t.post();
        return numreg;
    }
    // Stores documents that each exercise one rule of the registers. Rows are stored in nearly the
    // order the invoices are expected in; the receipts are deliberately the other way round.
    void dati()
    {
        // Issued invoices.
        int n = testata(QStringLiteral("VENDITE"), {{"TIPO", "F"},
                                                    {"NUMFAT", 1},
                                                    {"SUFFISSO", "/B"},
                                                    {"CLIENTE", "Bianchi Srl"},
                                                    {"CLIENT1", "Sede"},
                                                    {"PIVACF", "01234567890"},
                                                    {"DATAFAT", "10/01/2026"},
                                                    {"MYDATA", "20260110"},
                                                    {"SCONTO", 10},
                                                    {"SPESEI", 2.5},
                                                    {"SPESET", 10},
                                                    {"IMPOSPE", 22},
                                                    {"TOTALE", 300.75}});
        // Costs open the breakdown: 2.50 + 10 = 12.50 at 22 %. The lines follow less the 10 %
        // discount, so 100 adds 90 to the same slot, for 102.50 at 22 %, then 45 at 10 % and
        // 29.997 at 4 %, rounded when written.
        riga(QStringLiteral("ARCART_V"), n, 100, 22);
        riga(QStringLiteral("ARCART_V"), n, 50, 10);
        riga(QStringLiteral("ARCART_V"), n, 33.33, 4);
        // Carriage forward: the transport costs stay out.
        n = testata(QStringLiteral("VENDITE"), {{"TIPO", "F"},
                                                {"NUMFAT", 2},
                                                {"CLIENTE", "=SOMMA(A1)"},
                                                {"DATAFAT", "10/01/2026"},
                                                {"MYDATA", "20260110"},
                                                {"SPESEI", 3},
                                                {"SPESET", 40},
                                                {"IMPOSPE", 22},
                                                {"NUMDOC", "aSSegnato"},
                                                {"TOTALE", 125}});
        // The taxable amount at 22 % is 3 + 100 = 103; with the 40 of transport it would be 143.
        // The mixed case of NUMDOC checks that the word is compared without regard to case, and
        // the name starting with "=" that the sheet gets it with an apostrophe in front.
        riga(QStringLiteral("ARCART_V"), n, 100, 22);
        // A deferred invoice: its delivery notes' lines and its free extra line.
        n = testata(QStringLiteral("VENDITE"), {{"TIPO", "S"},
                                                {"NUMFAT", 3},
                                                {"CLIENTE", "Verdi"},
                                                {"DATAFAT", "05/02/2026"},
                                                {"MYDATA", "20260205"},
                                                {"TOTALE", 500}});
        // The two notes are dated January and their invoice February: they are found by NRIFPERBOL
        // holding the invoice's NUMREG, not by date.
        const int b1 = testata(QStringLiteral("BOLLE"), {{"NRIFPERBOL", n}, {"MYDATA", "20260115"}});
        const int b2 = testata(QStringLiteral("BOLLE"), {{"NRIFPERBOL", n}, {"MYDATA", "20260120"}});
        // A note tied to no invoice. Its number is not kept in a variable: it stays in numreg,
        // where the line of 999 below picks it up, so no other testata() call may come between the
        // two.
        testata(QStringLiteral("BOLLE"), {{"NRIFPERBOL", 0}, {"MYDATA", "20260121"}});
        riga(QStringLiteral("ARCART_B"), b1, 200, 22);
        riga(QStringLiteral("ARCART_B"), b2, 150, 22);
        riga(QStringLiteral("ARCART_B"), b2, 40, 4);
        riga(QStringLiteral("ARCART_B"), numreg, 999, 22); // the note not invoiced
        // This free line joins the goods of the notes: 200 + 150 + 25 = 375 at 22 %, beside 40 at
        // 4 %.
        riga(QStringLiteral("ARCART_S"), n, 25, 22);
        // A credit note with a free extra line.
        n = testata(QStringLiteral("VENDITE"), {{"TIPO", "N"},
                                                {"NUMFAT", 1},
                                                {"SUFFISSO", "/NC"},
                                                {"CLIENTE", "Bianchi Srl"},
                                                {"DATAFAT", "06/02/2026"},
                                                {"MYDATA", "20260206"},
                                                {"TOTALE", 61}});
        riga(QStringLiteral("ARCART_V"), n, 40, 22);
        // The free line is worth 2 x 5 = 10, so the note shows 40 + 10 = 50 at 22 % with a tax of
        // 11. QUANTITA and PREZZO are given because the script computes a credit note's free lines
        // from them and passes over those without a price.
        ReportsFixture::riga(QStringLiteral("ARCART_S"), {{"NUMREG", n},
                                                          {"QUANTITA", 2},
                                                          {"PREZZO", 5},
                                                          {"IMPORTO", 10},
                                                          {"IVA", 22},
                                                          {"DESCRIZION", QStringLiteral("x")}});
        // Five rates with costs: only three slots are shown.
        n = testata(QStringLiteral("VENDITE"), {{"TIPO", "F"},
                                                {"NUMFAT", 4},
                                                {"CLIENTE", "Neri"},
                                                {"DATAFAT", "06/02/2026"},
                                                {"MYDATA", "20260206"},
                                                {"SPESEI", 5},
                                                {"IMPOSPE", 22},
                                                {"TOTALE", 1000}});
        // The costs take the first slot, 5 at 22 %. The lines are 14 at 4 %, 20 at 10 %, 32 at 22
        // %, 15 at 5 % and 10 at 0 %: the 32 joins the costs for 37, the 15 takes a fourth slot
        // that is not shown, and the 10 finds no slot. The columns thus show 22, 4 and 10 %, in
        // order of arrival and not of rate.
        for (double r : {4.0, 10.0, 22.0, 5.0, 0.0})
            riga(QStringLiteral("ARCART_V"), n, 10 + r, r);
        // Before the first date: left out.
        n = testata(QStringLiteral("VENDITE"), {{"TIPO", "F"},
                                                {"NUMFAT", 9},
                                                {"CLIENTE", "Vecchio"},
                                                {"DATAFAT", "31/12/2025"},
                                                {"MYDATA", "20251231"},
                                                {"TOTALE", 1}});
        // The line makes this a complete document, so that the date key alone, 20251231 against
        // 20260101, keeps it out.
        riga(QStringLiteral("ARCART_V"), n, 1, 22);

        // Purchases.
        n = testata(QStringLiteral("ACQUISTI"), {{"TIPO", "F"},
                                                 {"NUMFAT", 7},
                                                 {"FORNITORE", "-Ferramenta-"},
                                                 {"PIVACF", "IT999"},
                                                 {"DATAFAT", "03/01/2026"},
                                                 {"MYDATA", "20260103"},
                                                 {"SPESET", 15},
                                                 {"SCONTO", 5},
                                                 {"TOTALE", 140}});
        // Type F among purchases is read as type A, whose lines are in ARCART_A. The amount is 15
        // of costs plus 100 less 5 %, so 110 at 22 %; the head gives no IMPOSPE, and the rate of
        // the costs is the configured one. The supplier's leading "-" is another text the sheet
        // must carry with an apostrophe.
        riga(QStringLiteral("ARCART_A"), n, 100, 22);
        n = testata(QStringLiteral("ACQUISTI"), {{"TIPO", "R"},
                                                 {"NUMFAT", 2},
                                                 {"FORNITORE", "Ferramenta"},
                                                 {"DATAFAT", "04/01/2026"},
                                                 {"MYDATA", "20260104"},
                                                 {"TOTALE", 12.2}});
        // A return: its lines are in ARCART_R, and it leaves the register, and lowers the total,
        // together with the credit notes under includiNaR.
        riga(QStringLiteral("ARCART_R"), n, 10, 22);
        n = testata(QStringLiteral("ACQUISTI"), {{"TIPO", "S"},
                                                 {"NUMFAT", 8},
                                                 {"FORNITORE", "Grossista"},
                                                 {"DATAFAT", "04/01/2026"},
                                                 {"MYDATA", "20260104"},
                                                 {"TOTALE", 73.2}});
        // The purchase side of a deferred invoice: the link is the same NRIFPERBOL, but through
        // BOLLEACQ and the lines of ARCART_C.
        const int c1 = testata(QStringLiteral("BOLLEACQ"), {{"NRIFPERBOL", n}});
        riga(QStringLiteral("ARCART_C"), c1, 60, 22);

        // Receipts.
        n = testata(QStringLiteral("RICEVUTE"), {{"TIPO", "Z"},
                                                 {"NUMERO", 12},
                                                 {"CLIENTE", "Rossi"},
                                                 {"CLIENT1", "Mario"},
                                                 {"PIVA", "RSSMRA"},
                                                 {"DATA", "02/01/2026"},
                                                 {"MYDATA", "20260102"},
                                                 {"TOTALE", 24.4}});
        riga(QStringLiteral("ARCART_F"), n, 20, 22);
        // Stored after number 12 but with a lower number on the same day, so the register comes
        // out right only when it sorts by number within a date.
        n = testata(QStringLiteral("RICEVUTE"), {{"TIPO", "Z"},
                                                 {"NUMERO", 11},
                                                 {"CLIENTE", "Gialli"},
                                                 {"DATA", "02/01/2026"},
                                                 {"MYDATA", "20260102"},
                                                 {"TOTALE", 11}});
        riga(QStringLiteral("ARCART_F"), n, 10, 10);
    }
    // Exports one register and has the script recompute it from the same files. `lettera` must
    // name for the script the register that `registro` names for the program, and `documenti`
    // guards against both sides agreeing on a wrong set of documents, for instance an empty one.
    void verifica(RegistroIva registro, const char *lettera, bool includi, int documenti)
    {
        SCOPED_TRACE(std::string(lettera) + (includi ? " with credit notes and returns" : ""));
        OpzioniRegistro o;
        o.registro = registro;
        o.dal = QStringLiteral("01/01/2026");
        o.includiNaR = includi;
        // The dialogs' answers are lined up before the export, which runs through to its success
        // message without returning here; checkAllUsed() afterwards fails if one of them was not
        // called for.
        const QString file = dir.file(QStringLiteral("archivio/AV150626.XLS"));
        dialogs.expectSaveFile(file).expectInformation(
            QStringLiteral("Esportazione dati eseguita con successo."));
        ASSERT_TRUE(EsportaRegistroIva(FDB->Database, o));
        dialogs.checkAllUsed();
        // The script gets the same first date, choice of credit notes and decimals as the program,
        // so a difference it reports lies in the register and not in the settings. It reads the
        // sheet just written, so the export has to come first.
        const QJsonObject r =
            pythonJson(QString::fromUtf8(Oracolo),
                       {dir.dati(), QString::fromLatin1(lettera), o.dal, includi ? "1" : "0", file,
                        QString::number(DecTot), QStringLiteral("22"), QString::number(DecDet)});
        EXPECT_EQ(r.value(QStringLiteral("documents")).toInt(), documenti);
        // The script returns one text for each line that differs, and one more if the number of
        // lines differs; reporting them one by one shows every wrong line in a single run.
        for (const QJsonValue &b : r.value(QStringLiteral("bad")).toArray())
            ADD_FAILURE() << b.toString().toStdString();
    }
    // The "AV" sheet of the issued invoices, credit notes included, cell by cell.
    QList<QStringList> foglio()
    {
        // The register is left at the default of OpzioniRegistro, which the tests here rely on
        // being the issued invoices.
        OpzioniRegistro o;
        o.dal = QStringLiteral("01/01/2026");
        o.includiNaR = true;
        const QString file = dir.file(QStringLiteral("archivio/AV150626.XLS"));
        dialogs.expectSaveFile(file).expectInformation(
            QStringLiteral("Esportazione dati eseguita con successo."));
        // EXPECT and not ASSERT: the fatal form returns without a value, which a function
        // returning a list does not allow.
        EXPECT_TRUE(EsportaRegistroIva(FDB->Database, o));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // Trimming takes off the carriage return but also trailing tabs. A document's row has 16
        // cells of which the last is empty, so it comes back with 15; cells in the middle keep
        // their places even when empty. A row whose first cell were empty would shift to the left,
        // so documents need a name.
        QList<QStringList> righe;
        for (const QByteArray &l : f.readAll().split('\n'))
            righe << QString::fromLatin1(l).trimmed().split(QLatin1Char('\t'));
        return righe;
    }
    // The register printed from the print menu ("Fatture", credit notes included) to a PDF file.
    QString stampaDalMenu(bool orizzontale)
    {
        // Drives the real form instead of calling StampaRegistroIva, so the way the options travel
        // from the buttons to the register is tested too. The first date is not touched and stays
        // as the form sets it.
        TFStampe f(&FDB->Database);
        f.show();
        f.racqvnd->button(1)->click();
        f.IncNaR->setChecked(true);
        f.b3or->button(orizzontale ? 1 : 0)->click();
        // One file name for each orientation, so that a test printing both does not overwrite the
        // first with the second.
        const QString pdf =
            dir.file(orizzontale ? QStringLiteral("orizzontale.pdf") : QStringLiteral("verticale.pdf"));
        // The destination has to be set before the click that prints, and is put back to the
        // default right after it, so that later prints do not go to this file.
        plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
        f.RxSpeedButton2->click();
        plat::PrintJob::setCurrent({});
        f.hide();
        EXPECT_EQ(dialogs.pending(), 0);
        return pdf;
    }
    // The last number given out by testata(). Tests that add documents go on from where dati()
    // stopped.
    int numreg = 0;
};

// The counts follow from dati(): five invoices from 2026 on, of which one is a credit note, three
// purchases, of which one is a return, and two receipts. The invoice of 31/12/2025 is in none of
// them.
TEST_F(IvaRegistri, EachRegisterAgreesDocumentByDocumentWithAnIndependentComputation)
{
    verifica(RegistroIva::Fatture, "F", true, 5);
    verifica(RegistroIva::Fatture, "F", false, 4);
    verifica(RegistroIva::Acquisti, "A", true, 3);
    verifica(RegistroIva::Acquisti, "A", false, 2);
    verifica(RegistroIva::Ricevute, "R", false, 2);
}

// A line table of an older layout keeps the rate as text: its lines are read through the NUMREG
// order instead of straight from the file, and give the same register, document by document. A
// deleted line counts on neither way.
TEST_F(IvaRegistri, LinesWithTheRateKeptAsTextGiveTheSameRegister)
{
    {
        // Were this line counted, the 22 % amount of the first invoice would be 1000 too high. It
        // is deleted while still the current row after post(), and it stays in the table for both
        // readings, before and after the column changes.
        db::Table t(&FDB->Database, QStringLiteral("ARCART_V"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(1); // the first invoice
        t["IMPORTO"].setFloat(1000);
        t["IVA"].setFloat(22);
        t.post();
        t.deleteRecord();
    }
    // Checks the reading with a numeric rate against the script first, so that the result kept in
    // `numeri` is a sound reference for the second reading.
    verifica(RegistroIva::Fatture, "F", true, 5);
    OpzioniRegistro o;
    o.dal = QStringLiteral("01/01/2026");
    o.includiNaR = true;
    const Registro numeri = LeggiRegistroIva(FDB->Database, o);

    // The rate column becomes text; the rates are written back as text in the same rows.
    std::vector<double> aliquote;
    {
        // The rates are taken down before the column changes, so the test does not depend on what
        // the change makes of the old values. The block ends the table object's life before
        // alterColumns works on the same file.
        db::Table t(&FDB->Database, QStringLiteral("ARCART_V"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            aliquote.push_back(t["IVA"].asFloat());
    }
    // Six characters are enough for the rates of the test data, none of which has more than two
    // digits.
    db::FieldDef testo;
    testo.name = QStringLiteral("IVA");
    testo.type = db::FieldType::Character;
    testo.width = 6;
    FDB->Database.alterColumns(QStringLiteral("ARCART_V"), {testo});
    {
        db::Table t(&FDB->Database, QStringLiteral("ARCART_V"));
        t.open();
        // Without this check a column left numeric would send the rest of the test down the same
        // way as before, and it would pass without testing anything.
        ASSERT_EQ(t["IVA"].type(), db::FieldType::Character);
        size_t i = 0;
        // The rates go back by position, which holds because both loops walk the table without an
        // order and no row is added or removed between them. The two checks on the count catch a
        // row missed or met twice.
        for (t.first(); !t.eof(); t.next(), ++i) {
            ASSERT_LT(i, aliquote.size());
            t.edit();
            t["IVA"].setFloat(aliquote[i]);
            t.post();
        }
        ASSERT_EQ(i, aliquote.size());
    }
    verifica(RegistroIva::Fatture, "F", true, 5);
    verifica(RegistroIva::Fatture, "F", false, 4);
    const Registro testi = LeggiRegistroIva(FDB->Database, o);
    // The sizes must agree before the loop below, which uses one index for both lists.
    ASSERT_EQ(testi.righe.size(), numeri.righe.size());
    EXPECT_DOUBLE_EQ(testi.totale, numeri.totale);
    for (size_t d = 0; d < numeri.righe.size(); ++d) {
        const RigaRegistro &a = testi.righe[d], &b = numeri.righe[d];
        // Names the document in a failure message, since the values compared below do not say
        // which one they belong to.
        SCOPED_TRACE(b.numero.toStdString());
        EXPECT_EQ(a.numero, b.numero);
        for (int k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(a.aliquota[k], b.aliquota[k]);
            EXPECT_DOUBLE_EQ(a.imponibile[k], b.imponibile[k]);
            EXPECT_DOUBLE_EQ(a.imposta[k], b.imposta[k]);
        }
    }
}

TEST_F(IvaRegistri, BreakdownOfDeferredInvoicesAndCreditNotesHoldsTheirExtraLines)
{
    OpzioniRegistro o;
    o.dal = QStringLiteral("01/01/2026");
    o.includiNaR = true;
    const Registro r = LeggiRegistroIva(FDB->Database, o);
    // The positions used below come from the order by date and then number: 1/B and 2 of 10
    // January, 3 of 5 February, then 1/NC and 4 of 6 February. A document added to dati() among
    // these dates would move them.
    ASSERT_EQ(r.righe.size(), 5u);
    const RigaRegistro &differita = r.righe[2];
    EXPECT_EQ(differita.numero.toStdString(), "3");
    EXPECT_DOUBLE_EQ(differita.aliquota[0], 22);
    // The costs are zero and take no slot, so the first slot is the 22 % of the first delivery
    // note. The 999 of the note not invoiced must not appear here.
    EXPECT_DOUBLE_EQ(differita.imponibile[0], 200 + 150 + 25);
    EXPECT_DOUBLE_EQ(differita.imponibile[1], 40);
    const RigaRegistro &nota = r.righe[3];
    EXPECT_EQ(nota.numero.toStdString(), "1/NC");
    EXPECT_DOUBLE_EQ(nota.imponibile[0], 50);
    // The tax is a sum of two products, 8.80 and 2.20, which binary fractions may not bring to
    // exactly 11, hence the tolerance.
    EXPECT_NEAR(nota.imposta[0], 11, 1e-9);
    // The credit note lowers the grand total.
    EXPECT_DOUBLE_EQ(r.totale, 300.75 + 125 + 500 - 61 + 1000);
    // A first date after every document: nothing but the total of 0.
    o.dal = QStringLiteral("01/01/2027");
    // Day 1 of 2027 comes after the latest document, so the list is empty; the call must cope with
    // that and return normally.
    EXPECT_TRUE(LeggiRegistroIva(FDB->Database, o).righe.empty());
}

TEST_F(IvaRegistri, PrintedRegisterMatchesItsGoldenText)
{
    OpzioniRegistro o;
    o.dal = QStringLiteral("01/01/2026");
    o.includiNaR = true;
    const QString pdf = dir.file(QStringLiteral("registro.pdf"));
    // The print goes to the file only while this destination is set. It is reset before the
    // comparison, so a failing comparison cannot leave it in place.
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    EXPECT_TRUE(StampaRegistroIva(FDB->Database, o));
    plat::PrintJob::setCurrent({});
    expectGolden(QStringLiteral("reports/golden/registro-fatture.txt"), pdfWordsText(pdfWords(pdf), 0));

    // Without the VAT columns the others share the width and the fonts are larger.
    o.riepiloghiIva = false;
    // The canvas records the texts with their position and font, so the layout can be checked
    // without making a PDF and reading it back.
    plat::RecordingCanvas canvas;
    DisegnaRegistroIva(canvas, LeggiRegistroIva(FDB->Database, o), o, QStringLiteral("Ditta"), QString());
    // The heading is looked up on the last page. The pointer may be null, so it is asserted before
    // use.
    const auto *totale = canvas.pages().back().find(QStringLiteral("Totale"));
    ASSERT_TRUE(totale);
    EXPECT_EQ(totale->font.size, 7);
    // Total is the last of the columns left; finding it in the right half of the page shows that
    // they were spread out and not just kept at their old places.
    EXPECT_GT(totale->x, canvas.pageWidth() / 2);
}

TEST_F(IvaRegistri, ALongRegisterNumbersItsPagesAndRepeatsItsHeading)
{
    // With the two receipts of dati() this makes 122 rows, enough for a second page. They have no
    // lines, so their breakdown stays empty, which does not matter for the paging.
    for (int i = 0; i < 120; ++i)
        testata(QStringLiteral("RICEVUTE"), {{"TIPO", "Z"},
                                             {"NUMERO", 100 + i},
                                             {"CLIENTE", "Cliente"},
                                             {"DATA", "03/01/2026"},
                                             {"MYDATA", "20260103"},
                                             {"TOTALE", 1}});
    OpzioniRegistro o;
    o.registro = RegistroIva::Ricevute;
    o.dal = QStringLiteral("01/01/2026");
    plat::RecordingCanvas canvas;
    DisegnaRegistroIva(canvas, LeggiRegistroIva(FDB->Database, o), o, QStringLiteral("Ditta"), QString());
    const auto &pages = canvas.pages();
    ASSERT_GE(pages.size(), 2u);
    for (size_t p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("- %1 -").arg(p + 1)));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Ragione Sociale")));
    }
    // The trailing space is part of the text: the name is CLIENTE, a space and CLIENT1, and the
    // last is empty here. It also keeps the search from stopping at another text that merely
    // equals "Cliente".
    const auto *riga = pages[1].find(QStringLiteral("Cliente "));
    ASSERT_TRUE(riga);
    EXPECT_EQ(riga->font.size, 8); // rows after a page break one point larger
    EXPECT_TRUE(pages.back().contains(QStringLiteral("TOTALE")));
}

// A credit note's free lines count as the note totals them: quantity x price at their rate, no head
// discount, and a free line kept without its amount (notes of older data) still counts. The slots of
// each note add up to the totals the note stored.
TEST_F(IvaRegistri, ACreditNotesFreeLinesCountAsTheNoteTotalsThem)
{
    // Each entry is one credit note with a goods line and a free line. The stored taxable amount
    // and tax equal the sums of the expected slots: in the first, 450 + 20 = 470 and 99 + 2 = 101.
    // Had the discount touched the free line as well, its slot would read 18,00 instead of 20,00.
    const struct {
        int numero;
        double sconto, merce, ivaMerce;     // one goods line of 1 x merce
        double quantita, prezzo, ivaLibera; // one free line
        bool conImporto;                    // the free line keeps its amount
        double imponibile, imposta;         // as the note stored them
        QStringList slot;                   // taxable, rate, tax of the three slots
    } note[] = {
        // 500,00 at 22 % less 10 %, and 1 x 20,00 at 10 %: stored 470,00 and 101,00.
        {2,
         10,
         500,
         22,
         1,
         20,
         10,
         true,
         470,
         101,
         {"450,00", "22", "99,00", "20,00", "10", "2,00", "", "", ""}},
        // 100,00 at 22 %, and 2 x 15,00 at 4 % kept without IMPORTO: stored 130,00 and 23,20.
        {3,
         0,
         100,
         22,
         2,
         15,
         4,
         false,
         130,
         23.2,
         {"100,00", "22", "22,00", "30,00", "4", "1,20", "", "", ""}},
    };
    for (const auto &nota : note) {
        const int n = testata(QStringLiteral("VENDITE"), {{"TIPO", "N"},
                                                          {"NUMFAT", nota.numero},
                                                          {"SUFFISSO", "/NC"},
                                                          {"CLIENTE", "Rossi"},
                                                          {"DATAFAT", "20/02/2026"},
                                                          {"MYDATA", "20260220"},
                                                          {"SCONTO", nota.sconto},
                                                          {"IMPONIBILE", nota.imponibile},
                                                          {"IMPOSTA", nota.imposta},
                                                          {"TOTALE", nota.imponibile + nota.imposta}});
        // The goods line keeps its amount in both cases; what changes between them is the free
        // line. The base class's riga() is named because the short form cannot set quantity and
        // price.
        ReportsFixture::riga(QStringLiteral("ARCART_V"), {{"NUMREG", n},
                                                          {"QUANTITA", 1},
                                                          {"PREZZO", nota.merce},
                                                          {"IMPORTO", nota.merce},
                                                          {"IVA", nota.ivaMerce},
                                                          {"DESCRIZION", QStringLiteral("Sacchi")}});
        ReportsFixture::riga(QStringLiteral("ARCART_S"), {{"NUMREG", n},
                                                          {"QUANTITA", nota.quantita},
                                                          {"PREZZO", nota.prezzo},
                                                          {"IVA", nota.ivaLibera},
                                                          {"DESCRIZION", QStringLiteral("Trasporto")}});
        // The free line was appended without IMPORTO, and this fills it in when the case asks for
        // it. It relies on last() landing on the row just appended, so nothing else may be added
        // to ARCART_S in between.
        if (nota.conImporto) {
            db::Table t(&FDB->Database, QStringLiteral("ARCART_S"));
            t.open();
            t.last();
            t.edit();
            t["IMPORTO"].setFloat(nota.quantita * nota.prezzo);
            t.post();
        }
    }
    // The sheet is exported once, after both notes are stored, and both are looked up in it.
    const QList<QStringList> righe = foglio();
    for (const auto &nota : note) {
        SCOPED_TRACE(nota.numero);
        const QStringList *riga = nullptr;
        // The number with its suffix is unique: dati() uses 1/NC and the cases 2/NC and 3/NC.
        // Titles, blank lines and the total have fewer than three cells and are passed over by the
        // size check. The pointer stays good because the list is not changed afterwards.
        for (const QStringList &r : righe)
            if (r.size() > 2 && r[2] == QStringLiteral("%1/NC").arg(nota.numero))
                riga = &r;
        ASSERT_TRUE(riga);
        // Five cells come before the slots and the slots take nine, so 14 is the least for mid()
        // to return all nine; on a shorter row it would return fewer without complaint.
        ASSERT_GE(riga->size(), 14);
        EXPECT_EQ(riga->mid(5, 9), nota.slot);
    }
}

// "Orizzontale" of the panel's "Orientamento" prints the register on landscape pages, "Verticale"
// on portrait ones.
TEST_F(IvaRegistri, TheMenusOrientationReachesTheRegister)
{
    for (const bool orizzontale : {true, false}) {
        SCOPED_TRACE(orizzontale);
        // The page size is read from the finished PDF, so the test covers the whole way from the
        // radio button to the file and not just the option passed on.
        const peers::Result info = peers::run(QStringLiteral("pdfinfo"), {stampaDalMenu(orizzontale)});
        const QRegularExpression misura(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
        const QRegularExpressionMatch m = misura.match(QString::fromUtf8(info.out));
        ASSERT_TRUE(m.hasMatch()) << info.out.toStdString();
        // Comparing width with height, and not with fixed measures, leaves the paper format open:
        // landscape must be wider than high and portrait must not be.
        EXPECT_EQ(m.captured(1).toDouble() > m.captured(2).toDouble(), orizzontale) << info.out.toStdString();
    }
}

// A portrait register with every column: each text inside its column (the number and the date
// apart, the amounts clear of the kind letter, a name too wide for its column whole on the lines
// under), on the first page and on the pages after it, whose rows are one point larger.
TEST_F(IvaRegistri, EveryTextOfAPortraitRegisterStaysInsideItsColumn)
{
    // The days run from 1 to 28, so every date exists and several invoices share one. Every third
    // number has a suffix, and the first invoice, with i = 0, gives the 10/AB and 01/03/2026
    // looked for further down.
    for (int i = 0; i < 110; ++i) {
        const QString data = QStringLiteral("%1/03/2026").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        const int n = testata(QStringLiteral("VENDITE"),
                              {{"TIPO", "F"},
                               {"NUMFAT", 10 + i},
                               {"SUFFISSO", i % 3 ? "" : "/AB"},
                               {"CLIENTE", "Cooperativa Agricola Ortofrutticola della Bassa Valle"},
                               {"CLIENT1", "Magazzino Centrale"},
                               {"PIVACF", "01234567890"},
                               {"DATAFAT", data},
                               {"MYDATA", chiave(data)},
                               {"SPESEI", 12345.67},
                               {"IMPOSPE", 22},
                               {"TOTALE", 1234567.89}});
        // With the costs at 22 % these lines at 10 and 4 % fill the three slots, so every column
        // of the register holds a long text.
        riga(QStringLiteral("ARCART_V"), n, 987654.32, 10);
        riga(QStringLiteral("ARCART_V"), n, 99999.99, 4);
    }
    const QString pdf = stampaDalMenu(false);
    const auto pagine = pdfWords(pdf);
    ASSERT_GE(pagine.size(), 2u);
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p + 1);
        // The rules of the column heading's boxes, carried down the page.
        std::vector<PdfRule> regole = pdfVerticalRules(pdf, p + 1, 8);
        // Sixteen rules bound fifteen columns: five for the document, nine for the slots and one
        // for the total. A different count would make the checks below compare words with the
        // wrong columns.
        ASSERT_EQ(regole.size(), 16u); // fifteen columns in use
        const double testa = regole.front().yTop;
        // Positions grow down the page, so the large value carries each rule past the foot and
        // lets it count for the rows as well, where the heading's own boxes have already ended.
        for (PdfRule &r : regole)
            r.yBottom = 1e9;
        // The words under the heading but the page number at the foot.
        double piede = 1e9;
        // The page number is printed between two dashes; the line stops one point above the
        // highest dash found. Without it the centred number could be taken for a text crossing a
        // column.
        for (const PdfWord &w : pagine[p])
            if (w.text == QLatin1String("-"))
                piede = std::min(piede, w.yMin - 1);
        std::vector<PdfWord> corpo;
        for (const PdfWord &w : pagine[p])
            if (w.yMin >= testa && w.yMin < piede)
                corpo.push_back(w);
        // Guards the checks that follow, which would pass without a single word to look at. Ten
        // rows' worth of words is far below what a full page holds.
        ASSERT_GT(corpo.size(), 16u * 10);
        if (p == 0) {
            EXPECT_TRUE(findWord(corpo, QStringLiteral("10/AB")));
            EXPECT_TRUE(findWord(corpo, QStringLiteral("01/03/2026")));
        }
        for (const QString &e : wordsAcrossRules(corpo, regole))
            ADD_FAILURE() << e.toStdString();
        // Looks at the whole page and not just the body, so a heading or page number printed over
        // something is found too.
        for (const QString &e : overlappingWords(pagine[p]))
            ADD_FAILURE() << e.toStdString();
        // The name as the invoices' table holds it (50 characters), whole in its column.
        for (const QString &e :
             textsNotWhole(corpo, PdfColumn{regole[0].x, regole[1].x}, testa,
                           {QStringLiteral("Cooperativa Agricola Ortofrutticola della Bassa Va")}))
            ADD_FAILURE() << e.toStdString();
    }
}

// A portrait register of nine-digit amounts: nothing printed below 6 points (a word's box is about
// 1.11 times its size), an amount too wide for its column at 6 points on lines of its own there,
// no word across a column's rule or over another.
TEST_F(IvaRegistri, NineDigitAmountsOfAPortraitRegisterStayAtSixPointsOrMore)
{
    // Three invoices are enough, since the width of the amounts is at stake and not the page
    // break. Costs, two lines and total give four columns of nine-digit amounts in the same row.
    for (int i = 0; i < 3; ++i) {
        const QString data = QStringLiteral("%1/03/2026").arg(1 + i, 2, 10, QLatin1Char('0'));
        const int n = testata(QStringLiteral("VENDITE"), {{"TIPO", "F"},
                                                          {"NUMFAT", 10 + i},
                                                          {"CLIENTE", "Rossi"},
                                                          {"PIVACF", "01234567890"},
                                                          {"DATAFAT", data},
                                                          {"MYDATA", chiave(data)},
                                                          {"SPESEI", 123456789.12},
                                                          {"IMPOSPE", 22},
                                                          {"TOTALE", 987654321.98}});
        riga(QStringLiteral("ARCART_V"), n, 876543210.99, 10);
        riga(QStringLiteral("ARCART_V"), n, 765432109.87, 4);
    }
    const QString pdf = stampaDalMenu(false);
    const auto pagine = pdfWords(pdf);
    ASSERT_GE(pagine.size(), 1u);
    std::vector<PdfRule> regole = pdfVerticalRules(pdf, 1, 8);
    // At least one column is needed; it also makes the call to front() below valid, which on an
    // empty list would not be.
    ASSERT_GE(regole.size(), 2u);
    const double testa = regole.front().yTop;
    for (PdfRule &r : regole)
        r.yBottom = 1e9;
    std::vector<PdfWord> corpo;
    for (const PdfWord &w : pagine[0]) {
        // 6 x 1.11 gives a box of 6.66 points, and 0.1 is left for rounding, so a word fails below
        // 6.56. The heading and the page number are held to it as well.
        EXPECT_GE(w.yMax - w.yMin, 6 * 1.11 - 0.1) << w.text.toStdString() << " is below 6 points";
        if (w.yMin >= testa && w.text != QLatin1String("-"))
            corpo.push_back(w);
    }
    for (const QString &e : wordsAcrossRules(corpo, regole))
        ADD_FAILURE() << e.toStdString();
    for (const QString &e : overlappingWords(pagine[0]))
        ADD_FAILURE() << e.toStdString();
}

} // namespace

namespace {

// A register whose columns hold texts of different widths (small and five-digit amounts, a number
// with and without its suffix): each column's texts in one size, every text of a row on the row's
// baseline, on the first page and on the pages after it.
TEST_F(IvaRegistri, AColumnsTextsShareOneSizeAndEveryRowOneBaseline)
{
    // Odd rows have five-digit amounts and even rows two-digit ones, and one number in three has a
    // suffix. If a font were shrunk text by text instead of for the whole column, neighbouring
    // rows would come out in different sizes.
    for (int i = 0; i < 110; ++i) {
        const QString data = QStringLiteral("%1/03/2026").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        const bool grande = i % 2;
        const int n = testata(QStringLiteral("VENDITE"), {{"TIPO", "F"},
                                                          {"NUMFAT", 10 + i},
                                                          {"SUFFISSO", i % 3 ? "" : "/AB"},
                                                          {"CLIENTE", "Rossi"},
                                                          {"PIVACF", "01234567890"},
                                                          {"DATAFAT", data},
                                                          {"MYDATA", chiave(data)},
                                                          {"TOTALE", grande ? 98765.43 : 45.0}});
        riga(QStringLiteral("ARCART_V"), n, grande ? 80955.27 : 36.89, 22);
    }
    const QString pdf = stampaDalMenu(false);
    const auto pagine = pdfWords(pdf);
    ASSERT_GE(pagine.size(), 2u);
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p + 1);
        std::vector<PdfRule> regole = pdfVerticalRules(pdf, p + 1, 8);
        ASSERT_EQ(regole.size(), 16u);
        // The body starts one point under the heading's boxes and leaves the heading out, as its
        // texts may have a size of their own. The rules therefore keep their real ends here and
        // are not lengthened.
        const double corpo = regole.front().yBottom + 1; // under the heading's boxes
        double piede = 1e9;                              // the page number
        for (const PdfWord &w : pagine[p])
            if (w.text == QLatin1String("-"))
                piede = std::min(piede, w.yMin - 1);
        std::vector<PdfWord> righe;
        for (const PdfWord &w : pagine[p])
            if (w.yMin > corpo && w.yMin < piede)
                righe.push_back(w);
        ASSERT_GT(righe.size(), 100u);
        // A word belongs to the column where it begins, between one rule and the next; the last
        // rule only closes the fifteenth column.
        for (size_t c = 0; c + 1 < regole.size(); ++c) {
            std::vector<double> altezze;
            for (const PdfWord &w : righe)
                if (w.xMin > regole[c].x && w.xMin < regole[c + 1].x)
                    altezze.push_back(w.yMax - w.yMin);
            // A page may have columns without texts, such as the second and third slots when its
            // invoices have a single rate. On an empty list the iterators below would point at no
            // element and could not be read.
            if (altezze.empty())
                continue;
            const auto [minima, massima] = std::minmax_element(altezze.begin(), altezze.end());
            // The height of a word's box stands for its font size, so the smallest and the largest
            // of a column must be equal but for rounding.
            EXPECT_NEAR(*minima, *massima, 0.05) << "column " << c;
        }
        // Each word is compared with those on its own line. Baselines are used because columns may
        // differ in size, and boxes of different heights would not agree at the top or bottom even
        // when the texts stand level.
        for (const PdfWord &w : righe)
            for (const PdfWord &v : lineOf(righe, w))
                EXPECT_NEAR(pdfBaseline(v), pdfBaseline(w), 0.3)
                    << w.text.toStdString() << " " << v.text.toStdString();
    }
}

} // namespace
