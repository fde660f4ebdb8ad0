#pragma once

// What an archive's filter controls select, as values, and the typed filter and totals built
// from them. No widget here: the screens read their controls into a Selezione and tests build one
// directly.

#include "db/Filter.h"

#include <QString>

#include <optional>

namespace db {
class Table;
}

// The columns one kind of archive filters on; an empty name means the archive has no such control.
struct ColonneFiltro {
    db::Filter fissa;     // the member's own part, e.g. every row but the credit notes
    QString cliente;      // NUMCLI
    QString numero;       // NUMFAT or NUMERO
    QString suffisso;     // SUFFISSO
    QString nonFatturate; // NRIFPERBOL: rows not yet in a deferred invoice
    QString nonEvasi;     // PAGATO: quotes and orders not yet converted (the same check box)
    QString data = QStringLiteral("MYDATA");
    bool numeroTesto = false; // the number column is the supplier's own text, compared as typed
};

// The period choices of "Data", in the combo's order.
enum class Periodo { Qualsiasi = 0, AnnoCorrente = 1, MeseCorrente = 2, DalAl = 3 };

struct Selezione {
    qint64 cliente = -1; // the chosen customer's code; -1 none
    QString numero;      // the typed number, as typed
    Periodo periodo = Periodo::AnnoCorrente;
    QString anno;     // "yyyy" of the clock when shown
    QString mese;     // "mm"
    QString dal, al;  // "yyyymmdd" keys of the two bounds (Dal... Al...)
    std::optional<QString> suffisso; // none: "<Tutte>"; an empty text: the series with no suffix
    bool soloNonFatturate = false; // the member's "Solo non ..." box: not invoiced, or not converted
};

// The bounds of the period as "yyyymmdd" keys; false for "< Qualsiasi >".
bool ChiaviPeriodo(const Selezione &s, QString &da, QString &a);

// The filter of the archive. A typed number that is not a whole number selects no row.
db::Filter FiltroArchivio(const ColonneFiltro &colonne, const Selezione &s);

// Sums of the rows in view of `table` (its filter applies); the cursor does not move.
struct TotaliArchivio {
    double totale = 0, imposta = 0, utile = 0;
    double imponibile() const { return totale - imposta; }
};
TotaliArchivio SommaInVista(db::Table &table, bool conImposta = true);
