#pragma once

// A combo bound to a column that shows one text and stores another ("Contanti" shown, "CO"
// stored, say). Editable combos also write what is typed.

#include "FieldLink.h"

#include <QComboBox>
#include <QStringList>

namespace plat {

class DBComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit DBComboBox(const QString &name, QWidget *parent = nullptr);

    void setDataSource(db::Table *table, const QString &field);
    db::Table *table() const { return m_link.table(); }
    QString fieldName() const { return m_link.fieldName(); }
    // Shown texts and the values stored for them, in the same order; without stored values the
    // shown text is stored.
    void setItems(const QStringList &shown, const QStringList &stored = {});
    QStringList storedValues() const { return m_stored; }
    void setReadOnly(bool on);
    void refresh();

  private:
    void chosen(int index);
    void typed(const QString &text);
    FieldLink m_link;
    QStringList m_stored;
    bool m_loading = false;
    QString m_accepted; // the typed text last shown or accepted, put back when a character is refused
};

} // namespace plat
