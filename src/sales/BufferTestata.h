#pragma once

// The pending head row of a document editor, kept so that a save that fails can put the row back as
// the user left it: the rollback of the save drops an appended row and the edits of a changed one.

#include "db/Table.h"

#include <QVariant>

#include <vector>

class BufferTestata {
  public:
    explicit BufferTestata(db::Table &t);
    // The row in append or edit again, with the values it had.
    void ripristina() noexcept;

  private:
    struct Valore {
        bool vuoto = true;
        QVariant valore;
    };
    db::Table &m_t;
    bool m_nuovo;
    db::Bookmark m_posto = -1;
    std::vector<Valore> m_valori;
};
