/*
 * Copies every field of a table's current row at construction and writes the copies back by field
 * position in ripristina. Build it before the save starts, while the row still holds the user's
 * values.
 */
#include "BufferTestata.h"

BufferTestata::BufferTestata(db::Table &t) : m_t(t), m_nuovo(t.state() == db::Table::State::Insert)
{
    // An appended row has no place to return to; m_posto stays -1 and ripristina appends instead.
    if (!m_nuovo)
        m_posto = t.bookmark();
    for (int i = 0; i < t.fieldCount(); ++i) {
        const db::Field f = t.field(i);
        Valore v;
        v.vuoto = f.isNull();
        if (f.type() == db::FieldType::Logical)
            v.valore = f.asBoolean();
        else if (f.type() == db::FieldType::Numeric || f.type() == db::FieldType::Float)
            v.valore = f.asFloat();
        else if (f.type() == db::FieldType::Memo || f.type() == db::FieldType::Binary)
            v.valore = f.asBytes();
        else
            v.valore = f.asString();
        m_valori.push_back(v);
    }
}

void BufferTestata::ripristina() noexcept
{
    try {
        // A table still in append or edit only gets its values rewritten; a second append would
        // start another row.
        if (m_t.state() == db::Table::State::Browse) {
            if (m_nuovo)
                m_t.append();
            else {
                m_t.gotoBookmark(m_posto);
                m_t.edit();
            }
        }
        for (int i = 0; i < m_t.fieldCount() && i < int(m_valori.size()); ++i) {
            db::Field f = m_t.field(i);
            const Valore &v = m_valori[size_t(i)];
            if (v.vuoto)
                f.clear();
            else if (f.type() == db::FieldType::Memo || f.type() == db::FieldType::Binary)
                f.setBytes(v.valore.toByteArray());
            else
                f.setValue(v.valore);
        }
    } catch (...) {
    }
}
