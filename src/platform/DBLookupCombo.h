#pragma once

// A combo bound to a column that holds the key of a row of another cursor: it lists that
// cursor's rows by one column and writes the chosen row's key.

#include "DBComboBase.h"
#include "NomiMisurati.h"
#include "db/Reader.h"

#include <QPointer>

#include <memory>

namespace plat {

class DBLookupCombo : public NomiMisurati<DBComboBase> {
    Q_OBJECT
  public:
    explicit DBLookupCombo(const QString &name, QWidget *parent = nullptr);
    ~DBLookupCombo() override;

    // The list: rows of `list` in its order, shown by `listField`, identified by `keyField`. The
    // list is read again only when the table's rows or the cursor's order changed since it was
    // read (by this program or another): the typed search, the open list and the text shown
    // always name the rows the table holds now. Boxes of the same column of the same table in the
    // same order share one list (an editor made again at each opening reads it once).
    void setLookup(db::Table *list, const QString &keyField, const QString &listField);
    void reloadList(); // after the list's rows may have changed
    QString currentKey() const;
    void refresh() override;

  protected:
    void showPopup() override;
    // The owner types a name, spaces included, at any speed: the first row whose text begins with
    // all that was typed since the box was entered is chosen, or none when no row does. Backspace
    // takes back the last letter. Keys other than letters do what a combo does (Alt+Down opens
    // the list); the space opens nothing.
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // As wide as the widest name of the list (NomiMisurati), over a list of plain texts.
    bool misuraPropria() const override;
    int larghezzaNomi(const QFontMetrics &fm) const override;

  public:
    struct Lista;

  private:
    void load();
    // The list read again when it is no longer what the table holds; `guarda`: the table's file
    // looked at first, as a read does (another program's rows are found at the owner's key).
    // True when it read the list again.
    bool aggiorna(bool guarda);
    // The row the column names chosen in the box.
    void mostra();
    bool superata() const;
    QString chiave() const; // the table's file, the columns and the order the list is read by
    // The row whose text begins with `testo` (case aside); -1 when none does.
    int trova(const QString &testo) const;
    // `testo` typed on: the box (or its open list) moves to the row it names.
    void cerca(const QString &testo);
    QPointer<db::Table> m_list;
    QString m_keyField, m_listField;
    // The list shown, and what it was read from: the table's rows as they stood, in which order.
    std::shared_ptr<const Lista> m_lista;
    QString m_cercato; // what was typed since the box was entered
};

} // namespace plat
