#pragma once

// A combo bound to a column that shows one text and stores another ("Contanti" shown, "CO"
// stored, say). Editable combos also write what is typed.

#include "DBComboBase.h"

namespace plat {

class DBComboBox : public DBComboBase {
    Q_OBJECT
  public:
    explicit DBComboBox(const QString &name, QWidget *parent = nullptr);

    // Shown texts and the values stored for them, in the same order; without stored values the
    // shown text is stored.
    void setItems(const QStringList &shown, const QStringList &stored = {});
    QStringList storedValues() const { return m_valori; }
    void refresh() override;

  private:
    void typed(const QString &text);
    QString m_accepted; // the typed text last shown or accepted, put back when a character is refused
};

} // namespace plat
