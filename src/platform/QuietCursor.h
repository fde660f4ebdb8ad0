#pragma once

// Reads the rows of a cursor behind the back of its bound controls: while it lives the cursor's
// signals are blocked, and when it goes the cursor is back on its row with its end flags as they
// were, so neither the controls nor the caller see that it moved.

#include "db/Table.h"

#include <QSignalBlocker>

namespace plat {

class QuietCursor {
  public:
    explicit QuietCursor(db::Table *table);
    ~QuietCursor();
    QuietCursor(const QuietCursor &) = delete;
    QuietCursor &operator=(const QuietCursor &) = delete;

  private:
    db::Table *m_table;
    QSignalBlocker m_quiet;
    db::Bookmark m_mark;
    bool m_eof;
    bool m_bof;
};

} // namespace plat
