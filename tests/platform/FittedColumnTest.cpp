// The rule of a printed column for texts too wide for it: broken into lines no wider than the
// column, at blanks, after the marks of an address or before a dash, inside a word only when the
// word alone is too wide; nothing but the blanks at a break is left out, and a column of texts
// takes one size no smaller than 6 points before it breaks any.

#include "platform/FittedColumn.h"
#include "platform/RecordingCanvas.h"

#include "db/Dbf.h"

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

// A text given as the bytes of its pieces in the tables' code page takes the column to the size
// the same characters take, the code page's own letters (€, dashes, quotes, ellipsis, accented
// letters) included, wherever the widest stands.
TEST(FittedColumn, ATextGivenAsItsCodePageBytesTakesTheSizeOfItsCharacters)
{
    RecordingCanvas c;
    c.setFont(CanvasFont{QStringLiteral("Arial"), 9, false, false, false, Qt::black});
    const QByteArray corto = "Vite 4x40";
    const std::vector<QByteArray> larghi = {
        "\x80\x80\x80\x80 \x97\x97\x97\x97 \x85\x85\x85\x85", // € — …
        "\x93\x94\x91\x92\x96\x8C\x9C\x8A\x9A\x9F\x8E\x9E\x89\x99\x99\x99", // “ ” ‘ ’ – Œ œ Š š Ÿ Ž ž ‰ ™
        "Perch\xE9 l'\xE0\xE8\xEC\xF2\xF9 \xC6\xC6\xC6\xC6\xC6", // accented letters, Æ
    };
    for (const QByteArray &largo : larghi) {
        SCOPED_TRACE(largo.toStdString());
        const QString testo = db::fromCodepage(largo.constData(), int(largo.size()));
        c.setFontSize(7);
        const int stanza = c.textWidth(testo); // the wide text fits at 7 points, not at 8
        c.setFontSize(9);
        for (int posto : {0, 50, 99}) {
            FittedColumn caratteri(0, stanza + 20, 10, FittedColumn::Kind::Text),
                byte(0, stanza + 20, 10, FittedColumn::Kind::Text);
            for (int i = 0; i < 100; ++i) {
                const QByteArray t = i == posto ? largo : corto + QByteArray::number(i);
                caratteri.fit(c, db::fromCodepage(t.constData(), int(t.size())));
                // In two pieces, as a name and its second line are.
                const QByteArrayView pezzi[] = {QByteArrayView(t).first(t.size() / 2),
                                                QByteArrayView(t).sliced(t.size() / 2)};
                byte.fit(c, pezzi);
            }
            EXPECT_EQ(caratteri.points(c), 7);
            EXPECT_EQ(byte.points(c), 7) << posto;
        }
    }
}

// A column holds any text up to a number of characters only when the widest character of the
// code page, that many times, fits in it.
TEST(FittedColumn, AColumnHoldsAnyTextOnlyWhenTheWidestCharactersFit)
{
    RecordingCanvas c;
    c.setFont(CanvasFont{QStringLiteral("Arial"), 9, false, false, false, Qt::black});
    // The widest character of the code page (no control character, none of the five bytes it
    // leaves undefined), measured by the canvas.
    QString largo;
    int massimo = 0;
    for (int b = 0x20; b < 256; ++b) {
        if (b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            continue;
        const char ch = char(b);
        const QString s = db::fromCodepage(&ch, 1);
        if (c.textWidth(s.repeated(16)) > massimo) {
            massimo = c.textWidth(s.repeated(16));
            largo = s;
        }
    }
    for (const int n : {2, 5, 13, 40}) {
        SCOPED_TRACE(n);
        const int serve = c.textWidth(largo.repeated(n));
        FittedColumn giusta(0, serve * 100 / 97 + 22), stretta(0, serve + 20 - 1);
        EXPECT_TRUE(giusta.holdsAny(c, n));
        EXPECT_FALSE(stretta.holdsAny(c, n));
        // Held: n of the widest character are whole at the row's type.
        giusta.fit(c, largo.repeated(n));
        EXPECT_EQ(giusta.points(c), 9);
    }
}
