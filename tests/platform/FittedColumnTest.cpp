// The rule of a printed column for texts too wide for it: broken into lines no wider than the
// column, at blanks, after the marks of an address or before a dash, inside a word only when the
// word alone is too wide; nothing but the blanks at a break is left out, and a column of texts
// takes one size no smaller than 6 points before it breaks any.

#include "platform/FittedColumn.h"
#include "platform/RecordingCanvas.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(FittedColumn, ATextTooWideIsBrokenWholeIntoLinesOfTheColumn)
{
    RecordingCanvas c;
    c.setFont(CanvasFont{QStringLiteral("Arial"), 8, false, false, false, Qt::black});
    const int largo = c.textWidth(QStringLiteral("amministrazione.22@"));
    const struct {
        const char *testo;
        int larghezza;
        QStringList righe; // empty: only that they join to the text
    } casi[] = {
        {"Rossi Mario", 10000, {QStringLiteral("Rossi Mario")}},
        {"amministrazione.22@ferramenta-esposito.it",
         largo,
         {QStringLiteral("amministrazione.22@"), QStringLiteral("ferramenta-esposito.it")}},
        {"amministrazione.22@ferramenta-esposito-rossi-bianchi.it", largo, {}},
        {"Azienda Agricola dal nome lunghissimo che non entra",
         c.textWidth(QStringLiteral("Azienda Agricola dal")),
         {}},
        {"43741581411437415814114374158141143741581411", c.textWidth(QStringLiteral("4374158")), {}},
        {"Banca Popolare dell'Emilia Romagna/05387/12800", c.textWidth(QStringLiteral("Banca Popolare")), {}},
        {"- - -", c.textWidth(QStringLiteral("-")), {}},
    };
    for (const auto &k : casi) {
        SCOPED_TRACE(k.testo);
        const QString testo = QString::fromUtf8(k.testo);
        const QStringList righe = brokenLines(c, testo, k.larghezza);
        if (!k.righe.isEmpty()) {
            EXPECT_EQ(righe.join(QLatin1Char('|')).toStdString(),
                      k.righe.join(QLatin1Char('|')).toStdString());
        }
        for (const QString &r : righe) {
            EXPECT_FALSE(r.isEmpty());
            // A dash at a line's end would read as a word broken in two.
            if (r != QLatin1String("-")) {
                EXPECT_FALSE(r.endsWith(QLatin1Char('-'))) << r.toStdString();
            }
            EXPECT_LE(c.textWidth(r), k.larghezza) << r.toStdString();
        }
        EXPECT_EQ(righe.join(QString()).remove(QLatin1Char(' ')), QString(testo).remove(QLatin1Char(' ')));
    }
}

TEST(FittedColumn, ATextColumnTakesOneSizeDownToSixPointsThenMoreLines)
{
    RecordingCanvas c;
    c.setFont(CanvasFont{QStringLiteral("Arial"), 8, false, false, false, Qt::black});
    const QString corto = QStringLiteral("Rossi Mario");
    const QString lungo = QStringLiteral("Azienda Agricola dal nome lunghissimo che non entra nella colonna");
    // Room for the short name at 8 points and for about half the long one at 6.
    c.setFontSize(6);
    const int stanza = c.textWidth(lungo.left(lungo.size() / 2));
    c.setFontSize(8);
    FittedColumn nomi(0, stanza + 20, 10, FittedColumn::Kind::Text);
    nomi.fit(c, corto);
    EXPECT_EQ(nomi.points(c), 8);
    nomi.fit(c, lungo);
    EXPECT_EQ(nomi.points(c), 6);
    EXPECT_EQ(nomi.lines(c, corto).size(), 1);
    EXPECT_GE(nomi.lines(c, lungo).size(), 2);
    EXPECT_EQ(nomi.extraHeight(c, corto), 0);
    EXPECT_GT(nomi.extraHeight(c, lungo), 0);
    // Drawn: every line at 6 points, inside the column, one under the other from the row's line.
    nomi.left(c, 100, lungo);
    nomi.left(c, 300, corto);
    QString letto;
    int sotto = 0;
    for (const RecordedText &t : c.pages()[0].texts) {
        EXPECT_EQ(t.font.size, 6);
        EXPECT_GE(t.x, 10);
        EXPECT_LE(t.x + t.width, stanza + 10);
        if (t.text != corto) {
            EXPECT_GE(t.y, sotto);
            sotto = t.y + t.height;
            letto += t.text;
        }
    }
    EXPECT_EQ(letto.remove(QLatin1Char(' ')), QString(lungo).remove(QLatin1Char(' ')));
}

// A figure column takes one smaller size, never below 6 points, for the figures that fit at one;
// a figure that would need less leaves the column's size alone and takes further lines at it,
// broken after its group separators, each line whole inside the column.
TEST(FittedColumn, AFigureThatWouldNeedLessThanSixPointsTakesLinesAndLeavesTheColumnAlone)
{
    RecordingCanvas c;
    c.setFont(CanvasFont{QStringLiteral("Arial"), 9, false, false, false, Qt::black});
    const QString solito = QStringLiteral("45,00"), largo = QStringLiteral("123.456,78"),
                  assurdo = QStringLiteral("4.500.000.000.000.000,00");
    c.setFontSize(8);
    const int stanza = c.textWidth(largo); // the wide figure fits at 8 points
    c.setFontSize(9);
    FittedColumn cifre(0, stanza + 20);
    for (const QString &t : {solito, assurdo, largo, solito})
        cifre.fit(c, t);
    EXPECT_EQ(cifre.points(c), 8);
    EXPECT_EQ(cifre.lines(c, solito), QStringList{solito});
    EXPECT_EQ(cifre.lines(c, largo), QStringList{largo});
    const QStringList righe = cifre.lines(c, assurdo);
    EXPECT_GE(righe.size(), 2);
    EXPECT_EQ(righe.join(QString()), assurdo);
    EXPECT_GT(cifre.extraHeight(c, assurdo), 0);
    cifre.right(c, 0, assurdo);
    for (const RecordedText &t : c.pages()[0].texts) {
        EXPECT_EQ(t.font.size, 8) << t.text.toStdString();
        EXPECT_GE(t.x, 10) << t.text.toStdString();
        EXPECT_LE(t.x + t.width, stanza + 10) << t.text.toStdString();
    }
    // Alone, the absurd figure keeps the row's size.
    FittedColumn sola(0, stanza + 20);
    sola.fit(c, assurdo);
    EXPECT_EQ(sola.points(c), 9);
}

// Many figures, each sized from its characters and only the widest measured whole: the column
// takes the size the widest one needs, wherever it stands among them.
TEST(FittedColumn, TheWidestOfManyFiguresDecidesTheSize)
{
    RecordingCanvas c;
    c.setFont(CanvasFont{QStringLiteral("Arial"), 10, false, false, false, Qt::black});
    const QString largo = QStringLiteral("8.888.888,88");
    c.setFontSize(7);
    const int stanza = c.textWidth(largo);
    c.setFontSize(10);
    for (int posto : {0, 500, 1999}) {
        SCOPED_TRACE(posto);
        FittedColumn cifre(0, stanza + 20);
        for (int i = 0; i < 2000; ++i)
            cifre.fit(c, i == posto
                             ? largo
                             : QStringLiteral("%1,%2").arg(1000 + i).arg(i % 100, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(cifre.points(c), 7);
    }
}
