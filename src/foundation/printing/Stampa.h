#pragma once

// The printed page frame every document print shares with its preview: the page units, the
// company header, the boxed-page drawing helpers, the printer choice and the copies prompt.
//
// Print and preview draw through the same routines. What differs between paper and the preview's
// page image is not a second copy of a layout but a PageStyle handed to the routines.
//
// Coordinates are canvas pixels with integer arithmetic and truncating division. Vertical steps
// are text heights ("TH") of the letter X at a point size, measured on the canvas in use.

#include "platform/Canvas.h"
#include "platform/PrintJob.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TFConfig;
namespace db {
class Table;
}

// The values in which the printed page and the preview's page image (776 x 1150) differ. A layout
// reads every margin, corner, offset and caption that is not the same on both from here.
//
//   field                 printer        preview
//   margin                50             20        left margin M of every row
//   firstYFromMargSup     true           false     first y: MargSup % of the page height, or
//                                                   the page width / 18
//   boxCorner             30             20        corner ellipse of heading and footer boxes
//   columnCorner          20             10        corner ellipse of the line-table column boxes
//   columnTopAbove        10             5         column box top above its caption's y
//   columnValueInset      10             3         numbers right-aligned this far inside a column
//   wrapInset             10             5         a description wraps at column width less this
//   captionBarHeight      7              5         the bar under the column captions
//   scontoCaption         "SCO. % "      "SCO. %"  caption of the discount column
//   vatCaptionRaise       0              4         the VAT summary caption sits this much higher
//   pageCaption           "PAGINA N°"    "PAG. N°" caption of the page-number box (the deferred
//                                                   invoice and credit-note previews set it back
//                                                   to "PAGINA N°")
//   headerFirstLineSize   14             12        company name of the text header, bold points
//   logoRaise             2              1         logo box top: Top less this many 10-pt THs
//   headerFromLoadedFields false         true      header texts from the CONFIG row, or from
//                                                   the configuration's loaded fields
//   setsCompanyLine       true           false     the header sets RigaIntestazione
//   interactive           true           false     printer dialog, copies prompt and the
//                                                   checks and saves around a print
struct PageStyle {
    int margin = 50;
    bool firstYFromMargSup = true;
    int boxCorner = 30;
    int columnCorner = 20;
    int columnTopAbove = 10;
    int columnValueInset = 10;
    int wrapInset = 10;
    int captionBarHeight = 7;
    QString scontoCaption = QStringLiteral("SCO. % ");
    int vatCaptionRaise = 0;
    QString pageCaption = QStringLiteral("PAGINA N°");
    int headerFirstLineSize = 14;
    int logoRaise = 2;
    bool headerFromLoadedFields = false;
    bool setsCompanyLine = true;
    bool interactive = true;

    static PageStyle printer();
    static PageStyle preview();
};

// The units of a page: PW and PH the page in pixels, M the margin, U tenths, V twelfths,
// S sevenths and C twenty-seconds of the usable width PW - 2M, Y0 the first y of a page.
struct PageUnits {
    int PW = 0;
    int PH = 0;
    int M = 0;
    int U = 0;
    int V = 0;
    int S = 0;
    int C = 0;
    int Y0 = 0;
};
PageUnits pageUnits(const plat::Canvas &canvas, const PageStyle &style);

// The company's name lines, VAT number, address and city as the prints show them.
struct DatiDitta {
    QString ragione, ragion2, piva, address, citta;
};
// Those of the current row of the CONFIG table.
void LeggiDitta(DatiDitta &d, db::Table &config);

// What the company header shows.
struct CompanyHeader : DatiDitta {
    bool isLogo = false;
    QString rigaPIva, rigaCfRea, rigaTelFax, rigaWeb; // built by the configuration loader
    QImage logo;                                      // null when there is none
};
// The header of a style from the configuration: the CONFIG row (opened and put on its first row
// when needed), or the loaded fields with ISLOGO and the logo still from the row.
CompanyHeader companyHeader(TFConfig *config, const PageStyle &style);

// The one-line company text the document prints put at the page foot: set by a printed logo
// header, emptied by a printed text header.
extern QString RigaIntestazione;

// Draws the company header at y = top, centred on a quarter of the page width, in the font
// `Carattere`, and returns the y at which the page goes on.
int Intestazione(plat::Canvas &canvas, const PageStyle &style, const CompanyHeader &header, int top);
// The header of a printed page (PageStyle::printer()).
int PrintIntestazione(TFConfig *config, plat::Canvas &canvas, int top);

// The print font `Carattere` at `points`, bold and italic as asked, set on the canvas.
void setPrintFont(plat::Canvas &canvas, int points, bool bold, bool italic = false);
// Height of the letter X at `points` (the canvas font keeps its size).
int textHeightAt(plat::Canvas &canvas, int points);
// The text heights a document's foot is laid out with, italic turned off first; the canvas is left
// at 7 points, not bold.
struct AltezzePiede {
    int h5 = 0, h7 = 0, h9 = 0, h10 = 0, h12 = 0; // h12 is bold
};
AltezzePiede altezzePiede(plat::Canvas &canvas);
// Text centred on x = centre, and right-aligned `inset` pixels left of `right`, both at y.
void centredText(plat::Canvas &canvas, int centre, int y, const QString &text);
void rightText(plat::Canvas &canvas, int right, int y, const QString &text, int inset = 10);
// The company's two name lines centred on `centre` from y, bold, the first at 12 points and the
// second at 10, a 12-point line apart; returns the y below them. The canvas is left at 10 points.
int RigheDitta(plat::Canvas &canvas, int centre, int y, const QString &ragione, const QString &ragion2);
// The description cut into pieces, each the longest beginning of what is left that is narrower
// than `larghezza` in the canvas font; every piece holds at least one character, so a column
// narrower than one letter still ends.
QStringList TagliaDescrizione(const plat::Canvas &canvas, const QString &testo, int larghezza);
// Where the first cells of a printed document line stand: the code, the description with the
// room its pieces are cut to, and the unit of measure.
struct CelleArticolo {
    int codice = 0, descrizione = 0, larghezza = 0, misura = 0;
};
// A printed line's code, description (one piece under the other, `passo` apart) and unit from y;
// returns how many rows the line takes, at least one.
int StampaCelleArticolo(plat::Canvas &canvas, const CelleArticolo &x, int y, int passo, const QString &codice,
                        const QString &descrizione, const QString &misura);
// `text` whole within `room` pixels, its first line at y: in the canvas's type when it fits; else,
// blanks at its ends left out, in a smaller type down to 6 points standing on the same baseline;
// else at 6 points on further lines under the first (broken at blanks and marks, inside a word only
// where the word alone is too wide) or, without `moreLines`, in the type at which it fits. Starting
// at x, or ending at x with `right`. The canvas keeps its font; returns how far the further lines
// reach below the first (0 for one line).
int wholeText(plat::Canvas &canvas, int x, int y, const QString &text, int room, bool right,
              bool moreLines = true);
// The height wholeText's further lines take, without drawing.
int wholeTextExtra(plat::Canvas &canvas, const QString &text, int room, bool moreLines = true);
// The boxes of the boxed page. Each leaves the canvas font as it found it.
//
// A heading or footer field box at row y: rounded box from (left, y - 5) to (right, y + 2 TH),
// TH at 10 pt; the caption upper case at 6 pt at (left + 10, y); the value at 10 pt
// right-aligned at y + TH - 5. Boxes of one row share their edges.
void fieldBox(plat::Canvas &canvas, const PageStyle &style, int left, int right, int y,
              const QString &caption, const QString &value = {});
// The field box with the page number, captioned by the style.
void pageNumberBox(plat::Canvas &canvas, const PageStyle &style, int left, int right, int y, int page);
// The box of the document's grand total: its value on the last page, "SEGUE" on the others, in
// `valueFont` (size, weight; the face stays the canvas's).
void totalBox(plat::Canvas &canvas, const PageStyle &style, int left, int right, int y,
              const QString &caption, const QString &value, bool lastPage, const plat::CanvasFont &valueFont);
// A column box of the line table: from the caption's y less the style's offset down to bottom,
// the caption at `captionPoints` centred in the column.
void columnBox(plat::Canvas &canvas, const PageStyle &style, int left, int right, int captionY, int bottom,
               const QString &caption, int captionPoints = 6);

// The copies prompt: "Numero Copie" prefilled from [GENERALI] NUMCOPIE. Cancel gives 0 and stores
// nothing; text that is no whole number gives 1; above 5 gives 5; 0 or less is returned as typed
// (the print is then abandoned). The result is stored back in a save of its own; a failure to
// store it is shown and the print goes on.
int AskCopie();

// The printer choice at the start of a print: with "Scelta della Stampante" on, the print dialog
// (Cancel abandons: no value) and the printer chosen becomes the current one; otherwise the
// current printer. When no printer is installed the user picks a PDF file (Cancel abandons).
std::optional<plat::PrintDestination> SceltaStampante();
// The current printer without asking; when no printer is installed the user picks a PDF file
// (Cancel abandons).
std::optional<plat::PrintDestination> StampanteCorrente();
// The current printer without asking; the choice of SceltaStampante only when none is set.
std::optional<plat::PrintDestination> StampanteImpostata();

// Prints `copies` copies, each a job of its own drawn by `drawCopy` (which counts its pages from 1
// on every call: a PDF file holds the copies on one canvas). A printer that cannot be
// opened or a drawing that fails shows the error and gives false.
bool EseguiStampa(const plat::PrintDestination &destination, int copies, const QString &documentName,
                  const std::function<void(plat::Canvas &)> &drawCopy);

// A document print in the usual order: printer choice, copies prompt (when asked), the copies.
// False when abandoned or failed.
bool StampaDocumento(const QString &documentName, bool askCopies,
                     const std::function<void(plat::Canvas &)> &drawCopy);
