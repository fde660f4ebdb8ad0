/*
 * Keeps a copy of a table row under edit and can put it back after a failed save. The constructor
 * takes the state, the bookmark and the field values, so it must run before the save posts the
 * row. ripristina then has riempi reopen the row and write the values back.
 */
#include "sales/editor/TestataAperta.h"

namespace {

QVariant valoreDi(const db::Field &f)
{
    switch (f.type()) {
    case db::FieldType::Character:
        return f.asString();
    case db::FieldType::Numeric:
    case db::FieldType::Float:
        return f.asFloat();
    case db::FieldType::Logical:
        return f.asBoolean();
    case db::FieldType::Date:
        return f.asDate();
    case db::FieldType::Memo:
    case db::FieldType::Binary:
        return f.asBytes();
    }
    return {};
}

} // namespace

TestataAperta::TestataAperta(db::Table &testata)
    : m_t(testata), m_stato(testata.state()), m_riga(testata.bookmark())
{
    if (m_stato == db::Table::State::Browse)
        return;
    for (int i = 0; i < testata.fieldCount(); ++i) {
        const db::Field f = testata.field(i);
        m_valori.push_back(f.isNull() ? QVariant() : valoreDi(f));
    }
}

QString TestataAperta::ripristina()
{
    // A table still in edit or insert was never posted and holds what the user typed, so it is not
    // touched.
    if (m_stato == db::Table::State::Browse || m_t.state() != db::Table::State::Browse)
        return {};
    try {
        riempi();
    } catch (const db::DbError &e) {
        return e.message();
    }
    return {};
}

void TestataAperta::riempi()
{
    // A new row has no stored row to go back to, so a fresh one is appended.
    if (m_stato == db::Table::State::Insert) {
        m_t.append();
    } else {
        m_t.gotoBookmark(m_riga);
        m_t.edit();
    }
    for (int i = 0; i < m_t.fieldCount(); ++i) {
        db::Field f = m_t.field(i);
        // Values are matched by position, so the table must have the same fields in the same order
        // as at construction.
        const QVariant &v = m_valori[size_t(i)];
        if (!v.isValid())
            f.clear();
        else if (f.type() == db::FieldType::Character)
            f.setString(v.toString()); // never read as a number
        else
            f.setValue(v);
    }
}
