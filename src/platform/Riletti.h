#pragma once

// What a screen computes from the rows it shows (totals, balances, a month's VAT) follows those
// rows when another program changed their table: the engine reads the table again and tells each
// cursor on it (db::Table::readAgain) and each screen that read rows of it that are no longer so
// (db::Reader::readAgain, Schermi.h), also through cursors the screen does not keep (the lines
// behind a work table); the screen's computation then runs once, after every cursor the engine
// told shows the rows as they are now, and what it reads is what the screen's saves check.

#include <functional>
#include <initializer_list>

class QObject;
namespace db {
class Table;
}

namespace plat {

// `ricalcola` runs once the message loop is back after any of `cursori`, or a table behind the
// figures of `schermo`'s screen, was read again, however many of them were told in that turn;
// never after `schermo` is gone.
void RicalcolaSeRiletti(QObject *schermo, std::initializer_list<db::Table *> cursori,
                        std::function<void()> ricalcola);

} // namespace plat
