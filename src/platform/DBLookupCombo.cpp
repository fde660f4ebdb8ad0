#include "DBLookupCombo.h"

#include "ColumnWidths.h"
#include "QuietCursor.h"

#include <QAbstractItemView>
#include <QHash>
#include <QKeyEvent>
#include <QStringListModel>

#include <algorithm>
#include <array>

namespace plat {

struct DBLookupCombo::Lista {
    QString chiave; // the table's file, the two columns, the order
    db::Reader::Stamp stamp;
    QStringList valori;
    std::unique_ptr<QStringListModel> testi;
    // The widest name's width, by the type it was measured in: found once for every box.
    mutable QHash<QString, int> larghezze;
};

namespace {

// The lists read last, one for each table, columns and order: a box made afresh shows the list
// another box read while the table stands as it was then.
QHash<QString, std::shared_ptr<const DBLookupCombo::Lista>> &letture()
{
    static QHash<QString, std::shared_ptr<const DBLookupCombo::Lista>> l;
    return l;
}

// What a box shows with no list: never freed, as a box may hold it to its end.
QStringListModel *nessuna()
{
    static QStringListModel *m = new QStringListModel;
    return m;
}

} // namespace

// Each text weighed by its letters' advances, the few heaviest laid out.
int LarghezzaPiuLarga(const QFontMetrics &fm, const QStringList &testi)
{
    std::array<double, 256> avanzo{};
    for (int b = 0; b < 256; ++b)
        avanzo[size_t(b)] = fm.horizontalAdvance(QChar(b));
    std::vector<std::pair<double, int>> pesi;
    pesi.reserve(size_t(testi.size()));
    for (int i = 0; i < testi.size(); ++i) {
        double w = 0;
        for (const QChar c : testi.at(i))
            w += c.unicode() < 256 ? avanzo[c.unicode()] : fm.horizontalAdvance(c);
        pesi.emplace_back(w, i);
    }
    int larghezza = 0;
    for (const int i : PiuPesanti(pesi, 8))
        larghezza = std::max(larghezza, fm.boundingRect(testi.at(i)).width());
    return larghezza;
}

DBLookupCombo::DBLookupCombo(const QString &name, QWidget *parent) : NomiMisurati(name, parent)
{
    setModel(nessuna());
}

DBLookupCombo::~DBLookupCombo()
{
    // The shared list outlives the box only when no other box or reading holds it: the box lets
    // go of it first.
    m_loading = true;
    setModel(nessuna());
}

void DBLookupCombo::setLookup(db::Table *list, const QString &keyField, const QString &listField)
{
    if (m_list != list || m_keyField != keyField || m_listField != listField || !list) {
        if (m_list)
            disconnect(m_list, nullptr, this, nullptr);
        m_list = list;
        m_keyField = keyField;
        m_listField = listField;
        m_lista.reset();
        load(); // nothing of another list stays
        if (m_list)
            // Another program's rows, found by any read of the table: the list and the text shown
            // follow them.
            connect(m_list, &db::Table::readAgain, this, [this] { refresh(); });
    }
    reloadList();
}

void DBLookupCombo::reloadList()
{
    if (!aggiorna(true) && m_lista && m_list && m_list->active())
        // The list stands as read before: its rows count as read now, as reading them again would.
        db::Reader::noteAllRead(*m_list);
    mostra();
}

bool DBLookupCombo::superata() const
{
    if (!m_list || !m_list->active())
        return false; // nothing to read now: the list stays as it was
    return !m_lista || db::Reader::stampOf(*m_list) != m_lista->stamp || chiave() != m_lista->chiave;
}

bool DBLookupCombo::aggiorna(bool guarda)
{
    if (!m_list || !m_list->active())
        return false;
    if (guarda) {
        try {
            m_list->lookAtFile();
        } catch (const db::DbError &) {
        }
    }
    if (!superata() || m_list->state() != db::Table::State::Browse)
        return false;
    load();
    mostra();
    return true;
}

QString DBLookupCombo::chiave() const
{
    return m_list ? m_list->file().path() + QLatin1Char('\n') + m_keyField + QLatin1Char('\n') + m_listField +
                        QLatin1Char('\n') + m_list->indexName()
                  : QString();
}

void DBLookupCombo::load()
{
    std::shared_ptr<const Lista> lista;
    if (m_list && m_list->active() && m_list->state() == db::Table::State::Browse) {
        const QString k = chiave();
        auto &letta = letture()[k];
        if (letta && letta->stamp == db::Reader::stampOf(*m_list)) {
            // Read before as the table stands now: its rows count as read, as a walk would note.
            db::Reader::noteAllRead(*m_list);
            lista = letta;
        } else {
            auto nuova = std::make_shared<Lista>();
            nuova->chiave = k;
            QStringList testi;
            const QuietCursor quiet(m_list.data());
            try {
                for (m_list->first(); !m_list->eof(); m_list->next()) {
                    nuova->valori << m_list->fieldByName(m_keyField).asString();
                    testi << m_list->fieldByName(m_listField).asString();
                }
                nuova->stamp = db::Reader::stampOf(*m_list);
                nuova->testi = std::make_unique<QStringListModel>(testi);
                lista = nuova;
                letta = lista;
            } catch (const db::DbError &) {
            }
        }
        if (!letta)
            letture().remove(k);
        if (letture().size() > 64) // lists of tables no box shows any more
            for (auto i = letture().begin(); i != letture().end();)
                i = i.value().use_count() == 1 ? letture().erase(i) : std::next(i);
    }
    m_loading = true;
    setModel(lista ? lista->testi.get() : nessuna());
    m_valori = lista ? lista->valori : QStringList();
    m_lista = std::move(lista);
    m_loading = false;
}

void DBLookupCombo::showPopup()
{
    aggiorna(true);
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

// Shift, Ctrl, Alt, AltGr, Meta or a lock key alone: pressed on the way to a letter (capitals
// are typed with Shift held), so what was typed so far stands.
bool soloModificatore(const QKeyEvent *k)
{
    switch (k->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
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
    aggiorna(true);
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
    if (!soloModificatore(e))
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
    aggiorna(true);
    mostra();
}

bool DBLookupCombo::misuraPropria() const
{
    // What a combo fitted to its names at its first showing measures, over a list of plain texts;
    // any other sizing is the combo's own.
    return sizeAdjustPolicy() == QComboBox::AdjustToContentsOnFirstShow && minimumContentsLength() == 0 &&
           (model() == nessuna() || (m_lista && model() == m_lista->testi.get()));
}

int DBLookupCombo::larghezzaNomi(const QFontMetrics &fm) const
{
    // Kept with the shared list for each type: a box made afresh on the same list does not weigh
    // it again.
    const QString tipo = font().key() + QLatin1Char('@') + QString::number(logicalDpiY());
    const auto kept = m_lista->larghezze.constFind(tipo);
    if (kept != m_lista->larghezze.constEnd())
        return *kept;
    const int larghezza = LarghezzaPiuLarga(fm, m_lista->testi->stringList());
    m_lista->larghezze.insert(tipo, larghezza);
    return larghezza;
}

void DBLookupCombo::mostra()
{
    const QString value = valore();
    m_loading = true;
    setCurrentIndex(value.isEmpty() ? -1 : int(m_valori.indexOf(value)));
    m_loading = false;
}

} // namespace plat
