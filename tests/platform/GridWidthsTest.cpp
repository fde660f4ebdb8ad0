// A list that fits its width, sized on every row it holds: a long name or a nine-digit amount far
// past the first screenful reads whole as the owner scrolls to it; figures stay in view and whole
// however long a name is; a name that cannot be whole even in the smallest type ends in "…" and
// shows whole when pointed at, and only that one.

#include "GridFit.h"
#include "TempFolder.h"
#include "db/Dbf.h"
#include "db/Table.h"
#include "platform/DBGrid.h"
#include "platform/WholeFigureDelegate.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace plat;
using db::FieldType;

namespace {

const int Righe = 300;

struct Caso {
    const char *caso;
    int riga;       // the row holding the long name
    QString nome;   // that name
    bool intero;    // whole in the smallest type at the grid's width
};

class GridWidths : public ::testing::Test {
  protected:
    void riempi(const Caso &k)
    {
        db::DbfFile::create(tmp.file(QStringLiteral("ELENCO.DBF")),
                            {{QStringLiteral("CODICE"), FieldType::Character, 6, 0},
                             {QStringLiteral("NOME"), FieldType::Character, 100, 0},
                             {QStringLiteral("IMPORTO"), FieldType::Numeric, 15, 2}});
        base = std::make_unique<db::Database>(tmp.path());
        base->open();
        t = std::make_unique<db::Table>(base.get(), QStringLiteral("ELENCO"));
        t->open();
        for (int i = 0; i < Righe; ++i) {
            t->append();
            t->fieldByName("CODICE").setString(QString::number(i + 1));
            t->fieldByName("NOME").setString(i == k.riga ? k.nome : QStringLiteral("Rossi Mario"));
            // A nine-digit amount on the last row only.
            t->fieldByName("IMPORTO").setFloat(i == Righe - 1 ? 123456789.12 : 12.5);
            t->post();
        }
        t->first();
    }

    static std::vector<GridColumn> colonne()
    {
        GridColumn codice, nome, importo;
        codice.field = QStringLiteral("CODICE");
        codice.caption = QStringLiteral("Cod.");
        codice.width = 40;
        nome.field = QStringLiteral("NOME");
        nome.caption = QStringLiteral("Nome");
        nome.width = 100;
        nome.name = true;
        importo.field = QStringLiteral("IMPORTO");
        importo.caption = QStringLiteral("Importo");
        importo.width = 50;
        importo.align = Qt::AlignRight | Qt::AlignVCenter;
        return {codice, nome, importo};
    }

    // The list as a screen shows it: whole rows chosen, on the table, 330 x 300.
    void mostra(DBGrid &g)
    {
        g.setReadOnly(true);
        g.setRowSelect(true);
        g.setDataSource(t.get());
        g.setColumns(colonne());
        g.resize(330, 300);
        g.show();
    }

    TempFolder tmp;
    std::unique_ptr<db::Database> base;
    std::unique_ptr<db::Table> t;
};

// The text the grid shows as a tooltip on a cell, empty when it shows none.
QString suggerimento(DBGrid &g, int riga, int colonna)
{
    QToolTip::hideText();
    QCoreApplication::processEvents();
    const QModelIndex i = g.model()->index(riga, colonna);
    const QRect r = g.visualRect(i);
    QHelpEvent e(QEvent::ToolTip, r.center(), g.viewport()->mapToGlobal(r.center()));
    QStyleOptionViewItem o;
    o.initFrom(&g);
    const bool mostrato = g.itemDelegateForIndex(i)->helpEvent(&e, &g, o, i);
    return mostrato && QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

TEST_F(GridWidths, EveryRowOfTheListReadsWholeAndFiguresStayInView)
{
    const QString lampadina = QStringLiteral("LAMPADINA A TESTA SVASATA ALOGENA 12V");
    QString lunghissimo = QStringLiteral("LAMPADINA A TESTA SVASATA ALOGENA ");
    while (lunghissimo.size() < 100)
        lunghissimo += QStringLiteral("ATTACCO GU5.3 ");
    lunghissimo.truncate(100);
    const Caso casi[] = {
        {"a name past the first screenful", 250, lampadina, true},
        {"a hundred characters", 280, lunghissimo, false},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.caso);
        riempi(k);
        DBGrid g(QStringLiteral("g1"));
        mostra(g);
        QCoreApplication::processEvents();
        ASSERT_EQ(g.model()->rowCount(), Righe);
        ASSERT_LT(g.rowAt(g.viewport()->height() - 1), k.riga) << "the long name starts out of view";
        g.scrollToBottom();
        QCoreApplication::processEvents();
        // Every column in view, every caption whole.
        EXPECT_LE(FineColonne(&g), g.viewport()->width());
        TitoliInteri(&g);
        for (int r = 0; r < Righe; ++r)
            for (int c = 0; c < 3; ++c) {
                const bool tagliato = SpazioCella(&g, r, c) > g.columnWidth(c);
                const bool atteso = !k.intero && r == k.riga && c == 1;
                EXPECT_EQ(tagliato, atteso) << r << ", " << c << ": " << g.cellText(r, c).toStdString();
            }
        // The cut name shows whole when pointed at; a whole one has no tooltip.
        EXPECT_EQ(suggerimento(g, k.riga, 1), k.intero ? QString() : k.nome);
        EXPECT_EQ(suggerimento(g, 0, 1), QString());
        EXPECT_EQ(g.cellText(Righe - 1, 2), QStringLiteral("123456789,12"));
        g.hide();
        t.reset();
        base.reset();
        QFile::remove(tmp.file(QStringLiteral("ELENCO.DBF")));
    }
}

// A grid that keeps its own widths (the cash journal's) with a figure column drawn whole in a
// smaller type: a text too wide even in the smallest type ends in "…" and shows whole when
// pointed at; one that fits shows no tooltip.
TEST_F(GridWidths, AFigureCutEvenInTheSmallestTypeShowsWholeWhenPointedAt)
{
    riempi({"", 0, QStringLiteral("Rossi Mario"), true});
    DBGrid g(QStringLiteral("g1"));
    g.setReadOnly(true);
    g.setDataSource(t.get());
    std::vector<GridColumn> c = colonne();
    c[1].name = false;
    g.setColumns(c);
    g.setItemDelegateForColumn(2, new WholeFigureDelegate(&g));
    g.setColumnWidth(2, 30);
    g.resize(400, 300);
    g.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(suggerimento(g, Righe - 1, 2), QStringLiteral("123456789,12"));
    EXPECT_EQ(suggerimento(g, 0, 2), QString());
    g.setColumnWidth(2, 200);
    EXPECT_EQ(suggerimento(g, Righe - 1, 2), QString());
}

// Each new set of rows is measured again: a longer name another filter brings in reads whole,
// in a list no longer than a screenful and in one that scrolls, past its first screenful too.
TEST_F(GridWidths, ALongerNameAnotherFilterBringsInReadsWhole)
{
    const QString lungo = QStringLiteral("LAMPADINA A TESTA SVASATA ALOGENA 12V");
    riempi({"", 250, lungo, true});
    DBGrid g(QStringLiteral("g1"));
    mostra(g);
    const db::Filter soloCorti = db::Filter::eq(QStringLiteral("NOME"), QStringLiteral("Rossi Mario"));
    const struct {
        const char *caso;
        db::Filter filtro; // none: every row
        int righe;
    } passi[] = {
        {"the short names alone", soloCorti, Righe - 1},
        {"the long name's row alone", db::Filter::eq(QStringLiteral("CODICE"), QStringLiteral("251")), 1},
        {"the short names again", soloCorti, Righe - 1},
        {"every row, the long name past the first screenful", {}, Righe},
    };
    for (const auto &p : passi) {
        SCOPED_TRACE(p.caso);
        if (p.filtro.isEmpty())
            t->clearFilter();
        else
            t->setFilter(p.filtro);
        QCoreApplication::processEvents();
        ASSERT_EQ(g.model()->rowCount(), p.righe);
        bool visto = false;
        for (int r = 0; r < p.righe; ++r)
            for (int c = 0; c < 3; ++c) {
                visto = visto || g.cellText(r, c) == lungo;
                EXPECT_LE(SpazioCella(&g, r, c), g.columnWidth(c)) << r << ", " << c << ": " << g.cellText(r, c).toStdString();
            }
        EXPECT_EQ(visto, p.righe != Righe - 1);
        EXPECT_LE(FineColonne(&g), g.viewport()->width());
    }
}

// The widest rows found on a list stand only while its rows hold the same bytes: an amount made
// longer far past the first screenful, by another cursor, reads whole when the same rows come
// back (a filter taken off); the same rows unchanged keep their widths.
TEST_F(GridWidths, ARowMadeLongerOnTheSameRowsIsMeasuredAgain)
{
    riempi({"", 0, QStringLiteral("Rossi Mario"), true});
    t->last(); // short amounts on every row
    t->edit();
    t->fieldByName("IMPORTO").setFloat(12.5);
    t->post();
    t->first();
    DBGrid g(QStringLiteral("g1"));
    mostra(g);
    const db::Filter tutte = db::Filter::gt(QStringLiteral("IMPORTO"), 0);
    t->setFilter(tutte);
    QCoreApplication::processEvents();
    const int prima = g.columnWidth(2);
    // The same rows again, unchanged: the same widths.
    t->clearFilter();
    QCoreApplication::processEvents();
    EXPECT_EQ(g.columnWidth(2), prima);
    t->setFilter(tutte);
    QCoreApplication::processEvents();
    const QString lungo = QStringLiteral("LAMPADINA A TESTA SVASATA ALOGENA 12V");
    {
        db::Table altro(base.get(), QStringLiteral("ELENCO"));
        altro.open();
        ASSERT_TRUE(altro.locate(QStringLiteral("CODICE"), QStringLiteral("201")));
        altro.edit();
        altro.fieldByName("IMPORTO").setFloat(987654321012.5);
        altro.fieldByName("NOME").setString(lungo);
        altro.post();
    }
    t->clearFilter();
    QCoreApplication::processEvents();
    ASSERT_EQ(g.model()->rowCount(), Righe);
    ASSERT_EQ(g.cellText(200, 2), QStringLiteral("987654321012,5"));
    EXPECT_GT(g.columnWidth(2), prima);
    for (const int c : {0, 2})
        EXPECT_LE(SpazioCella(&g, 200, c), g.columnWidth(c)) << c << ": " << g.cellText(200, c).toStdString();
    EXPECT_EQ(g.cellText(200, 1), lungo);
    EXPECT_LE(FineColonne(&g), g.viewport()->width());
}
