/*
 * Runs one small SQL statement at a time against DBF tables. The text and bound values gather in
 * Impl, and exec() or open() parses the joined text anew on each call and hands the tree to the
 * method of the same name there. A WHERE tree becomes a typed Filter set on a cursor, so row
 * selection is left to Table. A SELECT copies the chosen rows, already sorted, into a table in a
 * temporary folder and opens the caller's cursor on it. That cursor therefore depends on this
 * Query: the next successful SELECT or the Query's destruction takes its database and files away.
 */
#include "Query.h"

#include "FileIo.h"
#include "SqlParser.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>

namespace db {

struct Query::Impl {
    Database *db = nullptr;
    QStringList lines;
    // bind() writes the keys in this form and value() looks them up exactly as the parser gives
    // them, so both sides must keep to it.
    QMap<QString, QVariant> params; // upper case, no colon

    // The last SELECT's rows: a table file of their own in a folder of their own, so the result
    // is an ordinary read-only cursor. Destroyed in this order: cursors first, then the files.
    std::unique_ptr<QTemporaryDir> resultFolder;
    std::unique_ptr<Database> resultDb;

    Database &database() const
    {
        if (!db)
            throw DbError(QStringLiteral("Query senza database."));
        return *db;
    }

    QVariant value(const sql::Operand &o) const
    {
        // A literal passes through as parsed; a parameter must have been bound, and a missing one
        // is an error with its position, never a null value.
        if (!o.isParam)
            return o.literal;
        const auto it = params.constFind(o.param);
        if (it == params.constEnd())
            throw DbError(QStringLiteral("Manca il valore del parametro :%1 (posizione %2).")
                              .arg(o.param)
                              .arg(o.position));
        return *it;
    }

    QString resolve(const sql::Statement &s) const
    {
        const QString file = database().resolve(s.table);
        if (file.isEmpty())
            throw DbError(
                QStringLiteral("La tabella %1 non esiste (posizione %2).").arg(s.table).arg(s.tablePosition));
        return file;
    }

    std::function<QVariant(const sql::Operand &)> valueOf() const
    {
        // The function holds a pointer to this Impl, so it must not outlive it; here it is used
        // only while a filter is being built.
        return [this](const sql::Operand &o) { return value(o); };
    }

    void releaseResult()
    {
        // The order matters: resets run as written, and the database must let go of its files
        // before the folder that holds them is removed.
        resultDb.reset();
        resultFolder.reset();
    }

    int exec(const sql::Statement &s);
    void open(const sql::Statement &s, Table &result);
};

namespace {

int columnIndex(const DbfFile &file, const QString &table, const QString &column, int position)
{
    // A negative index means no such column. Going through here gives each column named in a
    // statement the same error, with its position in the text.
    const int i = file.fieldIndex(column);
    if (i < 0)
        throw DbError(QStringLiteral("La colonna %1 non esiste nella tabella %2 (posizione %3).")
                          .arg(column, table)
                          .arg(position));
    return i;
}

Filter::Op filterOp(sql::CompareOp op)
{
    switch (op) {
    case sql::CompareOp::Eq:
        return Filter::Op::Eq;
    case sql::CompareOp::Ne:
        return Filter::Op::Ne;
    case sql::CompareOp::Lt:
        return Filter::Op::Lt;
    case sql::CompareOp::Le:
        return Filter::Op::Le;
    case sql::CompareOp::Gt:
        return Filter::Op::Gt;
    case sql::CompareOp::Ge:
        return Filter::Op::Ge;
    }
    return Filter::Op::Eq;
}

// The WHERE tree as a typed filter: values stay values, whatever quotes they hold.
using ValueOf = std::function<QVariant(const sql::Operand &)>;

Filter buildFilter(const sql::ConditionPtr &c, const DbfFile &file, const QString &table,
                   const ValueOf &value)
{
    switch (c->kind) {
    case sql::Condition::Kind::Compare:
        // Called only for its error: the filter takes the column by name, so an unknown one has to
        // be caught here, while its position is still known.
        columnIndex(file, table, c->column, c->position);
        return Filter::compare(c->column, filterOp(c->op), value(c->value));
    case sql::Condition::Kind::IsTrue: {
        const int i = columnIndex(file, table, c->column, c->position);
        // A column standing alone, as in WHERE PAID, makes sense only for a logical field; other
        // types need a comparison.
        if (file.fields()[i].type != FieldType::Logical)
            throw DbError(QStringLiteral("La colonna %1 della tabella %2 non è logica: manca il confronto "
                                         "(posizione %3).")
                              .arg(c->column, table)
                              .arg(c->position));
        return Filter::isTrue(c->column);
    }
    case sql::Condition::Kind::Not:
        return !buildFilter(c->left, file, table, value);
    case sql::Condition::Kind::And:
        // Both sides are built whatever the first one holds, so an unknown column or a missing
        // parameter on the right is reported even if no row would ever get that far.
        return buildFilter(c->left, file, table, value) && buildFilter(c->right, file, table, value);
    case sql::Condition::Kind::Or:
        return buildFilter(c->left, file, table, value) || buildFilter(c->right, file, table, value);
    }
    return Filter();
}

// Text cells order as the tags order them: code-page bytes, trailing blanks ignored.
int compareText(const char *a, const char *b, int width)
{
    // Each length shrinks to the last character that is neither blank nor NUL. With width 4, "AB
    // " and "ABC " become lengths 2 and 3; the first two bytes agree, so the shorter comes first
    // and the result is -1. A width of zero or less compares as equal.
    size_t la = width > 0 ? size_t(width) : 0, lb = la;
    while (la > 0 && (a[la - 1] == ' ' || a[la - 1] == '\0'))
        --la;
    while (lb > 0 && (b[lb - 1] == ' ' || b[lb - 1] == '\0'))
        --lb;
    const size_t n = std::min(la, lb);
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so that accented letters (0xE0, say) come after 'z' (0x7A); as
        // signed chars they would be negative and come before it.
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

int compareCell(const char *ra, const char *rb, const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
        const double a = cell::number(ra, f), b = cell::number(rb, f);
        // Compared rather than subtracted: 1.2 minus 1.5 cut to an int would be 0 and make the two
        // equal.
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    case FieldType::Logical: {
        const bool a = cell::logical(ra, f), b = cell::logical(rb, f);
        return int(a) - int(b);
    }
    default: // C, and D as "yyyymmdd" (a blank date first)
        return compareText(ra + f.offset, rb + f.offset, f.width);
    }
}

} // namespace

int Query::Impl::exec(const sql::Statement &s)
{
    Database &base = database();
    // Runs before the switch, so an unknown table is reported even ahead of the refusal of a
    // SELECT.
    const QString file = resolve(s);
    switch (s.kind) {
    case sql::Statement::Kind::Select:
        throw DbError(QStringLiteral("Una SELECT si apre, non si esegue."));

    case sql::Statement::Kind::Update: {
        Table t(&base, s.table);
        t.open();
        const QString name = t.file().tableName();
        std::vector<std::pair<int, QVariant>> sets;
        // Columns and values are worked out once, up front: an unknown column or an unbound
        // parameter throws before any row is touched.
        for (const sql::Assignment &a : s.assignments)
            sets.emplace_back(columnIndex(t.file(), name, a.column, a.position), value(a.value));
        // The rows are chosen before any changes: a row that stops matching once changed
        // must not shift the walk.
        std::vector<Bookmark> rows;
        if (s.where)
            t.setFilter(buildFilter(s.where, t.file(), name, valueOf()));
        for (t.first(); !t.eof(); t.next())
            rows.push_back(t.bookmark());
        // From here the bookmarks alone say which rows to change, and the filter must not hide one
        // of them.
        if (s.where)
            t.clearFilter();
        // The values are the same for every row, so a value that does not fit fails on the
        // first row, before anything is written.
        for (const Bookmark b : rows) {
            t.gotoBookmark(b);
            t.edit();
            try {
                for (const auto &[index, v] : sets)
                    t.field(index).setValue(v);
                t.post();
            } catch (...) {
                // Drops the unfinished edit of this row, then lets the error go on to the caller
                // unchanged.
                t.cancel();
                throw;
            }
        }
        // Counts the rows matched, including those that already held the new values.
        return int(rows.size());
    }

    case sql::Statement::Kind::AlterTable: {
        {
            // The inner block ends this cursor's life before addColumns() rewrites the file under
            // it. It is there only to check the names first, so a column that exists is reported
            // with its position.
            Table t(&base, s.table);
            t.setReadOnly(true);
            t.open();
            // newColumns and newColumnPositions run in parallel: the same i must mean the same
            // column in both.
            for (size_t i = 0; i < s.newColumns.size(); ++i) {
                if (t.hasField(s.newColumns[i].name))
                    throw DbError(QStringLiteral("La colonna %1 esiste già nella tabella %2 (posizione %3).")
                                      .arg(s.newColumns[i].name, t.file().tableName())
                                      .arg(s.newColumnPositions[i]));
            }
        }
        base.addColumns(file, s.newColumns);
        return 0;
    }

    case sql::Statement::Kind::CreateIndex: {
        {
            // Again a cursor just for checking, gone before the tag is added: the column must
            // exist and must not be a blob.
            Table t(&base, s.table);
            t.setReadOnly(true);
            t.open();
            const int i = columnIndex(t.file(), t.file().tableName(), s.indexColumn, s.indexColumnPosition);
            if (t.file().fields()[i].isBlob())
                throw DbError(QStringLiteral("La colonna %1 non può fare da indice (posizione %2).")
                                  .arg(s.indexColumn)
                                  .arg(s.indexColumnPosition));
        }
        base.addTag(file, TagDef{s.indexName, s.indexColumn, false});
        return 0;
    }
    }
    return 0;
}

void Query::Impl::open(const sql::Statement &s, Table &result)
{
    if (s.kind != sql::Statement::Kind::Select)
        throw DbError(QStringLiteral("Solo una SELECT dà righe da aprire."));
    Database &base = database();
    // Only the check is wanted here, and it comes before the close below: an unknown table leaves
    // the caller's cursor as it was.
    resolve(s);
    // The caller may pass the cursor of the previous SELECT, still open on the result database
    // that releaseResult() destroys further down.
    result.close();

    Table src(&base, s.table);
    src.setReadOnly(true);
    src.open();
    const DbfFile &file = src.file();
    const QString name = file.tableName();

    // Sort keys in the order written, each with its descending flag; the field definitions are
    // copies, so the comparison needs no lookup by name.
    std::vector<std::pair<FieldDef, bool>> keys;
    for (const sql::OrderItem &o : s.orderBy) {
        const FieldDef &f = file.fields()[columnIndex(file, name, o.column, o.position)];
        if (f.isBlob())
            throw DbError(QStringLiteral("Non si può ordinare sulla colonna %1 (posizione %2).")
                              .arg(o.column)
                              .arg(o.position));
        keys.emplace_back(f, o.descending);
    }
    if (s.where)
        src.setFilter(buildFilter(s.where, file, name, valueOf()));

    std::vector<uint32_t> rows;
    // Record numbers are kept rather than bookmarks, since file.record() reads a row by number
    // without moving the cursor.
    for (src.first(); !src.eof(); src.next())
        rows.push_back(uint32_t(src.physicalRecNo()));
    std::sort(rows.begin(), rows.end()); // record order for equal keys, whatever the view's order
    if (!keys.empty()) {
        // Keys are tried in turn until one differs. For values 5 and 3, c is 1: descending puts 5
        // first, ascending puts 3 first. Full ties return false both ways, so the stable sort
        // keeps them in record order, under DESC too.
        std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) {
            const char *ra = file.record(a);
            const char *rb = file.record(b);
            for (const auto &[f, descending] : keys) {
                const int c = compareCell(ra, rb, f);
                if (c != 0)
                    return descending ? c > 0 : c < 0;
            }
            return false;
        });
    }

    releaseResult(); // the previous result's cursors go inactive
    // Held in a local until the result database is open: if a later step throws before that, the
    // folder is removed with it and no half-made result stays in the Impl.
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zest-query-XXXXXX"));
    if (!folder->isValid())
        throw DbError(QStringLiteral("Impossibile creare la cartella temporanea del risultato in %1: %2")
                          .arg(QDir::toNativeSeparators(QDir::tempPath()), errnoText()));
    const QString path = folder->filePath(name + QStringLiteral(".DBF"));
    DbfFile::create(path, file.fields());
    {
        // The block closes the new file before a Database is opened on its folder.
        const std::unique_ptr<DbfFile> out = DbfFile::open(path);
        const std::vector<FieldDef> &fields = out->fields();
        // Cell by cell: the new file lays its columns out afresh, whatever padding the old one had.
        const std::vector<FieldDef> &from = file.fields();
        // The result is the program's own scratch, gone with the query: written in one go and
        // never flushed.
        const size_t len = size_t(out->recordLength());
        // Every row starts as blanks, and a blank first byte marks a DBF record as not deleted.
        // With len 20 and 3 rows the buffer is 60 bytes and the third row starts at 40.
        std::vector<char> buffer(len * rows.size(), ' ');
        char *at = buffer.data();
        for (const uint32_t r : rows) {
            const char *row = file.record(r);
            for (size_t i = 0; i < fields.size(); ++i) {
                const FieldDef &f = fields[i];
                if (f.isBlob()) {
                    // A block number means something only within its own file, so the contents are
                    // copied and the cell gets the number writeBlob() returns. Zero stands for no
                    // contents and stays zero.
                    const uint32_t block = cell::blockNumber(row, from[i]);
                    cell::setBlockNumber(at, f, block ? out->writeBlob(file.readBlob(block)) : 0);
                } else {
                    // The file was created from the same field list, so index i and the width
                    // agree on both sides; only the offsets may differ.
                    std::memcpy(at + f.offset, row + from[i].offset, size_t(f.width));
                }
            }
            at += len;
        }
        out->appendScratchRows(buffer.data(), uint32_t(rows.size()));
    }
    // Not earlier: file, from and the row pointers above all belong to this cursor's table.
    src.close();

    auto resultBase = std::make_unique<Database>(folder->path());
    resultBase->open();
    resultFolder = std::move(folder);
    resultDb = std::move(resultBase);
    result.setDatabase(resultDb.get());
    result.setTableName(name);
    // The rows already lie in the order asked; an index name left on the caller's cursor from an
    // earlier use would reorder them.
    result.setIndexName(QString());
    result.setReadOnly(true);
    result.open();
}

Query::Query(Database *db) : d(std::make_unique<Impl>())
{
    d->db = db;
}

// Defined here, where Impl is complete; unique_ptr could not delete it from the header's forward
// declaration.
Query::~Query() = default;

void Query::setDatabase(Database *db)
{
    d->db = db;
}

void Query::clear()
{
    // Forgets text and values only: a result already open stays open.
    d->lines.clear();
    d->params.clear();
}

void Query::add(const QString &line)
{
    d->lines << line;
}

void Query::setSql(const QString &text)
{
    d->lines = QStringList{text};
    d->params.clear();
}

QString Query::sql() const
{
    // The blank keeps words of neighbouring lines apart: "SELECT *" and "FROM t" give "SELECT *
    // FROM t".
    return d->lines.join(QLatin1Char(' '));
}

void Query::bind(const QString &name, const QVariant &value)
{
    // " :codice " is stored as "CODICE", the same key as "codice"; binding a name again replaces
    // its value.
    QString key = name.trimmed().toUpper();
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    d->params.insert(key, value);
}

int Query::exec()
{
    // Text and values survive the run, so a statement can be repeated after binding new values.
    return d->exec(sql::parse(sql()));
}

void Query::open(Table &result)
{
    d->open(sql::parse(sql()), result);
}

} // namespace db
