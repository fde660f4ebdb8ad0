#include "DBMemo.h"

#include "FocusHighlight.h"

namespace plat {

DBMemo::DBMemo(const QString &name, QWidget *parent)
    : QPlainTextEdit(parent), m_link(this, [this] { refresh(); })
{
    setObjectName(name);
    FocusHighlight::install(this, FocusHighlight::EditColor);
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
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    try {
        m_link.write([&](db::Field &f) { f.setString(text); });
    } catch (const db::DbError &) {
        refresh();
    }
}

} // namespace plat
