// The purchase editor's lines at 800 x 600 with descriptions as long as a line holds past the
// first screenful and a nine-digit price: scrolled to the end, every code and figure reads whole
// and the descriptions take the room the codes and figures leave.

#include "AcquistoFixture.h"
#include "RigheLunghe.h"

#include <QApplication>

namespace {

class RigheLungheAcquisto : public AcquistoFixture {};

TEST_F(RigheLungheAcquisto, EveryLineReadsWholeScrolledToTheEndAt800)
{
    pannello.resize(800, 600);
    std::vector<ArticoloAcq> nuovi;
    int codice = 100;
    for (const RigaLunga &r : RigheLunghe())
        nuovi.push_back({codice++, r.codedue, r.barcode, r.descrizione, 22, r.prezzo});
    articoli(nuovi);
    apri(0);
    QApplication::setActiveWindow(&pannello);
    scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
    for (const RigaLunga &r : RigheLunghe())
        perBarcode(r.barcode);
    RigheIntereAllaFine(page->gvendita, 2, 0, 5, 7);
}

} // namespace
