#pragma once

// One archive of the browser, described by values: its table and orders, what it filters on, its
// grid, the editor it opens, its delete rule, its list print and its export. The browser does the
// rest, the same for every archive.

#include "salesarchives/browser/Elimina.h"
#include "salesarchives/browser/Filtro.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace db {
class Table;
}
class QWidget;
class TFArchivioBrowser;

// A grid column: a stored column or a calculated text. Its width follows the one rule of the
// lists (DBGrid): a name (`resto`) takes the room the other columns, figures, do not need.
struct ColonnaArchivio {
    QString campo; // stored column; empty for a calculated one
    QString titolo;
    std::function<QString(db::Table &)> testo; // calculated text (wins over campo)
    bool importo = false;                      // money: totals decimals, right-aligned
    bool destra = false;
    bool resto = false; // a name: a share of the room the figures leave
    bool utile = false; // hidden without "Visualizza Utile"
    QString campione;   // a usual widest value: the column is never narrower while the room allows
};

struct VoceOrdine {
    QString voce; // "Numero Fattura"
    QString tag;  // NUMFAT
};

struct PulsanteArchivio {
    const char *nome;
    QString testo, suggerimento;
    std::function<void(TFArchivioBrowser &)> azione; // empty: the screen it opens is not there yet
};

enum class PannelliTotali {
    ImponibileIvaTotale, // pi, pv, pt
    ConUtile,            // pi, pv, pt, pu (pu shown with "Visualizza Utile")
    TotaleUtile,         // Ptotale, putile only
};

struct MembroArchivio {
    QString nomeForm; // objectName: the form variable's name
    QString nomeGriglia = QStringLiteral("g1");
    QString titolo;                        // window caption
    std::function<QString()> intestazione; // the heading band
    QString tabella;                       // header table
    QString tagIniziale;
    std::vector<VoceOrdine> ordini; // "Ordina per"; empty: no order combo
    int ordineIniziale = 1;
    bool primoDopoOrdine = false; // a new order puts the grid on its first row
    Periodo periodoIniziale = Periodo::AnnoCorrente;
    ColonneFiltro filtro;
    QString testoNonFatturate; // "Solo non fatturate"; shown when filtro.nonFatturate is set
    bool tornaAlPrimo = false; // totals move the grid to its first row
    std::vector<ColonnaArchivio> colonne;
    PannelliTotali totali = PannelliTotali::ImponibileIvaTotale;

    QString testoNuovo = QStringLiteral("Nuova");
    // Opens the editor; `nuovo` for a new document (on the browser's second cursor), else the
    // grid's row.
    std::function<void(TFArchivioBrowser &, bool nuovo)> apriEditor;
    bool editorModale = false; // the browser refreshes when the editor returns
    // The line tables its editor opens a stored document on, read ahead (with their order by
    // registration number) while the owner looks for the document in the list.
    QStringList righeLettePrima;
    // Tables read ahead once the list has been painted, each with the orders named: those its
    // first button reads and writes a new document into (an order confirmation made an invoice).
    std::vector<std::pair<QString, QStringList>> tabelleLettePrima;
    RegolaElimina elimina;

    // List print; no title: no "Stampa".
    QString titoloElenco;
    QString colonnaElenco, campoElenco; // what replaces the print's "Pagamento" column

    // Export; no prefix: no "Esporta".
    QString prefissoExport;
    std::function<QStringList(db::Table &)> righeExport; // every line, title and captions included

    std::vector<PulsanteArchivio> pulsanti; // between Elimina and Stampa
    // Widgets under the grid (the counter sales' lines); built once with the browser.
    std::function<QWidget *(TFArchivioBrowser &)> sottoGriglia;
    // Esc on a panel the archive shows over its list closes the panel: true when it did.
    std::function<bool(TFArchivioBrowser &)> esc;
    // Closes an editor still open on the browser's tables before they go.
    std::function<void(TFArchivioBrowser &)> rilascia;

    // The counterpart the archive filters on: customers, or suppliers for the purchase archives.
    QString tabellaClienti = QStringLiteral("CLIENTI");
    QString didascaliaCliente = QStringLiteral("Cliente");
    QString nomeComboCliente = QStringLiteral("CCliente");
    QString suggerimentoClear = QStringLiteral("Rimuove il filtro sul cliente selezionato");
    // The list print's first column (its label is the column's name) and its number column;
    // no number column: the number with its suffix.
    QString primaColonnaElenco = QStringLiteral("Cliente");
    QString campoNumeroElenco;
};

// The number and its numbering suffix, "15/A".
QString NumeroConSuffisso(db::Table &t, const char *numero = "NUMFAT");
