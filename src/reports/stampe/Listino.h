#pragma once

// The article price list of the print menu: the articles in the chosen order, passed over when
// they belong to another supplier or category than the one chosen, with a group line at each
// change of supplier or category; drawn on the menu's list page or written as the "RP" sheet.

#include "reports/stampe/SceltaStampe.h"

#include "db/Query.h"
#include "db/Table.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace plat {
class Canvas;
}

// The articles of a list in order, one at a time. The first rows of the order are found first;
// the rest are put in order when the walk reaches them, after the first pages are drawn.
class PercorsoArticoli {
  public:
    // `perBarcode`: the order "Codice" sorts by BARCODE (the photo catalogue) instead of CODEDUE.
    PercorsoArticoli(db::Database &db, const SceltaArticoli &scelta, bool perBarcode = false);
    ~PercorsoArticoli();

    // The next article to list; false after the last.
    bool avanti();
    // The walk again from its first article, in the same order.
    void daCapo();
    db::Table &riga() { return m_t; }
    // Every row of the list as bookmarks of riga(), in the table's own order (for a pass that
    // needs each of them, not their order); the walk stays where it is.
    const std::vector<db::Bookmark> &righe() const { return m_tutte; }
    // A group line goes before this article: "Fornitore: "/"Categoria: " + nomeGruppo().
    bool nuovoGruppo() const { return m_nuovoGruppo; }
    QString nomeGruppo();

  private:
    struct Ordine;
    void ordinaFinoA(size_t n);
    SceltaArticoli m_s;
    db::Table m_t;
    std::vector<db::Bookmark> m_tutte; // the rows of ARTICOLI in the list, in record order
    std::unique_ptr<Ordine> m_ordine;  // the rows not yet in their place, with their keys
    std::vector<db::Bookmark> m_righe; // the first rows of the list, in its order
    size_t m_prossima = 0;
    QString m_chiave;
    bool m_nuovoGruppo = false;
};

// The purchase price less its discount, with VAT when `ivati`.
double PrezzoAcquistoNetto(db::Table &t, bool ivati);
double PrezzoAcquistoNetto(double prezzo, double sconto, double iva, bool ivati);
// The price of list 1..3, discounted and with VAT when `ivati`.
double PrezzoListino(db::Table &t, int listino, bool ivati);
double PrezzoListino(double prezzo, double sconto, double iva, bool ivati);
// The code column: CODEDUE, or BARCODE with `barcode`.
QString CodiceArticolo(db::Table &t, bool barcode);

// Draws the price list; returns the number of pages.
int DisegnaListino(plat::Canvas &c, db::Database &db, const SceltaArticoli &scelta, const DittaStampe &ditta,
                   const QDate &oggi);

// The lines of the "RP" sheet.
QStringList RigheExportListino(db::Database &db, const SceltaArticoli &scelta, const QDate &oggi);
