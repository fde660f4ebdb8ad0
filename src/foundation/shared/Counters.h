#pragma once

// Counters, document numbers, line deletion and record copies.
//
// Plain functions on a connected database: each opens its own cursors and closes them before it
// returns, so nothing is held between calls. The configuration form and the database module
// wrap them as their methods (NextCounter, SetCounter, DeleteRighe on FConfig; NextNumero,
// WorkToArchive, ArchiveToWork on FDB) passing their database. Engine failures arrive as
// db::DbError; nothing is left half-written.

#include <QString>
#include <QVariantList>

#include <functional>

namespace db {
class Database;
class Field;
class RowsAsRead;
class Table;
} // namespace db

// The next number of a sequence of COUNTERS ("VENDITE", "ACQUISTI", "CLIENTI", "ARTICOLI",
// "CATEGORIE", "ACCONTI"): the stored last number + 1, stored when Commit != 0. An empty
// COUNTERS gets its row (every counter 0) first.
int NextCounter(db::Database &db, const QString &Nome, int Commit);
// Stores Valore as the last number of the sequence. A counter never goes down: a value below
// the stored one leaves the stored one, so numbers already given are never given again.
void SetCounter(db::Database &db, const QString &Nome, int Valore);
// Deletes every row of a line table whose NUMREG is NumReg (through the tag NUMREG). With `lette`,
// only while those rows are the rows read there, as read (Table::checkViewAsRead).
void DeleteRighe(db::Database &db, const QString &Tabella, int NumReg, const db::RowsAsRead *lette = nullptr);
// The next NUMFAT of a header table for a numbering suffix and the current year of the clock
// (plat::Clock): the sequence part of the highest NUMANNO with that suffix (and TIPO "N" when
// SoloNote) + 1, or 1 when there is none or it belongs to another year.
int NextNumero(db::Database &db, const QString &Tabella, const QString &Suffisso, bool SoloNote);
// Moves the cursor to the row whose column holds the number Codice. A text column is compared
// by value, so codes stored with padding ("0027", " 28") are found; the tag of that column, when
// active, finds the plain digits at once. False (cursor unmoved) when no row holds it.
bool TrovaCodice(db::Table &t, const QString &Colonna, int Codice);
// Copies the first row of the work table into the archive row whose key column holds Chiave
// (compared by value, as TrovaCodice), appending it when absent. Columns go by name, in the
// work table's order. A work column the archive lacks is an error before anything is written.
// When the work row was copied from an archive row (RicordaLetta), it goes only over that row
// and only while the file still holds it as it was read: otherwise a DbError of cause Changed
// ("... è stato cambiato da un altro programma ..."), nothing written.
void WorkToArchive(db::Database &db, const QString &Archivio, const QString &Lavoro, int Chiave,
                   const QString &Colonna);
// Empties the work table and fills it with one copy of the archive row with that key, which is
// remembered as read (RicordaLetta). A key the archive lacks is an error ("... non trovato") and
// the work table is left as it was.
void ArchiveToWork(db::Database &db, const QString &Archivio, const QString &Lavoro, int Chiave,
                   const QString &Colonna);
// The current row of `archivio`, just copied into the work table `Lavoro`, remembered as read for
// the work table's WorkToArchive; DimenticaLetta forgets it (the work table emptied or filled with
// a row of no archive, SvuotaLavoro).
void RicordaLetta(db::Table &archivio, const QString &Lavoro);
void DimenticaLetta(db::Database &db, const QString &Lavoro);

// Writes of one table (`scrivi`, on the open table `t`) as a save of their own, or as part of the
// save already open: all or nothing. `salvataggio` names the save as the owner knows it (told
// when a later start undoes it unfinished).
void ScriviTabella(db::Table &t, const std::function<void()> &scrivi,
                   const QString &salvataggio = QStringLiteral("dati in modifica"));
// The same for emptying a work table as a screen opens (`salvataggio`: "apertura del documento";
// the row it was copied from forgotten, DimenticaLetta),
// and for posting its row in edit or insert (nothing when none).
void SvuotaLavoro(db::Table &t, const QString &salvataggio);
void PostaLavoro(db::Table &t);

// One cell copied into another of the same kind as its typed value (text, number, logical,
// date, memo or picture bytes; blank stays blank); between kinds through its text. The target's
// cursor must be in edit or insert.
void CopiaValore(db::Field da, db::Field a);

// The typed values of the cursor's row (its edit buffer while editing), and the same put back
// into a row in edit or insert: a card whose save was undone shows what was typed again.
QVariantList ValoriRiga(db::Table &t);
void RimettiValori(db::Table &t, const QVariantList &valori);
