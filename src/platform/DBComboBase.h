#pragma once

// What the combos bound to a column share: the link to the column, the highlight of the focus,
// and a value stored for each row of the list, written into the column when that row is chosen.

#include "FieldLink.h"

#include <QComboBox>
#include <QStringList>

#include <functional>

namespace plat {

class DBComboBase : public QComboBox {
    Q_OBJECT
  public:
    void setDataSource(db::Table *table, const QString &field);
    db::Table *table() const { return m_link.table(); }
    QString fieldName() const { return m_link.fieldName(); }
    void setReadOnly(bool on);
    // Shows the column's value.
    virtual void refresh() = 0;

  protected:
    DBComboBase(const QString &name, QWidget *parent);

    // The column's value; empty when there is no row to read.
    QString valore() const;
    // Writes through `set`; the box shows the column again when the write is refused or fails.
    void scrivi(const std::function<void(db::Field &)> &set);

    FieldLink m_link;
    QStringList m_valori; // what each row of the list stores
    bool m_loading = false;

  private:
    void chosen(int index);
};

} // namespace plat
