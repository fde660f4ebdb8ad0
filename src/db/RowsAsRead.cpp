// Table: rows as a screen read them, and the check a save makes before it writes over them.
#include "Table.h"
#include "TableImpl.h"

#include <algorithm>

namespace db {

namespace {

// A row's bytes followed by the contents of its memo and picture cells.
QByteArray rowImage(const DbfFile &file, uint32_t recno)
{
    const char *rec = file.record(recno);
    // The QByteArray copies the record, so an image kept for later still shows the row as it was
    // read even after the file's bytes change.
    return QByteArray(rec, file.recordLength()) + file.memoContents(rec);
}

// A negative row means the cursor stands on none. The range tests come first because the cast to
// uint32_t would turn -1 into 4294967295 before isDeleted saw it.
bool liveRow(const DbfFile &file, Bookmark row)
{
    return row >= 0 && row < Bookmark(file.recordCount()) && !file.isDeleted(uint32_t(row));
}

} // namespace

Reader::Held &Table::Impl::heldHere(Reader &r)
{
    // The pointer is looked up again when another reader generation is current or the cursor's
    // table has another serial. Serials are counted up and not reused, so a new table at an old
    // one's address is still told apart.
    if (!held || readerGeneration != r.generation() || heldSerial != st->serial()) {
        held = &r.held(st);
        readerGeneration = r.generation();
        heldSerial = st->serial();
        // SharedTable::readChangedAgain refreshes this cursor on behalf of the reader left here.
        lastReader = &r;
    }
    return *held;
}

void Table::Impl::noteRead()
{
    if (recno < 0 || !st || state != State::Browse)
        return;
    Reader &r = *Reader::current();
    Reader::Held &h = heldHere(r);
    r.noteRow(h, *st, uint32_t(recno));
    // Taken after noteRow, so whatever that call did to the held rows counts; 0 means they are not
    // whole.
    wholeFor = h.whole && heldSerial == st->serial() ? r.generation() : 0;
}

void Table::Impl::noteMemoRead()
{
    Reader *r = Reader::current();
    if (!r || recno < 0 || !st || state != State::Browse)
        return;
    r->noteMemo(heldHere(*r), *st, uint32_t(recno));
}

void Table::addAsRead(RowsAsRead &read) const
{
    if (!active() || !liveRow(d->file(), d->recno))
        return;
    const QString path = d->file().path();
    QByteArray image = rowImage(d->file(), uint32_t(d->recno));
    // The rows are kept in order of row, then file, and found by halving: a look at every row
    // read so far made a screen that reads n rows (an invoice's lines) take n * n comparisons.
    const Bookmark here = d->recno;
    // With (3, A) and (5, A) held, (5, B) goes after both: row decides first, path only between
    // equal rows.
    const auto it = std::lower_bound(read.m_rows.begin(), read.m_rows.end(), here,
                                     [&](const RowsAsRead::Row &r, Bookmark row) {
                                         return r.row < row || (r.row == row && r.file < path);
                                     });
    // A row read twice keeps one entry with its latest image, which is what a save is compared
    // with.
    if (it != read.m_rows.end() && it->row == here && it->file == path)
        it->bytes = std::move(image);
    else
        read.m_rows.insert(it, {path, here, std::move(image)});
}

void Table::checkRowAsRead(const RowsAsRead &read)
{
    if (!active())
        notOpen(d->tableName);
    // Must precede the reads below: it may throw, or read the file again, when another program has
    // changed it.
    d->st->verifyWrite();
    const DbfFile &file = d->file();
    const QString path = file.path();
    const Bookmark here = d->recno;
    const auto it = std::lower_bound(read.m_rows.begin(), read.m_rows.end(), here,
                                     [&](const RowsAsRead::Row &r, Bookmark row) {
                                         return r.row < row || (r.row == row && r.file < path);
                                     });
    // A row that was never read fails like a changed one. The end test guards the iterator, and
    // liveRow guards rowImage from a row that is gone.
    if (it == read.m_rows.end() || it->row != here || it->file != path || !liveRow(file, here) ||
        rowImage(file, uint32_t(here)) != it->bytes)
        throw DbfFile::changedError(path,
                                    QStringLiteral("la riga in modifica non è più quella letta: nulla è "
                                                   "stato salvato; il programma la mostra com'è ora."));
    if (file.inSave())
        d->st->foundAsReadInSave = true;
}

void Table::checkViewAsRead(const RowsAsRead &read)
{
    if (!active())
        notOpen(d->tableName);
    d->st->verifyWrite();
    const DbfFile &file = d->file();
    const QString path = file.path();
    std::vector<const RowsAsRead::Row *> mine;
    for (const RowsAsRead::Row &r : read.m_rows)
        if (r.file == path)
            mine.push_back(&r);
    // A copy, since sorting must not disturb the order the view shows.
    std::vector<Bookmark> now = *d->viewRows();
    // Rows read as 4, 7, 9 and now 4, 7, 9, 12 differ by count alone, before any bytes are
    // compared.
    bool same = now.size() == mine.size();
    if (same) {
        std::sort(now.begin(), now.end());
        std::sort(mine.begin(), mine.end(), [](const auto *a, const auto *b) { return a->row < b->row; });
        for (size_t i = 0; same && i < now.size(); ++i)
            same = now[i] == mine[i]->row && rowImage(file, uint32_t(now[i])) == mine[i]->bytes;
    }
    if (!same)
        throw DbfFile::changedError(path,
                                    QStringLiteral("le righe del documento non sono più quelle lette: nulla "
                                                   "è stato salvato; il programma le mostra come sono ora."));
    if (file.inSave())
        d->st->foundAsReadInSave = true;
}

} // namespace db
