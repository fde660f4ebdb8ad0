#pragma once

// Where the purchase archives open their documents in the purchase editors. Each call gets the
// archive it comes from: for an existing document its grid table stands on the document's row
// (the one with `numreg`), for a new one the archive's second table is there to append to, and
// for a deferred invoice started from the delivery notes the archive's TVendita is open on
// ACQUISTI. The editor lives in the archive's work panel.

class TFArchivioBrowser;
namespace db {
class Database;
}

void apriFatturaAcquisto(TFArchivioBrowser &archivio, int numreg);
void nuovaFatturaAcquisto(TFArchivioBrowser &archivio);
void apriFatturaDifferitaAcquisto(TFArchivioBrowser &archivio, int numreg);
void nuovaFatturaDifferitaAcquisto(TFArchivioBrowser &archivio);
void apriBollaFornitore(TFArchivioBrowser &archivio, int numreg);
void nuovaBollaFornitore(TFArchivioBrowser &archivio);
void apriOrdineFornitore(TFArchivioBrowser &archivio, int numreg);
void nuovoOrdineFornitore(TFArchivioBrowser &archivio);
void apriReso(TFArchivioBrowser &archivio, int numreg);
void nuovoReso(TFArchivioBrowser &archivio);

// Closes an editor still open on one of the archive's tables before those tables go.
void chiudiEditoriAcquisto(TFArchivioBrowser &archivio);

// The article's purchase price brought up to date after a loaded line (inside the load's save),
// with the configuration's price options, as the purchase editor does.
void aggiornaPrezziAcquisto(db::Database &db, int codice, double prezzo, double sconto, double quantita);
