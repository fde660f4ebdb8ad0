#include "QuietCursor.h"

namespace plat {

QuietCursor::QuietCursor(db::Table *table)
    : m_table(table), m_quiet(table), m_mark(table->bookmark()), m_eof(table->eof()), m_bof(table->bof())
{
}

QuietCursor::~QuietCursor()
{
    if (m_mark < 0 || !m_table->active() || m_table->state() != db::Table::State::Browse)
        return; // an empty view: nothing moved
    try {
        m_table->gotoBookmark(m_mark);
        // Put the end flags back: a step past the end fails and sets the flag; a step that
        // succeeds shows the flag was stale and is taken back.
        if (m_eof) {
            m_table->next();
            if (!m_table->eof())
                m_table->prior();
        }
        if (m_bof) {
            m_table->prior();
            if (!m_table->bof())
                m_table->next();
        }
    } catch (const db::DbError &) {
        m_table->first(); // the row is gone
    }
}

} // namespace plat
