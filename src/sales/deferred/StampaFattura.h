#pragma once

// The page of the deferred invoice, drawn once for paper and preview: the company header, the
// customer box, three rows of heading boxes, the lines grouped under a heading per delivery note
// followed by the extra lines, and the foot with totals, VAT summary, instalments, signature and
// annotation. The credit note's page (StampaNota) is built from the same parts.

#include "foundation/printing/Stampa.h"
#include "sales/prints/RigaStampata.h"
#include "sales/prints/TestataStampa.h"

#include <QImage>
#include <QList>
#include <QString>

#include <array>
#include <functional>

struct BollaStampa {
    int numFat = 0;
    QString data;
    QList<RigaStampata> righe;
};

struct DatiFatturaDifferita {
    TestataStampa testata;
    QList<BollaStampa> bolle;
    QList<RigaStampata> voci; // the described extra lines, in order
    std::array<QString, 5> dataRata;
    std::array<double, 5> importoRata{};
};

// What the document pages read from the configuration.
struct ConfigStampa {
    QString carattere = QStringLiteral("Arial");
    QString infoInFatt, banca, abi, cab, ncc, privacy;
    bool bancapp = false;
    bool csepcol = false;
    CompanyHeader header;
};
ConfigStampa ConfigStampaCorrente(const PageStyle &style);

// Draws every page of one copy (newPage between pages).
void DisegnaFatturaDifferita(plat::Canvas &canvas, const PageStyle &style, const ConfigStampa &cfg,
                             const DatiFatturaDifferita &dati);

// The preview's pages of the deferred invoice, drawn on page images with PageStyle::preview():
// each handed on when it is done, with whether it is the last.
using PaginaDisegnata = std::function<void(const QImage &pagina, bool ultima)>;
// With perBitmap the pages are drawn to become 1-bit bitmaps (the e-mail attachments).
void PaintFattura(const DatiFatturaDifferita &dati, const PaginaDisegnata &pagina, bool perBitmap = false);
QList<QImage> PaintFattura(const DatiFatturaDifferita &dati, bool perBitmap = false);

// Parts shared with the credit note's page.
namespace stampadoc {

// The pieces a description is printed in: cut at the last blank that makes the piece narrower than
// `larghezza` (at any character when none comes before the tenth); an empty text is one piece.
QStringList PezziDescrizione(plat::Canvas &canvas, const QString &testo, int larghezza);

struct Colonne {
    int x[9] = {}; // left edges of the eight columns and the table's right edge
    int larghezza(int k) const { return x[k + 1] - x[k]; }
};
Colonne ColonneTabella(const PageUnits &u, int m);

// Customer box and the first two heading rows; returns yH (the y the rows hang from).
int TestaPagina(plat::Canvas &canvas, const PageStyle &style, const ConfigStampa &cfg, const TestataStampa &t,
                int top, const QString &tipoDocumento, int pagina);

// The column boxes, captions and the bar under them; returns R = the captions' bottom.
int TestaTabella(plat::Canvas &canvas, const PageStyle &style, const Colonne &c, int yT, int fondoColonne);

// One line at 9 points from y; returns the y after it.
int RigaTabella(plat::Canvas &canvas, const PageStyle &style, const Colonne &c, int y, const RigaStampata &r,
                const QString &quantita, const QString &importo);

// Five rule lines across the table from y.
void Chiusura(plat::Canvas &canvas, const Colonne &c, int y);

// A text whose right end is `inset` pixels left of x, at `punti` points.
void Destra(plat::Canvas &canvas, int x, int y, const QString &testo, int punti, int inset = 10);

// The foot under the logo header: the company line at 7 points centred on the page at y, the
// privacy text at 5 points centred one 7-point line (h7) below.
void PiedeLogo(plat::Canvas &canvas, const ConfigStampa &cfg, int y, int h7);

// Short text of a number (no trailing zeros), with the locale's separator.
QString TestoValore(double v);

// The text height at `punti` points, bold when asked; bold is off again afterwards.
int AltezzaTesto(plat::Canvas &canvas, int punti, bool grassetto = false);

// Hands on the preview's pages that `disegna` draws with PageStyle::preview() and the current
// configuration, each with whether it is the last; perBitmap as for PaintFattura.
using Disegno = std::function<void(plat::Canvas &canvas, const PageStyle &style, const ConfigStampa &cfg)>;
void DisegnaAnteprima(const PaginaDisegnata &pagina, const Disegno &disegna, bool perBitmap = false);

} // namespace stampadoc
