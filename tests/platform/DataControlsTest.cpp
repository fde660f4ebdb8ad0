// Data-aware controls bound to a cursor: typing edits the row, moving the cursor refreshes every
// control, cancel puts the shown values back, the grid follows the cursor.

#include "AltroProgramma.h"
#include "GridFit.h"
#include "Peers.h"
#include "TempFolder.h"
#include "platform/DBCheckBox.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/DBImage.h"
#include "platform/DBLookupCombo.h"
#include "platform/DBMemo.h"
#include "platform/FocusHighlight.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace plat;
using db::FieldType;

namespace {

// A picture of 8 by 4 pixels in one colour, encoded as a file would hold it. BMP keeps the colours
// exactly, so the tests can compare single pixels for equality after the bytes have gone through
// the table.
QByteArray bmpBytes(const QColor &color)
{
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return bytes;
}

// Hands the widget one key press per UTF-16 unit, with the text and no key code. The events go
// straight to the widget, so it needs neither the focus nor a visible window. A character beyond
// the basic plane would arrive as two halves, so a test that needs one whole sends its own event.
void type(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
    }
}

// Delivers the focus event alone: the widget reacts as if entered or left by Tab, but
// QApplication::focusWidget() does not change. It suits forms that are never shown; tests about
// where the focus goes use setFocus() and real key clicks instead.
void focus(QWidget *w, bool in)
{
    QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

// Each test gets its own folder with two tables: two suppliers, and two articles that refer to
// them by code. The articles differ in each column, so a control that failed to refresh would show
// the wrong row's value. The cursor t is what controls and grids are bound to; fornit is the list
// behind the lookup box.
class DataControls : public ::testing::Test {
  protected:
    // Also called by hand from the lookup test to start a case afresh, so it has to work in a
    // folder emptied of its files. The tables are created before the database is opened on the
    // folder, and the suppliers are filled in before the articles that name their codes.
    void SetUp() override
    {
        db::DbfFile::create(tmp.file(QStringLiteral("ARTICOLI.DBF")),
                            {{QStringLiteral("NOME"), FieldType::Character, 20, 0},
                             {QStringLiteral("PREZZO"), FieldType::Numeric, 10, 2},
                             {QStringLiteral("ATTIVO"), FieldType::Logical, 1, 0},
                             {QStringLiteral("NOTE"), FieldType::Memo, 10, 0},
                             {QStringLiteral("DATA"), FieldType::Date, 8, 0},
                             {QStringLiteral("PAGAMENTO"), FieldType::Character, 2, 0},
                             {QStringLiteral("FORNITORE"), FieldType::Numeric, 5, 0},
                             {QStringLiteral("LOGO"), FieldType::Binary, 10, 0}});
        db::DbfFile::create(tmp.file(QStringLiteral("FORNITOR.DBF")),
                            {{QStringLiteral("CODICE"), FieldType::Numeric, 5, 0},
                             {QStringLiteral("NOME"), FieldType::Character, 20, 0}});
        base = std::make_unique<db::Database>(tmp.path());
        base->open();
        fornit = std::make_unique<db::Table>(base.get(), QStringLiteral("FORNITOR"));
        fornit->open();
        for (auto [code, name] : {std::pair{1, "Alfa"}, std::pair{2, "Beta"}}) {
            fornit->append();
            fornit->fieldByName(QStringLiteral("CODICE")).setInteger(code);
            fornit->fieldByName(QStringLiteral("NOME")).setString(QString::fromLatin1(name));
            fornit->post();
        }
        t = std::make_unique<db::Table>(base.get(), QStringLiteral("ARTICOLI"));
        t->open();
        add(QStringLiteral("Vite"), 1.5, true, QStringLiteral("riga uno\r\nriga due"), QDate(2026, 3, 1),
            QStringLiteral("CO"), 1, bmpBytes(Qt::red));
        add(QStringLiteral("Bullone"), 2.25, false, QStringLiteral("solo"), QDate(2026, 4, 2),
            QStringLiteral("BO"), 2, {});
        // Adding leaves the cursor on the row added last; the tests start from the first, "Vite".
        t->first();
    }

    // Appends and posts one row, and so moves the cursor. With empty logo bytes the binary column
    // is not written at all, which gives a row without a picture.
    void add(const QString &name, double price, bool active, const QString &note, const QDate &date,
             const QString &pay, int supplier, const QByteArray &logo)
    {
        t->append();
        t->fieldByName(QStringLiteral("NOME")).setString(name);
        t->fieldByName(QStringLiteral("PREZZO")).setFloat(price);
        t->fieldByName(QStringLiteral("ATTIVO")).setBoolean(active);
        t->fieldByName(QStringLiteral("NOTE")).setString(note);
        t->fieldByName(QStringLiteral("DATA")).setDate(date);
        t->fieldByName(QStringLiteral("PAGAMENTO")).setString(pay);
        t->fieldByName(QStringLiteral("FORNITORE")).setInteger(supplier);
        if (!logo.isEmpty())
            t->fieldByName(QStringLiteral("LOGO")).setBytes(logo);
        t->post();
    }

    // Every kind of control on one form, bound to the cursor.
    struct Form {
        // Declared before the controls because members are initialised in order and each control
        // takes this widget as its parent. The parent also deletes them, so the pointers below own
        // nothing.
        QWidget w;
        DBEdit *nome = new DBEdit(QStringLiteral("dbnome"), &w);
        DBEdit *prezzo = new DBEdit(QStringLiteral("dbprezzo"), &w);
        DBEdit *data = new DBEdit(QStringLiteral("dbdata"), &w);
        DBMemo *note = new DBMemo(QStringLiteral("dbnote"), &w);
        DBCheckBox *attivo = new DBCheckBox(QStringLiteral("dbattivo"), QStringLiteral("Attivo"), &w);
        DBComboBox *pag = new DBComboBox(QStringLiteral("dbpagamento"), &w);
        DBLookupCombo *forn = new DBLookupCombo(QStringLiteral("dbfornitore"), &w);
        DBImage *logo = new DBImage(QStringLiteral("DBFoto"), &w);
    };

    // Binds the controls to the row the cursor is on and returns the form with its values already
    // shown. The tests hold the form in a local variable, so it goes before the fixture's tables
    // do.
    std::unique_ptr<Form> bind()
    {
        auto f = std::make_unique<Form>();
        f->nome->setDataSource(t.get(), QStringLiteral("NOME"));
        f->prezzo->setDataSource(t.get(), QStringLiteral("PREZZO"));
        f->data->setDataSource(t.get(), QStringLiteral("DATA"));
        f->note->setDataSource(t.get(), QStringLiteral("NOTE"));
        f->attivo->setDataSource(t.get(), QStringLiteral("ATTIVO"));
        // The first list is what the user reads, the second what the column stores, matched by
        // position: index 1 shows "Bonifico" and stores "BO". It is set before the data source, so
        // that the code of the current row can be turned into its label at once.
        f->pag->setItems({QStringLiteral("Contanti"), QStringLiteral("Bonifico")},
                         {QStringLiteral("CO"), QStringLiteral("BO")});
        f->pag->setDataSource(t.get(), QStringLiteral("PAGAMENTO"));
        f->forn->setLookup(fornit.get(), QStringLiteral("CODICE"), QStringLiteral("NOME"));
        f->forn->setDataSource(t.get(), QStringLiteral("FORNITORE"));
        f->logo->resize(40, 20);
        f->logo->setDataSource(t.get(), QStringLiteral("LOGO"));
        return f;
    }

    // What the form displays, as plain values, so that a single comparison covers the whole form.
    // A control added to Form is checked only if it gets a member here, a value in shown() and one
    // in both expected rows.
    struct Shown {
        QString nome, prezzo, data, note;
        bool attivo;
        QString pag, forn;
        bool logo;
        bool operator==(const Shown &) const = default;
    };

    // The values are matched to the members of Shown by position, so the order here has to follow
    // the declaration. A picture counts just as present or absent; its colours are checked
    // separately where they matter.
    static Shown shown(const Form &f)
    {
        return {f.nome->text(),        f.prezzo->text(),           f.data->text(),
                f.note->toPlainText(), f.attivo->isChecked(),      f.pag->currentText(),
                f.forn->currentText(), !f.logo->picture().isNull()};
    }

    // The row as displayed, not as stored: 1.5 appears with a decimal comma, the date with the day
    // first, the code "CO" as its label, supplier 1 as its name, and the CR LF in the note as the
    // single line feed a text widget uses.
    const Shown first{QStringLiteral("Vite"),
                      QStringLiteral("1,5"),
                      QStringLiteral("01/03/2026"),
                      QStringLiteral("riga uno\nriga due"),
                      true,
                      QStringLiteral("Contanti"),
                      QStringLiteral("Alfa"),
                      true};
    const Shown second{QStringLiteral("Bullone"),
                       QStringLiteral("2,25"),
                       QStringLiteral("02/04/2026"),
                       QStringLiteral("solo"),
                       false,
                       QStringLiteral("Bonifico"),
                       QStringLiteral("Beta"),
                       false};

    // Members are destroyed in reverse order: the tables first, then the database they were opened
    // on, and last the folder with the files.
    TempFolder tmp;
    std::unique_ptr<db::Database> base;
    std::unique_ptr<db::Table> fornit;
    std::unique_ptr<db::Table> t;
};

} // namespace

TEST_F(DataControls, MovingTheCursorRefreshesEveryBoundControl)
{
    auto f = bind();
    EXPECT_EQ(shown(*f), first);
    // The second row has no picture and an unchecked box, the first has both: going there and back
    // shows that the controls clear a value as well as set one.
    t->next();
    EXPECT_EQ(shown(*f), second);
    t->prior();
    EXPECT_EQ(shown(*f), first);
    EXPECT_EQ(f->logo->picture().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(f->w.findChild<DBEdit *>(QStringLiteral("dbnome")), f->nome);
}

TEST_F(DataControls, TypingPutsTheRowInEditAndPostWritesIt)
{
    auto f = bind();
    ASSERT_EQ(t->state(), db::Table::State::Browse);
    f->nome->selectAll();
    // The text is selected beforehand, so the first key replaces the old name. That key also moves
    // the cursor from Browse to Edit; no call to edit() is needed.
    type(f->nome, QStringLiteral("Rondella"));
    EXPECT_EQ(t->state(), db::Table::State::Edit);
    EXPECT_EQ(f->nome->text(), QStringLiteral("Rondella"));
    f->prezzo->selectAll();
    type(f->prezzo, QStringLiteral("3,75"));
    f->data->selectAll();
    type(f->data, QStringLiteral("5/6/2026"));
    f->note->selectAll();
    type(f->note, QStringLiteral("nuova"));
    f->attivo->click();
    // Qt emits activated when the user picks an entry, not when a program sets the index, so the
    // test emits it itself. Index 1 stands for "Bonifico" in one box and "Beta" in the other,
    // stored as BO and 2.
    emit f->pag->activated(1);
    emit f->forn->activated(1);
    t->post();

    // Another cursor on the file, and an outside reader, see what was typed.
    const peers::Result r = peers::python(QStringLiteral(R"(
import dbfread, sys
row = list(dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict', raw=False))[0]
print(row['NOME'], row['PREZZO'], row['DATA'], row['NOTE'], row['ATTIVO'], row['PAGAMENTO'], row['FORNITORE'])
)"),
                                          {tmp.file(QStringLiteral("ARTICOLI.DBF"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The row as a separate reader finds it on disk: "3,75" stored as 3.75, "5/6/2026" read as the
    // 5th of June, the check box turned from true to false by one click, and codes in place of the
    // labels.
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(),
              QStringLiteral("Rondella 3.75 2026-06-05 nuova False BO 2"));
}

TEST_F(DataControls, CancelRestoresTheShownValues)
{
    auto f = bind();
    f->nome->selectAll();
    type(f->nome, QStringLiteral("Altro"));
    f->note->selectAll();
    type(f->note, QStringLiteral("x"));
    f->attivo->click();
    emit f->pag->activated(1);
    EXPECT_EQ(t->state(), db::Table::State::Edit);
    // A single cancel on the cursor has to reach four kinds of control at once. The comparison
    // with the whole first row also catches a control that was not edited but changed along the
    // way.
    t->cancel();
    EXPECT_EQ(shown(*f), first);
}

TEST_F(DataControls, ANumberThatCannotBeReadIsRefused)
{
    auto f = bind();
    QString refused;
    QObject::connect(f->prezzo, &DBEdit::invalidValue, [&](const QString &s) { refused = s; });
    f->prezzo->selectAll();
    type(f->prezzo, QStringLiteral("12x"));
    // The text is judged when the box is left, not key by key, so "12x" can be typed. Emitting
    // editingFinished stands for leaving: the rejected text goes out with invalidValue, and the
    // box returns to the value the column still holds.
    emit f->prezzo->editingFinished();
    EXPECT_EQ(refused, QStringLiteral("12x"));
    EXPECT_EQ(f->prezzo->text(), QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(t->fieldByName(QStringLiteral("PREZZO")).asFloat(), 1.5);
}

// Such a character used to be written as "?", and a search for it then found the rows holding "?".
TEST_F(DataControls, ACharacterTheTablesCannotHoldIsRefusedAtEntry)
{
    // The function given here turns a message into a test failure. Each dialog the test does
    // expect is announced just before the action that raises it, and the check at the end covers
    // announced dialogs that never came.
    ScriptedDialogs dialogs([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    dialogs.install();
    auto f = bind();
    // A combo box has a line edit only while it is editable, and the test types into that line
    // edit further down.
    f->pag->setEditable(true);
    f->pag->setItems({QStringLiteral("Contanti"), QStringLiteral("Bonifico")},
                     {QStringLiteral("CO"), QStringLiteral("BO")});

    DBGrid grid(QStringLiteral("g1"));
    grid.setDataSource(t.get());
    grid.setColumns(
        {{QStringLiteral("NOME"), QStringLiteral("Articolo"), 120, Qt::AlignLeft, {}, false, {}, {}, false, {}}});
    dialogs.expectError(QStringLiteral("\"Ω\""));
    // The refusal comes before the row is touched: setData() reports false and the cursor stays in
    // Browse, so there is no edit left to post or cancel.
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(0, 0), QStringLiteral("Ωmega"), Qt::EditRole));
    EXPECT_EQ(t->state(), db::Table::State::Browse);

    // Typing starts after the four letters of "Vite". The "s" is accepted and makes "Vites" with
    // the cursor at 5; the refused character must then leave both the text and the cursor position
    // as they are.
    f->nome->setCursorPosition(4);
    dialogs.expectError(QStringLiteral("\"Ω\""));
    type(f->nome, QStringLiteral("sΩ"));
    EXPECT_EQ(f->nome->text(), QStringLiteral("Vites"));
    EXPECT_EQ(f->nome->cursorPosition(), 5);

    dialogs.expectError(QStringLiteral("\"\U0001F600\""));
    // The emoji takes two UTF-16 units, so it travels in one event, as pasted text does. The text
    // is refused as a whole: neither the "a" before it nor the "b" after it gets into the box.
    QKeyEvent paste(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("a\U0001F600b"));
    QApplication::sendEvent(f->nome, &paste);
    EXPECT_EQ(f->nome->text(), QStringLiteral("Vites"));

    f->note->moveCursor(QTextCursor::End);
    dialogs.expectError(QStringLiteral("\"Ω\""));
    type(f->note, QStringLiteral("xΩ"));
    EXPECT_EQ(f->note->toPlainText(), QStringLiteral("riga uno\nriga duex"));

    dialogs.expectError(QStringLiteral("\"Ω\""));
    f->pag->lineEdit()->end(false);
    type(f->pag->lineEdit(), QStringLiteral("Ω"));
    EXPECT_EQ(f->pag->currentText(), QStringLiteral("Contanti"));

    dialogs.checkAllUsed();
    // The accepted letters put the row in Edit, so there is something to write. The file is then
    // decoded strictly as cp1252, and it must hold the accepted text alone, with the line feed of
    // the memo stored as CR LF again.
    t->post();

    const peers::Result r = peers::python(QStringLiteral(R"(
import dbfread, sys
row = list(dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict'))[0]
print(repr(row['NOME']), repr(row['NOTE']), row['PAGAMENTO'])
)"),
                                          {tmp.file(QStringLiteral("ARTICOLI.DBF"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QStringLiteral("'Vites' 'riga uno\\r\\nriga duex' CO"));
}

TEST_F(DataControls, TypingIntoAnEmptyViewMakesANewRow)
{
    // A filter that lets no row through: the table still has its two rows, but the view is empty
    // and the box has nothing to show.
    t->setFilter(db::Filter::none());
    auto f = bind();
    EXPECT_EQ(f->nome->text(), QString());
    type(f->nome, QStringLiteral("Dado"));
    EXPECT_EQ(t->state(), db::Table::State::Insert);
    t->post();
    // Without the filter the count is 3, the two rows of the fixture and the new one. The key
    // typed into the empty view therefore added a row and did not overwrite a hidden one.
    t->clearFilter();
    EXPECT_EQ(t->recordCount(), 3);
}

TEST_F(DataControls, PictureIsStoredInTheBinaryColumn)
{
    auto f = bind();
    t->next();
    EXPECT_TRUE(f->logo->picture().isNull());
    // Bytes that are no picture are turned down before the row goes into Edit, so a failed load
    // leaves nothing to cancel.
    EXPECT_FALSE(f->logo->loadPicture(QByteArray("nessuna figura")));
    EXPECT_EQ(t->state(), db::Table::State::Browse);
    ASSERT_TRUE(f->logo->loadPicture(bmpBytes(Qt::blue)));
    t->post();
    // Leaving the row and coming back makes the control read the column again; otherwise the blue
    // could be just what it still held from the load.
    t->first();
    t->next();
    EXPECT_EQ(f->logo->picture().pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(DataControls, FieldsTakeTheirFocusColour)
{
    auto f = bind();
    // Taken before the first focus event, so that leaving the field can be checked against its
    // real colour and not an assumed white.
    const QColor window = f->nome->palette().color(QPalette::Base);
    focus(f->nome, true);
    EXPECT_EQ(f->nome->palette().color(QPalette::Base), QColor(255, 255, 128));
    focus(f->nome, false);
    EXPECT_EQ(f->nome->palette().color(QPalette::Base), window);

    // Installing again replaces the colour set earlier, and the control must take the new one at
    // its next focus. The check box is a child of the same form, yet it is given no colour, as the
    // last line of the test shows.
    FocusHighlight::installOnChildren(&f->w, FocusHighlight::CardColor); // a card
    focus(f->prezzo, true);
    EXPECT_EQ(f->prezzo->palette().color(QPalette::Base), QColor(217, 236, 255));
    focus(f->prezzo, false);
    FocusHighlight::install(f->note, FocusHighlight::ConfigColor);
    focus(f->note, true);
    EXPECT_EQ(f->note->palette().color(QPalette::Base), QColor(255, 255, 225));
    EXPECT_FALSE(FocusHighlight::colorOf(f->attivo).isValid());
}

TEST_F(DataControls, GridShowsCalculatedColumnsAndFollowsTheCursor)
{
    auto f = bind();
    DBGrid grid(QStringLiteral("g1"));
    grid.setDataSource(t.get());
    // Two columns read a field; the third has none and takes its text from a function of the row.
    // The red in it colours the caption, the pale red at its end the background of its cells.
    grid.setColumns({
        {QStringLiteral("NOME"), QStringLiteral("Articolo"), 120, Qt::AlignLeft, {}, false, {}, {}, false, {}},
        {QStringLiteral("PREZZO"), QStringLiteral("Prezzo"), 60, Qt::AlignRight, {}, false, {}, {}, false, {}},
        {{},
         QStringLiteral("Ivato"),
         60,
         Qt::AlignRight,
         [](db::Table &r) {
             // QString::number writes a point whatever the locale, hence "1.83" for 1.5 * 1.22,
             // where the box bound to the price shows a comma.
             return QString::number(r.fieldByName(QStringLiteral("PREZZO")).asFloat() * 1.22, 'f', 2);
         },
         true,
         QColor(Qt::red),
         {},
         false,
         QColor(255, 200, 200)},
    });
    // Called with the row and column being drawn, it sets a colour where it has one to give and
    // leaves the others untouched. Here that is the first column of active rows: green for "Vite",
    // nothing for "Bullone", while the third column keeps its own background.
    grid.setCellColors([](db::Table &r, int column, CellColors &c) {
        if (column == 0 && r.fieldByName(QStringLiteral("ATTIVO")).asBoolean())
            c.background = Qt::green;
    });
    ASSERT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.cellText(0, 2), QStringLiteral("1.83"));
    EXPECT_EQ(grid.cellText(1, 2), QStringLiteral("2.75"));
    EXPECT_EQ(grid.cellText(1, 0), QStringLiteral("Bullone"));
    EXPECT_EQ(grid.model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
    EXPECT_FALSE(grid.model()->index(1, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(grid.model()->index(1, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 200, 200));
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::red));
    EXPECT_EQ(t->recNo(), 1) << "reading the rows does not move the cursor";

    // Choosing a row moves the cursor and the controls; moving the cursor moves the grid.
    grid.setCurrentIndex(grid.model()->index(1, 0));
    EXPECT_EQ(shown(*f), second);
    t->first();
    EXPECT_EQ(grid.currentIndex().row(), 0);

    // Editing a cell writes the row; the calculated column follows; leaving the row posts it.
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(0, 1), QStringLiteral("10"), Qt::EditRole));
    EXPECT_EQ(t->state(), db::Table::State::Edit);
    EXPECT_EQ(grid.cellText(0, 2), QStringLiteral("12.20"));
    EXPECT_EQ(f->prezzo->text(), QStringLiteral("10"));
    // Moving to another row of the grid posts the pending edit before the cursor moves, hence
    // Browse on row 2. The calculated column has no field to write to, so its cells are not
    // editable.
    grid.setCurrentIndex(grid.model()->index(1, 0));
    EXPECT_EQ(t->state(), db::Table::State::Browse);
    EXPECT_EQ(t->recNo(), 2);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 2)) & Qt::ItemIsEditable);

    // A new range or filter is a new view.
    t->setFilter(db::Filter::eq(QStringLiteral("NOME"), QStringLiteral("Bullone")));
    ASSERT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.cellText(0, 0), QStringLiteral("Bullone"));
    // Another view of as many rows, the cursor again on the first: the grid shows its rows, and
    // its current row is the cursor's at once, before any event is handled.
    t->setFilter(db::Filter::eq(QStringLiteral("NOME"), QStringLiteral("Vite")));
    ASSERT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.cellText(0, 0), QStringLiteral("Vite"));
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(f->nome->text(), QStringLiteral("Vite"));
}

// A list on the screen, the cursor on its last row, then a new filter: the cursor's first row is
// current and selected at once, Down moves on from it, a form following the current cell is told
// of it, and a column shown through its own text still gives an editor its stored text.
TEST_F(DataControls, AShownListFollowsTheCursorIntoANewFilter)
{
    // A third row, so that the filter used below, which drops "Vite", still leaves two: "Bullone"
    // and "Chiodo".
    add(QStringLiteral("Chiodo"), 0.1, false, {}, QDate(2026, 5, 3), QStringLiteral("CO"), 1, {});
    for (const bool segue : {false, true}) {
        SCOPED_TRACE(segue ? "a form follows the current cell" : "the list alone");
        // The first pass leaves its filter on the shared cursor, and the second has to start from
        // all three rows again.
        t->clearFilter();
        DBGrid grid(QStringLiteral("g1"));
        grid.setReadOnly(true);
        grid.setRowSelect(true);
        grid.setDataSource(t.get());
        GridColumn nome, prezzo;
        nome.field = QStringLiteral("NOME");
        nome.caption = QStringLiteral("Articolo");
        nome.width = 120;
        prezzo.field = QStringLiteral("PREZZO");
        prezzo.caption = QStringLiteral("Prezzo");
        prezzo.text = [](db::Table &r) { return QStringLiteral("EUR ") + r.fieldByName(QStringLiteral("PREZZO")).asString(); };
        grid.setColumns({nome, prezzo});
        std::vector<int> detti;
        if (segue)
            QObject::connect(grid.selectionModel(), &QItemSelectionModel::currentChanged, &grid,
                             [&detti](const QModelIndex &c) { detti.push_back(c.row()); });
        grid.resize(300, 200);
        grid.show();
        QCoreApplication::processEvents();
        // Row 2 is the last of three and does not exist in the filtered view of two, so the grid
        // cannot keep its current row and has to take the cursor's.
        t->last();
        ASSERT_EQ(grid.currentIndex().row(), 2);
        // Forgets the changes caused by setting up and by going to the last row, so that what is
        // counted next comes from the filter alone: exactly one change, to row 0.
        detti.clear();
        t->setFilter(db::Filter::ne(QStringLiteral("NOME"), QStringLiteral("Vite")));
        ASSERT_EQ(grid.model()->rowCount(), 2);
        EXPECT_EQ(grid.currentIndex().row(), 0);
        EXPECT_TRUE(grid.selectionModel()->isRowSelected(0, {}));
        EXPECT_FALSE(grid.selectionModel()->isRowSelected(1, {}));
        EXPECT_EQ(detti, segue ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(grid.cellText(1, 1), QStringLiteral("EUR 0,1"));
        EXPECT_EQ(grid.model()->index(1, 1).data(Qt::EditRole).toString(), QStringLiteral("0,1"));
        // Lets work put off until the event loop run before the key is pressed. Down must then
        // start from row 0 and reach "Chiodo", not continue from the row that was current before
        // the filter.
        QCoreApplication::processEvents();
        QTest::keyClick(&grid, Qt::Key_Down);
        EXPECT_EQ(t->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Chiodo"));
        EXPECT_EQ(grid.currentIndex().row(), 1);
        EXPECT_TRUE(grid.selectionModel()->isRowSelected(1, {}));
        grid.hide();
    }
}

// Another program writes a price into the row the grid shows as current; a click on that same row
// looks at the file, as a click on any other row does, and the grid shows what the file holds.
TEST_F(DataControls, AClickOnTheRowAlreadyCurrentShowsWhatTheFileHoldsNow)
{
    DBGrid grid(QStringLiteral("g1"));
    grid.setDataSource(t.get());
    grid.setColumns({
        {QStringLiteral("NOME"), QStringLiteral("Articolo"), 120, Qt::AlignLeft, {}, false, {}, {}, false, {}},
        {QStringLiteral("PREZZO"), QStringLiteral("Prezzo"), 60, Qt::AlignRight, {}, false, {}, {}, false, {}},
    });
    grid.resize(300, 200);
    grid.show();
    // A click needs a grid that is laid out on the screen, as its position is taken from the
    // rectangle of a visible cell.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    t->first();
    ASSERT_EQ(grid.currentIndex().row(), 0);
    const QString before = grid.cellText(0, 1);
    {
        // The bytes are changed behind the cursor's back, so no signal tells the grid. The file
        // object lives in its own block: its end closes the file, and the new price is on disk
        // before the click.
        QFile f(tmp.file(QStringLiteral("ARTICOLI.DBF")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray head = f.read(12);
        // The length of the header is stored in two bytes, the low one first: 0x21 and 0x01 give
        // 33 + 256 = 289. The casts keep a byte above 127 from turning negative. The 1 added below
        // skips the deletion mark in front of the row, the 20 the width of NOME.
        const int headerLength = uint8_t(head[8]) | uint8_t(head[9]) << 8;
        ASSERT_TRUE(f.seek(headerLength + 1 + 20)); // the first row's PREZZO, after NOME
        // Exactly the 10 characters of the column, padded on the left, so that the neighbouring
        // fields keep their places.
        ASSERT_EQ(f.write("    777.00"), 10);
    }
    // Mouse events of an item view go to its viewport. The row is current already, so the click
    // changes no index, and a refresh tied to a change of row alone would not take place.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(0, 1)).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_NE(grid.cellText(0, 1), before);
    EXPECT_TRUE(grid.cellText(0, 1).startsWith(QStringLiteral("777"))) << grid.cellText(0, 1).toStdString();
    EXPECT_EQ(t->fieldByName(QStringLiteral("PREZZO")).asFloat(), 777);
}

TEST_F(DataControls, GridShowsTheNewRowWhileInserting)
{
    DBGrid grid(QStringLiteral("gvendita"));
    grid.setDataSource(t.get());
    grid.setColumns(
        {{QStringLiteral("NOME"), QStringLiteral("Articolo"), 120, Qt::AlignLeft, {}, false, {}, {}, false, {}}});
    // The new row is not in the file yet, but the grid gives it a line after the two stored ones
    // and makes it current.
    t->append();
    ASSERT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(grid.cellText(0, 0), QStringLiteral("Vite")) << "the other rows stay readable";
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(2, 0), QStringLiteral("Chiodo"), Qt::EditRole));
    EXPECT_EQ(grid.cellText(2, 0), QStringLiteral("Chiodo"));
    t->post();
    // Still 3: once posted, the row takes the place of the provisional line and is not listed a
    // second time. Appending and cancelling afterwards returns to the same count.
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.cellText(2, 0), QStringLiteral("Chiodo"));
    t->append();
    t->cancel(); // a cancelled new row never existed
    EXPECT_EQ(grid.model()->rowCount(), 3);
}

TEST_F(DataControls, AmountsShowTheirDisplayFormatOutsideTheField)
{
    auto f = bind();
    // The format is applied while the box is without the focus; inside it the plain value is shown
    // for editing. So 1.5 reads "1,50", then "1,5", then "1,50" again, and nothing is typed or
    // stored on the way.
    f->prezzo->setDisplayFormat([](const db::Field &v) { return QLocale().toString(v.asFloat(), 'f', 2); });
    EXPECT_EQ(f->prezzo->text(), QStringLiteral("1,50"));
    focus(f->prezzo, true);
    EXPECT_EQ(f->prezzo->text(), QStringLiteral("1,5"));
    focus(f->prezzo, false);
    EXPECT_EQ(f->prezzo->text(), QStringLiteral("1,50"));
}

TEST_F(DataControls, AGridHoldsNoCursorOnAClosedTable)
{
    DBGrid grid(QStringLiteral("g1"));
    grid.setDataSource(t.get());
    grid.setColumns(
        {{QStringLiteral("NOME"), QStringLiteral("Articolo"), 120, Qt::AlignLeft, {}, false, {}, {}, false, {}}});
    EXPECT_EQ(grid.cellText(1, 0), QStringLiteral("Bullone"));
    // Closing empties the grid and makes it let go of the file; a cursor of its own left open
    // would stop the packing. The grid stays bound to the table, so opening it again brings the
    // rows back without another setDataSource().
    t->close();
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_NO_THROW(base->packTable(QStringLiteral("ARTICOLI"))); // maintenance needs every cursor closed
    t->open();
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.cellText(1, 0), QStringLiteral("Bullone"));
}

// In a grid that selects whole rows (a list to browse) a column given less room than its caption
// takes the caption's width; a wider one keeps its width and a width of 0 still hides it. Such a
// grid draws its captions plain: highlighted, every caption would turn bold at the first row chosen
// and outgrow its column. A grid of cells (an editor's, sharing out its width) keeps its widths.
TEST_F(DataControls, ListGridCaptionsAreNeverCut)
{
    const auto colonna = [](const char *campo, const char *titolo, int larghezza) {
        GridColumn c;
        c.field = QLatin1String(campo);
        c.caption = QString::fromUtf8(titolo);
        c.width = larghezza;
        return c;
    };
    for (const bool righe : {false, true}) {
        SCOPED_TRACE(righe ? "row select" : "cell select");
        DBGrid grid(QStringLiteral("g1"));
        grid.setRowSelect(righe);
        EXPECT_EQ(grid.horizontalHeader()->highlightSections(), !righe);
        grid.setDataSource(t.get());
        // One column for each rule: 40 is too little for its caption, 150 is more than enough, and
        // 0 hides the column.
        grid.setColumns({colonna("NOME", "Imponibile Acquisti", 40), colonna("PREZZO", "Pr.", 150),
                         colonna("DATA", "Data di consegna prevista", 0)});
        grid.resize(600, 200);
        grid.show();
        // A row is chosen before the widths are looked at, since highlighting the captions is
        // something a selection sets off.
        grid.selectRow(1);
        QCoreApplication::processEvents();
        if (righe) {
            TitoliInteri(&grid);
            EXPECT_GT(grid.columnWidth(0), 40);
        } else {
            EXPECT_EQ(grid.columnWidth(0), 40);
        }
        EXPECT_EQ(grid.columnWidth(1), 150);
        EXPECT_TRUE(grid.isColumnHidden(2));
    }
}

// Tab and Ctrl+Tab leave a grid and a memo: a field before, the grid, the memo and a field after.
// In a grid of cells Tab walks the cells and leaves from the last one (Shift+Tab from the first);
// a list of whole rows lets Tab go at once; Ctrl+Tab leaves from any cell, from an open cell
// editor (its value kept) and from a control laid over a cell. Tab in a memo moves on and writes
// no tab character into the note.
TEST_F(DataControls, TabAndCtrlTabLeaveGridsAndMemos)
{
    QWidget form;
    auto *prima = new QLineEdit(&form);
    prima->setObjectName(QStringLiteral("prima"));
    auto *grid = new DBGrid(QStringLiteral("g1"), &form);
    auto *note = new DBMemo(QStringLiteral("note"), &form);
    auto *dopo = new QLineEdit(&form);
    dopo->setObjectName(QStringLiteral("dopo"));
    // A child of the viewport and not of the layout, so the grid is its ancestor but not its
    // direct parent. It stays hidden except in the cases that put the focus on it.
    auto *sopra = new QLineEdit(grid->viewport()); // what an editor lays over a cell
    sopra->setObjectName(QStringLiteral("sopra"));
    sopra->hide();
    auto *layout = new QVBoxLayout(&form);
    // The casts give the braced list a single element type, which the loop needs. The layout
    // stacks the widgets in the order they were created, the same order in which Tab goes through
    // them.
    for (QWidget *w : {static_cast<QWidget *>(prima), static_cast<QWidget *>(grid),
                       static_cast<QWidget *>(note), static_cast<QWidget *>(dopo)})
        layout->addWidget(w);
    grid->setDataSource(t.get());
    GridColumn nome, nascosta, prezzo;
    nome.field = QStringLiteral("NOME");
    nascosta.field = QStringLiteral("PAGAMENTO");
    nascosta.width = 0; // the last column in the grid is hidden: the one before is the last cell
    prezzo.field = QStringLiteral("PREZZO");
    grid->setColumns({nome, prezzo, nascosta});
    note->setDataSource(t.get(), QStringLiteral("NOTE"));
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Sends the key to whichever widget has the focus at that moment, such as an open cell editor,
    // and then lets the event loop carry out what follows from it.
    const auto tasto = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
        QCoreApplication::processEvents();
    };
    const auto cella = [&](int r, int c) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(r, c));
        QCoreApplication::processEvents();
    };

    // Tab walks the cells, then leaves from the last one.
    cella(0, 0);
    tasto(Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 1));
    tasto(Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 0));
    tasto(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    tasto(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), note) << "Tab from the last cell";
    cella(0, 0);
    // Qt reports Shift+Tab as a key of its own, Backtab, with the Shift modifier still set.
    tasto(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), prima) << "Shift+Tab from the first cell";

    // One way out of the grid: the cell to start from, whether its editor is open or the extra
    // control has the focus, the modifiers held, and the widget that must have the focus
    // afterwards.
    struct Caso {
        const char *nome;
        int riga, colonna;
        bool cellaAperta, sopraLaCella;
        Qt::KeyboardModifiers modificatori;
        QWidget *atteso;
    };
    const Caso casi[] = {
        {"Ctrl+Tab from a middle cell", 0, 1, false, false, Qt::ControlModifier, note},
        {"Ctrl+Shift+Tab from a middle cell", 1, 0, false, false, Qt::ControlModifier | Qt::ShiftModifier,
         prima},
        {"Ctrl+Tab from an open cell", 0, 0, true, false, Qt::ControlModifier, note},
        {"Tab from the open last cell", 1, 1, true, false, Qt::NoModifier, note},
        {"Ctrl+Tab from a control over a cell", 0, 0, false, true, Qt::ControlModifier, note},
        {"Ctrl+Shift+Tab from a control over a cell", 0, 0, false, true,
         Qt::ControlModifier | Qt::ShiftModifier, prima},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        cella(c.riga, c.colonna);
        if (c.cellaAperta) {
            // Opening the editor moves the focus into it, so the focus widget is the line edit to
            // type into. "77" is valid in the name and in the price alike and reads the same in
            // both, so one check serves either column.
            grid->edit(grid->currentIndex());
            QCoreApplication::processEvents();
            ASSERT_TRUE(grid->isEditing());
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            QTest::keyClicks(editor, QStringLiteral("77"));
        }
        if (c.sopraLaCella) {
            sopra->show();
            sopra->setFocus();
        }
        const Qt::Key k = c.modificatori & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab;
        tasto(k, c.modificatori);
        EXPECT_EQ(QApplication::focusWidget(), c.atteso);
        EXPECT_FALSE(grid->isEditing());
        if (c.cellaAperta) {
            EXPECT_EQ(grid->cellText(c.riga, c.colonna), QStringLiteral("77")) << "the value typed is kept";
            // Leaving the grid closes the editor and keeps its value, but the row is still being
            // edited. The cancel restores it, so that the next case starts from the stored values.
            t->cancel();
        }
        sopra->hide();
    }

    // A list of whole rows: Tab and Shift+Tab leave from any row.
    grid->setRowSelect(true);
    grid->setReadOnly(true);
    cella(0, 0);
    tasto(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), note);
    cella(1, 0);
    tasto(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), prima);

    // The memo: Tab moves on, Shift+Tab back, the note as it was.
    const QString testo = note->toPlainText();
    note->setFocus();
    tasto(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dopo);
    note->setFocus();
    tasto(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(note->toPlainText(), testo);
    EXPECT_FALSE(t->fieldByName(QStringLiteral("NOTE")).asString().contains(QLatin1Char('\t')));
}

// The supplier list of a bound lookup box, the box made and shown once: rows added, renamed or
// taken away after it was made, by another cursor of the program or by another program, and the
// list cursor closed and opened again as an editor does at each opening. The name typed, the open
// list and the text shown name the rows the table holds now.
TEST_F(DataControls, ALookupBoxFollowsTheRowsItsTableHoldsNow)
{
    // Who makes the change: a second cursor on the same database object, or a writer that goes to
    // the file directly, past the objects the form is bound to.
    enum class Chi { Programma, AltroProgramma };
    struct Caso {
        const char *nome;
        Chi chi;
        bool riapri;        // the list cursor closed and opened again, the lookup set again
        const char *cambio; // "add": a row 3 "Gamma"; "rename": row 2 "Beta" becomes "Gamma"
        double codice;      // the code "Gam" names then
    };
    const Caso casi[] = {
        {"added by another cursor", Chi::Programma, false, "add", 3},
        {"added by another cursor, the list opened again", Chi::Programma, true, "add", 3},
        {"renamed by another cursor", Chi::Programma, false, "rename", 2},
        {"added by another program", Chi::AltroProgramma, false, "add", 3},
        {"added by another program, the list opened again", Chi::AltroProgramma, true, "add", 3},
        {"renamed by another program", Chi::AltroProgramma, false, "rename", 2},
    };
    const QString dbf = tmp.file(QStringLiteral("FORNITOR.DBF"));
    bool primo = true;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // The first case uses the tables already made for the test. For each later one the files
        // are deleted and SetUp() builds them again, which is possible because the previous round
        // ended by releasing the form, the tables and the database.
        if (!std::exchange(primo, false)) { // fresh tables for each case
            for (const QString &file : QDir(tmp.path()).entryList(QDir::Files))
                QFile::remove(tmp.file(file));
            SetUp();
        }
        auto f = bind();
        f->w.show();
        t->next(); // Bullone, of supplier 2
        ASSERT_EQ(f->forn->currentText(), QStringLiteral("Beta"));
        const bool rinomina = QLatin1String(c.cambio) == QLatin1String("rename");
        if (c.chi == Chi::Programma) {
            db::Table altro(base.get(), QStringLiteral("FORNITOR"));
            altro.open();
            if (rinomina) {
                // The last supplier row is "Beta", code 2. Only its name changes, so the article
                // that refers to code 2 must end up showing "Gamma".
                altro.last();
                altro.edit();
            } else {
                altro.append();
                altro.fieldByName(QStringLiteral("CODICE")).setInteger(3);
            }
            altro.fieldByName(QStringLiteral("NOME")).setString(QStringLiteral("Gamma"));
            altro.post();
        } else if (rinomina) {
            // Rows are counted from 0 here, so 1 is the second supplier, the same row the other
            // branch reaches with last().
            altro::scrivi(dbf, altro::Scrittura{{{1, {{QStringLiteral("NOME"), QStringLiteral("'Gamma'")}}}}});
        } else {
            altro::scrivi(dbf, altro::Scrittura{{},
                                                0,
                                                1,
                                                {{QStringLiteral("CODICE"), QStringLiteral("3")},
                                                 {QStringLiteral("NOME"), QStringLiteral("'Gamma'")}}});
        }
        // The list cursor is closed and opened on the same table object and handed to the same box
        // again: the box must neither keep the old names nor lose the new one.
        if (c.riapri) {
            fornit->close();
            fornit->open();
            f->forn->setLookup(fornit.get(), QStringLiteral("CODICE"), QStringLiteral("NOME"));
        }
        QCoreApplication::processEvents();
        const QStringList attese = rinomina ? QStringList{QStringLiteral("Alfa"), QStringLiteral("Gamma")}
                                            : QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta"),
                                                          QStringLiteral("Gamma")};
        // The text shown, the open list, and the name typed.
        if (rinomina) {
            // Going to the first row and back makes the box look up the name for code 2 again, so
            // the text it shows comes from the renamed row.
            t->first();
            t->next();
            EXPECT_EQ(f->forn->currentText(), QStringLiteral("Gamma"));
        }
        // Alt+Down is the key that opens a combo box. The entries are read while the list is open,
        // because that is when the box has to show the rows the table holds now.
        QTest::keyClick(f->forn, Qt::Key_Down, Qt::AltModifier); // the list opened
        QStringList elenco;
        for (int i = 0; i < f->forn->count(); ++i)
            elenco << f->forn->itemText(i);
        f->forn->hidePopup();
        EXPECT_EQ(elenco, attese);
        f->forn->setFocus();
        // Showing the form does not make its window active for certain, so the focus event is also
        // sent directly before typing.
        focus(f->forn, true);
        // Three letters are enough to complete the name, as no other supplier begins with them.
        // The choice also writes the code into the article: 3 for the added row, 2 for the renamed
        // one.
        type(f->forn, QStringLiteral("Gam"));
        EXPECT_EQ(f->forn->currentText(), QStringLiteral("Gamma"));
        EXPECT_EQ(t->fieldByName(QStringLiteral("FORNITORE")).asFloat(), c.codice);
        t->cancel();
        // The form goes first, then the tables its controls are bound to, then the database, so
        // that nothing holds the files when the next round deletes them.
        f.reset();
        t.reset();
        fornit.reset();
        base.reset();
    }
}

// A lookup box is as wide as its widest name, as a combo fitted to its names is, before and after
// it is first shown, whichever of many names is widest (wide letters, many narrow letters, accents
// and the euro sign); and so is a second box made afresh on the same list, as an editor made again
// at each opening makes it.
TEST_F(DataControls, ALookupBoxIsAsWideAsItsWidestName)
{
    const QString casi[] = {QStringLiteral("MWMWMWMW MWMWMW SRL"), QStringLiteral("iliilliiliil illi il"),
                            QStringLiteral("ÀÈÉÌÒÙ ÀÈÉÌÒÙ € SNC")};
    for (const QString &largo : casi) {
        SCOPED_TRACE(largo.toStdString());
        // Sixty names with codes from 100 to 159, and the one under test at position 37. A box
        // that measured just the first or the last few names would miss it.
        for (int i = 0; i < 60; ++i) {
            fornit->append();
            fornit->fieldByName(QStringLiteral("CODICE")).setInteger(100 + i);
            fornit->fieldByName(QStringLiteral("NOME"))
                .setString(i == 37 ? largo : QStringLiteral("FORNITORE NUMERO %1").arg(i));
            fornit->post();
        }
        QWidget w;
        auto *col = new QVBoxLayout(&w);
        auto *box = new DBLookupCombo(QStringLiteral("dbfornitore"), &w);
        box->setLookup(fornit.get(), QStringLiteral("CODICE"), QStringLiteral("NOME"));
        // An ordinary combo box with the same font and the same entries serves as the measure, so
        // no width in pixels is written down that would depend on the fonts of the machine.
        auto *atteso = new QComboBox(&w);
        atteso->setFont(box->font());
        for (int i = 0; i < box->count(); ++i)
            atteso->addItem(box->itemText(i));
        ASSERT_GE(box->findText(largo), 0);
        EXPECT_EQ(box->sizeHint(), atteso->sizeHint());
        EXPECT_EQ(box->minimumSizeHint(), atteso->minimumSizeHint());
        col->addWidget(box);
        col->addWidget(atteso);
        w.show();
        // Showing a widget can change its style and font metrics, so the hints are compared once
        // more; a width worked out before the box was shown must not go stale.
        EXPECT_EQ(box->sizeHint(), atteso->sizeHint());
        EXPECT_EQ(box->minimumSizeHint(), atteso->minimumSizeHint());
        EXPECT_GE(box->width(), box->minimumSizeHint().width());

        // Built while the first box is still alive on the same list, so a width remembered from
        // that one has to hold for this one too.
        auto *nuovo = new DBLookupCombo(QStringLiteral("dbfornitore2"), &w);
        nuovo->setLookup(fornit.get(), QStringLiteral("CODICE"), QStringLiteral("NOME"));
        col->addWidget(nuovo);
        nuovo->show();
        EXPECT_EQ(nuovo->sizeHint(), atteso->sizeHint());
        EXPECT_EQ(nuovo->minimumSizeHint(), atteso->minimumSizeHint());
        // In a larger type, the width of that type.
        QFont grande = box->font();
        // Six points more on the same names must give a wider hint. A width remembered for the
        // list alone, without regard to the font, would fail here even though the box in the usual
        // size is right.
        grande.setPointSize(grande.pointSize() + 6);
        auto *grandeBox = new DBLookupCombo(QStringLiteral("dbfornitore3"), &w);
        grandeBox->setFont(grande);
        grandeBox->setLookup(fornit.get(), QStringLiteral("CODICE"), QStringLiteral("NOME"));
        auto *grandeAtteso = new QComboBox(&w);
        grandeAtteso->setFont(grande);
        for (int i = 0; i < box->count(); ++i)
            grandeAtteso->addItem(box->itemText(i));
        col->addWidget(grandeBox);
        col->addWidget(grandeAtteso);
        grandeBox->show();
        grandeAtteso->show();
        EXPECT_GT(grandeBox->sizeHint().width(), box->sizeHint().width());
        EXPECT_EQ(grandeBox->sizeHint(), grandeAtteso->sizeHint());
        w.hide();
        // The lookup boxes are deleted by hand, which also takes them out of their parent, so that
        // none is still attached to the supplier list while its rows are removed below.
        delete grandeBox;
        delete nuovo;
        delete box;
        // Removes the sixty names and keeps the two suppliers of the fixture, so the next name is
        // measured among the same others. The cursor is advanced just for rows that stay: the loop
        // relies on deleteRecord() leaving it on a row not yet looked at.
        for (fornit->first(); !fornit->eof();)
            if (fornit->fieldByName(QStringLiteral("CODICE")).asInteger() >= 100)
                fornit->deleteRecord();
            else
                fornit->next();
    }
}
