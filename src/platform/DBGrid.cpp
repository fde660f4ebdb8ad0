#include "DBGrid.h"

#include "ColumnWidths.h"
#include "db/Dbf.h"
#include "Tasti.h"
#include "WholeFigureDelegate.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// A text cell takes no more characters than its column holds: typing stops there. A text wider
// than its column is drawn in a smaller type, never cut.
class GridDelegate : public QStyledItemDelegate {
  public:
    GridDelegate(CursorModel *model, DBGrid *grid) : QStyledItemDelegate(grid), m_model(model), m_grid(grid) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            if (const int n = m_model->textLength(index.column()); n > 0)
                e->setMaxLength(n);
        return w;
    }

  protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->text.isEmpty())
            return;
        // In the grid's own type the width measured when the columns were fitted is kept.
        if (option->font == m_grid->font() ? m_grid->wholeIn(option->text, index.column())
                                           : QFontMetricsF(option->font).horizontalAdvance(option->text) <=
                                                 m_grid->columnWidth(index.column()) - cellMargins(m_grid))
            return;
        const int room = m_grid->columnWidth(index.column()) - cellMargins(m_grid);
        option->font = WholeFigureDelegate::fitted(option->font, option->text, room);
        option->fontMetrics = QFontMetrics(option->font);
    }
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (WholeFigureDelegate::showCutText(event, view, index, m_grid->font(),
                                             m_grid->columnWidth(index.column()) - cellMargins(m_grid)))
            return true;
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

  private:
    CursorModel *m_model;
    DBGrid *m_grid;
};

// A scroll bar that measures itself once. The grid lays out its bars and headers again after each
// new set of rows, asking every bar's size each time; it depends only on the style, the font and
// the direction, so it is kept until one of them changes (a style sheet is asked each time).
class GridScrollBar : public QScrollBar {
  public:
    GridScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}
    QSize sizeHint() const override
    {
        if (testAttribute(Qt::WA_StyleSheet))
            return QScrollBar::sizeHint();
        if (!m_size.isValid() || m_orientation != orientation()) {
            m_size = QScrollBar::sizeHint();
            m_orientation = orientation();
        }
        return m_size;
    }

  protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_size = QSize();
        QScrollBar::changeEvent(event);
    }

  private:
    mutable QSize m_size;
    mutable Qt::Orientation m_orientation = Qt::Vertical;
};

// A header that measures each caption once. The rows are collected again at each change of the
// view (a filter, a range), and a header measures every section anew after that: the captions
// above and one empty section per row beside. The model gives a header only its text, so one size
// per text is exact until the font or the style changes.
class GridHeader : public QHeaderView {
  public:
    GridHeader(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent)
    {
        setSectionsClickable(true);
        setHighlightSections(true);
        // A header is a scroll area too, laid out again with the grid after each new set of rows.
        setVerticalScrollBar(new GridScrollBar(Qt::Vertical, this));
        setHorizontalScrollBar(new GridScrollBar(Qt::Horizontal, this));
    }

    // Sections the model gives nothing for (the grid's row sections): one size for all, without
    // asking the model four times per row.
    void setBlankSections(bool on) { m_blank = on; }
    // Sections the model gives a caption and a colour only (the grid's columns): no size, font
    // or picture to ask for.
    void setCaptionsOnly(bool on) { m_captionsOnly = on; }

    // A new set of rows under the same columns leaves the columns' header as it was: its
    // sections, sizes and captions stand, and a reset would only lay it out again; the rows'
    // blank header takes the new number of sections alone. The grid's own reset has already
    // reset the selection they share (a highlighted section is read from it at each paint).
    // Where an assistive technology listens, the header is reset as Qt does.
    void reset() override
    {
        const auto *m = dynamic_cast<const CursorModel *>(model());
        if (m && !m->columnsReset() && !QAccessible::isActive()) {
            if (orientation() == Qt::Horizontal && count() == m->columnCount()) {
                viewport()->update();
                return;
            }
            if (orientation() == Qt::Vertical && m_blank) {
                initializeSections();
                viewport()->update();
                return;
            }
        }
        QHeaderView::reset();
    }

  protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        if (m_blank && !isSortIndicatorShown()) {
            if (!m_blankSize.isValid())
                m_blankSize = QHeaderView::sectionSizeFromContents(logicalIndex);
            return m_blankSize;
        }
        const QAbstractItemModel *m = model();
        if (!m || isSortIndicatorShown() || m->headerData(logicalIndex, orientation(), Qt::FontRole).isValid() ||
            (!m_captionsOnly && (m->headerData(logicalIndex, orientation(), Qt::SizeHintRole).isValid() ||
                                 m->headerData(logicalIndex, orientation(), Qt::FontRole).isValid() ||
                                 m->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid())))
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        const QString text = m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        if (const auto at = m_sizes.constFind(text); at != m_sizes.cend())
            return *at;
        const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        m_sizes.insert(text, size);
        return size;
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            m_sizes.clear();
            m_blankSize = QSize();
        }
        QHeaderView::changeEvent(event);
    }

  private:
    mutable QHash<QString, QSize> m_sizes;
    bool m_blank = false;
    bool m_captionsOnly = false;
    mutable QSize m_blankSize;
};

// The grid's selection, which tells how many listen to its moves: the grid's own (the view, its
// headers and the grid) or someone else too (a form following the current cell).
class GridSelection : public QItemSelectionModel {
  public:
    using QItemSelectionModel::QItemSelectionModel;
    int listeners() const { return m_listeners; }

  protected:
    void connectNotify(const QMetaMethod &signal) override { m_listeners += moves(signal); }
    void disconnectNotify(const QMetaMethod &signal) override { m_listeners -= moves(signal); }

  private:
    static int moves(const QMetaMethod &signal)
    {
        return signal == QMetaMethod::fromSignal(&QItemSelectionModel::currentChanged) ||
               signal == QMetaMethod::fromSignal(&QItemSelectionModel::currentRowChanged) ||
               signal == QMetaMethod::fromSignal(&QItemSelectionModel::currentColumnChanged) ||
               signal == QMetaMethod::fromSignal(&QItemSelectionModel::selectionChanged);
    }
    int m_listeners = 0;
};

// What the header needs to show a column's caption whole; a highlighted caption is drawn bold.
int captionWidth(const QHeaderView *h, int column)
{
    QStyleOptionHeader opt;
    opt.initFrom(h);
    opt.section = column;
    opt.text = h->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    QFont f = h->font();
    if (h->highlightSections() ||
        h->model()->headerData(column, Qt::Horizontal, Qt::FontRole).value<QFont>().bold())
        f.setBold(true);
    opt.fontMetrics = QFontMetrics(f);
    return h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h).width();
}

} // namespace

DBGrid::DBGrid(const QString &name, QWidget *parent) : QTableView(parent), m_model(new CursorModel(this))
{
    setObjectName(name);
    auto *columns = new GridHeader(Qt::Horizontal, this);
    columns->setCaptionsOnly(true); // the model's column headers: a caption and its colour
    setHorizontalHeader(columns);
    setVerticalScrollBar(new GridScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new GridScrollBar(Qt::Horizontal, this));
    auto *rows = new GridHeader(Qt::Vertical, this);
    rows->setBlankSections(true); // the model gives the row sections no text
    setVerticalHeader(rows);
    setModel(m_model);
    {
        QItemSelectionModel *made = selectionModel();
        setSelectionModel(new GridSelection(m_model, this));
        delete made;
    }
    setItemDelegate(new GridDelegate(m_model, this));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(12);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &DBGrid::rowChosen);
    m_ownListeners = static_cast<GridSelection *>(selectionModel())->listeners();
    connect(m_model, &CursorModel::writeFailed, this, &DBGrid::writeFailed);
    // A rebuilt model has no current cell: the cursor's row becomes current at once (the view
    // handled the reset before, being connected first). The new rows may want other widths.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::followCursor);
    const auto nuoveRighe = [this] {
        m_widestKnown = false;
        m_rowNeedsCount = -1;
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, nuoveRighe);
    connect(m_model, &QAbstractItemModel::dataChanged, this, nuoveRighe);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, nuoveRighe);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::fitOrHold);
    // The same rows read again (one changed, perhaps by another cursor): fitted again. A change
    // of the row being typed in alone leaves the columns as they are.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        if (from.row() == 0 && to.row() == m_model->rowCount() - 1 && to.row() > 0)
            fitOrHold();
    });
    // Ctrl+Tab leaves the grid from wherever the focus is inside it: the grid, an open cell or a
    // control a form lays over a cell. A shortcut is looked for before the key reaches the focused
    // control, whose own handling of Tab (a cell editor's moves to the next cell) it overrides.
    const auto esci = [this](QKeySequence keys, bool next) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this, next] { leave(next); });
        connect(s, &QShortcut::activatedAmbiguously, this, [this, next] { leave(next); });
    };
    esci(QKeySequence(Qt::CTRL | Qt::Key_Tab), true);
    esci(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), false);
}

void DBGrid::setDataSource(db::Table *table)
{
    if (m_model->table())
        disconnect(m_model->table(), nullptr, this, nullptr);
    m_model->setTable(table);
    if (table) {
        connect(table, &db::Table::afterScroll, this, &DBGrid::followCursor);
        connect(table, &db::Table::stateChanged, this, &DBGrid::followCursor);
    }
    followCursor();
}

void DBGrid::setColumns(std::vector<GridColumn> columns)
{
    m_model->setColumns(std::move(columns));
    m_captions.clear();
    m_rowNeedsCount = -1;
    const auto &cols = m_model->columns();
    m_fits = std::any_of(cols.begin(), cols.end(), [](const GridColumn &c) { return c.name && c.width > 0; });
    m_extraNeed.assign(cols.size(), {0, 0});
    applyWidths();
    followCursor();
}

// A column of a grid that selects whole rows (a list to browse) is never narrower than its
// caption; a grid with names fits its width. The editors' grids share out their width themselves.
void DBGrid::applyWidths()
{
    const bool lista = selectionBehavior() == QAbstractItemView::SelectRows;
    const auto &cols = m_model->columns();
    for (int c = 0; c < int(cols.size()); ++c) {
        setColumnHidden(c, cols[size_t(c)].width == 0);
        if (cols[size_t(c)].width > 0 && !m_fits)
            setColumnWidth(c, lista ? std::max(cols[size_t(c)].width, captionNeed(c))
                                    : cols[size_t(c)].width);
    }
    fitColumns();
}

void DBGrid::setColumnNeed(int column, int pixels, int least)
{
    if (column >= 0 && column < int(m_extraNeed.size()))
        m_extraNeed[size_t(column)] = {pixels, least};
}

namespace {
// The texts whose widths a grid keeps: a few screenfuls of a long list scrolled through.
constexpr qsizetype KeptWidths = 4096;

// The texts' advances in a type, rounded up, for every grid of the session: a document's editor
// is made anew at each opening, and its lines (mostly texts shown before) are measured again.
int avanzamento(const QFont &font, const QString &text)
{
    static QHash<QString, QHash<QString, int>> tabelle;
    static QString ultima;
    static QHash<QString, int> *tabella = nullptr;
    const QString chiave = font.key();
    if (!tabella || chiave != ultima) {
        if (tabelle.size() >= 16 && !tabelle.contains(chiave))
            tabelle.clear();
        tabella = &tabelle[chiave];
        ultima = chiave;
    }
    if (const auto at = tabella->constFind(text); at != tabella->cend())
        return *at;
    if (tabella->size() >= 4 * KeptWidths)
        tabella->clear();
    const int w = int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    tabella->insert(text, w);
    return w;
}

} // namespace

// Widths are kept by text until the font or the style changes: a new set of rows mostly shows
// texts measured before (a customer's name on each of its invoices).
int DBGrid::textWidth(const QString &text) const
{
    if (text.isEmpty())
        return 0;
    if (const auto at = m_fullWidth.constFind(text); at != m_fullWidth.cend())
        return *at;
    if (m_fullWidth.size() >= KeptWidths)
        m_fullWidth.clear();
    const int w = avanzamento(font(), text) + cellMargins(this);
    m_fullWidth.insert(text, w);
    return w;
}

bool DBGrid::wholeIn(const QString &text, int column) const
{
    return textWidth(text) <= columnWidth(column);
}

int DBGrid::smallWidth(const QString &text) const
{
    if (text.isEmpty())
        return 0;
    if (const auto at = m_smallWidth.constFind(text); at != m_smallWidth.cend())
        return *at;
    if (m_smallWidth.size() >= KeptWidths)
        m_smallWidth.clear();
    if (!m_smallFont) {
        m_smallFont = font();
        m_smallFont->setPointSizeF(WholeFigureDelegate::SmallestPoints);
    }
    const int w = avanzamento(*m_smallFont, text) + cellMargins(this);
    m_smallWidth.insert(text, w);
    return w;
}

const std::array<double, 256> &DBGrid::advances() const
{
    if (!m_advanceKnown) {
        // One table per type for every grid of the session: a letter's advance alone, without
        // shaping a text for each (the widest texts found so are then measured whole).
        static QHash<QString, std::array<double, 256>> tabelle;
        const QString chiave = font().key();
        auto at = tabelle.constFind(chiave);
        if (at == tabelle.cend()) {
            const QFontMetricsF fm(font());
            std::array<double, 256> a{};
            for (int b = 0; b < 256; ++b) {
                const char c = char(b);
                const QString t = db::fromCodepage(&c, 1);
                a[size_t(b)] = t.isEmpty() ? 0 : t.size() == 1 ? fm.horizontalAdvance(t.at(0)) : fm.horizontalAdvance(t);
            }
            at = tabelle.insert(chiave, a);
        }
        m_advance = *at;
        m_advanceKnown = true;
    }
    return m_advance;
}

void DBGrid::forgetWidths()
{
    m_fullWidth.clear();
    m_smallWidth.clear();
    m_smallFont.reset();
    m_advanceKnown = false;
    m_widestKnown = false;
    m_captions.clear();
    m_rowNeedsCount = -1;
    m_leastSection = -1;
}

void DBGrid::lookAtHeader() const
{
    const QHeaderView *h = horizontalHeader();
    if (h->font() != m_captionFont || h->style() != m_captionStyle || h->highlightSections() != m_captionBold) {
        m_captions.clear();
        m_leastSection = -1;
        m_captionFont = h->font();
        m_captionStyle = h->style();
        m_captionBold = h->highlightSections();
    }
}

int DBGrid::captionNeed(int column) const
{
    const QHeaderView *h = horizontalHeader();
    lookAtHeader();
    if (m_captions.size() != size_t(m_model->columnCount()))
        m_captions.assign(size_t(m_model->columnCount()), -1);
    if (column < 0 || size_t(column) >= m_captions.size())
        return captionWidth(h, column);
    int &w = m_captions[size_t(column)];
    if (w < 0)
        w = captionWidth(h, column);
    return w;
}

DBGrid::FitHold::~FitHold()
{
    if (--m_grid->m_fitHolds == 0 && m_grid->m_fitPending)
        m_grid->fitColumns();
}

void DBGrid::fitOrHold()
{
    if (m_fitHolds > 0)
        m_fitPending = true;
    else
        fitColumns();
}

void DBGrid::fitColumns()
{
    if (!m_fits || m_fitting)
        return;
    m_fitPending = false;
    m_fitting = true;
    const auto &cols = m_model->columns();
    // The rows in view, or a screenful before the grid is laid out (a calculated column is
    // measured on these), and the rows of the whole list whose bytes promise the widest texts.
    const int altezza = std::max(1, verticalHeader()->defaultSectionSize());
    const int schermata = std::max(viewport()->height(), 30 * altezza) / altezza + 1;
    // A list no longer than a screenful is measured row by row, with no walk of its own.
    const bool corta = m_model->rowCount() <= schermata;
    const int prima = corta ? 0 : std::max(0, rowAt(0));
    const int righe = std::min(m_model->rowCount() - prima, schermata);
    if (!m_widestKnown || (!corta && m_widest.empty())) {
        if (corta)
            m_widest.clear();
        else
            m_widest = m_model->widestTexts(8, advances());
        m_widestKnown = true;
    }
    const std::vector<QStringList> &larghi = m_widest;
    // The rows' texts measured once per set of rows in view.
    if (m_rowNeedsFrom != prima || m_rowNeedsCount != righe || m_rowNeeds.size() != cols.size()) {
        m_rowNeeds.assign(cols.size(), {-1, -1}); // a column shown later is measured then
        m_rowNeedsFrom = prima;
        m_rowNeedsCount = righe;
    }
    std::vector<ColumnNeed> needs(cols.size());
    // The header's least section comes from its style and font metrics each time it is asked:
    // kept here until they change.
    lookAtHeader();
    if (m_leastSection < 0)
        m_leastSection = horizontalHeader()->minimumSectionSize();
    const int sezioneMinima = m_leastSection;
    for (int c = 0; c < int(cols.size()); ++c) {
        if (isColumnHidden(c))
            continue;
        const GridColumn &col = cols[size_t(c)];
        ColumnNeed &k = needs[size_t(c)];
        k.name = col.name;
        k.weight = std::max(1, col.width);
        // The header makes no section narrower than its least.
        k.floor = std::max({captionNeed(c), textWidth(col.sample), sezioneMinima});
        k.floor = std::max(k.floor, m_extraNeed[size_t(c)].second);
        k.need = std::max(k.floor, m_extraNeed[size_t(c)].first);
        // A figure's own width (one the owner left it at and the screen keeps) while the room allows.
        if (!col.name)
            k.need = std::max(k.need, col.width);
        // A figure is never narrower than its texts in the smallest type; a name gives way.
        int &piccolo = col.name ? k.whole : k.floor;
        auto &[pieno, minimo] = m_rowNeeds[size_t(c)];
        if (pieno < 0) {
            pieno = minimo = 0;
            const auto misura = [&](const QString &t) {
                pieno = std::max(pieno, textWidth(t));
                minimo = std::max(minimo, smallWidth(t));
            };
            for (int r = prima; r < prima + righe; ++r)
                misura(cellText(r, c));
            if (size_t(c) < larghi.size())
                for (const QString &t : larghi[size_t(c)])
                    misura(t);
        }
        k.need = std::max(k.need, pieno);
        piccolo = std::max(piccolo, minimo);
    }
    // The room inside the frame, beside the row marks and the vertical scroll bar (kept whether
    // it shows or not, so rows coming and going do not move the columns).
    int room = width() - 2 * frameWidth();
    if (!verticalHeader()->isHidden())
        room -= verticalHeader()->width();
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        room -= verticalScrollBar()->sizeHint().width();
    const std::vector<int> widths = ShareColumnWidths(needs, room);
    for (int c = 0; c < int(cols.size()); ++c)
        if (!isColumnHidden(c) && columnWidth(c) != widths[size_t(c)])
            setColumnWidth(c, widths[size_t(c)]);
    m_fitting = false;
}

void DBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void DBGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        forgetWidths();
        fitColumns();
    }
}

void DBGrid::setCellColors(std::function<void(db::Table &, int, CellColors &)> colors)
{
    m_model->cellColors = std::move(colors);
    m_model->reload();
}

void DBGrid::setReadOnly(bool on)
{
    m_model->setReadOnly(on);
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
}

void DBGrid::setRowSelect(bool on)
{
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // With whole rows selected every caption would be highlighted, that is drawn bold and cut
    // where its column was measured for the regular face; the current column means nothing then.
    horizontalHeader()->setHighlightSections(!on);
}

QString DBGrid::cellText(int row, int column) const
{
    return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
}

bool DBGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A cell that only becomes current opens nothing here, and the base would build a whole
    // style option first (at each filter of a list). No cell editor is kept open in a DBGrid.
    if (trigger == CurrentChanged && !event && !(editTriggers() & (CurrentChanged | SelectedClicked)))
        return false;
    if (m_editAllowed && index.isValid() && !m_editAllowed(index))
        return false;
    const bool aperto = QTableView::edit(index, trigger, event);
    if (aperto && state() == QAbstractItemView::EditingState)
        m_editing = index;
    return aperto;
}

bool DBGrid::commitEdit()
{
    if (m_rifiutoInSospeso) {
        // The press that brought us here took the focus from a cell that refused its value.
        m_rifiutoInSospeso = false;
        qApp->removeEventFilter(this);
        return false;
    }
    if (state() != QAbstractItemView::EditingState)
        return true;
    // The editor's own cell: a double click can open it before the current cell follows.
    QWidget *editor = m_editing.isValid() ? indexWidget(m_editing) : nullptr;
    if (!editor)
        editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    bool rifiutato = false;
    const QMetaObject::Connection c =
        connect(m_model, &CursorModel::writeFailed, this, [&rifiutato] { rifiutato = true; });
    m_consegnando = true;
    commitData(editor);
    m_consegnando = false;
    disconnect(c);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return !rifiutato;
}

void DBGrid::commitData(QWidget *editor)
{
    bool rifiutato = false;
    const QMetaObject::Connection c =
        connect(m_model, &CursorModel::writeFailed, this, [&rifiutato] { rifiutato = true; });
    QTableView::commitData(editor);
    disconnect(c);
    if (!rifiutato || m_consegnando || !editor || editor->hasFocus())
        return;
    // The focus went elsewhere: the press that moved it may be on a button that hands the cells
    // over. Until the owner presses anything else, that hand-over says the value was refused.
    m_rifiutoInSospeso = true;
    QTimer::singleShot(0, this, [this] {
        if (m_rifiutoInSospeso)
            qApp->installEventFilter(this);
    });
}

bool DBGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (m_rifiutoInSospeso && watched != this &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
        m_rifiutoInSospeso = false;
        qApp->removeEventFilter(this);
    }
    return QTableView::eventFilter(watched, event);
}

void DBGrid::leave(bool next)
{
    commitEdit();
    FuocoOltre(this, next);
}

// Tab at the last cell (Shift+Tab at the first), or on a list that selects whole rows.
bool DBGrid::atEdge(bool next) const
{
    if (selectionBehavior() == QAbstractItemView::SelectRows || !tabKeyNavigation())
        return true;
    const QModelIndex at = currentIndex();
    const int rows = m_model->rowCount();
    if (!at.isValid() || rows == 0)
        return true;
    const QHeaderView *h = horizontalHeader();
    int edge = -1; // the visible column at the end Tab goes towards
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(next ? h->count() - 1 - v : v);
        if (!isColumnHidden(c)) {
            edge = c;
            break;
        }
    }
    return at.column() == edge && at.row() == (next ? rows - 1 : 0);
}

bool DBGrid::focusNextPrevChild(bool next)
{
    // Only the keys of the grid and what lies in it: a form asking for the next control passes
    // through here from the grid's children as well.
    const QWidget *f = QApplication::focusWidget();
    if (f && (f == this || isAncestorOf(f)) && atEdge(next)) {
        leave(next);
        return true;
    }
    return QTableView::focusNextPrevChild(next);
}

void DBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab in the open cell: at the edge the grid is left, not gone round.
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    if ((next || hint == QAbstractItemDelegate::EditPreviousItem) && atEdge(next)) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        FuocoOltre(this, next);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    const bool invio = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (invio && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        editTriggers() == QAbstractItemView::NoEditTriggers && state() != EditingState &&
        currentIndex().isValid() && isSignalConnected(QMetaMethod::fromSignal(&QAbstractItemView::doubleClicked))) {
        event->accept();
        emit doubleClicked(currentIndex());
        return;
    }
    QTableView::keyPressEvent(event);
}

// A click looks at the table's file even where it moves nothing (the row already current): what
// another program wrote there is shown.
void DBGrid::mousePressEvent(QMouseEvent *event)
{
    if (db::Table *t = m_model->table()) {
        try {
            t->lookAtFile();
        } catch (const db::DbError &e) {
            emit writeFailed(e.message());
        }
    }
    QTableView::mousePressEvent(event);
}

void DBGrid::followCursor()
{
    const int r = m_model->currentRow();
    if (r < 0 || r >= m_model->rowCount())
        return;
    // A rebuilt model has no current cell: the row the cursor moved to keeps the column in use.
    const int c = currentIndex().isValid() ? currentIndex().column() : m_column;
    if (currentIndex().row() == r)
        return;
    const QModelIndex target = m_model->index(r, std::max(0, c));
    if (currentQuietly(target))
        return;
    m_syncing = true;
    setCurrentIndex(target);
    m_syncing = false;
}

QEvent::Type DBGrid::layoutEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool DBGrid::event(QEvent *event)
{
    if (event->type() == layoutEvent()) {
        m_layoutAsked = false;
        executeDelayedItemsLayout();
        return true;
    }
    return QTableView::event(event);
}

bool DBGrid::currentQuietly(const QModelIndex &target)
{
    // The view, told of a new current cell, lays the rebuilt grid out at once to find the cell's
    // place (and its headers theirs), work its next paint does anyway. The first row of a grid
    // scrolled to its top needs no scrolling: it becomes current and selected without the
    // signals, and the grid and its headers are painted again (no column to scroll to either:
    // the first, or every column in view). Only where nobody else follows the current cell, no
    // cell is being edited and no assistive technology listens.
    const auto *sel = dynamic_cast<const GridSelection *>(selectionModel());
    if (!sel || sel->listeners() != m_ownListeners || !isVisible() || state() != NoState ||
        (editTriggers() & CurrentChanged) || QAccessible::isActive() || target.row() != 0 ||
        verticalScrollBar()->value() != 0 || horizontalScrollBar()->value() != 0 ||
        (target.column() != 0 && horizontalScrollBar()->maximum() != 0))
        return false;
    {
        const QSignalBlocker quiet(selectionModel());
        selectionModel()->setCurrentIndex(target, selectionCommand(target, nullptr));
    }
    m_column = target.column();
    // The layout the view would have done now comes first in the next turn, before the paint, so
    // the list is painted once and laid out.
    if (!m_layoutAsked) {
        m_layoutAsked = true;
        QCoreApplication::postEvent(this, new QEvent(layoutEvent()), Qt::HighEventPriority);
    }
    setAttribute(Qt::WA_InputMethodEnabled, bool(target.flags() & Qt::ItemIsEditable));
    viewport()->update();
    verticalHeader()->viewport()->update();
    horizontalHeader()->viewport()->update();
    return true;
}

void DBGrid::rowChosen(const QModelIndex &current, const QModelIndex &previous)
{
    if (current.isValid())
        m_column = current.column();
    if (m_syncing || !current.isValid() || (previous.isValid() && previous.row() == current.row()))
        return;
    db::Table *t = m_model->table();
    if (!t || !t->active())
        return;
    const int from = m_model->currentRow();
    if (from < 0 || current.row() == from)
        return;
    try {
        m_model->gotoRow(current.row());
    } catch (const db::DbError &e) {
        emit writeFailed(e.message());
        followCursor();
    }
}

} // namespace plat
