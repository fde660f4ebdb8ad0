#pragma once

// The cash journal of a period, rebuilt into the work table PRIMANOT from what the archives say
// was collected and paid and from the four manual journals BANK0..BANK3.
//
// Accounts: 0 cash, 1 bank, 2 the journal BANK2 (no screen), 3 other. Documents reach only
// accounts 0 and 1, by their ISBANCA flag. Money direction: sales in, purchases out; every paid
// instalment of a credit note is out and every collected instalment of a return is in.

#include <QString>

namespace db {
class Database;
}

// Keys of the two summary rows: they sort before and after every date.
inline constexpr const char *MyDataRiporto = "10000000";
inline constexpr const char *MyDataPeriodo = "30000000";

struct EsitoPrimaNota {
    bool costruita = false;    // false: the period was refused and PRIMANOT kept what it held
    QString da;                // the start date text after the build (the end date when it came after it)
    double riporto[4][2] = {}; // brought forward: [account][0 in, 1 out]
    double periodo[4][2] = {}; // the period's totals
    // Brought forward in + period in - period out - brought forward out.
    double saldo(int conto) const
    {
        return riporto[conto][0] + periodo[conto][0] - periodo[conto][1] - riporto[conto][1];
    }
};

// Empties PRIMANOT and fills it for the period from `da` to `al` ("dd/mm/yyyy" texts read as
// MakeMyData reads them). A period touching more than four calendar years is refused with
// "L'intervallo massimo è 4 anni". `buoniConsegna` words the receipts' rows as delivery vouchers.
EsitoPrimaNota BuildPrimaNota(db::Database &database, const QString &da, const QString &al,
                              bool buoniConsegna);

// The totals of the rows PRIMANOT holds now, as a build would give them for those rows: brought
// forward from the brought-forward row, the period's from every movement (the period row, the
// sum the build wrote of its movements, is left out). `da` stays empty. Throws db::DbError.
EsitoPrimaNota TotaliRighePrimaNota(db::Database &database);
