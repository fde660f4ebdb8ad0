#pragma once

// The purchase archives as members of the archive browser: purchase invoices (with the deferred
// ones), supplier delivery notes, supplier orders and returns to suppliers.

#include "salesarchives/browser/Membro.h"

MembroArchivio MembroFattureAcquisto(); // "FATTURE ACQUISTO"
MembroArchivio MembroDdtAcquisto();     // "DDT ACQUISTO"
// "ORDINI FORNITORI"; "Inventario" only with the handheld exchange.
MembroArchivio MembroOrdiniFornitore(bool conInventario);
MembroArchivio MembroResi(); // "RESI A FORNITORE"

// What the purchase members share.
void FiltroFornitore(MembroArchivio &m, const char *combo); // supplier combo on NUMFOR
// Opens a new document with `nuovo`, the grid's one (by NUMREG) with `apri`.
std::function<void(TFArchivioBrowser &, bool)> ApriAcquisto(void (*nuovo)(TFArchivioBrowser &),
                                                             void (*apri)(TFArchivioBrowser &, int));
// The columns of the supplier documents numbered by the shop: supplier, date, number (NUMFAT),
// `quarta`, then the sums.
std::vector<ColonnaArchivio> ColonneNumerate(const ColonnaArchivio &quarta);
// The sheet of an archive: title + " - ANNO " + the clock's year, the captions, then per row in
// view NUMFOR, FORNITORE, the number column, DATAFAT, IMPONIBILE, IMPOSTA, TOTALE, PAGAMENTO.
QStringList RigheExportAcquisti(db::Table &testate, const QString &titolo, const QString &numero);
// The list (`titolo`, numbered by `numero`) and the export sheet (files from `prefisso`, titled
// `titoloExport`, the list's title when empty) of a purchase archive.
void ElencoAcquisti(MembroArchivio &m, const QString &titolo, const QString &numero, const QString &prefisso,
                    const QString &titoloExport = {});
