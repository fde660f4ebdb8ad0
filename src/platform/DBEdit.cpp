#include "DBEdit.h"

#include "FocusHighlight.h"
#include "TypedNumber.h"

#include <QLocale>

#include <algorithm>

namespace plat {

namespace {

QDate readDate(const QString &text)
{
    for (const QString &f : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy"),
                             QStringLiteral("dd/MM/yy"), QStringLiteral("d/M/yy")}) {
        QDate d = QDate::fromString(text.trimmed(), f);
        if (d.isValid()) {
            if (f.endsWith(QLatin1String("/yy")) && d.year() < 1950)
                d = d.addYears(100);
            return d;
        }
    }
    return {};
}

} // namespace

DBEdit::DBEdit(const QString &name, QWidget *parent) : QLineEdit(parent), m_link(this, [this] { refresh(); })
{
    setObjectName(name);
    FocusHighlight::install(this, FocusHighlight::EditColor);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::typed);
    connect(this, &QLineEdit::editingFinished, this, &DBEdit::finished);
}

void DBEdit::setDataSource(db::Table *table, const QString &field)
{
    m_link.setDataSource(table, field);
}

void DBEdit::setReadOnly(bool on)
{
    m_link.setReadOnly(on);
    QLineEdit::setReadOnly(on);
}

void DBEdit::setDisplayFormat(std::function<QString(const db::Field &)> format)
{
    m_format = std::move(format);
    refresh();
}

void DBEdit::showInstead(const QString &text)
{
    if (text == m_instead)
        return;
    m_instead = text;
    refresh();
}

void DBEdit::refresh()
{
    // A field entered with all it holds chosen keeps it chosen when its text is shown anew (a
    // figure shown plain for typing): what is typed next replaces it.
    const bool tutto = hasFocus() && !QLineEdit::text().isEmpty() && selectedText() == QLineEdit::text();
    mostra();
    if (tutto)
        selectAll();
}

void DBEdit::mostra()
{
    m_invalid = false;
    m_typing = false;
    if (!m_instead.isEmpty()) {
        setText(m_instead);
        m_accepted = m_instead;
        return;
    }
    if (!m_link.readable()) {
        setText(QString());
        m_accepted.clear();
        return;
    }
    try {
        const db::Field f = m_link.field();
        if (f.type() == db::FieldType::Character)
            setMaxLength(f.def().width);
        setText(m_format && !m_focused ? m_format(f) : f.asString());
    } catch (const db::DbError &) {
        setText(QString());
    }
    m_accepted = QLineEdit::text();
}

QString DBEdit::heldValue() const
{
    if (m_invalid || !m_instead.isEmpty() || !m_link.readable())
        return text();
    try {
        return m_link.field().asString();
    } catch (const db::DbError &) {
        return text();
    }
}

void DBEdit::typed(const QString &text)
{
    if (!FieldLink::acceptText(text)) {
        const int at = cursorPosition() - int(text.size() - m_accepted.size());
        setText(m_accepted);
        setCursorPosition(std::clamp(at, 0, int(m_accepted.size())));
        return;
    }
    m_accepted = text;
    if (!m_typing && m_link.readable()) {
        try {
            m_before = m_link.field().asString();
        } catch (const db::DbError &) {
            m_before.clear();
        }
    }
    m_typing = true;
    try {
        m_link.write([&](db::Field &f) {
            const QString t = text.trimmed();
            m_invalid = false;
            switch (f.type()) {
            case db::FieldType::Numeric:
            case db::FieldType::Float:
                if (t.isEmpty()) {
                    f.clear();
                } else {
                    bool ok = false;
                    const double v = readTypedNumber(t, &ok);
                    if (ok)
                        f.setFloat(v);
                    else
                        m_invalid = true; // nothing written: the column keeps its last value
                }
                break;
            case db::FieldType::Date:
                if (t.isEmpty())
                    f.clear();
                else if (const QDate d = readDate(t); d.isValid())
                    f.setDate(d);
                else
                    m_invalid = true;
                break;
            case db::FieldType::Logical:
                f.setBoolean(t.startsWith(QLatin1Char('T'), Qt::CaseInsensitive) ||
                             t.startsWith(QLatin1Char('S'), Qt::CaseInsensitive) ||
                             t.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive));
                break;
            default:
                f.setString(text);
            }
        });
    } catch (const db::DbError &) {
        m_invalid = true; // a number half typed; judged when the field is left
    }
}

void DBEdit::finished()
{
    if (!m_invalid)
        return;
    const QString bad = text();
    // Numbers and dates are written as soon as what is typed reads as one ("1", "12"); put back
    // the value the typing started from.
    try {
        m_link.write([&](db::Field &f) {
            if (m_before.isEmpty())
                f.clear();
            else if (f.type() == db::FieldType::Date)
                f.setDate(readDate(m_before));
            else
                f.setString(m_before);
        });
    } catch (const db::DbError &) {
    }
    refresh();
    emit invalidValue(bad);
}

namespace {

// The window went and came back, or a list opened over it: the field keeps the focus of its window.
bool soloLaFinestra(const QFocusEvent *e)
{
    return e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
}

} // namespace

void DBEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (m_focused && soloLaFinestra(e))
        return; // shown and chosen as it was left
    m_focused = true;
    if (!m_invalid)
        m_typing = false; // a value refused later goes back to the one shown now
    if (m_format && !m_invalid)
        refresh();
    // Entered by Tab, Shift+Tab or its letter: what is typed takes the place of what it held.
    const Qt::FocusReason r = e->reason();
    if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason)
        selectAll();
}

void DBEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (soloLaFinestra(e) && window()->focusWidget() == this)
        return;
    m_focused = false;
    if (m_format && !m_invalid)
        refresh();
}

} // namespace plat
