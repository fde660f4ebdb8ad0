#pragma once

// The history of one article: every document line that moved it, gathered into the scratch
// tables TABLE1 (the lines) and TABLE2 (the list shown, completed from the document headers),
// with the average purchase and sale prices.

#include "db/Filter.h"

#include <QString>

namespace db {
class Database;
}

struct RichiestaStorico {
    int codice = 0;          // the article's CODICE
    int numCli = 0;          // counterpart to keep to; 0 every one
    bool isVendita = true;   // with a counterpart: its sales (true) or its purchases
    bool preventivi = false; // quotes move the stock ("Preventivi scaricano il magazzino")
};

struct MedieStorico {
    double acquisto = 0; // average net purchase price; 0 when nothing to average
    double vendita = 0;
};

// Empties TABLE1 and TABLE2 and fills them; the averages cover every period. Throws db::DbError.
MedieStorico RicostruisciStorico(db::Database &db, const RichiestaStorico &r);

enum class PeriodoStorico { Qualsiasi, AnnoCorrente, MeseCorrente, DalAl };

// The filter on TABLE2 for the side and the period: years and months as "yyyy" and "mm", the
// bounds as "yyyymmdd" keys.
db::Filter FiltroStorico(bool vendite, PeriodoStorico periodo, const QString &anno, const QString &mese,
                         const QString &dal = {}, const QString &al = {});

// The total of the quantities as the history shows it: two decimals when it has a fraction.
QString TotaleStorico(double somma);
