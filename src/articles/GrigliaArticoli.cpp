#include "GrigliaArticoli.h"

#include "FiltriArticoli.h"
#include "platform/DBGrid.h"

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

std::vector<plat::GridColumn> ColonneArticolo(int barcode, int codice, int descrizione)
{
    return {ColonnaArticoli(QStringLiteral("BARCODE"), QStringLiteral("Barcode"), barcode),
            ColonnaArticoli(QStringLiteral("CODEDUE"), QStringLiteral("Codice"), codice),
            ColonnaArticoli(QStringLiteral("DESCRIZION"), QStringLiteral("Descrizione"), descrizione)};
}

void LarghezzeDaArchivio(plat::DBGrid *griglia)
{
    int c0 = 85, c1 = 85;
    LarghezzeArchivio(c0, c1);
    griglia->setColumnWidth(0, c0);
    griglia->setColumnWidth(1, c1);
}
