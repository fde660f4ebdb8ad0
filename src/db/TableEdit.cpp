// Table: editing a row (append, edit, post, cancel, delete) and emptying the table, each refused
// where the table may not be written.
#include "Table.h"
#include "TableImpl.h"
#include "Values.h"

#include <cstring>

namespace db {

namespace {
// A table opened for reading and a file the user may not write are refused alike, in words a
// shop owner can act on.
void refuseIfReadOnly(bool openedForReading, SharedTable &st)
{
    if (openedForReading || !st.reopenForWriting())
        throw DbError(QStringLiteral("L'archivio è in sola lettura: non si possono registrare modifiche.\r"
                                     "Controllare i permessi della cartella DATI."),
                      DbError::Cause::ReadOnly);
}

// A write outside a save where the database wants every write in one.
bool (*g_outsideSaveCheck)(const QString &) = nullptr;

void refuseOutsideSave(const Database *db, const SharedTable &st)
{
    if (!db || !db->savesRequired() || db->inTransaction())
        return;
    if (g_outsideSaveCheck && g_outsideSaveCheck(st.name()))
        return;
    throw DbError(QStringLiteral("Tabella %1: scrittura fuori da un salvataggio, nulla è stato scritto")
                      .arg(st.name()));
}
} // namespace

void Database::setOutsideSaveCheck(bool (*check)(const QString &tableName))
{
    g_outsideSaveCheck = check;
}

void Table::append()
{
    if (!active())
        notOpen(d->tableName);
    refuseIfReadOnly(d->readOnly, *d->st);
    d->postPending(*this);
    d->buffer.assign(size_t(d->file().recordLength()), ' ');
    d->pendingBlobs.clear();
    d->state = State::Insert;
    emit stateChanged();
    if (onNewRecord)
        onNewRecord(*this);
    emit afterScroll();
}

void Table::edit()
{
    if (!active())
        notOpen(d->tableName);
    if (d->state == State::Edit || d->state == State::Insert)
        return;
    refuseIfReadOnly(d->readOnly, *d->st);
    if (d->recno < 0 || uint32_t(d->recno) >= d->file().recordCount() ||
        d->file().isDeleted(uint32_t(d->recno)))
        throw DbError(QStringLiteral("Tabella %1: nessuna riga da modificare").arg(d->st->name()));
    const char *rec = d->file().record(uint32_t(d->recno));
    d->buffer.assign(rec, rec + d->file().recordLength());
    d->editFrom = d->buffer;
    d->editReloads = d->st->outsideReloads();
    d->pendingBlobs.clear();
    d->state = State::Edit;
    emit stateChanged();
}

void Table::setRowBytes(QByteArrayView bytes)
{
    if (d->state != State::Edit && d->state != State::Insert)
        throw DbError(QStringLiteral("Tabella %1: la riga si cambia solo in modifica o inserimento").arg(d->st->name()));
    const DbfFile &file = d->file();
    if (bytes.size() != qsizetype(file.recordLength()))
        throw DbError(QStringLiteral("Tabella %1: una riga di %2 byte dove la riga ne ha %3")
                          .arg(d->st->name())
                          .arg(bytes.size())
                          .arg(file.recordLength()));
    for (const FieldDef &f : file.fields())
        if (f.isBlob())
            throw DbError(
                QStringLiteral("Tabella %1: la colonna %2 non si scrive come byte della riga").arg(d->st->name(), f.name));
    d->buffer.assign(bytes.begin(), bytes.end());
}

void Table::post()
{
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    if (beforePost)
        beforePost(*this);
    if (d->state != State::Edit && d->state != State::Insert)
        return; // the hook cancelled
    refuseOutsideSave(d->db, *d->st);
    // A row edited from what the table held before another program changed it would go over
    // whatever that row is now: it goes only where the other program left that row as it was.
    const auto rowTaken = [this] {
        return DbfFile::changedError(d->file().path(),
                                     QStringLiteral("la riga in modifica non è stata registrata; annullare la "
                                                    "modifica e ripeterla."));
    };
    if (d->state == State::Edit && d->editReloads != d->st->outsideReloads()) {
        if (!d->editRowKept())
            throw rowTaken();
        d->editReloads = d->st->outsideReloads();
    }
    try {
        d->st->verifyWrite(); // before any memo block is written
    } catch (const DbError &) {
        // Found changed just now: the owner is told the same as the next attempt would tell.
        if (d->state == State::Edit && d->editReloads != d->st->outsideReloads() && !d->editRowKept())
            throw rowTaken();
        throw;
    }
    DbfFile &file = d->file();
    for (const auto &[index, bytes] : d->pendingBlobs)
        cell::setBlockNumber(d->buffer.data(), file.fields()[size_t(index)], file.writeBlob(bytes));
    if (d->state == State::Insert) {
        d->recno = d->st->append(d->buffer.data(), true);
    } else {
        d->st->update(uint32_t(d->recno), d->buffer.data(), true);
    }
    d->posVersion = 0;
    d->viewChanged();
    d->buffer.clear();
    d->pendingBlobs.clear();
    d->state = State::Browse;
    d->eof = d->bof = false;
    emit stateChanged();
    if (afterPost)
        afterPost(*this);
}

void Table::setRowBytes(const char *row)
{
    if (d->state != State::Edit && d->state != State::Insert)
        throw DbError(
            QStringLiteral("Tabella %1: la riga si cambia solo in modifica o inserimento").arg(d->tableName));
    const std::vector<FieldDef> &columns = d->file().fields();
    for (size_t i = 0; i < columns.size(); ++i) {
        const FieldDef &f = columns[i];
        if (f.isBlob())
            continue; // a memo's block is the engine's to give
        std::memcpy(d->buffer.data() + f.offset, row + f.offset, size_t(f.width));
        emit fieldChanged(int(i));
    }
}

void Table::cancel()
{
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    d->buffer.clear();
    d->pendingBlobs.clear();
    d->state = State::Browse;
    emit stateChanged();
    if (afterCancel)
        afterCancel(*this);
    emit afterScroll();
}

void Table::deleteRecord()
{
    if (!active())
        notOpen(d->tableName);
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    refuseOutsideSave(d->db, *d->st);
    if (d->state == State::Edit)
        cancel();
    refuseIfReadOnly(d->readOnly, *d->st);
    if (d->recno < 0 || d->file().isDeleted(uint32_t(d->recno)))
        throw DbError(QStringLiteral("Tabella %1: nessuna riga da cancellare").arg(d->st->name()));
    d->st->remove(uint32_t(d->recno));
    d->viewChanged();
    // On to the row that followed it, or the one before when it was the last.
    if (d->gotoNext()) {
        d->eof = d->bof = false;
    } else if (d->gotoPrior()) {
        d->eof = true;
        d->bof = false;
    } else {
        d->recno = -1;
        d->eof = d->bof = true;
    }
    emit afterScroll();
}

void Table::emptyTable()
{
    if (!active())
        notOpen(d->tableName);
    refuseIfReadOnly(d->readOnly, *d->st);
    refuseOutsideSave(d->db, *d->st);
    cancel();
    d->st->empty();
    d->recno = -1;
    d->eof = d->bof = true;
    d->viewChanged();
    emit afterScroll();
}

} // namespace db
