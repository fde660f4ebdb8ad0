#pragma once

// Article labels without the screen: which articles need how many labels, the price a label
// shows, and the two layouts (a sheet of rows and columns, one label per page on a label
// printer), drawn on any canvas.

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace db {
class Table;
}
namespace plat {
class Canvas;
}

// One article's labels.
struct Etichetta {
    QString barcode;
    QString descrizione;
    std::optional<double> prezzo; // with VAT; none when no price list is printed
    QImage foto;                  // only for the label printer with photos
    int copie = 0;
};

// The labels the current row asks for: ETICHETTE when it is a positive whole number, else 0
// (a negative count would otherwise cancel real labels out of the total).
int EtichetteRichieste(db::Table &articoli);

// The price with VAT of list 1..3 for the current row. A list kept with VAT included prints the
// price as typed (PRZBASEn), not the net price grossed up again, which can be a cent off.
double PrezzoEtichetta(db::Table &articoli, int listino);

// The articles in view, in the cursor's order, that need labels (the cursor ends on its last
// row). `listino` 0 prints no price.
std::vector<Etichetta> RaccogliEtichette(db::Table &articoli, int listino, bool conFoto);
int TotaleEtichette(const std::vector<Etichetta> &etichette);

// A barcode is drawn as bars when it is all digits; otherwise it is printed as text.
bool BarcodeNumerico(const QString &barcode);

// The answer to "Riga di partenza" or "Colonna di partenza" as a 1-based place: not a whole
// number gives 1, below 1 gives 1, above `massimo` gives `massimo`.
int PosizionePartenza(const QString &risposta, int massimo);

// `testo` cut from its end until it fits `larghezza` pixels in the canvas's current font.
QString TagliaTesto(const plat::Canvas &canvas, QString testo, int larghezza);

// A sheet: labels fill a column top to bottom, then the next column, then the next page.
struct FoglioEtichette {
    int righe = 10;
    int colonne = 4;
    int rigaPartenza = 0;    // 0-based
    int colonnaPartenza = 0; // 0-based
    int spazioRighe = 0;     // extra pixels added per row, from the first printed row on
    QString ragione;         // company name line 1
    QString carattere = QStringLiteral("Arial");
};
void StampaFoglio(plat::Canvas &canvas, const FoglioEtichette &foglio,
                  const std::vector<Etichetta> &etichette);

// A label printer: every label is a page of its own.
struct Etichettatrice {
    QString ragione;
    bool foto = false;
    QColor sfondoFoto = Qt::white; // behind a photo smaller than its box
};
void StampaEtichettatrice(plat::Canvas &canvas, const Etichettatrice &stampante,
                          const std::vector<Etichetta> &etichette);
