#pragma once

// The handheld terminal exchange through its folder: "ANAGS.TXT" with the master data for the
// terminal, and the order ("OR*.txt") and load ("CR*.txt") files it leaves there.

#include <QString>

namespace db {
class Database;
}

// Keeps a blank and the characters from "0" to "{" except ";"; drops every other one.
QString FilterAnagsText(const QString &text);

// Writes folder + "ANAGS.TXT" with the VAT-inclusive sale prices of list `listino` (1 to 3),
// through a temporary file so the terminal never reads half of one. False when the file cannot
// be made; engine errors arrive as db::DbError.
bool ScriviAnags(db::Database &db, const QString &folder, int listino);

// The archives menu's "Trasferisci": folder and price list from the settings, the hourglass
// while writing, and the outcome told to the user.
void TrasferisciPalmare();

// One order or load file of the handheld folder. False when the file cannot be opened (it stays
// for the next poll); true otherwise, and the file is gone. A file with a bad line writes
// nothing: it is renamed with the extension ".err", the user is told the line, and false is
// returned. Before its documents are stored the file is taken (see PresaInCarico.h); a file that
// cannot be taken, or whose documents cannot be stored, stays under its name and the error is
// thrown. A file with a document its editor would not store writes nothing and stays under its
// name: Services::FileRifiutato. NumArrivati (and for loads NumAggiunti) grow by what was imported.
bool ImportOrdini(db::Database &db, const QString &fileName);
bool ImportCarichi(db::Database &db, const QString &fileName);
