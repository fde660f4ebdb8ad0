/*
 * Carries one column's value between a table and a control. Three table signals lead to refresh(),
 * which calls the control back; write() goes the other way, opening the row for editing before the
 * control's function sets the field. m_writing joins the two paths: while it is set, the signals
 * raised by the write do not reach the control.
 */
#include "FieldLink.h"

#include "Dialogs.h"
#include "db/Table.h"

namespace plat {

FieldLink::FieldLink(QObject *owner, std::function<void()> refresh)
    : QObject(owner), m_refresh(std::move(refresh))
{
}

void FieldLink::setDataSource(db::Table *table, const QString &field)
{
    // The old table's signals are cut before m_table changes, or they would go on refreshing this
    // control.
    disconnect(m_scroll);
    disconnect(m_state);
    disconnect(m_changed);
    m_table = table;
    m_field = field;
    attach();
    refresh();
}

void FieldLink::attach()
{
    if (!m_table)
        return;
    m_scroll = connect(m_table, &db::Table::afterScroll, this, &FieldLink::refresh);
    m_state = connect(m_table, &db::Table::stateChanged, this, &FieldLink::refresh);
    m_changed = connect(m_table, &db::Table::fieldChanged, this, [this](int index) {
        // The signal tells only a column's index, so the name is looked up and compared; changes
        // to other columns are ignored.
        if (!m_writing && m_table && m_table->hasField(m_field) &&
            m_table->fieldByName(m_field).index() == index)
            refresh();
    });
}

bool FieldLink::readable() const
{
    if (!m_table || !m_table->active() || m_field.isEmpty() || !m_table->hasField(m_field))
        return false;
    const db::Table::State s = m_table->state();
    // A new row counts even when the table has no others yet.
    return s == db::Table::State::Insert || s == db::Table::State::Edit || !m_table->isEmpty();
}

db::Field FieldLink::field() const
{
    return m_table->fieldByName(m_field);
}

bool FieldLink::write(const std::function<void(db::Field &)> &set)
{
    if (m_readOnly || !m_table || !m_table->active())
        return false;
    // Set before append() or edit(): a refresh on the change of state would put the old value over
    // what the user typed.
    m_writing = true;
    try {
        const db::Table::State s = m_table->state();
        if (s == db::Table::State::Browse) {
            if (m_table->isEmpty())
                m_table->append();
            else
                m_table->edit();
        }
        db::Field f = field();
        set(f);
    } catch (...) {
        // Left set after a failure, it would block every later refresh.
        m_writing = false;
        throw;
    }
    m_writing = false;
    return true;
}

bool FieldLink::acceptText(const QString &text)
{
    const QString bad = db::outsideCodepage(text);
    if (bad.isEmpty())
        return true;
    dialogs().error(
        QStringLiteral(
            "Il carattere \"%1\" non può essere registrato nell'archivio: usare un altro carattere.")
            .arg(bad));
    return false;
}

void FieldLink::refresh()
{
    if (!m_writing && m_refresh)
        m_refresh();
}

} // namespace plat
