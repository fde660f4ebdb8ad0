#pragma once

// The VAT registers: purchase invoices ("Acquisti"), issued invoices ("Fatture") and fiscal
// receipts ("Ricevute Fiscali") from a first date to the newest document, each document with its
// counterpart, VAT number, number, date, kind, a VAT breakdown by rate recomputed from its lines
// (costs first) and its total; a grand total closes the register. Printed on the list page or
// exported as the tab-separated sheet "AV".
//
// The print menu gathers the values of OpzioniRegistro and calls StampaRegistroIva or
// EsportaRegistroIva; the reading, the drawing and the sheet's lines are plain routines of their own.

#include <QString>
#include <QStringList>

#include <vector>

namespace db {
class Database;
}
namespace plat {
class Canvas;
}

enum class RegistroIva { Acquisti, Fatture, Ricevute };

struct OpzioniRegistro {
    RegistroIva registro = RegistroIva::Fatture; // racqvnd
    QString dal;                                 // dei: first date "dd/mm/yyyy"
    bool includiNaR = false;                     // IncNaR: credit notes and returns taken too
    // The columns (a1 to a6).
    bool ragioneSociale = true;
    bool partitaIva = true;
    bool numeroData = true;
    bool tipoDocumento = true;
    bool riepiloghiIva = true;
    bool totale = true;
    bool orizzontale = false; // b3or: the print in landscape
};

// One document of the register. Slots with rate -1 are free.
struct RigaRegistro {
    QString nome, partitaIva, numero, data, tipo;
    double aliquota[3] = {-1, -1, -1};
    double imponibile[3] = {0, 0, 0};
    double imposta[3] = {0, 0, 0};
    double totale = 0;
};

struct Registro {
    QString titolo; // "FATTURE EMESSE DAL " + the first date
    std::vector<RigaRegistro> righe;
    double totale = 0; // credit notes and returns lower it
};

// The documents taken, in date and number order, with their breakdowns. The first date is read as
// MakeMyData reads it (an invalid one: its message, then today). The issued-invoice register counts
// the free extra lines (ARCART_S) of deferred invoices and credit notes with their other lines: a
// deferred invoice's with their amount less the head discount, a credit note's as quantity x price
// with no discount, as the note's own VAT summary counts them.
Registro LeggiRegistroIva(db::Database &database, const OpzioniRegistro &opzioni);

// Draws the register on the list page: company lines, date line, title, column heading on every
// page with the page number at the foot, one row per document and the grand total.
void DisegnaRegistroIva(plat::Canvas &canvas, const Registro &registro, const OpzioniRegistro &opzioni,
                        const QString &ragione, const QString &ragion2);

// The lines of the "AV" sheet: title, blank line, captions, one line per document, blank line and
// "TOTALE". Every cell is cleaned as the shared export writer cleans it.
QStringList RigheExportRegistroIva(const Registro &registro, const OpzioniRegistro &opzioni);

// Print: the printer choice ("Scelta della Stampante"), then the register read and drawn. False
// when abandoned or failed.
bool StampaRegistroIva(db::Database &database, const OpzioniRegistro &opzioni);
// Export: the save dialog proposing "AV" + ddmmyy + ".XLS" in "archivio", then the file with the
// shared writer's messages. False when cancelled or not written.
bool EsportaRegistroIva(db::Database &database, const OpzioniRegistro &opzioni);
