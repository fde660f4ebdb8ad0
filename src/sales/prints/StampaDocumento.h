#pragma once

// The page layout of the sales editor's documents (invoice, delivery note, quote, order
// confirmation): heading, line table with wrapping and page breaks, and the footer of the kind.
// One routine draws the printed pages and the preview's page images; what differs between the two
// is a StileDocumento, not a second copy of the layout.

#include "foundation/printing/Stampa.h"
#include "sales/prints/TestataStampa.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The values in which the printed document and its preview differ, beyond the page frame.
//
//   field                 printer   preview
//   bordoPagina           false     true    a thin border round the page (clears the image)
//   puntiRiquadroCliente  10        11      TH of the recipient box's height at this size
//   passoIndirizzo        20        5       extra step between CLIENT1 and ADDRESS
//   inizioFattura         40        25      line table start below yH + 6 TH (invoice)
//   inizioAltri           45        15      line table start below yH + 4 TH (other kinds)
//   mezzaRiga             true      false   the start moves down half a TH
//   rigaInPiuAltri        0         1       other kinds start this many TH lower
//   importoLargo          false     true    amount 2C + C/4 and VAT C - C/4 wide (else 2C, C)
//   fondoColonne          4         -3      column boxes end this far below Trunc(yT)
//   fondoSeparatori       5         0       with csepcol, this far below Trunc(yL)
//   barraColonne          -4        -8      first y of the bar under the captions from Trunc(yT)
//   primaRiga             0         -4      first text line: Trunc(yT) + this + TH9/3
//   limiteSenzaSpedizione 0.76      0.75    line area end of an invoice without shipping items
//   rientroMisura         10        7       unit of measure inside its column
//   barraChiusura         1         0       first y of the closing bar from Trunc(yL)
//   piedeConLogo          true      false   the logo variant of the invoice/DDT foot exists
//   puntiPiede            5         6       the foot's notice and privacy text
//   inizioPiedeOfferta    TH/2      TH      the quote/order footer below yF
//   rigaFinaleOfferta     true      false   the company and privacy line of quotes and orders
struct StileDocumento {
    PageStyle pagina = PageStyle::printer();
    bool bordoPagina = false;
    int puntiRiquadroCliente = 10;
    int passoIndirizzo = 20;
    int inizioFattura = 40;
    int inizioAltri = 45;
    bool mezzaRiga = true;
    int rigaInPiuAltri = 0;
    bool importoLargo = false;
    int fondoColonne = 4;
    int fondoSeparatori = 5;
    int barraColonne = -4;
    int primaRiga = 0;
    double limiteSenzaSpedizione = 0.76;
    int rientroMisura = 10;
    int barraChiusura = 1;
    bool piedeConLogo = true;
    int puntiPiede = 5;
    bool inizioPiedeOffertaRiga = false; // false: TH/2, true: TH
    bool rigaFinaleOfferta = true;

    static StileDocumento stampa();
    static StileDocumento anteprima();
};

// One printed line: a row of the work table with a description or a code.
struct RigaStampa {
    QString codice; // BARCODE or CODEDUE, as the option says
    QString descrizione;
    QString misura;
    double quantita = 0;
    double prezzo = 0;
    double sconto = 0;
    std::optional<double> importo; // the amount shown, empty without quantity
    double iva = 0;
};

// Everything a page reads of the open document, taken once before drawing.
struct DocumentoStampa : DestinatarioStampa {
    int modo = 0;            // 0 invoice, 1 delivery note, 2 quote, 3 order confirmation
    bool vocisped = false;   // invoice without shipping items
    bool ivato = false;      // prices include VAT
    bool prezzi = true;      // prices printed
    bool separatori = false; // column boxes run down the line area
    QString titolo;          // "TIPO DOCUMENTO"
    QString infoInFatt;

    // Recipient and heading.
    QString cliente, destinazio, destinazi1;
    QString telefono, fax;
    QString numero, data, datat, pagamento;
    QString bancaCaption, banca; // the bank box of an invoice

    // Footer.
    double sconto = 0, spesei = 0, speset = 0;
    QString impospe; // as number text
    double imponibile = 0, imposta = 0, totale = 0;
    QString netto;         // the editor's net label
    QString portoMostrato; // the carriage terms as shown
    QString esiva;
    std::array<double, 4> prata{};
    std::array<QString, 4> drata;
    QString consegna, aspetto, casuale, porto, colli, oratr, vettore, annotazione;
    std::optional<double> peso; // empty when the cell is blank
    QString privacy;
    bool logo = false; // the header prints the logo

    // The VAT summary, slots 1..5 at 0..4 (rate -1 = free slot).
    std::array<double, 5> ivaAliquota{-1, -1, -1, -1, -1};
    std::array<double, 5> ivaImponibile{};
    std::array<double, 5> ivaImposta{};

    std::vector<RigaStampa> righe;
    CompanyHeader intestazione;
};

// Shortest decimal text of a number with the locale's decimal separator ("22", "12,5").
QString TestoSemplice(double valore);
// A description cut into the pieces printed one under the other: each breaks after the last
// blank that lets it fit in `larghezza` pixels at the canvas's font, never before its 11th
// character; a longer word is cut by characters. Always at least one piece, of at least one
// character when the text is not empty.
QStringList SpezzaDescrizione(plat::Canvas &canvas, const QString &testo, int larghezza);
// The text shortened from its end until no wider than `larghezza` at the canvas's font.
QString Accorcia(plat::Canvas &canvas, const QString &testo, int larghezza);

// Called after each page is drawn; `ultima` on the last one.
using FinePagina = std::function<void(int pagina, bool ultima)>;

// Draws every page of one copy of the document, from page 1, with newPage between pages.
// Returns the number of pages.
int DisegnaDocumento(plat::Canvas &canvas, const StileDocumento &stile, const DocumentoStampa &doc,
                     const FinePagina &finePagina = {});
