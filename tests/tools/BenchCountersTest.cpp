// The benchmark archive leaves COUNTERS at the last number of every sequence: a counter below a
// key already in its tables would have screens hand out numbers that are taken.
#include "../../bench/generator.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

// One row of input and the verdict expected for it: `key` goes into `column` of `table`, `stored`
// into the `counter` column. Table and counter names differ on purpose, since BOLLE is checked
// against VENDITE, ORDINI against ACQUISTI and FORNITOR against CLIENTI.
struct Case {
    const char *table, *column;
    QVariant key;
    const char *counter;
    int stored;
    bool stale;
};

TEST(BenchCountersTest, CheckFindsACounterBelowItsTables)
{
    // The limit is the key itself: with key 7 in BOLLE a counter of 6 is stale and 7 passes. A
    // counter ahead of its table, 10 against 9 in ACCONTI, passes too.
    const Case cases[] = {
        {"BOLLE", "NUMREG", 7, "VENDITE", 6, true},
        {"BOLLE", "NUMREG", 7, "VENDITE", 7, false},
        {"ORDINI", "NUMREG", 3, "ACQUISTI", 0, true},
        {"FORNITOR", "CODICE", 3100, "CLIENTI", 3000, true},
        {"ARTICOLI", "CODICE", QStringLiteral("000042"), "ARTICOLI", 41, true}, // text code by value
        {"ARTICOLI", "CODICE", QStringLiteral("000042"), "ARTICOLI", 42, false},
        {"CATEGOR", "NUMREG", 2, "CATEGORIE", 1, true},
        {"ACCONTI", "NUMREG", 9, "ACCONTI", 10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.key.toString().toStdString() + ", counter " +
                     std::to_string(c.stored));
        TempFolder dir(true);
        EXPECT_NO_THROW(bench::detail::checkCounters(dir.dati())); // a fresh DATI: all at 0, no rows
        {
            // The inner block ends the writer's life before the counter is written and the folder
            // is checked.
            bench::detail::Writer w(dir.dati(), QString::fromLatin1(c.table));
            w.begin();
            w.set(c.column, c.key);
            w.end();
        }
        bench::detail::writeCounters(dir.dati(), {{QString::fromLatin1(c.counter), c.stored}});
        if (c.stale) {
            try {
                bench::detail::checkCounters(dir.dati());
                ADD_FAILURE() << "a stale counter passed";
            } catch (const std::runtime_error &e) {
                // The message has to name the table that holds the higher key, not just report a
                // failure.
                EXPECT_NE(std::string(e.what()).find(c.table), std::string::npos) << e.what();
            }
        } else {
            EXPECT_NO_THROW(bench::detail::checkCounters(dir.dati()));
        }
    }
}

TEST(BenchCountersTest, WritingKeepsTheOtherCountersAndMakesTheRowWhenMissing)
{
    TempFolder dir(true);
    bench::detail::writeCounters(dir.dati(), {{QStringLiteral("VENDITE"), 48000}});
    // The second write names only ACQUISTI, so VENDITE must still read 48000 afterwards and the
    // file must still have one row.
    bench::detail::writeCounters(dir.dati(), {{QStringLiteral("ACQUISTI"), 3000}});
    auto file = db::DbfFile::open(dir.dati() + QStringLiteral("/COUNTERS.DBF"), true);
    ASSERT_EQ(file->recordCount(), 1u);
    // Captures `file` by reference, so after the file is removed and reopened below the same
    // lambda reads the new one.
    const auto value = [&](const char *name) {
        return db::cell::number(file->record(0),
                                file->fields()[size_t(file->fieldIndex(QLatin1String(name)))]);
    };
    EXPECT_EQ(value("VENDITE"), 48000);
    EXPECT_EQ(value("ACQUISTI"), 3000);
    EXPECT_EQ(value("CLIENTI"), 0);

    // A missing COUNTERS is made, with its one row.
    file.reset();
    QFile::remove(dir.dati() + QStringLiteral("/COUNTERS.DBF"));
    bench::detail::writeCounters(dir.dati(), {{QStringLiteral("ARTICOLI"), 20000}});
    file = db::DbfFile::open(dir.dati() + QStringLiteral("/COUNTERS.DBF"), true);
    ASSERT_EQ(file->recordCount(), 1u);
    EXPECT_EQ(value("ARTICOLI"), 20000);
}

} // namespace
