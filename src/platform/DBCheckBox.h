#pragma once

// A check box bound to a logical column, or to a text column with the texts that stand for
// checked and unchecked.

#include "FieldLink.h"

#include <QCheckBox>

namespace plat {

class DBCheckBox : public QCheckBox {
    Q_OBJECT
  public:
    explicit DBCheckBox(const QString &name, const QString &caption = {}, QWidget *parent = nullptr);

    void setDataSource(db::Table *table, const QString &field);
    db::Table *table() const { return m_link.table(); }
    QString fieldName() const { return m_link.fieldName(); }
    // For a text column: what checked and unchecked write ("S"/"N", say).
    void setValues(const QString &checked, const QString &unchecked);
    void setReadOnly(bool on);
    void refresh();

  private:
    void clickedByUser(bool on);
    FieldLink m_link;
    QString m_checked = QStringLiteral("T");
    QString m_unchecked = QStringLiteral("F");
};

} // namespace plat
