#pragma once

// The totals a document editor writes into its header at every change, and the boxes that show
// them. A total the header cannot hold to the last decimal the totals are shown with is never
// stored cut or rounded away: the recalculation remembers why (typing goes on without a message at
// each key), and the save, or the print or mail that stores the document, stops with one message
// and stores nothing.

#include <QString>

#include <initializer_list>

class QLineEdit;

namespace db {
class DbError;
class Table;
} // namespace db

class TotaliTestata {
  public:
    // Writes `valore` into the amount `colonna` of the header (in edit or insert). Throws
    // db::DbError when the column cannot hold it with `decimali` decimals (or with all of its
    // own, when it has fewer).
    static void scrivi(db::Table &testata, const char *colonna, double valore, int decimali);

    // How the last recalculation ended: its totals written, or not for the reason given.
    void scritti() { m_errore.clear(); }
    void nonScritti(const db::DbError &e);

    // True when the header holds the totals of the last recalculation; otherwise the message is
    // shown and nothing may be stored.
    bool controlla() const;

  private:
    QString m_errore;
};

// Totals boxes that show their whole figure: each widens to its text when the text grows longer
// than the box was made for, and never shrinks below that.
void CaselleTotali(std::initializer_list<QLineEdit *> caselle);
