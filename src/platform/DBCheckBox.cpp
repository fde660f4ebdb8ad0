/*
 * Shows a column as a tick and writes the user's clicks back through m_link, an unreadable column
 * showing as unticked.
 */
#include "DBCheckBox.h"

namespace plat {

DBCheckBox::DBCheckBox(const QString &name, const QString &caption, QWidget *parent)
    : QCheckBox(caption, parent), m_link(this, [this] { refresh(); })
{
    setObjectName(name);
    // Unlike toggled, clicked is not emitted by setChecked(), so refresh() cannot write to the
    // column.
    connect(this, &QCheckBox::clicked, this, &DBCheckBox::clickedByUser);
}

void DBCheckBox::setDataSource(db::Table *table, const QString &field)
{
    m_link.setDataSource(table, field);
}

void DBCheckBox::setValues(const QString &checked, const QString &unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
    refresh();
}

void DBCheckBox::setReadOnly(bool on)
{
    m_link.setReadOnly(on);
    // The box stays enabled, so it is not greyed; clicks pass through it and Tab skips it.
    setAttribute(Qt::WA_TransparentForMouseEvents, on);
    setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
}

void DBCheckBox::refresh()
{
    bool on = false;
    if (m_link.readable()) {
        try {
            const db::Field f = m_link.field();
            on = f.type() == db::FieldType::Logical
                     ? f.asBoolean()
                     : f.asString().compare(m_checked, Qt::CaseInsensitive) == 0;
        } catch (const db::DbError &) {
        }
    }
    setChecked(on);
}

void DBCheckBox::clickedByUser(bool on)
{
    try {
        // Qt has already flipped the tick, so a write that does not happen must be undone on
        // screen.
        if (!m_link.write([&](db::Field &f) {
                if (f.type() == db::FieldType::Logical)
                    f.setBoolean(on);
                else
                    f.setString(on ? m_checked : m_unchecked);
            }))
            refresh();
    } catch (const db::DbError &) {
        refresh();
    }
}

} // namespace plat
