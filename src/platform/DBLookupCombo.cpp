#include "DBLookupCombo.h"

#include "FocusHighlight.h"
#include "QuietCursor.h"

namespace plat {

DBLookupCombo::DBLookupCombo(const QString &name, QWidget *parent)
    : QComboBox(parent), m_link(this, [this] { refresh(); })
{
    setObjectName(name);
    FocusHighlight::install(this, FocusHighlight::EditColor);
    connect(this, &QComboBox::activated, this, &DBLookupCombo::chosen);
}

void DBLookupCombo::setDataSource(db::Table *table, const QString &field)
{
    m_link.setDataSource(table, field);
}

void DBLookupCombo::setLookup(db::Table *list, const QString &keyField, const QString &listField)
{
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_keyField = keyField;
    m_listField = listField;
    if (m_list)
        connect(m_list, &db::Table::stateChanged, this, [this] {
            if (m_list && m_list->state() != db::Table::State::Edit &&
                m_list->state() != db::Table::State::Insert)
                m_dirty = true;
        });
    reloadList();
}

void DBLookupCombo::reloadList()
{
    m_dirty = true;
    refresh();
}

void DBLookupCombo::load()
{
    m_dirty = false;
    m_loading = true;
    clear();
    m_keys.clear();
    if (m_list && m_list->active() && m_list->state() == db::Table::State::Browse) {
        const QuietCursor quiet(m_list.data());
        try {
            for (m_list->first(); !m_list->eof(); m_list->next()) {
                m_keys << m_list->fieldByName(m_keyField).asString();
                addItem(m_list->fieldByName(m_listField).asString());
            }
        } catch (const db::DbError &) {
        }
    }
    m_loading = false;
}

void DBLookupCombo::showPopup()
{
    if (m_dirty) {
        load();
        refresh();
    }
    QComboBox::showPopup();
}

QString DBLookupCombo::currentKey() const
{
    const int i = currentIndex();
    return i >= 0 && i < m_keys.size() ? m_keys.at(i) : QString();
}

void DBLookupCombo::setReadOnly(bool on)
{
    m_link.setReadOnly(on);
    setEnabled(!on);
}

void DBLookupCombo::refresh()
{
    if (m_dirty)
        load();
    QString value;
    if (m_link.readable()) {
        try {
            value = m_link.field().asString();
        } catch (const db::DbError &) {
        }
    }
    m_loading = true;
    setCurrentIndex(value.isEmpty() ? -1 : int(m_keys.indexOf(value)));
    m_loading = false;
}

void DBLookupCombo::chosen(int index)
{
    if (m_loading || index < 0 || index >= m_keys.size())
        return;
    try {
        if (!m_link.write([&](db::Field &f) { f.setString(m_keys.at(index)); }))
            refresh();
    } catch (const db::DbError &) {
        refresh();
    }
}

} // namespace plat
