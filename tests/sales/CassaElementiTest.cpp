// The sale rows the link sends, read from the counter sale's work table.
#include "TempFolder.h"
#include "db/Table.h"
#include "sales/register/CassaSale.h"

#include <gtest/gtest.h>

// Fills the ELEMENTI table with four rows and checks the register lines read back from it: their
// order, amounts, departments and free-line marks. The reading must keep the empty second row and
// leave the table on its first record.
TEST(CassaElementi, RowsAreReadInTableOrderWithTheirLineAmounts)
{
    TempFolder folder{true};
    db::Database base{folder.dati()};
    base.open();
    db::Table t(&base, "ELEMENTI");
    t.open();
    struct Row {
        const char *descr;
        double q, p, sc, vat;
        int codice, reparto; // 0: blank
    };
    const Row rows[] = {
        {"PANE", 2, 3.50, 0, 22, 7, 12},
        {"", 0, 0, 0, 0, 0, 0},
        {"MELE", 0.333, 2.99, 10, 4, 8, 0},
        {"LIBERA", 1, 2.00, 0, 0, 0, 0},
    };
    for (const Row &r : rows) {
        t.append();
        t["DESCRIZION"].setString(QString::fromLatin1(r.descr));
        // A quantity of 0 stays blank, whereas price, discount and VAT are written even when 0;
        // the amount of such a row must still come out as 0.
        if (r.q != 0)
            t["QUANTITA"].setFloat(r.q);
        t["PREZZO"].setFloat(r.p);
        t["SCONTO"].setFloat(r.sc);
        t["IVA"].setFloat(r.vat);
        // Left blank rather than set to 0, as in the LIBERA row, which must come back as a free
        // line.
        if (r.codice)
            t["CODICE"].setInteger(r.codice);
        if (r.reparto)
            t["REPARTO"].setInteger(r.reparto);
        t.post();
    }
    const auto lines = CassaLinesFromElementi(t, 2);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].description, QStringLiteral("PANE"));
    EXPECT_DOUBLE_EQ(lines[0].amount, 7.00);
    EXPECT_EQ(lines[0].department, QStringLiteral("12"));
    EXPECT_FALSE(lines[0].freeLine);
    EXPECT_TRUE(lines[1].description.isEmpty());
    EXPECT_DOUBLE_EQ(lines[1].amount, 0);
    EXPECT_DOUBLE_EQ(lines[2].amount, 0.90); // 0,333 x 2,99 x 0,9 = 0,896...
    EXPECT_TRUE(lines[2].department.isEmpty());
    EXPECT_DOUBLE_EQ(lines[2].discount, 10);
    EXPECT_TRUE(lines[3].freeLine);
    EXPECT_DOUBLE_EQ(lines[3].vat, 0);
    EXPECT_EQ(t.recNo(), 1);
}
