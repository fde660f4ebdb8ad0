#pragma once

// The lines of a document editor at 800 x 600 as a shop fills them: ordinary descriptions, then
// past the first screenful descriptions as long as a line holds (100 characters) and one of 50,
// and a price of nine digits on the last line, each line scanned by its barcode.

#include "GridFit.h"
#include "platform/DBGrid.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

struct RigaLunga {
    QString codedue, barcode, descrizione;
    double prezzo;
};

inline QString DescrizioneDi(int n)
{
    QString s;
    while (s.size() < n)
        s += QStringLiteral("LAMPADINA ALOGENA A TESTA SVASATA ATTACCO GU5.3 ");
    s.truncate(n - 1);
    return s + QStringLiteral("X");
}

// The articles the lines are scanned from: Ordinarie ordinary ones, then the long ones.
constexpr int Ordinarie = 30;
inline std::vector<RigaLunga> RigheLunghe()
{
    std::vector<RigaLunga> r;
    for (int i = 0; i < Ordinarie; ++i)
        r.push_back({QStringLiteral("VT%1").arg(i), QStringLiteral("80000000100%1").arg(10 + i),
                     QStringLiteral("VITE AUTOFILETTANTE TESTA SVASATA 4X%1").arg(20 + i), 0.35});
    r.push_back({QStringLiteral("LAMP100"), QStringLiteral("8000000020001"), DescrizioneDi(100), 12.5});
    r.push_back({QStringLiteral("LAMP50"), QStringLiteral("8000000020002"), DescrizioneDi(50), 9.9});
    r.push_back({QStringLiteral("GRU"), QStringLiteral("8000000020003"), QStringLiteral("GRU A TORRE AUTOMONTANTE"),
                 123456789.12});
    return r;
}

// The grid scrolled to its end by Ctrl+End: every caption whole, every column in view, every code
// and figure whole, a description cut only where the others keep no more than they need (an
// EAN-13 barcode in the grid's own type), and then whole when pointed at.
inline void RigheIntereAllaFine(plat::DBGrid *g, int descrizione, int barcode, int prezzo, int importo)
{
    ASSERT_TRUE(g->isVisible());
    QCoreApplication::processEvents();
    ASSERT_GT(g->model()->rowCount(), Ordinarie + 2);
    EXPECT_EQ(g->cellText(Ordinarie, descrizione), DescrizioneDi(100));
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_LT(g->rowAt(g->viewport()->height() - 1), Ordinarie) << "the long lines are past the first screenful";
    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_GE(g->rowAt(g->viewport()->height() - 1), Ordinarie + 2);
    TitoliInteri(g);
    EXPECT_LE(FineColonne(g), g->viewport()->width());
    EXPECT_LE(g->mapTo(g->window(), QPoint(g->width(), 0)).x(), g->window()->width());
    CelleIntere(g, {descrizione}, {{barcode, QStringLiteral("0000000000000")}});
    // The 50 characters read whole at 800 pixels, and the nine-digit price and amount too.
    EXPECT_LE(SpazioCella(g, Ordinarie + 1, descrizione), g->columnWidth(descrizione));
    EXPECT_EQ(g->cellText(Ordinarie + 2, prezzo), QStringLiteral("123.456.789,12"));
    EXPECT_EQ(g->cellText(Ordinarie + 2, importo), QStringLiteral("123.456.789,12"));
}
