/*
 * Walks a table from first to last row to rebuild a pick list, leaving a caller's cursor at the
 * end; article codes sit in a vector parallel to the entries.
 */
#include "sales/editor/ElenchiVendita.h"

#include "sales/editor/RigaArticolo.h"
#include "db/Table.h"

#include <QComboBox>
#include <QStringList>

#include <algorithm>

void RiempiElencoArticoli(QComboBox *c, db::Table &t, const char *colonna, std::vector<int> &codici)
{
    c->clear();
    codici.clear();
    QStringList voci;
    for (t.first(); !t.eof(); t.next()) {
        voci << t.fieldByName(colonna).asString();
        codici.push_back(CodiceArticolo(t));
    }
    c->addItems(voci);
    // Adding items to an empty combo selects the first one, so the choice is cleared afterwards.
    c->setCurrentIndex(-1);
}

void RiempiElencoCategorie(QComboBox *c, db::Table &categorie)
{
    const QString scelta = c->currentText();
    c->clear();
    c->addItem(QString(), -1);
    if (!categorie.active())
        categorie.open();
    for (categorie.first(); !categorie.eof(); categorie.next())
        c->addItem(categorie.fieldByName("NOME").asString(), categorie.fieldByName("NUMREG").asInteger());
    // A category no longer listed gives -1, raised to 0: the empty entry.
    c->setCurrentIndex(std::max(0, c->findText(scelta)));
}

QStringList ElencoSuffissi(db::Database &db)
{
    QStringList suffissi{QString()};
    db::Table s(&db, QStringLiteral("SUFFISSI"), QStringLiteral("SUFFISSO"));
    s.open();
    for (s.first(); !s.eof(); s.next())
        suffissi << s.fieldByName("SUFFISSO").asString();
    return suffissi;
}
