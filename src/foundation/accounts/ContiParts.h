#pragma once

// The pieces the customer and supplier archives build alike: the read-only detail fields, the
// amount columns of the grid, the totals panels, the period panel with its two dates, and the
// opening, filtering and list print of the archive.

#include "platform/CursorModel.h"

#include <QLabel>
#include <QString>

#include <functional>

class QFrame;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace plat {
class DBEdit;
class DBGrid;
} // namespace plat
class SaldiConti;
struct ElencoConti;
struct TotaliEstratto;

// A caption and a read-only field on `table`'s column at row `riga` of the detail grid.
plat::DBEdit *campoDettaglio(QGridLayout *griglia, int riga, const QString &etichetta, db::Table *table,
                             const QString &colonna);

// A calculated amount column with its title and cell colours.
plat::GridColumn colonnaImporto(const QString &titolo, const QColor &colore, const QColor &sfondo,
                                std::function<QString(db::Table &)> testo);

// The caption panel "NOTE" (named "LNote").
QLabel *didascaliaNote(QWidget *parent);

// The caption and the notes placed at `riga` of the detail grid: the caption over the notes
// (`sopra`, a tall screen) or at their left in the captions' column, read as the other captions.
void posaNote(QGridLayout *griglia, int riga, QLabel *didascalia, QWidget *note, bool sopra);

// A right-aligned sunken totals panel named `name`.
QLabel *pannelloTotale(const char *name, QWidget *parent);

// The hidden period panel "PnFatturato": the title `pr1`, the dates "DAL" (`dei`) and "AL" (`def`);
// the caller adds its buttons to the returned panel's `pulsanti` row.
QFrame *pannelloPeriodo(QWidget *parent, QLabel *&pr1, QLineEdit *&dei, QLineEdit *&def, QWidget *&pulsanti);

// Shows the panel: "DAL" the first of January of this year, "AL" today; centred on `archivio`,
// 10 pixels left of centre and 48 above it, with the focus in "DAL".
void apriPeriodo(QWidget *archivio, QFrame *pannello, QLineEdit *dei, QLineEdit *def);

// Recomputes the balances and reopens `tabella` by name with the name edit emptied and the code
// filter of `codice`; a table that cannot be opened shows the standard error box. With
// `passaCoda` the pending messages run first, so the screen paints before the work; never while
// the screen is being shown, when nothing else may run.
void riapriConti(db::Database &database, db::Table &tabella, SaldiConti &saldi, bool IsCliente,
                 QLineEdit *nome, const QString &codice, bool passaCoda);

// Filters `tabella` by the two search edits, or clears its filter when both are empty.
void filtraConti(db::Table &tabella, const QString &nome, const QString &codice);

// Asks for the printer and prints the list `elenco` builds as the job `documento`.
void stampaElenco(const QString &documento, const std::function<ElencoConti()> &elenco);

// Builds the statement of the current row of `conti` (its CODICE, the opening balance in column
// `apertura`) over the period of the edits `dei` and `def`, and opens `primanota` on it; `dei`
// takes the start date the build settled on. False after the error box when a table cannot be read.
bool preparaEstratto(db::Database &database, db::Table &conti, bool IsCliente, const QString &apertura,
                     QLineEdit *dei, QLineEdit *def, bool buoni, db::Table &primanota,
                     TotaliEstratto &totali);
