#pragma once

// What the article lists shown in the work panel over the archive share (the under-stock list,
// the inventory): the search boxes and the supplier filter over one table, the set-up of each
// showing, Backspace emptying a filter combo, and the opener told when the list is hidden.

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QToolButton;
namespace db {
class Database;
}

class TListaArticoli : public QWidget {
  public:
    std::function<void()> Chiamante; // told when the list is hidden

    // The set-up of one showing.
    virtual void FormShow() = 0;

    QLineEdit *EBarcode = nullptr, *ECodice = nullptr, *ECerca = nullptr;
    QComboBox *cFornitore = nullptr;
    QToolButton *BRimuoviFornitore = nullptr;

  protected:
    TListaArticoli(db::Database *db, QWidget *parent);

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    db::Database *m_db;
    bool m_guardia = true;       // set while the list is being filled: no filter, no totals
    std::vector<QComboBox *> m_filtri; // the combos Backspace empties
};
