/*
 * Builds the parts the article lists have in common, namely the table, the grid, its opening
 * columns and the note and photo controls, with the table and widgets created under the parent
 * passed in.
 */
#include "GrigliaArticoli.h"

#include "FiltriArticoli.h"
#include "platform/DBGrid.h"
#include "platform/DBImage.h"
#include "platform/DBMemo.h"

#include <QStyle>

#include <algorithm>

db::Table *ArticoliPerDescrizione(db::Database *db, QObject *parent)
{
    return new db::Table(db, QStringLiteral("ARTICOLI"), QStringLiteral("DESCRIZION"), parent);
}

plat::DBGrid *GrigliaArticoli(const QString &nome, QWidget *parent)
{
    auto *g = new plat::DBGrid(nome, parent);
    g->setReadOnly(true);
    g->setRowSelect(true);
    return g;
}

plat::GridColumn ColonnaArticoli(const QString &campo, const QString &titolo, int larghezza, bool numero)
{
    plat::GridColumn c;
    c.field = campo;
    c.caption = titolo;
    c.width = larghezza;
    c.readOnly = true;
    if (numero)
        c.align = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

std::vector<plat::GridColumn> ColonneArticolo(int peso, int barcode, int codice)
{
    // Widths below 1 are raised to 1, so a caller may pass 0.
    std::vector<plat::GridColumn> c = {
        ColonnaArticoli(QStringLiteral("BARCODE"), QStringLiteral("Barcode"), std::max(1, barcode)),
        ColonnaArticoli(QStringLiteral("CODEDUE"), QStringLiteral("Codice"), std::max(1, codice)),
        ColonnaArticoli(QStringLiteral("DESCRIZION"), QStringLiteral("Descrizione"), peso)};
    // The indexes follow the order of the list above: 0 is the barcode, 2 the description.
    c[0].sample = QStringLiteral("0000000000000"); // an EAN-13
    c[2].name = true;
    return c;
}

int LarghezzaBarcode(const QWidget *griglia)
{
    const QFontMetrics fm = griglia->fontMetrics();
    // Digits can differ in width in some fonts, so the widest one is taken for all 13.
    int cifra = 0;
    for (char c = '0'; c <= '9'; ++c)
        cifra = std::max(cifra, fm.horizontalAdvance(QLatin1Char(c)));
    // The cell's text margin on either side, as the item view lays it out, and the grid line.
    const int margine = griglia->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, griglia) + 1;
    // With digits 7 wide and a margine of 3 this gives 91 + 6 + 2 = 99 pixels.
    return 13 * cifra + 2 * margine + 2;
}

NoteFotoArticolo NoteEFotoArticolo(db::Table *articoli, int lato, QWidget *parent)
{
    auto *note = new plat::DBMemo(QStringLiteral("DBNote"), parent);
    note->setDataSource(articoli, QStringLiteral("NOTE"));
    note->setReadOnly(true);
    auto *foto = new plat::DBImage(QStringLiteral("DBFoto"), parent);
    foto->setDataSource(articoli, QStringLiteral("FOTO"));
    foto->setReadOnly(true);
    foto->setFixedSize(lato, lato);
    // The struct only carries the two pointers; the controls belong to parent.
    return {note, foto};
}
