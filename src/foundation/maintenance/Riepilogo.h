#pragma once

// The figures of the archive summary: how many customers, suppliers, agents, articles and
// categories there are, and for one year how many documents of each kind with their summed
// taxable amount and VAT.

#include <QString>

namespace db {
class Database;
}

struct RiepilogoRiga {
    int numero = 0;
    double imponibile = 0;
    double iva = 0;
};

struct RiepilogoArchivi {
    int clienti = 0, fornitori = 0, agenti = 0, articoli = 0, categorie = 0;
    RiepilogoRiga fatture, note, ddt, preventivi, conferme, banco, ricevute, fattureAcquisto, resi, ordini,
        ddtAcquisto;
};

// Counts the five master tables by walking each.
void ContaAnagrafiche(db::Database &database, RiepilogoArchivi &r);
// Recomputes the document rows for a year ("2026"): a row belongs to it when its MYDATA begins
// with the year. Invoices are split from credit notes (TIPO "N"), purchases from returns
// (TIPO "R"); both are summed as stored, each on its own row.
void SommaDocumenti(db::Database &database, const QString &anno, RiepilogoArchivi &r);
