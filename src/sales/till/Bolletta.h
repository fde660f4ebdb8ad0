#pragma once

// The sale slip of the till, "BOLLETTA DI VENDITA AL BANCO": its own company block, a title box
// with the date and room for the fiscal receipt number, the lines and the total. Drawn from plain
// values so the page can be checked without the form.

#include "sales/prints/RigaStampata.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace plat {
class Canvas;
}

struct DatiBolletta {
    QString ragione, ragion2, address, citta, piva, tel, fax;
    QString data;
    double totale = 0;
    std::vector<RigaStampata> righe;
};

// The description cut into pieces, each the longest beginning of what is left that is narrower
// than `larghezza` in the canvas font; every piece holds at least one character, so a column
// narrower than one letter still ends.
QStringList TagliaDescrizione(const plat::Canvas &canvas, const QString &testo, int larghezza);

// Draws the slip from the top of the current page, breaking pages as the lines need.
void DisegnaBolletta(plat::Canvas &canvas, const DatiBolletta &dati);
