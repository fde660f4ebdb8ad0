#pragma once

// The totals a document editor writes into its header at every change, and the boxes that show
// them. A total the header cannot hold to the last decimal the totals are shown with is never
// stored cut or rounded away: its box shows it whole all the same, the recalculation remembers why
// (typing goes on without a message at each key), and the save, or the print or mail that stores
// the document, stops with one message and stores nothing.

#include "foundation/shared/Documenti.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QWidget;

namespace db {
class DbError;
class Table;
} // namespace db
namespace plat {
class DBEdit;
}

class TotaliTestata {
  public:
    // `schermo` holds the boxes bound to the header's totals.
    explicit TotaliTestata(QWidget *schermo = nullptr) : m_schermo(schermo) {}

    // Writes `valore` into the amount `colonna` of the header (in edit or insert). Throws
    // db::DbError when the column cannot hold it with `decimali` decimals (or with all of its
    // own, when it has fewer).
    static void scrivi(db::Table &testata, const char *colonna, double valore, int decimali);

    // How the last recalculation ended: its totals written, or not for the reason given. The
    // header's `colonne` are then emptied, so that no box shows a total of an earlier state (a
    // total that could not be worked out at all).
    void scritti();
    void nonScritti(const db::DbError &e, db::Table *testata = nullptr,
                    std::initializer_list<const char *> colonne = {});
    // Totals worked out that the header cannot hold: their columns are emptied as above and each
    // box bound to one shows the figure given (as the box would show it) whole instead, until the
    // totals are written again.
    using Figura = std::pair<const char *, QString>;
    void nonScritti(const db::DbError &e, db::Table &testata, const std::vector<Figura> &figure);
    // The figure of a total as a box with the totals' decimals shows it, and as a plain box does.
    static QString figuraTotale(double valore, int decimali);
    static QString figuraSemplice(double valore);

    // What is checked with the totals before anything is stored: the reason the document may not
    // be stored as it stands (a discount outside 0-100), empty when it may.
    void verificaAnche(std::function<QString()> verifica) { m_verifica = std::move(verifica); }

    // True when the header holds the totals of the last recalculation and the check above finds
    // nothing; otherwise the one message is shown and nothing may be stored.
    bool controlla() const;

  private:
    // Each box bound to `colonna` of `testata` shows `figura` (the column's own value when empty).
    void mostra(db::Table *testata, const char *colonna, const QString &figura);

    QWidget *m_schermo;
    QString m_errore;
    std::function<QString()> m_verifica;
    QList<QPointer<plat::DBEdit>> m_mostrate;
};

// The figure boxes of a totals row (totals, and the discount and costs typed beside them) that
// show their whole figure: each widens into what the row has to spare, sharing it with the others
// when it is short, and draws its figure in a smaller type where the row leaves it too little.
void CaselleTotali(std::initializer_list<QLineEdit *> caselle);
// A totals figure shown in a label of the totals row (the net of the lines), kept whole the same
// way.
void MostraTotale(QLabel *etichetta, const QString &figura);
