#include "DBComboBox.h"

#include "FocusHighlight.h"

#include <QLineEdit>

namespace plat {

DBComboBox::DBComboBox(const QString &name, QWidget *parent)
    : QComboBox(parent), m_link(this, [this] { refresh(); })
{
    setObjectName(name);
    FocusHighlight::install(this, FocusHighlight::EditColor);
    connect(this, &QComboBox::activated, this, &DBComboBox::chosen);
}

void DBComboBox::setDataSource(db::Table *table, const QString &field)
{
    m_link.setDataSource(table, field);
}

void DBComboBox::setItems(const QStringList &shown, const QStringList &stored)
{
    m_loading = true;
    clear();
    addItems(shown);
    m_stored = stored;
    while (m_stored.size() < shown.size())
        m_stored << shown.at(m_stored.size());
    m_loading = false;
    if (lineEdit())
        connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboBox::typed, Qt::UniqueConnection);
    refresh();
}

void DBComboBox::setReadOnly(bool on)
{
    m_link.setReadOnly(on);
    setEnabled(!on);
}

void DBComboBox::refresh()
{
    QString value;
    if (m_link.readable()) {
        try {
            value = m_link.field().asString();
        } catch (const db::DbError &) {
        }
    }
    m_loading = true;
    int index = -1;
    for (int i = 0; i < m_stored.size(); ++i)
        if (m_stored.at(i).trimmed().compare(value.trimmed(), Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    setCurrentIndex(index);
    if (isEditable() && index < 0)
        setEditText(value);
    m_accepted = currentText();
    m_loading = false;
}

void DBComboBox::chosen(int index)
{
    if (m_loading || index < 0 || index >= m_stored.size())
        return;
    try {
        if (!m_link.write([&](db::Field &f) { f.setString(m_stored.at(index)); }))
            refresh();
    } catch (const db::DbError &) {
        refresh();
    }
}

void DBComboBox::typed(const QString &text)
{
    if (m_loading)
        return;
    if (!FieldLink::acceptText(text)) {
        m_loading = true;
        setEditText(m_accepted);
        m_loading = false;
        return;
    }
    m_accepted = text;
    try {
        m_link.write([&](db::Field &f) { f.setString(text); });
    } catch (const db::DbError &) {
    }
}

} // namespace plat
