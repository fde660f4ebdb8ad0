#pragma once

// The grid the article lists share: read-only rows selected whole, opening with the barcode, the
// user code and the description of each article, the first two as wide as the article archive
// keeps them.

#include "platform/CursorModel.h"

#include <QString>

#include <vector>

class QWidget;

namespace plat {
class DBGrid;
}

// A read-only grid with row selection.
plat::DBGrid *GrigliaArticoli(const QString &nome, QWidget *parent);

// A read-only column on `campo` (empty for a calculated one); numbers are right-aligned.
plat::GridColumn ColonnaArticoli(const QString &campo, const QString &titolo, int larghezza,
                                 bool numero = false);

// "Barcode" (BARCODE), "Codice" (CODEDUE) and "Descrizione" (DESCRIZION) in these widths.
std::vector<plat::GridColumn> ColonneArticolo(int barcode, int codice, int descrizione);

// The barcode and code columns (the first two) take the article archive's widths.
void LarghezzeDaArchivio(plat::DBGrid *griglia);

// The width an EAN-13 needs in the grid's font; the barcode column (the first) is widened to it
// when a kept width is narrower.
int LarghezzaBarcode(const QWidget *griglia);
void BarcodeIntero(plat::DBGrid *griglia);
