/*
 * Finds the list row whose stored text matches the column's value, and writes what is typed into
 * an editable combo as it stands.
 */
#include "DBComboBox.h"

#include <QLineEdit>

namespace plat {

DBComboBox::DBComboBox(const QString &name, QWidget *parent) : DBComboBase(name, parent) {}

void DBComboBox::setItems(const QStringList &shown, const QStringList &stored)
{
    m_loading = true;
    clear();
    addItems(shown);
    m_valori = stored;
    // With three shown texts and one stored, rows 1 and 2 store their shown text.
    while (m_valori.size() < shown.size())
        m_valori << shown.at(m_valori.size());
    m_loading = false;
    // The combo must be editable by now to have a line edit; a repeated call adds no second
    // connection.
    if (lineEdit())
        connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboBox::typed, Qt::UniqueConnection);
    refresh();
}

void DBComboBox::refresh()
{
    const QString value = valore();
    m_loading = true;
    int index = -1;
    for (int i = 0; i < m_valori.size(); ++i)
        if (m_valori.at(i).trimmed().compare(value.trimmed(), Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    setCurrentIndex(index);
    // A value outside the list still shows in an editable combo; any other goes blank.
    if (isEditable() && index < 0)
        setEditText(value);
    m_accepted = currentText();
    m_loading = false;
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
