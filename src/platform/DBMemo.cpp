/*
 * Shows a column's text in a plain text editor and writes each edit back through its FieldLink.
 * Text comes in through refresh(), which turns CR LF into bare LF, and goes out through changed(),
 * which turns it back. Both set m_loading while they replace the text themselves, so that the
 * textChanged this raises writes nothing, and both keep m_accepted as the text to fall back on.
 */
#include "DBMemo.h"

#include "FocusHighlight.h"

#include <QTextCursor>

#include <algorithm>

namespace plat {

DBMemo::DBMemo(const QString &name, QWidget *parent)
    : QPlainTextEdit(parent), m_link(this, [this] { refresh(); })
{
    setObjectName(name);
    FocusHighlight::install(this, FocusHighlight::EditColor);
    // A tab character typed into a note is never what the owner meant: Tab moves to the next field.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::changed);
}

void DBMemo::setDataSource(db::Table *table, const QString &field)
{
    m_link.setDataSource(table, field);
}

void DBMemo::setReadOnly(bool on)
{
    m_link.setReadOnly(on);
    QPlainTextEdit::setReadOnly(on);
}

void DBMemo::refresh()
{
    QString text;
    if (m_link.readable()) {
        try {
            text = m_link.field().asString();
        } catch (const db::DbError &) {
        }
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_accepted = text;
    // Setting equal text again would throw the cursor back to the start.
    if (text == toPlainText())
        return;
    m_loading = true;
    setPlainText(text);
    m_loading = false;
}

void DBMemo::changed()
{
    if (m_loading)
        return;
    QString text = toPlainText();
    if (!FieldLink::acceptText(text)) {
        QTextCursor cursor = textCursor();
        // Steps back by what the refused text added: "Ω" typed after the "a" of "abc" leaves the
        // cursor at 2, and 2 - (4 - 3) gives 1.
        const int at = cursor.position() - int(text.size() - m_accepted.size());
        m_loading = true;
        setPlainText(m_accepted);
        m_loading = false;
        cursor = textCursor();
        cursor.setPosition(std::clamp(at, 0, int(m_accepted.size())));
        setTextCursor(cursor);
        return;
    }
    m_accepted = text;
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    try {
        m_link.write([&](db::Field &f) { f.setString(text); });
    } catch (const db::DbError &) {
        refresh();
    }
}

} // namespace plat
