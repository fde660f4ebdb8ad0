/*
 * Draws document numbers and moves a record between its archive table and the work table it is
 * edited in. ArchiveToWork fills the work table with one row and remembers the archive row as it
 * was read; WorkToArchive checks against that memory before writing the row back. The memory is a
 * list shared by the whole process, keyed by database folder and work table, and emptying a work
 * table through SvuotaLavoro drops its entry. Writes run inside a SaveScope that is committed as
 * the last step, so an error on the way leaves it uncommitted.
 */
#include "foundation/shared/Counters.h"

#include "foundation/shared/Routines.h"
#include "db/Table.h"
#include "platform/Clock.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString kCounters = QStringLiteral("COUNTERS");

// Closes a cursor on every way out, dropping an edit left pending by an error.
struct Chiudi {
    db::Table &t;
    ~Chiudi()
    {
        // Nothing may leave this destructor: it also runs while another error unwinds, and a
        // second exception would end the program.
        try {
            if (t.active() && (t.state() == db::Table::State::Edit || t.state() == db::Table::State::Insert))
                t.cancel();
            t.close();
        } catch (...) {
        }
    }
};

// Rounds before checking the range, so 2147483647.4 still passes as 2147483647 while 2147483648
// throws instead of being cut to an int.
int comeIntero(const db::Field &f)
{
    const double v = std::round(f.asFloat());
    if (v > 2147483647.0 || v < -2147483648.0)
        throw db::DbError(QStringLiteral("%1: valore fuori misura (%2)").arg(f.name(), TestoNumero(v)));
    return int(v);
}

// The key as the tag of that column holds it: digits for a text column, a number otherwise.
QVariant chiaveDi(db::Table &t, const QString &colonna, int chiave)
{
    if (t.fieldByName(colonna).type() == db::FieldType::Character)
        return TestoNumero(chiave);
    return chiave;
}

// Every work column must exist in the archive before anything is written.
void stessiNomi(db::Table &lavoro, db::Table &archivio)
{
    QStringList mancano;
    for (int i = 0; i < lavoro.fieldCount(); ++i)
        if (!archivio.hasField(lavoro.field(i).name()))
            mancano << lavoro.field(i).name();
    if (!mancano.isEmpty())
        throw db::DbError(
            QStringLiteral("%1: colonne mancanti %2 (presenti in %3)")
                .arg(archivio.tableName(), mancano.join(QStringLiteral(", ")), lavoro.tableName()));
}

// The archive row each work table was copied from, as read then.
struct Letta {
    QString cartella; // the database's folder
    QString lavoro;   // upper case
    QString archivio; // the archive's table name, upper case
    db::RowsAsRead riga;
};
std::vector<Letta> g_lette;

// The folder must match exactly, the work table's name in any case; gives end() when nothing is
// remembered.
std::vector<Letta>::iterator lettaDi(const db::Database &db, const QString &lavoro)
{
    const QString cartella = db.folder();
    return std::find_if(g_lette.begin(), g_lette.end(), [&](const Letta &l) {
        return l.cartella == cartella && l.lavoro.compare(lavoro, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

void RicordaLetta(db::Table &archivio, const QString &Lavoro)
{
    // Dropping the earlier entry first keeps at most one per folder and work table, which lettaDi
    // relies on as it returns the first match.
    DimenticaLetta(*archivio.database(), Lavoro);
    Letta l{archivio.database()->folder(), Lavoro.toUpper(), archivio.tableName().toUpper(), {}};
    archivio.addAsRead(l.riga);
    g_lette.push_back(std::move(l));
}

void DimenticaLetta(db::Database &db, const QString &Lavoro)
{
    const auto it = lettaDi(db, Lavoro);
    if (it != g_lette.end())
        g_lette.erase(it);
}

// The order of the cases matters: two numeric columns go through a double even when their types
// differ, equal types keep their own form, and whatever is left passes as text. A null clears the
// target, so an old value there does not survive the copy.
void CopiaValore(db::Field da, db::Field a)
{
    if (da.isNull()) {
        a.clear();
        return;
    }
    const db::FieldType td = da.type(), ta = a.type();
    if (da.def().isNumber() && a.def().isNumber())
        a.setFloat(da.asFloat());
    else if (td == ta && td == db::FieldType::Logical)
        a.setBoolean(da.asBoolean());
    else if (td == ta && td == db::FieldType::Date)
        a.setDate(da.asDate());
    else if (da.def().isBlob() && a.def().isBlob())
        a.setBytes(da.asBytes());
    else if (da.def().isNumber())
        a.setString(TestoNumero(da.asFloat())); // a number into a text column: key digits
    else
        a.setString(da.asString());
}

// When scrivi throws, the commit is skipped and the error reaches the caller.
void ScriviTabella(db::Table &t, const std::function<void()> &scrivi, const QString &salvataggio)
{
    db::SaveScope salva(*t.database(), salvataggio);
    scrivi();
    salva.commit();
}

void SvuotaLavoro(db::Table &t, const QString &salvataggio)
{
    ScriviTabella(t, [&t] { t.emptyTable(); }, salvataggio);
    // Forgotten only once the emptying is saved. An entry left behind would make a later
    // WorkToArchive check the archive against a row the work table no longer comes from.
    DimenticaLetta(*t.database(), t.tableName());
}

void PostaLavoro(db::Table &t)
{
    // A closed or merely browsing table is left alone, so callers need not test the state first.
    if (t.active() && (t.state() == db::Table::State::Edit || t.state() == db::Table::State::Insert))
        ScriviTabella(t, [&t] { t.post(); });
}

// The list goes by column position, with an invalid QVariant for null; RimettiValori puts it back
// by the same positions, so both need the same column order.
QVariantList ValoriRiga(db::Table &t)
{
    QVariantList valori;
    for (int i = 0; i < t.fieldCount(); ++i) {
        const db::Field f = t.field(i);
        if (f.isNull())
            valori << QVariant();
        else if (f.def().isNumber())
            valori << f.asFloat();
        else if (f.type() == db::FieldType::Logical)
            valori << f.asBoolean();
        else if (f.type() == db::FieldType::Date)
            valori << f.asDate();
        else if (f.type() == db::FieldType::Binary)
            valori << f.asBytes();
        else
            valori << f.asString();
    }
    return valori;
}

void RimettiValori(db::Table &t, const QVariantList &valori)
{
    // Stops at the shorter of the two. Putting the row in edit and posting it are left to the
    // caller.
    for (int i = 0; i < t.fieldCount() && i < valori.size(); ++i)
        t.field(i).setValue(valori[i]);
}

// Returns the stored value plus one; only a nonzero Commit stores it. With 41 stored the result is
// 42 either way, but after Commit 0 the next call gives 42 again.
int NextCounter(db::Database &db, const QString &Nome, int Commit)
{
    db::Table t(&db, kCounters);
    t.open();
    // Declared between the table and the save scope, so on every way out the scope ends first,
    // then the cursor closes, then the table goes.
    Chiudi chiudi{t};
    db::SaveScope salva(db, QStringLiteral("contatori"));
    int numero = 1;
    if (t.isEmpty()) {
        t.append();
        // Numeric columns start at 0 rather than null, so every counter in the new row gives 1 at
        // its first draw.
        for (int i = 0; i < t.fieldCount(); ++i)
            if (t.field(i).def().isNumber())
                t.field(i).setInteger(0);
        t.fieldByName(Nome); // an unknown counter fails before the row is stored
        t.post();
    } else {
        t.first();
        numero = comeIntero(t.fieldByName(Nome)) + 1;
    }
    if (Commit != 0) {
        t.first();
        t.edit();
        t.fieldByName(Nome).setInteger(numero);
        t.post();
    }
    salva.commit();
    return numero;
}

// Raises a counter, never lowers it in an existing row: with 50 stored, a Valore of 40 or 50
// returns without writing.
void SetCounter(db::Database &db, const QString &Nome, int Valore)
{
    db::Table t(&db, kCounters);
    t.open();
    Chiudi chiudi{t};
    db::SaveScope salva(db, QStringLiteral("contatori"));
    if (t.isEmpty()) {
        t.append();
        for (int i = 0; i < t.fieldCount(); ++i)
            if (t.field(i).def().isNumber())
                t.field(i).setInteger(0);
    } else {
        t.first();
        if (comeIntero(t.fieldByName(Nome)) >= Valore)
            return;
        t.edit();
    }
    // Completes either the insert begun on an empty table or the edit of the existing row.
    t.fieldByName(Nome).setInteger(Valore);
    t.post();
    salva.commit();
}

void DeleteRighe(db::Database &db, const QString &Tabella, int NumReg, const db::RowsAsRead *lette)
{
    db::Table t(&db, Tabella, QStringLiteral("NUMREG"));
    t.open();
    Chiudi chiudi{t};
    t.setRange(NumReg, NumReg);
    db::SaveScope salva(db, QStringLiteral("righe del documento %1").arg(NumReg));
    // Compares the rows in the range with those the caller read, before the first deletion; a null
    // lette skips the check.
    if (lette)
        t.checkViewAsRead(*lette);
    while (!t.isEmpty()) {
        t.first();
        t.deleteRecord();
    }
    salva.commit();
}

// Takes the first row in NUMANNO order among those of the suffix and continues from it. Nothing is
// reserved: until a row with the new number is stored, another call gives the same one.
int NextNumero(db::Database &db, const QString &Tabella, const QString &Suffisso, bool SoloNote)
{
    db::Table t(&db, Tabella, QStringLiteral("NUMANNO"));
    t.open();
    Chiudi chiudi{t};
    db::Filter f = db::Filter::eq(QStringLiteral("SUFFISSO"), Suffisso);
    if (SoloNote)
        f = f && db::Filter::eq(QStringLiteral("TIPO"), QStringLiteral("N"));
    t.setFilter(f);
    t.first();
    if (t.isEmpty())
        return 1;
    const double numAnno = t.fieldByName(QStringLiteral("NUMANNO")).asFloat();
    const QString anno = QStringLiteral("%1").arg(plat::Clock::today().year(), 4, 10, QLatin1Char('0'));
    // The first four digits of NUMANNO are the year. A row starting with 2023 met in 2024 restarts
    // the numbering at 1.
    if (TestoNumero(numAnno).left(4) != anno)
        return 1;
    return SeqNumAnno(numAnno + 1);
}

bool TrovaCodice(db::Table &t, const QString &Colonna, int Codice)
{
    const bool perTag = t.indexName().compare(Colonna, Qt::CaseInsensitive) == 0;
    if (perTag && t.findKey(chiaveDi(t, Colonna, Codice)))
        return true;
    // On a column that is not text, a miss through its own tag is final; text, or a cursor on
    // another tag, goes on to the search by value.
    if (perTag && t.fieldByName(Colonna).type() != db::FieldType::Character)
        return false;
    // Text holding the number in another spelling: compared by value.
    return t.locate(Colonna, Codice);
}

// Chiave only finds the row and names the save; the key column, like the others, is written from
// the work row.
void WorkToArchive(db::Database &db, const QString &Archivio, const QString &Lavoro, int Chiave,
                   const QString &Colonna)
{
    db::Table lavoro(&db, Lavoro);
    lavoro.open();
    Chiudi chiudiLavoro{lavoro};
    db::Table archivio(&db, Archivio, Colonna);
    archivio.open();
    Chiudi chiudiArchivio{archivio};
    stessiNomi(lavoro, archivio);
    if (lavoro.isEmpty())
        throw db::DbError(QStringLiteral("%1: nessun record da salvare").arg(lavoro.tableName()));
    lavoro.first();
    db::SaveScope salva(db, QStringLiteral("scheda %1 N° %2").arg(lavoro.tableName().toLower()).arg(Chiave));
    const bool trovata = TrovaCodice(archivio, Colonna, Chiave);
    const auto letta = lettaDi(db, Lavoro);
    // An entry read from a different archive says nothing about this row, so it is not used for
    // the check.
    if (letta != g_lette.end() && letta->archivio.compare(Archivio, Qt::CaseInsensitive) == 0)
        archivio.checkRowAsRead(letta->riga); // the row read, as read: the copy goes over nothing else
    if (trovata)
        archivio.edit();
    else
        archivio.append();
    for (int i = 0; i < lavoro.fieldCount(); ++i)
        CopiaValore(lavoro.field(i), archivio.fieldByName(lavoro.field(i).name()));
    archivio.post();
    salva.commit();
}

void ArchiveToWork(db::Database &db, const QString &Archivio, const QString &Lavoro, int Chiave,
                   const QString &Colonna)
{
    db::Table archivio(&db, Archivio, Colonna);
    archivio.open();
    Chiudi chiudiArchivio{archivio};
    // Fails before the work table is touched, so its present content stays.
    if (!TrovaCodice(archivio, Colonna, Chiave))
        throw db::DbError(QStringLiteral("%1: record %2 non trovato").arg(archivio.tableName()).arg(Chiave));

    db::Table lavoro(&db, Lavoro);
    lavoro.open();
    Chiudi chiudiLavoro{lavoro};
    stessiNomi(lavoro, archivio);
    db::SaveScope salva(db, QStringLiteral("apertura della scheda %1 N° %2").arg(lavoro.tableName().toLower()).arg(Chiave));
    // Leaves exactly one row in the work table, the one WorkToArchive later reads with first().
    lavoro.emptyTable();
    lavoro.append();
    for (int i = 0; i < lavoro.fieldCount(); ++i)
        CopiaValore(archivio.fieldByName(lavoro.field(i).name()), lavoro.field(i));
    lavoro.post();
    salva.commit();
    // Done after the commit, with the archive cursor still on the row copied, so a failed copy
    // does not replace the earlier entry.
    RicordaLetta(archivio, Lavoro);
}
