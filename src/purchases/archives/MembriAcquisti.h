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
// The sheet of an archive: title + " - ANNO " + the clock's year, the captions, then per row in
// view NUMFOR, FORNITORE, the number column, DATAFAT, IMPONIBILE, IMPOSTA, TOTALE, PAGAMENTO.
QStringList RigheExportAcquisti(db::Table &testate, const QString &titolo, const QString &numero);
