#pragma once

// A combo bound to a column that holds the key of a row of another cursor: it lists that
// cursor's rows by one column and writes the chosen row's key.

#include "DBComboBase.h"

#include <QPointer>

namespace plat {

class DBLookupCombo : public DBComboBase {
    Q_OBJECT
  public:
    explicit DBLookupCombo(const QString &name, QWidget *parent = nullptr);

    // The list: rows of `list` in its order, shown by `listField`, identified by `keyField`.
    void setLookup(db::Table *list, const QString &keyField, const QString &listField);
    void reloadList(); // after the list's rows changed
    QString currentKey() const;
    void refresh() override;

  protected:
    void showPopup() override;
    // The owner types a name, spaces included, at any speed: the first row whose text begins with
    // all that was typed since the box was entered is chosen, or none when no row does. Backspace
    // takes back the last letter. Keys other than letters do what a combo does (Alt+Down opens
    // the list); the space opens nothing.
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void load();
    // The row whose text begins with `testo` (case aside); -1 when none does.
    int trova(const QString &testo) const;
    // `testo` typed on: the box (or its open list) moves to the row it names.
    void cerca(const QString &testo);
    QPointer<db::Table> m_list;
    QString m_keyField, m_listField;
    bool m_dirty = true;
    QString m_cercato; // what was typed since the box was entered
};

} // namespace plat
