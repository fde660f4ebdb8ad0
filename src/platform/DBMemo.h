#pragma once

// A multi-line text bound to a memo (or text) column. Lines are kept with CR LF in the column.
// Tab and Shift+Tab leave it, as they leave every other field.

#include "FieldLink.h"

#include <QPlainTextEdit>

namespace plat {

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit DBMemo(const QString &name, QWidget *parent = nullptr);

    void setDataSource(db::Table *table, const QString &field);
    db::Table *table() const { return m_link.table(); }
    QString fieldName() const { return m_link.fieldName(); }
    void setReadOnly(bool on);
    void refresh();

  private:
    void changed();
    FieldLink m_link;
    bool m_loading = false;
    QString m_accepted; // the text last shown or accepted, put back when a character is refused
};

} // namespace plat
