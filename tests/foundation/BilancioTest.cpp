// The archive summary against an independent sum of the tables by python3-dbfread.
#include "foundation/maintenance/Bilancio.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "platform/Clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <random>

namespace {

// Form and Python script read the same DATI folder, and both results are brought to the same plain
// text, one line per row, so a single string comparison covers the whole summary.
class BilancioTest : public StartupFixture {
  protected:
    void add(const QString &table, const std::vector<std::pair<QString, QString>> &cells)
    {
        db::Table t(&FDB->Database, table);
        t.open();
        t.append();
        for (const auto &[column, value] : cells)
            t.fieldByName(column).setString(value);
        t.post();
    }
    // Documents of every kind over three years and one outside them, amounts in cents.
    void fill()
    {
        // The fixed seed gives the same documents at each run, so a failure can be repeated.
        std::mt19937 random(7);
        // Draws 0 to 499999 cents and writes them with a point and two decimals: 123456 becomes
        // "1234.56".
        auto cents = [&] { return QString::number(int(random() % 500000) / 100.0, 'f', 2); };
        const char *tables[] = {"VENDITE",  "BOLLE",    "PREVENTI", "ORDINICL", "BANCO",
                                "RICEVUTE", "ACQUISTI", "ORDINI",   "BOLLEACQ"};
        // Runs on across the tables, so no two documents share a NUMREG.
        int numreg = 1;
        for (const char *table : tables) {
            const int rows = 5 + int(random() % 20);
            for (int i = 0; i < rows; ++i) {
                const int year = 2023 + int(random() % 4);
                // Zero padding keeps the year in the first four characters, which the script
                // matches on: 2024, 3 and 7 give "20240307". Days stop at 28 to be valid in every
                // month.
                const QString mydata = QString("%1%2%3")
                                           .arg(year)
                                           .arg(1 + random() % 12, 2, 10, QChar('0'))
                                           .arg(1 + random() % 28, 2, 10, QChar('0'));
                std::vector<std::pair<QString, QString>> cells = {{"NUMREG", QString::number(numreg++)},
                                                                  {"MYDATA", mydata},
                                                                  {"IMPONIBILE", cents()},
                                                                  {"IMPOSTA", cents()}};
                const QString t = table;
                // About one sale in three becomes "N" and, below, one purchase in three "R"; the
                // summary shows these on rows of their own.
                if (t == "VENDITE")
                    cells.push_back({"TIPO", random() % 3 == 0 ? "N" : "F"});
                if (t == "ACQUISTI")
                    cells.push_back({"TIPO", random() % 3 == 0 ? "R" : ""});
                add(t, cells);
            }
        }
        for (int i = 0; i < 4; ++i)
            add("CLIENTI", {{"CODICE", QString::number(i + 1)}, {"NOME", "C"}});
        add("FORNITOR", {{"CODICE", "9"}, {"NOME", "F"}});
        add("CATEGOR", {{"NUMREG", "1"}, {"NOME", "K"}});
        add("CATEGOR", {{"NUMREG", "2"}, {"NOME", "K2"}});
        add("AGENTI", {{"AGENTE", "A"}});
        for (int i = 0; i < 3; ++i)
            add("ARTICOLI", {{"CODICE", QString::number(i + 1)}});
    }

    // Each row of the summary as "count taxable vat", the sums read back from the screen's text.
    static QString figure(const QLabel *l)
    {
        // Group separators must go before the decimal sign is changed: "1.234,56" becomes
        // "1234,56" and then "1234.56". In the other order both would be points and the removal
        // would leave "123456".
        QString t = l->text().trimmed();
        t.remove(QLocale().groupSeparator());
        t.replace(QLocale().decimalPoint(), ".");
        return t;
    }
    QString screenRows(const TFBilancio &f)
    {
        // The order is that of the script's lines, not of the label numbers: l7 (sales of type N)
        // comes before l6, and l14 (purchases of type R) before l13. A row moved here must move in
        // the script too.
        const QLabel *rows[][3] = {{f.l5, f.p1, f.i1},
                                   {f.l7, f.p3, f.i3},
                                   {f.l6, f.p2, f.i2},
                                   {f.l8, f.p4, f.i4},
                                   {f.l16, f.p16, f.i16},
                                   {f.l9, f.p5, f.i5},
                                   {f.l10, f.p6, f.i6},
                                   {f.l11, f.p7, f.i7},
                                   {f.l14, f.p9, f.i9},
                                   {f.l13, f.p8, f.i8},
                                   {f.Panel23, f.Panel24, f.Panel25}};
        QStringList out;
        out << QString("%1 %2 %3 %4 %5")
                   .arg(f.l1->text(), f.l2->text(), f.l3->text(), f.l4->text(), f.l12->text());
        for (const auto &r : rows)
            out << figure(r[0]) + " " + figure(r[1]) + " " + figure(r[2]);
        return out.join('\n');
    }
    QString pythonRows(const QString &year)
    {
        // Sums in Decimal, so no binary rounding creeps in; an empty amount counts as 0, and a
        // year without documents still gives "0 0.00 0.00", the form the screen text is reduced
        // to.
        const auto r = peers::python(R"(
import sys, dbfread
from decimal import Decimal
d, year = sys.argv[1], sys.argv[2]
def rows(n): return list(dbfread.DBF(d + '/' + n + '.DBF'))
out = [' '.join(str(len(rows(n))) for n in ['CLIENTI', 'FORNITOR', 'AGENTI', 'ARTICOLI', 'CATEGOR'])]
def line(n, keep=lambda r: True):
    sel = [r for r in rows(n) if r['MYDATA'].startswith(year) and keep(r)]
    q = Decimal('0.01')
    out.append('%d %s %s' % (len(sel), sum((Decimal(str(r['IMPONIBILE'] or 0)) for r in sel), Decimal(0)).quantize(q),
                             sum((Decimal(str(r['IMPOSTA'] or 0)) for r in sel), Decimal(0)).quantize(q)))
line('VENDITE', lambda r: r['TIPO'] != 'N'); line('VENDITE', lambda r: r['TIPO'] == 'N')
for n in ['BOLLE', 'PREVENTI', 'ORDINICL', 'BANCO', 'RICEVUTE']: line(n)
line('ACQUISTI', lambda r: r['TIPO'] != 'R'); line('ACQUISTI', lambda r: r['TIPO'] == 'R')
line('ORDINI'); line('BOLLEACQ')
print('\n'.join(out))
)",
                                     {dir.dati(), year});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out).trimmed();
    }
    // Keeps today at 2 May 2026, which makes the years offered 2026, 2025 and 2024 whenever the
    // test runs; documents of 2023 must then appear in no sum.
    plat::Clock::Fixed clock{QDateTime(QDate(2026, 5, 2), QTime(9, 0))};
};

TEST_F(BilancioTest, FiguresOfThreeYearsAgreeWithAnIndependentSum)
{
    fill();
    TFBilancio form;
    form.FormActivate();
    // Stops here if the count is wrong, since the loop below selects entries 0 to 2.
    ASSERT_EQ(form.CAnno->count(), 3);
    EXPECT_EQ(form.CAnno->itemText(0), "2026");
    EXPECT_EQ(form.CAnno->itemText(2), "2024");
    for (int i = 0; i < 3; ++i) {
        form.CAnno->setCurrentIndex(i);
        SCOPED_TRACE(form.CAnno->currentText().toStdString());
        EXPECT_EQ(screenRows(form).toStdString(), pythonRows(form.CAnno->currentText()).toStdString());
    }
}

TEST_F(BilancioTest, CreditNotesAndReturnsHaveTheirOwnRows)
{
    // The credit note of 100 must not be taken off the invoice: the first row stays at 250,00 and
    // the second shows 100,00 as a positive amount.
    add("VENDITE", {{"NUMREG", "1"}, {"MYDATA", "20260110"}, {"IMPONIBILE", "250"}, {"TIPO", "F"}});
    add("VENDITE",
        {{"NUMREG", "2"}, {"MYDATA", "20260111"}, {"IMPONIBILE", "100"}, {"IMPOSTA", "22"}, {"TIPO", "N"}});
    add("ACQUISTI", {{"NUMREG", "3"}, {"MYDATA", "20260112"}, {"IMPONIBILE", "40"}, {"TIPO", "R"}});
    TFBilancio form;
    form.FormActivate();
    EXPECT_EQ(form.l5->text(), "1");
    EXPECT_EQ(form.p1->text().trimmed(), "250,00");
    EXPECT_EQ(form.l7->text(), "1");
    // Compared without trimming, unlike the others, to pin the padding as well: four spaces and
    // "100,00" make ten characters.
    EXPECT_EQ(form.p3->text(), "    100,00");
    EXPECT_EQ(form.i3->text().trimmed(), "22,00");
    EXPECT_EQ(form.l14->text(), "1");
    EXPECT_EQ(form.l11->text(), "0");
    EXPECT_EQ(form.p7->text().trimmed(), "0,00");
    EXPECT_EQ(form.receiptsTitle->text(), "RICEVUTE FISCALI");
}

TEST_F(BilancioTest, ChangingTheYearDoesNotRecountTheMasterTables)
{
    add("CLIENTI", {{"CODICE", "1"}, {"NOME", "ROSSI"}});
    makeConfig();
    // Set before FormActivate, because the title is checked right after it; the test above gets
    // "RICEVUTE FISCALI" without this setting.
    FConfig->buonicons->setChecked(true);
    TFBilancio form;
    form.FormActivate();
    EXPECT_EQ(form.receiptsTitle->text(), "BUONI DI CONSEGNA");
    EXPECT_EQ(form.l1->text(), "1");
    // Added while the form is open: the customer must stay uncounted on a change of year, while
    // the 2025 document must show up as soon as entry 1, 2025, is chosen.
    add("CLIENTI", {{"CODICE", "2"}, {"NOME", "BIANCHI"}});
    add("BOLLE", {{"NUMREG", "1"}, {"MYDATA", "20250301"}, {"IMPONIBILE", "10"}});
    form.CAnno->setCurrentIndex(1);
    EXPECT_EQ(form.l1->text(), "1");
    EXPECT_EQ(form.l6->text(), "1");
    // A new activation counts the customers again, now 2, and selects 2026, where the 2025
    // document no longer counts.
    form.FormActivate();
    EXPECT_EQ(form.l1->text(), "2");
    EXPECT_EQ(form.l6->text(), "0"); // back on this year
}

} // namespace
