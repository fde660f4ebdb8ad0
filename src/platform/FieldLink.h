#pragma once

// What binds a data-aware control to one column of a cursor: it calls the control back to show
// the column whenever the row, the table's state or the column's value changes, and it writes
// what the user typed into the row, putting the row in edit first.

#include "db/Table.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace plat {

class FieldLink : public QObject {
    Q_OBJECT
  public:
    // `refresh` shows the column's current value in the control.
    FieldLink(QObject *owner, std::function<void()> refresh);

    void setDataSource(db::Table *table, const QString &field);
    db::Table *table() const { return m_table; }
    QString fieldName() const { return m_field; }

    // The table is open, has the column and there is a row (or a new row) to show.
    bool readable() const;
    db::Field field() const; // only when readable() or the table is in edit

    // Writes through `set` into the row, putting it in edit first (an empty view gets a new row,
    // as the old data controls did). The control is not refreshed by its own write. DbError goes
    // to the caller. False when the link is read-only or has no open table.
    bool write(const std::function<void(db::Field &)> &set);
    bool writing() const { return m_writing; }

    void setReadOnly(bool on) { m_readOnly = on; }
    bool readOnly() const { return m_readOnly; }

    void refresh();

    // False, once the user has been told which character, when `text` holds a character the
    // tables cannot store ("Ω" would be written as "?"). The control then shows what it had.
    static bool acceptText(const QString &text);

  private:
    void attach();
    QPointer<db::Table> m_table;
    QString m_field;
    std::function<void()> m_refresh;
    QMetaObject::Connection m_scroll, m_state, m_changed;
    bool m_writing = false;
    bool m_readOnly = false;
};

} // namespace plat
