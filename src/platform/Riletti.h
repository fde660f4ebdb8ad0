#pragma once

// What a screen computes from the rows it shows (totals, balances, a month's VAT) follows those
// rows when another program changed their table: the engine reads the table again and tells each
// cursor on it (db::Table::readAgain); the screen's computation then runs once, after every cursor
// the engine told shows the rows as they are now.

#include <functional>
#include <initializer_list>

class QObject;
namespace db {
class Table;
}

namespace plat {

// `ricalcola` runs once the message loop is back after any of `cursori` was read again, however
// many of them were told in that turn; never after `schermo` is gone.
void RicalcolaSeRiletti(QObject *schermo, std::initializer_list<db::Table *> cursori,
                        std::function<void()> ricalcola);

} // namespace plat
