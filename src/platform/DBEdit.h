#pragma once

// A one-line entry bound to a column of a cursor. Typing puts the row in edit and writes the
// column; moving the cursor or cancelling the edit shows the row's value again.

#include "FieldLink.h"

#include <QLineEdit>

#include <functional>

namespace plat {

class DBEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit DBEdit(const QString &name, QWidget *parent = nullptr);

    void setDataSource(db::Table *table, const QString &field);
    db::Table *table() const { return m_link.table(); }
    QString fieldName() const { return m_link.fieldName(); }
    void setReadOnly(bool on);

    // How the value reads while the field has no focus (an amount with its separators, say);
    // while focused the plain value is shown for typing.
    void setDisplayFormat(std::function<QString(const db::Field &)> format);

    void refresh();

    // A figure worked out that the column cannot hold (a total too wide for it), shown in place of
    // the column's value until it is set empty again.
    void showInstead(const QString &text);

    // False while the text typed last is no value of the column (a number half typed, "1.234,"):
    // the column still holds the last value that was. What follows from the field waits.
    bool hasValidValue() const { return !m_invalid; }

    // What the entry holds, whether or not it has the focus (the text shown while it has none can
    // be formatted differently): the column's value, or the text typed while it is no value.
    QString heldValue() const;

  signals:
    // The typed text is no value of the column (a number or a date that cannot be read) when the
    // field is left: the value it had before the typing is put back and shown.
    void invalidValue(const QString &text);

  protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

  private:
    void mostra();
    void typed(const QString &text);
    void finished();
    FieldLink m_link;
    std::function<QString(const db::Field &)> m_format;
    bool m_invalid = false;
    bool m_focused = false;
    bool m_typing = false; // the user has typed since the value was last shown
    QString m_before;      // the value the typing started from
    QString m_accepted;    // the text last shown or accepted, put back when a character is refused
    QString m_instead;     // shown instead of the column's value, when not empty
};

} // namespace plat
