#pragma once

// Rows of customers, suppliers and their documents written straight into the tables, for the
// archive, statement and label tests.

#include "StartupFixture.h"
#include "db/Table.h"
#include "platform/DBGrid.h"

#include <QStringList>

#include <utility>
#include <vector>

using Celle = std::vector<std::pair<QString, QString>>;

inline void aggiungi(const QString &table, const Celle &cells)
{
    db::Table t(&FDB->Database, table);
    t.open();
    t.append();
    for (const auto &[column, value] : cells)
        t.fieldByName(column).setString(value);
    t.post();
}

// A document with its instalments: each (date, amount, paid); n = the number of instalments.
struct Rata {
    QString data;
    QString importo;
    bool pagata;
};
inline void documento(const QString &table, Celle cells, const std::vector<Rata> &rate = {})
{
    for (size_t k = 0; k < rate.size(); ++k) {
        const QString n = QString::number(k + 1);
        cells.push_back({"LRATA" + n, "True"});
        cells.push_back({"DRATA" + n, rate[k].data});
        cells.push_back({"PRATA" + n, rate[k].importo});
        cells.push_back({"SRATA" + n, rate[k].pagata ? "True" : "False"});
    }
    aggiungi(table, cells);
}

// The rows an archive grid shows: code, name, Dare, Avere, Saldo.
inline std::vector<QStringList> righeGriglia(const plat::DBGrid *g)
{
    std::vector<QStringList> r;
    for (int i = 0; i < g->cursorModel()->rowCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << g->cellText(i, c);
        r.push_back(cells);
    }
    return r;
}

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
