/*
 * Writes the stored value of the row the user chooses into the linked column; showing that column
 * is left to each derived class's refresh().
 */
#include "DBComboBase.h"

#include "FocusHighlight.h"

namespace plat {

DBComboBase::DBComboBase(const QString &name, QWidget *parent)
    : QComboBox(parent), m_link(this, [this] { refresh(); })
{
    setObjectName(name);
    FocusHighlight::install(this, FocusHighlight::EditColor);
    // activated follows a user's choice, not setCurrentIndex(), so showing a value writes nothing.
    connect(this, &QComboBox::activated, this, &DBComboBase::chosen);
}

void DBComboBase::setDataSource(db::Table *table, const QString &field)
{
    m_link.setDataSource(table, field);
}

void DBComboBase::setReadOnly(bool on)
{
    m_link.setReadOnly(on);
    setEnabled(!on);
}

QString DBComboBase::valore() const
{
    if (m_link.readable()) {
        try {
            return m_link.field().asString();
        } catch (const db::DbError &) {
        }
    }
    return {};
}

void DBComboBase::scrivi(const std::function<void(db::Field &)> &set)
{
    try {
        if (!m_link.write(set))
            refresh();
    } catch (const db::DbError &) {
        refresh();
    }
}

void DBComboBase::chosen(int index)
{
    // An editable combo can add a row for typed text on Enter; past the end of m_valori, it stores
    // nothing here.
    if (m_loading || index < 0 || index >= m_valori.size())
        return;
    const QString v = m_valori.at(index);
    scrivi([&](db::Field &f) { f.setString(v); });
}

} // namespace plat
