/*
 * Brings the tables up to the current layout from an ordered list of steps, each a probe column
 * plus the statements and data migrations to run when it is lacking. run walks the list: it reads
 * the probed table's columns, decides, and runs the step's actions in order before it probes the
 * next step. Order matters, since later steps build on columns that earlier ones add. addedColumns
 * takes the same list but only parses the text of its ALTER TABLE statements, without touching a
 * database, so the layout of those lines must stay as alter builds it.
 */
#include "foundation/startup/SchemaUpgrade.h"

#include "foundation/startup/Passwords.h"
#include "db/DbfHeader.h"
#include "db/Query.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SchemaUpgrade {

namespace {

// 91 plain ASCII characters, within the 100 of the PRIVACY column that receives them.
const char *const kPrivacyText =
    "I vostri dati indicati sono trattati nel rispetto della Legge sulla privacy DLGS n.196/2003";

// One action of a step: a statement (its lines, executed as one) or a data migration.
struct Action {
    // run looks at migrate first: when it is set, lines is not executed.
    QStringList lines;
    std::function<void(db::Database &)> migrate;
};

struct Step {
    QString probeTable;
    QString probeColumn;
    std::vector<Action> actions;
    // Extra test beyond the column's presence (the password widening probes a width).
    std::function<bool(const std::vector<db::FieldDef> &)> needed;
};

// The added lines are joined into one statement, so each but the last must bring its own comma, as
// those of the first CONFIG step do. The ALTER TABLE line stays first and quotes the file name,
// which addedColumns relies on.
Action alter(const QString &file, const QStringList &addLines)
{
    return Action{QStringList{QStringLiteral("ALTER TABLE \"%1\"").arg(file)} + addLines, {}};
}

std::vector<Action> alterEach(const QStringList &files, const QString &addLine)
{
    std::vector<Action> out;
    for (const QString &f : files)
        out.push_back(alter(f, {addLine}));
    return out;
}

Action migration(std::function<void(db::Database &)> fn)
{
    return Action{{}, std::move(fn)};
}

// Walks every row of a table and posts the rows `change` altered.
void forEachRow(db::Database &database, const QString &table, const std::function<bool(db::Table &)> &change)
{
    db::Table t(&database, table);
    t.open();
    db::SaveScope salva(database, QStringLiteral("aggiornamento della tabella %1").arg(table));
    for (t.first(); !t.eof(); t.next()) {
        // The row goes into edit before change sees it, so the callback may set fields directly;
        // returning false drops the edit. An exception on a row skips the commit below.
        t.edit();
        if (change(t))
            t.post();
        else
            t.cancel();
    }
    salva.commit();
    t.close();
}

std::vector<Step> steps()
{
    const QStringList salesHeads{QStringLiteral("BOLLE.dbf"), QStringLiteral("VENDITE.dbf"),
                                 QStringLiteral("PREVENTI.dbf")};
    std::vector<Step> s;

    s.push_back({"CONFIG.dbf", "PASSAR",
                 {alter("CONFIG.dbf", {"ADD PASSAR CHARACTER(10),", "ADD REA CHARACTER(10),", "ADD CF CHARACTER(20),",
                                       "ADD NCC CHARACTER(20),", "ADD BANCA CHARACTER(50)"})},
                 {}});
    s.push_back({"CLIENTE.dbf", "CODFISC", {alter("CLIENTE.dbf", {"ADD CODFISC CHARACTER(20)"})}, {}});
    s.push_back({"CLIENTI.dbf", "CODFISC", {alter("CLIENTI.dbf", {"ADD CODFISC CHARACTER(20)"})}, {}});
    s.push_back({"FORNITOR.dbf", "CODFISC", {alter("FORNITOR.dbf", {"ADD CODFISC CHARACTER(20)"})}, {}});
    // The probe on Vendite alone decides for the three tables of salesHeads, here and in the steps
    // below that use it.
    s.push_back({"Vendite.dbf", "CODFISC", alterEach(salesHeads, "ADD CODFISC CHARACTER(20)"), {}});
    s.push_back({"FORNITOR.dbf", "AVERE", {alter("FORNITOR.dbf", {"ADD AVERE NUMERIC(15,5)"})}, {}});
    // The index on NUMERO can only follow the statement that adds the column to SEMPLICE.
    s.push_back({"ACQUISTI.dbf", "NRIFPERBOL",
                 {alter("ACQUISTI.dbf", {"ADD NRIFPERBOL NUMERIC(10,0),", "ADD NUMDOC CHARACTER(10)"}),
                  alter("SEMPLICE.dbf", {"ADD NUMERO CHARACTER(10)"}),
                  Action{{"CREATE INDEX NUMERO ON \"SEMPLICE.dbf\" (NUMERO)"}, {}},
                  migration([](db::Database &d) {
                      forEachRow(d, "ACQUISTI.dbf", [](db::Table &t) {
                          // Rows marked R stay as they are; any other value, an empty one
                          // included, becomes F.
                          if (t.fieldByName("TIPO").asString() == QLatin1String("R"))
                              return false;
                          t.fieldByName("TIPO").setString("F");
                          return true;
                      });
                  })},
                 {}});
    s.push_back({"CONFIG.dbf", "SUFFISSO", {alter("CONFIG.dbf", {"ADD SUFFISSO CHARACTER(10)"})}, {}});
    s.push_back({"Vendite.dbf", "SUFFISSO", alterEach(salesHeads, "ADD SUFFISSO CHARACTER(10)"), {}});
    s.push_back({"Vendite.dbf", "ANNOTAZ", alterEach(salesHeads, "ADD ANNOTAZ CHARACTER(100)"), {}});
    s.push_back({"ARCART_O.dbf", "REPARTO",
                 alterEach({"ARCART_A.dbf", "ARCART_O.dbf", "ARCART_R.dbf"}, "ADD REPARTO NUMERIC(2,0)"), {}});
    s.push_back({"CONFIG.dbf", "PRIVACY",
                 {alter("CONFIG.dbf", {"ADD PRIVACY CHARACTER(100)"}), migration([](db::Database &d) {
                      db::Table t(&d, "CONFIG.dbf");
                      t.open();
                      t.first();
                      // Only the first row is filled; an empty table is left without one.
                      if (!t.eof()) {
                          db::SaveScope salva(d, QStringLiteral("aggiornamento della configurazione"));
                          t.edit();
                          t.fieldByName("PRIVACY").setString(QString::fromUtf8(kPrivacyText));
                          t.post();
                          salva.commit();
                      }
                      t.close();
                  })},
                 {}});
    s.push_back({"ARTICOLI.dbf", "REPARTO",
                 alterEach({"ARCART_B.dbf", "ARCART_D.dbf", "ARCART_F.dbf", "ARCART_P.dbf", "ARCART_V.dbf",
                            "ARTICOLI.dbf", "ELEMENTI.dbf"},
                           "ADD REPARTO NUMERIC(2,0)"),
                 {}});
    // The remaining line tables and the article work copy need REPARTO as well: lines are copied
    // between tables by position and the article card sets it on the work copy.
    for (const char *t : {"ARCART_C.dbf", "ARCART_L.dbf", "ARCART_S.dbf", "ARTICOLO.dbf"})
        s.push_back({t, "REPARTO", {alter(t, {"ADD REPARTO NUMERIC(2,0)"})}, {}});
    s.push_back({"ACQUISTI.dbf", "ISCONTAB",
                 {alter("ORDINI.dbf", {"ADD ISCONTAB BOOLEAN"}), alter("ACQUISTI.dbf", {"ADD ISCONTAB BOOLEAN"}),
                  alter("ACCONTI.dbf", {"ADD ISBANCA BOOLEAN"}), migration([](db::Database &d) {
                      // Purchases already recorded all become true; the new columns of ORDINI and
                      // ACCONTI get no value here.
                      forEachRow(d, "ACQUISTI.dbf", [](db::Table &t) {
                          t.fieldByName("ISCONTAB").setBoolean(true);
                          return true;
                      });
                  })},
                 {}});
    s.push_back({"ACQUISTI.dbf", "PROV",
                 alterEach({"FORNITOR.dbf", "ORDINI.dbf", "ACQUISTI.dbf"}, "ADD PROV CHARACTER(2)"), {}});
    s.push_back({"Config.dbf", "NEWANNOTA", {alter("Config.dbf", {"ADD NEWANNOTA CHARACTER(100)"})}, {}});
    {
        std::vector<Action> a;
        for (const QString &f : salesHeads) {
            a.push_back(alter(f, {"ADD ADDRESS CHARACTER(50)"}));
            // f is captured by value because the lambda is called from run, when this loop
            // variable is long gone. Each copy follows the statement that creates ADDRESS in the
            // same file.
            a.push_back(migration([f](db::Database &d) {
                forEachRow(d, f, [](db::Table &t) {
                    t.fieldByName("ADDRESS").setString(t.fieldByName("INDIRIZZO").asString());
                    return true;
                });
            }));
        }
        s.push_back({"Vendite.dbf", "ADDRESS", a, {}});
    }
    {
        std::vector<Action> a = alterEach({"VENDITE.dbf", "BOLLE.dbf", "PREVENTI.dbf"}, "ADD PORTO CHARACTER(15)");
        for (Action &x : alterEach({"ACQUISTI.dbf", "ORDINI.dbf"}, "ADD NUMERO CHARACTER(20)"))
            a.push_back(std::move(x));
        // Both indexes come after the ACQUISTI statement above, since the first is on the NUMERO
        // column it adds.
        a.push_back(Action{{"CREATE INDEX NUMERO ON \"ACQUISTI.dbf\" (NUMERO)"}, {}});
        a.push_back(Action{{"CREATE INDEX MYDATA ON \"ACQUISTI.dbf\" (MYDATA)"}, {}});
        s.push_back({"VENDITE.dbf", "PORTO", a, {}});
    }
    // The passwords become one-way protected strings. Each column is probed and widened on its
    // own (an older set may have one wide and the other not), then any clear value an older set
    // left there (that value was the password itself) is protected.
    for (const char *col : {"PASSWD", "PASSAR"}) {
        const QString column = QLatin1String(col);
        s.push_back({"CONFIG.dbf",
                     column,
                     {migration([column](db::Database &d) {
                          // Widening comes before protecting: the first step adds PASSAR with 10
                          // characters, far too few for an Argon2id string, which would not fit.
                          d.alterColumns(
                              QStringLiteral("CONFIG.dbf"),
                              {db::FieldDef{column, db::FieldType::Character, kPasswordWidth, 0, 0}});
                      }),
                      migration([column](db::Database &d) {
                          forEachRow(d, "CONFIG.dbf", [&column](db::Table &t) {
                              db::Field f = t.fieldByName(column);
                              const QString v = f.asString();
                              // An empty value must stay empty, since it means no password, and a
                              // protected one must not be protected twice, or the real password
                              // would no longer match it.
                              if (v.isEmpty() || Passwords::isProtected(v))
                                  return false;
                              f.setString(Passwords::protect(v));
                              return true;
                          });
                      })},
                     [column](const std::vector<db::FieldDef> &colonne) {
                         // A PASSAR just added by the first step has width 10, below 128, so this
                         // step runs in the same pass; at 128 it is skipped.
                         return std::any_of(colonne.begin(), colonne.end(), [&](const db::FieldDef &f) {
                             return f.name.compare(column, Qt::CaseInsensitive) == 0 && f.width < kPasswordWidth;
                         });
                     }});
    }
    return s;
}

} // namespace

QStringList addedColumns(const QString &table)
{
    QStringList out;
    // table is only upper-cased, so it must come without an extension, while the names in the
    // statements lose theirs below.
    const QString wanted = table.toUpper();
    for (const Step &step : steps()) {
        for (const Action &a : step.actions) {
            // Migrations have no lines and index statements start otherwise; neither adds a
            // column.
            if (a.lines.isEmpty() || !a.lines.first().startsWith(QLatin1String("ALTER TABLE")))
                continue;
            // Takes the text between the first pair of quotes: ALTER TABLE "CONFIG.dbf" gives
            // CONFIG.DBF, then CONFIG.
            QString name = a.lines.first().section(QLatin1Char('"'), 1, 1).toUpper();
            if (name.endsWith(QLatin1String(".DBF")))
                name.chop(4);
            if (name != wanted)
                continue;
            for (qsizetype i = 1; i < a.lines.size(); ++i) {
                const QString line = a.lines[i].trimmed();
                if (line.startsWith(QLatin1String("ADD ")))
                    out << line.section(QLatin1Char(' '), 1, 1).toUpper();
            }
        }
    }
    return out;
}

namespace {

// The columns of a table as its file's header lists them, read without loading its rows (a start
// over a large archive would read every probed table into memory). A file that cannot be read
// this way is opened as a table, which says what is wrong; a missing one stops the upgrade here.
std::vector<db::FieldDef> colonneDi(db::Database &database, const QString &tabella)
{
    const QString path = database.resolve(tabella);
    if (!path.isEmpty()) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            db::DbfHeader header;
            QString perche;
            // The tests run left to right: st_size is used only after fstat succeeded on a regular
            // file. The descriptor is closed right after, whatever the result.
            const bool letta = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                               db::readDbfHeader(fd, uint64_t(st.st_size), header, perche);
            ::close(fd);
            if (letta)
                return header.fields;
        }
    }
    db::Table probe(&database, tabella);
    probe.open();
    return probe.file().fields();
}

} // namespace

QStringList run(db::Database &database)
{
    QStringList executed;
    for (const Step &step : steps()) {
        // Read afresh for each step, because an earlier one may have changed this very table.
        const std::vector<db::FieldDef> colonne = colonneDi(database, step.probeTable);
        const bool presente = std::any_of(colonne.begin(), colonne.end(), [&](const db::FieldDef &f) {
            return f.name.compare(step.probeColumn, Qt::CaseInsensitive) == 0;
        });
        // A missing column settles it; the extra test can only add a reason to run, never prevent
        // one.
        const bool needed = !presente || (step.needed && step.needed(colonne));
        if (!needed)
            continue;
        for (const Action &a : step.actions) {
            if (a.migrate) {
                // A migration leaves no entry in executed, which lists statements only.
                a.migrate(database);
                continue;
            }
            db::Query q(&database);
            q.clear();
            for (const QString &line : a.lines)
                q.add(line);
            q.exec();
            executed << a.lines.join(QLatin1Char(' '));
        }
    }
    return executed;
}

} // namespace SchemaUpgrade
