#include "DBLookupCombo.h"

#include "QuietCursor.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace plat {

DBLookupCombo::DBLookupCombo(const QString &name, QWidget *parent) : DBComboBase(name, parent) {}

void DBLookupCombo::setLookup(db::Table *list, const QString &keyField, const QString &listField)
{
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_keyField = keyField;
    m_listField = listField;
    if (m_list)
        connect(m_list, &db::Table::stateChanged, this, [this] {
            if (m_list && m_list->state() != db::Table::State::Edit &&
                m_list->state() != db::Table::State::Insert)
                m_dirty = true;
        });
    reloadList();
}

void DBLookupCombo::reloadList()
{
    m_dirty = true;
    refresh();
}

void DBLookupCombo::load()
{
    m_dirty = false;
    m_loading = true;
    clear();
    m_valori.clear();
    if (m_list && m_list->active() && m_list->state() == db::Table::State::Browse) {
        const QuietCursor quiet(m_list.data());
        try {
            for (m_list->first(); !m_list->eof(); m_list->next()) {
                m_valori << m_list->fieldByName(m_keyField).asString();
                addItem(m_list->fieldByName(m_listField).asString());
            }
        } catch (const db::DbError &) {
        }
    }
    m_loading = false;
}

void DBLookupCombo::showPopup()
{
    if (m_dirty) {
        load();
        refresh();
    }
    view()->removeEventFilter(this);
    view()->installEventFilter(this);
    QComboBox::showPopup();
}

namespace {

// A letter, a figure or the space typed without Ctrl, Alt or Meta.
bool digitato(const QKeyEvent *k)
{
    const QString t = k->text();
    return !t.isEmpty() && t[0].isPrint() &&
           !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

int DBLookupCombo::trova(const QString &testo) const
{
    for (int i = 0; i < count(); ++i)
        if (itemText(i).startsWith(testo, Qt::CaseInsensitive))
            return i;
    return -1;
}

void DBLookupCombo::cerca(const QString &testo)
{
    if (m_dirty)
        load();
    m_cercato = testo;
    const int i = testo.isEmpty() ? currentIndex() : trova(testo);
    if (view()->isVisible()) {
        // The open list moves to the row; Enter or a click takes it.
        view()->setCurrentIndex(i < 0 ? QModelIndex() : model()->index(i, modelColumn(), rootModelIndex()));
        return;
    }
    if (i == currentIndex())
        return;
    if (i >= 0) {
        setCurrentIndex(i);
        emit activated(i);
        return;
    }
    // No row begins with what was typed: the box names none rather than another.
    m_loading = true;
    setCurrentIndex(-1);
    m_loading = false;
    scrivi([](db::Field &f) { f.clear(); });
}

void DBLookupCombo::keyPressEvent(QKeyEvent *e)
{
    if (digitato(e)) {
        cerca(m_cercato + e->text());
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Backspace && e->modifiers() == Qt::NoModifier) {
        if (!m_cercato.isEmpty())
            cerca(m_cercato.chopped(1));
        e->accept();
        return;
    }
    m_cercato.clear(); // an arrow or Alt+Down: the choice is made another way
    QComboBox::keyPressEvent(e);
}

void DBLookupCombo::focusInEvent(QFocusEvent *e)
{
    m_cercato.clear();
    QComboBox::focusInEvent(e);
}

bool DBLookupCombo::eventFilter(QObject *watched, QEvent *event)
{
    // Typed into the open list: the same search, not the list's own (which forgets what was typed
    // after a pause).
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (digitato(k)) {
            cerca(m_cercato + k->text());
            return true;
        }
        if (k->key() == Qt::Key_Backspace && k->modifiers() == Qt::NoModifier) {
            if (!m_cercato.isEmpty())
                cerca(m_cercato.chopped(1));
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

QString DBLookupCombo::currentKey() const
{
    const int i = currentIndex();
    return i >= 0 && i < m_valori.size() ? m_valori.at(i) : QString();
}

void DBLookupCombo::refresh()
{
    if (m_dirty)
        load();
    const QString value = valore();
    m_loading = true;
    setCurrentIndex(value.isEmpty() ? -1 : int(m_valori.indexOf(value)));
    m_loading = false;
}

} // namespace plat
