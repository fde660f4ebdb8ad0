#pragma once

// The commissions of an agent: the sales headers credited to the agent (NUMAGE) in a period, their
// totals with credit notes subtracting, and the commission statement, which prints exactly those
// documents (credit notes with a minus sign) and totals what it prints.

#include <QString>

#include <vector>

namespace db {
class Database;
}
namespace plat {
class Canvas;
}

struct DocumentoAgente {
    int numreg = 0;
    double numfat = 0;
    QString tipo, cliente, datafat, mydata;
    double imponibile = 0, imposta = 0, totale = 0, provvigio = 0;
    bool nota() const { return tipo == QLatin1String("N"); }
    // The amounts as they count: a credit note's negated.
    double segno() const { return nota() ? -1.0 : 1.0; }
};

struct TotaliProvvigioni {
    double totale = 0, imposta = 0, provvigioni = 0;
    double imponibile() const { return totale - imposta; }
};

// The documents of VENDITE whose NUMAGE is `numage`, in NUMAGE order (record order), whose MYDATA
// lies in da..a (texts, both ends included); every date when da and a are both empty.
std::vector<DocumentoAgente> DocumentiAgente(db::Database &db, int numage, const QString &da,
                                             const QString &a);
TotaliProvvigioni TotaleProvvigioni(const std::vector<DocumentoAgente> &documenti);

struct StatementProvvigioni {
    QString ragione, ragion2;
    QString periodo; // "dal 01/01/2026 al 31/12/2026", or empty for any date
    QString agente;
    bool completa = false; // each document's lines under it
    std::vector<DocumentoAgente> documenti;
};
// Draws the statement; DbError goes to the caller.
void StampaProvvigioni(plat::Canvas &canvas, db::Database &db, const StatementProvvigioni &s);
