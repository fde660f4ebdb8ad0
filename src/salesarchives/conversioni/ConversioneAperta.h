#pragma once

// A converted document open in its editor. A post on the editor's header table means the user
// kept it; the editor closed, left or freed without one takes the conversion back, so no lines
// stay stored (and unloading stock) under a header nobody saved, and the source loses its mark.

#include "salesarchives/conversioni/Conversioni.h"

#include <functional>

class QWidget;
namespace db {
class Database;
class Table;
} // namespace db

namespace ConversioneAperta {

// Follows `editor`, open on `testata`, until it closes; `dopo` runs once the outcome is settled
// (the archive refreshes). `aperto` tells whether the editor still holds the document (default:
// while it is visible). A conversion still followed is settled first.
void segui(db::Database &database, QWidget *editor, db::Table &testata, const Conversione &c,
           std::function<void()> dopo = {}, std::function<bool()> aperto = {});

// Settles the followed conversion when its editor is no longer open: kept after a post, taken back
// otherwise. Nothing while the editor is still showing.
void risolvi();

// True while a conversion is followed.
bool inCorso();

} // namespace ConversioneAperta
