// The catalogue is the layout every DATI folder is written in and every tag is built from.
#include "db/Catalogue.h"

#include <QSet>
#include <gtest/gtest.h>

using db::FieldDef;
using db::FieldType;
using db::TableDef;

namespace {

// Looks a table up and throws when it is missing, so callers can use the reference without a null
// check; gtest reports the exception as a failure of the running test. The reference is to the
// entry that findTableDef found, not to a copy.
const TableDef &def(const char *name)
{
    const TableDef *t = db::findTableDef(QString::fromLatin1(name));
    if (!t)
        throw std::runtime_error(std::string("no table ") + name);
    return *t;
}

// Returns null for an unknown column, which some tests use to prove that a column is absent. The
// pointer leads into `t.fields`, so it is good only as long as `t` is.
const FieldDef *field(const TableDef &t, const QString &column)
{
    const int i = t.fieldIndex(column);
    return i < 0 ? nullptr : &t.fields[static_cast<size_t>(i)];
}

// Keeps the stored order, so comparing the result with a list checks the position of the columns
// as well as their names.
QStringList columnNames(const TableDef &t)
{
    QStringList out;
    for (const FieldDef &f : t.fields)
        out << f.name;
    return out;
}

// Compares what defines a column on disk. The offset is left out because it depends on the columns
// before it.
bool sameLayout(const FieldDef &a, const FieldDef &b)
{
    return a.name == b.name && a.type == b.type && a.width == b.width && a.decimals == b.decimals;
}

// Length of one record on disk: the flag byte plus the widths. Two columns of 10 and 8 give 1 + 10
// + 8 = 19 bytes.
int recordLength(const TableDef &t)
{
    int n = 1; // deletion flag
    for (const FieldDef &f : t.fields)
        n += f.width;
    return n;
}

} // namespace

TEST(Catalogue, FiftyThreeWellFormedTables)
{
    const auto &all = db::catalogue();
    ASSERT_EQ(all.size(), 53u);
    QSet<QString> names;
    for (const TableDef &t : all) {
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_FALSE(names.contains(t.name));
        names.insert(t.name);
        // Eight characters is the longest base name of a DOS 8.3 file name, and the table name is
        // also its file name.
        EXPECT_LE(t.name.size(), 8);
        EXPECT_EQ(t.name, t.name.toUpper());
        // Stops the test here for an empty table, as later tests take the first and last column of
        // a table without asking.
        ASSERT_FALSE(t.fields.empty());
        EXPECT_LT(recordLength(t), 4000); // the dBASE IV record limit
        QSet<QString> columns;
        for (const FieldDef &f : t.fields) {
            SCOPED_TRACE(f.name.toStdString());
            EXPECT_FALSE(columns.contains(f.name));
            columns.insert(f.name);
            // A dBASE field descriptor has eleven bytes for the name, the last a terminating zero,
            // which leaves ten.
            EXPECT_LE(f.name.size(), 10);
            EXPECT_EQ(f.name, f.name.toUpper());
            switch (f.type) {
            case FieldType::Character:
                EXPECT_TRUE(f.width >= 1 && f.width <= 254);
                EXPECT_EQ(f.decimals, 0);
                break;
            case FieldType::Numeric:
            case FieldType::Float:
                EXPECT_TRUE(f.width >= 1 && f.width <= 20);
                // Decimals need a point and at least one digit before it, so two places are kept
                // back. Width 5 allows at most 3 decimals, as in "9.999"; width 2 allows none but
                // 0.
                EXPECT_TRUE(f.decimals == 0 || f.decimals <= f.width - 2);
                break;
            case FieldType::Logical:
                EXPECT_EQ(f.width, 1);
                break;
            case FieldType::Date:
                // A date is stored as eight digits, year, month and day.
                EXPECT_EQ(f.width, 8);
                break;
            case FieldType::Memo:
            case FieldType::Binary:
                // The cell holds only a block number, in ten characters; the content itself is in
                // the memo file.
                EXPECT_EQ(f.width, 10);
                break;
            }
        }
        QSet<QString> tags;
        for (const db::TagDef &tag : t.tags) {
            EXPECT_FALSE(tags.contains(tag.name)) << tag.name.toStdString();
            tags.insert(tag.name);
            // A tag is built from a column of its own table, so a tag whose column is unknown
            // could not be built.
            EXPECT_GE(t.fieldIndex(tag.column), 0) << tag.name.toStdString();
        }
    }
    EXPECT_EQ(names.size(), 53);
}

TEST(Catalogue, NamesMatchWithoutCaseOrExtension)
{
    const TableDef *v = db::findTableDef(QStringLiteral("VENDITE"));
    ASSERT_NE(v, nullptr);
    // Compares addresses, not contents: each spelling has to lead to the one catalogue entry,
    // whatever its case and with or without the .dbf extension.
    for (const char *spelling : {"Vendite.dbf", "vendite", "VENDITE.DBF", "Vendite.DBF"})
        EXPECT_EQ(db::findTableDef(QString::fromLatin1(spelling)), v) << spelling;
    // Only the table extension is dropped. A memo file name does not stand for its table.
    EXPECT_EQ(db::findTableDef(QStringLiteral("VENDITE.DBT")), nullptr);
    EXPECT_EQ(db::findTableDef(QStringLiteral("NOSUCH")), nullptr);
    EXPECT_EQ(db::findTableDef(QString()), nullptr);
    EXPECT_EQ(v->fieldIndex(QStringLiteral("numanno")), v->fieldIndex(QStringLiteral("NUMANNO")));
    EXPECT_EQ(v->fieldIndex(QStringLiteral("NOSUCH")), -1);
    ASSERT_NE(v->findTag(QStringLiteral("numanno")), nullptr);
    EXPECT_EQ(v->findTag(QStringLiteral("NOSUCH")), nullptr);
}

TEST(Catalogue, LineTablesShareOneLayoutWithReparto)
{
    const QStringList lines = db::lineTables();
    // The comparison is ordered, so a line table added to or moved within the catalogue's list
    // needs a change here as well.
    EXPECT_EQ(lines, QStringList({"ARCART_A", "ARCART_B", "ARCART_C", "ARCART_D", "ARCART_F", "ARCART_L",
                                  "ARCART_O", "ARCART_P", "ARCART_R", "ARCART_S", "ARCART_V"}));
    // ARCART_A is the model: its columns are spelled out once below, then each line table is
    // compared with it column by column.
    const TableDef &first = def("ARCART_A");
    EXPECT_EQ(
        columnNames(first),
        QStringList({"NUMREG",    "CODICE",  "BARCODE",   "CODEDUE",   "DESCRIZION", "MISURA", "QUANTITA",
                     "PREZZO",    "SCONTO",  "IVA",       "IMPORTO",   "TIPO",       "PESO",   "PROVVIGIO",
                     "PREZZOACQ", "IMBALLO", "PREZZOIVA", "IMPORTIVA", "DATAREG",    "NUMCLI", "REPARTO"}));
    const FieldDef &last = first.fields.back();
    EXPECT_TRUE(last.name == "REPARTO" && last.type == FieldType::Numeric && last.width == 2 &&
                last.decimals == 0);
    for (const QString &name : lines) {
        SCOPED_TRACE(name.toStdString());
        // Passes the name in lower case with an extension, such as "arcart_a.dbf", to prove that
        // the test for a line table ignores both.
        EXPECT_TRUE(db::isLineTable(name.toLower() + QStringLiteral(".dbf")));
        const TableDef *t = db::findTableDef(name);
        ASSERT_NE(t, nullptr);
        // A fatal check, because the loop below indexes both tables by the same number and would
        // run past the end of a shorter one.
        ASSERT_EQ(t->fields.size(), first.fields.size());
        for (size_t i = 0; i < first.fields.size(); ++i)
            EXPECT_TRUE(sameLayout(t->fields[i], first.fields[i])) << t->fields[i].name.toStdString();
        const db::TagDef *numreg = t->findTag(QStringLiteral("NUMREG"));
        ASSERT_NE(numreg, nullptr);
        EXPECT_EQ(numreg->column, "NUMREG");
        // Lines are found by the number of their document in ascending order; only the numbering
        // tags of the header tables run downwards.
        EXPECT_FALSE(numreg->descending);
        EXPECT_NE(t->findTag(QStringLiteral("BARCODE")), nullptr);
    }
    // ELEMENTI has line columns too, but in another order and with other prices, so it must not be
    // taken for a line table.
    EXPECT_FALSE(db::isLineTable(QStringLiteral("ELEMENTI")));
    // The work copy of an article and the editors' line buffer carry the department too.
    for (const char *t : {"ARTICOLI", "ARTICOLO", "ELEMENTI"})
        EXPECT_NE(field(def(t), QStringLiteral("REPARTO")), nullptr) << t;
}

TEST(Catalogue, HeaderTablesShareTheirLayouts)
{
    const TableDef &vendite = def("VENDITE");
    ASSERT_EQ(vendite.fields.size(), 81u);
    EXPECT_EQ(vendite.fields.front().name, "NUMREG");
    // Positions count from zero, so NUMANNO is the 74th of the 81 columns. A column inserted
    // before it would move it and fail here.
    EXPECT_EQ(vendite.fields[73].name, "NUMANNO");
    EXPECT_EQ(vendite.fields.back().name, "CODFISC");
    // These three are compared with VENDITE over all 81 columns, so a column added to one header
    // table has to be added to the other three at the same place.
    for (const char *name : {"BOLLE", "PREVENTI", "ORDINICL"}) {
        const TableDef &t = def(name);
        ASSERT_EQ(t.fields.size(), 81u) << name;
        for (size_t i = 0; i < 81; ++i)
            EXPECT_TRUE(sameLayout(t.fields[i], vendite.fields[i]))
                << name << " " << t.fields[i].name.toStdString();
    }

    const TableDef &acquisti = def("ACQUISTI");
    const TableDef &bolleacq = def("BOLLEACQ");
    const TableDef &ordini = def("ORDINI");
    ASSERT_EQ(acquisti.fields.size(), 60u);
    ASSERT_EQ(bolleacq.fields.size(), 60u);
    ASSERT_EQ(ordini.fields.size(), 58u);
    for (size_t i = 0; i < 60; ++i)
        EXPECT_TRUE(sameLayout(bolleacq.fields[i], acquisti.fields[i]));
    // ORDINI is the first 58 columns of ACQUISTI and nothing more. The two it lacks, NRIFPERBOL
    // and NUMDOC, are the last two of ACQUISTI, so a new purchase column placed before them would
    // break this prefix.
    for (size_t i = 0; i < 58; ++i)
        EXPECT_TRUE(sameLayout(ordini.fields[i], acquisti.fields[i]));
    EXPECT_EQ(acquisti.fields[58].name, "NRIFPERBOL");
    EXPECT_EQ(acquisti.fields[59].name, "NUMDOC");
    EXPECT_EQ(field(ordini, QStringLiteral("NRIFPERBOL")), nullptr);
    EXPECT_EQ(field(ordini, QStringLiteral("NUMDOC")), nullptr);
}

TEST(Catalogue, OnlyTheNumberingTagsAreDescending)
{
    // One descending tag for each table listed. The tag name alone does not decide it: NUMFAT runs
    // downwards in ORDINI but upwards in VENDITE.
    const std::map<QString, QString> descending = {
        {"VENDITE", "NUMANNO"}, {"BOLLE", "NUMANNO"},    {"PREVENTI", "NUMANNO"}, {"ORDINICL", "NUMANNO"},
        {"BANCO", "NUMANNO"},   {"RICEVUTE", "NUMANNO"}, {"ORDINI", "NUMFAT"}};
    for (const TableDef &t : db::catalogue()) {
        for (const db::TagDef &tag : t.tags) {
            const auto it = descending.find(t.name);
            // Both table and tag must match. For a table outside the map the first half is false,
            // so the iterator is not followed past the end.
            const bool expected = it != descending.end() && it->second == tag.name;
            EXPECT_EQ(tag.descending, expected) << t.name.toStdString() << " " << tag.name.toStdString();
        }
    }
    // The loop above sees only tags that exist, so a numbering tag dropped from the catalogue
    // would go unnoticed there. This second pass starts from the expected list and catches it.
    for (const auto &[table, tagName] : descending) {
        // The temporary byte array lives until the end of this full expression, and def() has
        // converted the characters to a QString by then.
        const db::TagDef *tag = def(table.toLatin1().constData()).findTag(tagName);
        ASSERT_NE(tag, nullptr) << table.toStdString();
        EXPECT_EQ(tag->column, tagName);
    }
}

// The tags the screens search, range or order on.
TEST(Catalogue, TagsTheScreensUse)
{
    // Each list is a minimum: a table may have more tags than are named here, but not fewer.
    const std::vector<std::pair<const char *, QStringList>> cases = {
        {"VENDITE", {"NUMREG", "NUMFAT", "NUMANNO", "MYDATA", "NUMCLI", "CLIENTE", "NUMAGE"}},
        {"BOLLE", {"NUMREG", "NUMFAT", "NUMANNO", "MYDATA", "NUMCLI", "CLIENTE", "NRIFPERBOL"}},
        {"PREVENTI", {"NUMREG", "NUMFAT", "NUMANNO", "MYDATA", "NUMCLI", "CLIENTE"}},
        {"ORDINICL", {"NUMREG", "NUMFAT", "NUMANNO", "MYDATA", "NUMCLI", "CLIENTE"}},
        {"BANCO", {"NUMREG", "NUMANNO"}},
        {"RICEVUTE", {"NUMREG", "NUMANNO", "NUMCLI", "CLIENTE", "NUMERO"}},
        {"ACCONTI", {"NUMREG", "NUMCLI"}},
        {"ACQUISTI", {"NUMREG", "NUMFAT", "NUMFOR", "FORNITORE", "NUMERO", "MYDATA"}},
        {"BOLLEACQ", {"NUMREG", "NUMFOR", "FORNITORE", "NUMERO", "MYDATA", "NRIFPERBOL"}},
        {"ORDINI", {"NUMREG", "NUMFAT", "FORNITORE"}},
        {"CLIENTI", {"NOME", "CODICE"}},
        {"FORNITOR", {"NOME", "CODICE"}},
        {"AGENTI", {"AGENTE", "NUMREG"}},
        {"ARTICOLI", {"CODICE", "CODEDUE", "BARCODE", "DESCRIZION", "FORNITORE"}},
        {"CATEGOR", {"NOME", "NUMREG"}},
        {"OGGETTO", {"DESCRIZION"}},
        {"TIPMERCE", {"DESCRIZION"}},
        {"PAGAMENT", {"DESCRIZION"}},
        {"VETTORI", {"DESCRIZION"}},
        {"SUFFISSI", {"SUFFISSO"}},
        {"PRIMANOT", {"MYDATA"}},
        {"BANK0", {"MYDATA"}},
        {"BANK1", {"MYDATA"}},
        {"BANK2", {"MYDATA"}},
        {"BANK3", {"MYDATA"}},
        {"SCADIVAA", {"NUM"}},
        {"SEMPLICE", {"NUMFAT", "NUMERO"}},
        {"SSCORTA", {"DESCRIZION", "NUMFOR"}},
        {"TABLE2", {"CLIDATA", "MYDATA"}},
        {"TABLE3", {"MYDATA", "NUMDITTA", "NUMERO"}},
        {"TABLE5", {"CODEDUE", "ARTICOLO", "QUANTITA", "INCASSO", "UTILE"}},
    };
    for (const auto &[table, tags] : cases)
        for (const QString &tag : tags)
            EXPECT_NE(def(table).findTag(tag), nullptr) << table << " " << tag.toStdString();
    // Tables without index files keep rows in stored order.
    for (const char *table :
         {"CLIENTE", "ARTICOLO", "COUNTERS", "CONFIG", "LOCALITA", "ELEMENTI", "TNOTA", "TABLE1"})
        EXPECT_TRUE(def(table).tags.empty()) << table;
}

TEST(Catalogue, MemoFilesWhereTheCatalogueHasThem)
{
    // These seven are the complete list, since the loop compares in both directions: a listed
    // table without a memo fails, and so does an unlisted table with one. MaketablesTest counts on
    // the same seven when it adds up the files of a folder.
    const QSet<QString> withMemo = {"CLIENTI",  "CLIENTE", "FORNITOR", "ARTICOLI",
                                    "ARTICOLO", "CONFIG",  "TABLE6"};
    for (const TableDef &t : db::catalogue())
        EXPECT_EQ(t.hasMemo(), withMemo.contains(t.name)) << t.name.toStdString();
    EXPECT_EQ(field(def("ARTICOLI"), QStringLiteral("FOTO"))->type, FieldType::Binary);
    EXPECT_EQ(field(def("CONFIG"), QStringLiteral("LOGO"))->type, FieldType::Binary);
}

// Every column the schema upgrade adds, and every column a current set already has, is in the
// current layout with the upgrade's definition: a fresh DATI passes all eighteen probes unchanged.
TEST(Catalogue, CurrentLayoutHasTheUpgradedColumns)
{
    // An expected column definition. `tables` is a list split at single spaces, so one row covers
    // every table that has the column in the same form.
    struct Col {
        const char *tables;
        const char *column;
        FieldType type;
        int width;
        int decimals;
    };
    const auto C = FieldType::Character;
    const auto N = FieldType::Numeric;
    const auto L = FieldType::Logical;
    const auto M = FieldType::Memo;
    const std::vector<Col> cases = {
        // Added by the upgrade steps.
        {"CONFIG", "REA", C, 10, 0},
        {"CONFIG", "CF", C, 20, 0},
        {"CONFIG", "NCC", C, 20, 0},
        {"CONFIG", "BANCA", C, 50, 0},
        {"CONFIG", "SUFFISSO", C, 10, 0},
        {"CONFIG", "PRIVACY", C, 100, 0},
        {"CONFIG", "NEWANNOTA", C, 100, 0},
        {"CLIENTE CLIENTI FORNITOR BOLLE VENDITE PREVENTI", "CODFISC", C, 20, 0},
        {"FORNITOR", "AVERE", N, 15, 5},
        {"ACQUISTI", "NRIFPERBOL", N, 10, 0},
        {"ACQUISTI", "NUMDOC", C, 10, 0},
        {"SEMPLICE", "NUMERO", C, 10, 0},
        {"BOLLE VENDITE PREVENTI", "SUFFISSO", C, 10, 0},
        {"BOLLE VENDITE PREVENTI", "ANNOTAZ", C, 100, 0},
        {"ARCART_A ARCART_O ARCART_R ARCART_B ARCART_D ARCART_F ARCART_P ARCART_V ARTICOLI ELEMENTI",
         "REPARTO", N, 2, 0},
        {"ORDINI ACQUISTI", "ISCONTAB", L, 1, 0},
        {"ACCONTI", "ISBANCA", L, 1, 0},
        {"FORNITOR ORDINI ACQUISTI", "PROV", C, 2, 0},
        {"BOLLE VENDITE PREVENTI", "ADDRESS", C, 50, 0},
        {"VENDITE BOLLE PREVENTI", "PORTO", C, 15, 0},
        {"ACQUISTI ORDINI", "NUMERO", C, 20, 0},
        // Already in every current set.
        {"ARTICOLI", "PRZBASE1", N, 15, 5},
        {"ARTICOLI", "PRZBASE2", N, 15, 5},
        {"ARTICOLI", "PRZBASE3", N, 15, 5},
        {"ARTICOLI", "CHECKIVA1", L, 1, 0},
        {"ARTICOLI", "CHECKIVA2", L, 1, 0},
        {"ARTICOLI", "CHECKIVA3", L, 1, 0},
        {"ARTICOLI", "NUMCAT", N, 10, 0},
        // SCOACQ and RICARTRE, numeric(5,2) in older sets, are wider: see below.
        {"ARTICOLI", "UBICAZIONE", C, 20, 0},
        {"FORNITOR", "PAGAMENTO", C, 40, 0},
        {"FORNITOR", "BANCA", C, 50, 0},
        {"FORNITOR", "ABI", C, 5, 0},
        {"FORNITOR", "CAB", C, 5, 0},
        {"FORNITOR", "NOTE", M, 10, 0},
        {"CLIENTI", "LABELS", N, 5, 0},
        {"CLIENTI", "MOTESIVA", C, 50, 0},
        {"CLIENTI", "ISESIVA", L, 1, 0},
        {"CLIENTI", "NOTE", M, 10, 0},
        {"CLIENTI", "NUMAGE", N, 10, 0},
        {"CLIENTI", "LISTINO", N, 1, 0},
        {"CLIENTI", "PROV", C, 2, 0},
        {"CLIENTI", "DARE", N, 15, 5},
    };
    for (const Col &c : cases) {
        // The row "ORDINI ACQUISTI" with ISCONTAB is checked twice, once in each table. A double
        // space in a list would yield an empty name and fail the lookup below.
        for (const QString &table : QString::fromLatin1(c.tables).split(QLatin1Char(' '))) {
            SCOPED_TRACE((table + QLatin1Char('.') + QLatin1String(c.column)).toStdString());
            const TableDef *t = db::findTableDef(table);
            ASSERT_NE(t, nullptr);
            const FieldDef *f = field(*t, QString::fromLatin1(c.column));
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->type, c.type);
            EXPECT_EQ(f->width, c.width);
            EXPECT_EQ(f->decimals, c.decimals);
        }
    }
    // Percentages hold a 100 % purchase discount, a 150 % mark-up and a negative variation.
    for (const char *table : {"ARTICOLI", "ARTICOLO"}) {
        // Only a minimum width is asked. Numeric(5,2) stops at "99.99", while "150.00" needs six
        // places and "-100.00" seven.
        for (const char *column : {"SCOACQ", "RICARTRE", "RICARICO", "RICARING", "SCONTO", "PROVVIGION"}) {
            const FieldDef *f = field(def(table), QString::fromLatin1(column));
            ASSERT_NE(f, nullptr) << table << "." << column;
            EXPECT_EQ(f->type, FieldType::Numeric);
            EXPECT_EQ(f->decimals, 2) << table << "." << column;
            EXPECT_GE(f->width, 7) << table << "." << column; // "-100.00", "150.00"
        }
    }
    // The passwords are stored as one-way hash strings, which the 10 characters of old sets cannot hold.
    for (const char *column : {"PASSWD", "PASSAR"}) {
        const FieldDef *f = field(def("CONFIG"), QString::fromLatin1(column));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, FieldType::Character);
        EXPECT_GE(f->width, 128);
    }
}

// Columns whose kind differs between tables, where mixing them up breaks a lookup or a copy.
TEST(Catalogue, KindsOfTheLinkColumns)
{
    // Like the list above, but only the type is compared, as width and decimals do not matter to
    // this test.
    struct Col {
        const char *tables;
        const char *column;
        FieldType type;
    };
    const auto C = FieldType::Character;
    const auto N = FieldType::Numeric;
    const auto D = FieldType::Date;
    const auto F = FieldType::Float;
    const std::vector<Col> cases = {
        {"VENDITE BOLLE PREVENTI ORDINICL ACCONTI ARCART_V ARCART_A", "NUMCLI", C},
        {"RICEVUTE", "NUMCLI", N},
        {"ARTICOLI ARTICOLO SSCORTA", "CODICE", C},
        {"CLIENTI CLIENTE FORNITOR ARCART_V ELEMENTI TNOTA", "CODICE", N},
        {"ARTICOLI ACQUISTI BOLLEACQ ORDINI", "NUMFOR", C},
        {"SSCORTA", "NUMFOR", N},
        {"FORNITOR ACQUISTI BOLLEACQ ORDINI", "CAP", N},
        {"CLIENTI VENDITE RICEVUTE LOCALITA", "CAP", C},
        {"VENDITE ACQUISTI", "DRATA1", D},
        {"TABLE3", "RDATA", D},
        {"VENDITE BOLLE ACQUISTI BANCO RICEVUTE PRIMANOT BANK0 ACCONTI TABLE2 TABLE3", "MYDATA", C},
        {"TABLE5", "INCASSO", F},
        {"TABLE5", "QUANTITA", F},
    };
    // The same name can be text in one table and a number in another: NUMCLI is text in VENDITE
    // and numeric in RICEVUTE, and CODICE is text in ARTICOLI and numeric in CLIENTI. Code that
    // moves such a value between tables has to convert it.
    for (const Col &c : cases)
        for (const QString &table : QString::fromLatin1(c.tables).split(QLatin1Char(' '))) {
            const FieldDef *f = field(def(table.toLatin1().constData()), QString::fromLatin1(c.column));
            ASSERT_NE(f, nullptr) << table.toStdString() << "." << c.column;
            EXPECT_EQ(f->type, c.type) << table.toStdString() << "." << c.column;
        }
}

// Every key holds ten digits, every amount and price five decimals, every quantity three.
TEST(Catalogue, NumericWidthsHoldWhatIsStored)
{
    // The three sets are matched by column name over the whole catalogue, so a new table that uses
    // one of these names for a number falls under the same rule without an entry here.
    const QSet<QString> keys = {"NUMREG", "NUMANNO", "NUMFAT", "NUMACC", "NUMAGE", "NRIFPERBOL", "NUMDITTA"};
    const QSet<QString> amounts = {
        "IMPONIBILE", "IMPOSTA", "TOTALE",    "IMPORTO",   "PREZZO", "PREZZOACQ", "PREZZO1",
        "PREZZO2",    "PREZZO3", "PREZZOIVA", "IMPORTIVA", "PRATA1", "ACCONTO",   "SPESEI",
        "SPESET",     "UTILE",   "IMPORTOI",  "IMPORTOU",  "BANK0E", "IMPOSTA_T", "PDATA"};
    const QSet<QString> quantities = {"QUANTITA", "CARICO", "SCORTA", "DEPOSITO", "ORDINE"};
    // Counts the columns that were measured, so that the test cannot pass merely because the names
    // in the sets no longer match anything.
    int checked = 0;
    for (const TableDef &t : db::catalogue()) {
        for (const FieldDef &f : t.fields) {
            if (!f.isNumber())
                continue;
            const std::string where = (t.name + QLatin1Char('.') + f.name).toStdString();
            if (keys.contains(f.name)) {
                // Digits before the point are the width less the decimals and the point itself. A
                // numeric(10,0) has 10 and passes; a numeric(15,5) has 15 - 6 = 9 and fails as a
                // key, although it is the wider cell.
                EXPECT_GE(f.width - (f.decimals ? f.decimals + 1 : 0), 10) << where;
                ++checked;
            } else if (amounts.contains(f.name)) {
                EXPECT_EQ(f.decimals, 5) << where;
                // Fifteen places with five decimals leave nine before the point, and a minus sign
                // takes one of them.
                EXPECT_GE(f.width, 15) << where;
                ++checked;
            } else if (quantities.contains(f.name)) {
                EXPECT_EQ(f.decimals, 3) << where;
                // Twelve places with three decimals leave eight before the point, the sign
                // included.
                EXPECT_GE(f.width, 12) << where;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100);
    // The year-and-number key of 2026 and number 7 is 2026100007: ten digits, no decimals.
    const FieldDef *numanno = field(def("VENDITE"), QStringLiteral("NUMANNO"));
    EXPECT_EQ(numanno->width, 10);
    EXPECT_EQ(numanno->decimals, 0);
}

TEST(Catalogue, ColumnOrderOfTheCardsAndWorkTables)
{
    // The work copies are filled column by column by name; they are the archive's columns exactly.
    const std::vector<std::pair<const char *, const char *>> copies = {{"CLIENTI", "CLIENTE"},
                                                                       {"ARTICOLI", "ARTICOLO"}};
    // A work table must match its archive in names, types, widths, decimals and order. A column
    // added to CLIENTI or ARTICOLI therefore has to be added to CLIENTE or ARTICOLO in the same
    // place.
    for (const auto &[archive, work] : copies) {
        const TableDef &a = def(archive);
        const TableDef &w = def(work);
        ASSERT_EQ(a.fields.size(), w.fields.size());
        for (size_t i = 0; i < a.fields.size(); ++i)
            EXPECT_TRUE(sameLayout(a.fields[i], w.fields[i]))
                << work << " " << w.fields[i].name.toStdString();
    }
    EXPECT_EQ(columnNames(def("CLIENTI")).first(), "NOME");
    EXPECT_EQ(columnNames(def("CLIENTI")).last(), "CODFISC");
    EXPECT_EQ(def("CLIENTI").fields.size(), 34u);
    EXPECT_EQ(def("FORNITOR").fields.size(), 18u);
    EXPECT_EQ(def("ARTICOLI").fields.size(), 41u);
    EXPECT_EQ(def("CONFIG").fields.size(), 29u);
    // ELEMENTI has 21 columns like the line tables, but not the same ones: it has PREZZO1 to
    // PREZZO3 and DEPOSITO where they have PREZZOIVA, IMPORTIVA, DATAREG and NUMCLI. Rows can pass
    // between the two by column name, not by position.
    EXPECT_EQ(columnNames(def("ELEMENTI")),
              QStringList({"NUMREG", "BARCODE", "CODEDUE",  "DESCRIZION", "MISURA",  "QUANTITA", "PREZZO",
                           "TIPO",   "SCONTO",  "PREZZO1",  "PREZZO2",    "PREZZO3", "CODICE",   "PROVVIGIO",
                           "IVA",    "PESO",    "DEPOSITO", "PREZZOACQ",  "IMBALLO", "REPARTO",  "IMPORTO"}));
    EXPECT_EQ(columnNames(def("PRIMANOT")),
              QStringList({"DATA", "DESCRIZION", "BANK0E", "BANK0U", "BANK1E", "BANK1U", "BANK2E", "BANK2U",
                           "BANK3E", "BANK3U", "MYDATA"}));
    EXPECT_EQ(columnNames(def("BANK2")),
              QStringList({"DESCRIZION", "DATA", "IMPORTOI", "IMPORTOU", "MYDATA"}));
    EXPECT_EQ(columnNames(def("COUNTERS")),
              QStringList({"VENDITE", "ACQUISTI", "CLIENTI", "ARTICOLI", "CATEGORIE", "ACCONTI"}));
    EXPECT_EQ(columnNames(def("LOCALITA")), QStringList({"COMUNE", "SGL", "CAP"}));
    // The counter sale and the receipt share their first twelve columns, in the order of their screens.
    const QStringList banco = {"NUMREG", "DATA",  "IMPOSTA", "IMPONIBILE", "TOTALE",  "MYDATA", "DAILY",
                               "NUMERO", "PEZZI", "UTILE",   "SCONTRINO",  "NUMANNO", "ISBANCA"};
    EXPECT_EQ(columnNames(def("BANCO")), banco);
    // Taking the first twelve drops ISBANCA, the thirteenth column of BANCO. RICEVUTE has that
    // column as well, but further on, after the customer's data.
    EXPECT_EQ(columnNames(def("RICEVUTE")),
              banco.mid(0, 12) + QStringList({"CLIENTE", "CLIENT1", "INDIRIZZO", "CAP", "CITTA", "PR",
                                              "NUMCLI", "PIVA", "ISBANCA", "TIPO"}));
}

// The values the program stores go into the cells of a fresh table without an overflow error.
TEST(Catalogue, CellsHoldTheLargestValuesStored)
{
    struct Case {
        const char *table;
        const char *column;
        double value;
    };
    // The values sit at the edge of their cells: 123456789.12345 and -12345678.12345 each take 15
    // characters, the second with one digit fewer to make room for the sign. 2147483647 is the
    // largest 32-bit signed integer.
    const std::vector<Case> cases = {
        {"VENDITE", "NUMANNO", 2026100007},
        {"RICEVUTE", "NUMANNO", 2099999999},
        {"VENDITE", "NUMREG", 9999999999.0},
        {"VENDITE", "TOTALE", 123456789.12345},
        {"VENDITE", "TOTALE", -12345678.12345},
        {"ARCART_V", "QUANTITA", -1234.125},
        {"ARCART_V", "PREZZO", 0.00001},
        {"ARTICOLI", "RICARTRE", 150},
        {"ARTICOLI", "SCOACQ", -100},
        {"ARTICOLI", "RICARICO", 1000},
        {"ARCART_V", "IVA", 22},
        {"ARCART_D", "REPARTO", 9},
        {"VENDITE", "COLLI", 999999},
        {"SCADIVAA", "NUM", 12},
        {"TABLE5", "INCASSO", 98765432.5},
        {"COUNTERS", "VENDITE", 2147483647},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        // A copy, because the offsets are filled in below and the catalogue's own entry is const.
        std::vector<FieldDef> fields = def(c.table).fields;
        // Data starts at 1, after the deletion flag. Each column begins where the one before it
        // ends, so widths 10 and 8 give offsets 1 and 11 and a final value of 19, the record
        // length used for the buffer.
        int offset = 1;
        for (FieldDef &f : fields) {
            f.offset = offset;
            offset += f.width;
        }
        // Spaces are how dBASE marks empty cells, so this is a blank record that is not deleted.
        QByteArray record(offset, ' ');
        const FieldDef &f =
            fields[static_cast<size_t>(def(c.table).fieldIndex(QString::fromLatin1(c.column)))];
        EXPECT_NO_THROW(db::cell::setNumber(record.data(), f, c.value, QString::fromLatin1(c.table)));
        // Reading the value back also catches a number that was accepted but shortened or rounded
        // on the way into the cell.
        EXPECT_DOUBLE_EQ(db::cell::number(record.constData(), f), c.value);
    }
}
