#pragma once

// A combo bound to a column that holds the key of a row of another cursor: it lists that
// cursor's rows by one column and writes the chosen row's key.

#include "FieldLink.h"

#include <QComboBox>
#include <QStringList>

namespace plat {

class DBLookupCombo : public QComboBox {
    Q_OBJECT
  public:
    explicit DBLookupCombo(const QString &name, QWidget *parent = nullptr);

    void setDataSource(db::Table *table, const QString &field);
    db::Table *table() const { return m_link.table(); }
    QString fieldName() const { return m_link.fieldName(); }
    // The list: rows of `list` in its order, shown by `listField`, identified by `keyField`.
    void setLookup(db::Table *list, const QString &keyField, const QString &listField);
    void reloadList(); // after the list's rows changed
    QString currentKey() const;
    void setReadOnly(bool on);
    void refresh();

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
    void chosen(int index);
    // The row whose text begins with `testo` (case aside); -1 when none does.
    int trova(const QString &testo) const;
    // `testo` typed on: the box (or its open list) moves to the row it names.
    void cerca(const QString &testo);
    FieldLink m_link;
    QPointer<db::Table> m_list;
    QString m_keyField, m_listField;
    QStringList m_keys;
    bool m_dirty = true;
    bool m_loading = false;
    QString m_cercato; // what was typed since the box was entered
};

} // namespace plat
