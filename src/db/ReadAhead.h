#pragma once

// A table read on a thread of its own before the program asks for it: its rows and the tags named
// (a screen about to show it, while the owner answers a question). The next cursor opened on it
// takes what was read while its file is as it was read; a file another program has written since
// is read again then, and so is one whose reading failed (the failure is told there, as always).
// Closing the database waits for what is being read and drops it.

#include <QString>
#include <QStringList>

namespace db {

class Database;

// Nothing is done for a table already read, being read, or with no file; the database must be open.
void readAhead(Database &db, const QString &tableName, const QStringList &tags);
// For tests: waits until every table being read ahead has been read (each still waits to be taken).
void readAheadsDone(Database &db);
// For tests: the table is being read ahead, or has been and waits to be taken.
bool readingAhead(Database &db, const QString &tableName);

} // namespace db
