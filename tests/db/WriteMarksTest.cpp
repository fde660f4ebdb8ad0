// The mark the engine keeps of each table file it writes: every kind of write moves the mark of
// the file written, and only of that file, whatever the file's time says.
#include "db/WriteMarks.h"
#include "db/Table.h"
#include "db/UndoSave.h"

#include "Columns.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace db;

namespace {

// The mark of the file now at `path`; 0 when there is none.
uint64_t markOf(const QString &path)
{
    // The mark is looked up by device and inode rather than by path, and stat runs again at each
    // call. A write that puts a new file under the same name is therefore asked about by that
    // file's own identity.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return fileWriteMark(st.st_dev, st.st_ino);
}

} // namespace

TEST(WriteMarks, EveryWriteOfATableMovesItsMarkAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString righe = dir.filePath(QStringLiteral("ARCART_V.DBF")),
                  clienti = dir.filePath(QStringLiteral("CLIENTI.DBF"));
    DbfFile::create(righe,
                    {col("CODICE", FieldType::Numeric, 10), col("QUANTITA", FieldType::Numeric, 10, 3)});
    DbfFile::create(clienti, {col("NOME", FieldType::Character, 20)});
    Database db(dir.path());
    db.open();
    {
        // CLIENTI gets a row of its own first, so the loop compares the mark of a table that a
        // cursor has already written.
        Table c(&db, QStringLiteral("CLIENTI"));
        c.open();
        c.append();
        c["NOME"].setString(QStringLiteral("Rossi"));
        c.post();
    }
    // Opens its own cursor on the shared database at each call, so inside a transaction the new
    // row belongs to that transaction.
    const auto riga = [&](double codice, double q) {
        Table t(&db, QStringLiteral("ARCART_V"));
        t.open();
        t.append();
        t["CODICE"].setFloat(codice);
        t["QUANTITA"].setFloat(q);
        t.post();
    };
    // Runs an action on the first live row in file order, as no index is named. Once the row with
    // code 7 is deleted, the later steps change the one with code 8.
    const auto prima = [&](const std::function<void(Table &)> &fai) {
        Table t(&db, QStringLiteral("ARCART_V"));
        t.open();
        t.first();
        fai(t);
    };
    riga(7, 1);
    riga(8, 2);
    // Kept outside the steps because one step fills it and the next one takes that save back.
    std::shared_ptr<const CommittedSave> salvato;

    struct Scrittura {
        const char *nome;
        std::function<void()> fai;
    };
    // The steps run in this order on one database and build on each other. The undo has to follow
    // its save directly, since another write to ARCART_V in between would make undoSave refuse it.
    const Scrittura scritture[] = {
        {"a row appended", [&] { riga(9, 3); }},
        {"a row changed in place",
         [&] {
             prima([](Table &t) {
                 t.edit();
                 t["QUANTITA"].setFloat(5);
                 t.post();
             });
         }},
        {"a row deleted", [&] { prima([](Table &t) { t.deleteRecord(); }); }},
        {"a save committed",
         [&] {
             Transaction tx(db);
             riga(10, 4);
             prima([](Table &t) {
                 t.edit();
                 t["QUANTITA"].setFloat(6);
                 t.post();
             });
             tx.commit();
         }},
        {"a save committed to be taken back",
         [&] {
             db.beginTransaction();
             prima([](Table &t) {
                 t.edit();
                 t["QUANTITA"].setFloat(7);
                 t.post();
             });
             salvato = commitUndoable(db);
             ASSERT_TRUE(salvato);
         }},
        {"that save taken back", [&] { ASSERT_TRUE(undoSave(db, *salvato)); }},
        {"the table packed", [&] { db.packTable(QStringLiteral("ARCART_V")); }},
        {"the table emptied", [&] { prima([](Table &t) { t.emptyTable(); }); }},
    };
    for (const Scrittura &s : scritture) {
        SCOPED_TRACE(s.nome);
        // Both marks are read again before each step, so a step is judged on its own write. The
        // check against 0 shows that the file was found, because markOf gives 0 for a missing one.
        const uint64_t r = markOf(righe), c = markOf(clienti);
        EXPECT_NE(r, 0u);
        s.fai();
        // Only a difference is asked for: no size or direction of the change is part of the rule.
        EXPECT_NE(markOf(righe), r);
        EXPECT_EQ(markOf(clienti), c);
    }
}
