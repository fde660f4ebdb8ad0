#pragma once

// The pieces the customer and supplier archives build alike: the read-only detail fields, the
// amount columns of the grid, the totals panels and the period panel with its two dates.

#include "platform/CursorModel.h"

#include <QString>

#include <functional>

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace plat {
class DBEdit;
}

// A caption and a read-only field on `table`'s column at row `riga` of the detail grid.
plat::DBEdit *campoDettaglio(QGridLayout *griglia, int riga, const QString &etichetta, db::Table *table,
                             const QString &colonna);

// A calculated amount column with its title and cell colours.
plat::GridColumn colonnaImporto(const QString &titolo, const QColor &colore, const QColor &sfondo,
                                std::function<QString(db::Table &)> testo);

// The caption panel "NOTE" over the notes (`sopra`), or at their left with the text turned by 90
// degrees; the two placed at `riga` of the detail grid.
void posaNote(QGridLayout *griglia, int riga, QLabel *didascalia, QWidget *note, bool sopra);

// A right-aligned sunken totals panel named `name`.
QLabel *pannelloTotale(const char *name, QWidget *parent);

// The hidden period panel "PnFatturato": the title `pr1`, the dates "DAL" (`dei`) and "AL" (`def`);
// the caller adds its buttons to the returned panel's `pulsanti` row.
QFrame *pannelloPeriodo(QWidget *parent, QLabel *&pr1, QLineEdit *&dei, QLineEdit *&def, QWidget *&pulsanti);

// Shows the panel: "DAL" the first of January of this year, "AL" today; centred on `archivio`,
// 10 pixels left of centre and 48 above it.
void apriPeriodo(QWidget *archivio, QFrame *pannello, QLineEdit *dei, QLineEdit *def);
