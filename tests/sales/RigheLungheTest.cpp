// The sales editor's lines at 800 x 600 with descriptions as long as a line holds past the first
// screenful and a nine-digit price: scrolled to the end, every code and figure reads whole and
// the descriptions take the room the codes and figures leave.

#include "RigheLunghe.h"
#include "VenditaFixture.h"

#include <QApplication>

namespace {

class RigheLungheVendita : public VenditaFixture {};

TEST_F(RigheLungheVendita, EveryLineReadsWholeScrolledToTheEndAt800)
{
    pannello.resize(800, 600);
    std::vector<Articolo> nuovi;
    int codice = 100;
    for (const RigaLunga &r : RigheLunghe())
        nuovi.push_back({codice++, r.codedue, r.barcode, r.descrizione, 22, r.prezzo});
    articoli(nuovi);
    for (const int modo : {0, 1}) { // an invoice, a delivery note
        SCOPED_TRACE(modo);
        apri(modo);
        QApplication::setActiveWindow(&pannello);
        scegliCliente(QStringLiteral("ROSSI MARIO"));
        for (const RigaLunga &r : RigheLunghe())
            perBarcode(r.barcode);
        RigheIntereAllaFine(page->gvendita, 2, 0, 5, 7);
    }
}

} // namespace
