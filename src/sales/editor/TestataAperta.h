#pragma once

// The header of a document editor as the user left it before a save. A save that fails is rolled
// back, and with it the posted header: a new document's row is gone (the cursor slides onto
// another document), a changed one reads as stored. Put back, the document stays open as typed
// and can be saved again.

#include "db/Table.h"

#include <QString>
#include <QVariant>

#include <vector>

class TestataAperta {
  public:
    // Takes the edit buffer of `testata` (nothing when it is not in edit or insert).
    explicit TestataAperta(db::Table &testata);

    // After a rollback: the header back in insert or edit with its values. Nothing to do when the
    // failure came before the header was posted. The message when it cannot be put back.
    QString ripristina();

  private:
    void riempi();

    db::Table &m_t;
    db::Table::State m_stato;
    db::Bookmark m_riga;
    std::vector<QVariant> m_valori;
};
