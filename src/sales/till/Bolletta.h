#pragma once

// The sale slip of the till, "BOLLETTA DI VENDITA AL BANCO": its own company block, a title box
// with the date and room for the fiscal receipt number, the lines and the total. Drawn from plain
// values so the page can be checked without the form.

#include "foundation/printing/Stampa.h"
#include "sales/prints/RigaStampata.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace plat {
class Canvas;
}

struct DatiBolletta : DatiDitta {
    QString tel, fax;
    QString data;
    double totale = 0;
    std::vector<RigaStampata> righe;
};

// Draws the slip from the top of the current page, breaking pages as the lines need.
void DisegnaBolletta(plat::Canvas &canvas, const DatiBolletta &dati);
