#pragma once

// The start of a document editor's loading of its document, the same for every editor: the
// events queued before it run first (the editor's own showing, a close asked meanwhile), while a
// mark says a loading is under way, so that the editor is neither loaded again nor deleted
// meanwhile. Then, unless the editor has no header any more, the hourglass until the loading ends
// and the loaded editor is on the display.

#include "platform/BusyCursor.h"

#include <QScopedValueRollback>

#include <optional>

namespace db {
class Table;
}

class AperturaDocumento {
  public:
    // `inApertura` is the editor's mark, `testata` its header as it stands after the events ran.
    // An editor loaded before it is shown (`eventiPrima` false) has none of its own queued: none
    // run first.
    AperturaDocumento(int &inApertura, db::Table *const &testata, QWidget *editor, bool eventiPrima = true);
    // False when there is nothing to load: a loading is under way already, or no header.
    explicit operator bool() const { return m_attiva; }

  private:
    std::optional<QScopedValueRollback<int>> m_segno;
    std::optional<plat::BusyCursor> m_clessidra;
    bool m_attiva = false;
};
