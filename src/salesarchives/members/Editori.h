#pragma once

// Opening the sales editors from an archive: the previous editor of the kind goes (its unsaved
// new row with it), a new one is made in the work panel on the header table given, and shown.

#include <functional>

class TFArchivioBrowser;
namespace db {
class Table;
}

void ApriVendPage(TFArchivioBrowser &archivio, db::Table &testata, int Modo, int Nuovo);
void ApriSemplice(TFArchivioBrowser &archivio, db::Table &testata, int Nuovo);
void ApriBanco(TFArchivioBrowser &archivio, db::Table &testata, int Nuovo);
void ApriRicepage(TFArchivioBrowser &archivio, db::Table &testata, int Nuovo);
// An archive's opening with one of the editors above: a new document on the second cursor, else
// the grid's.
std::function<void(TFArchivioBrowser &, bool nuovo)> ApriCon(void (*apri)(TFArchivioBrowser &, db::Table &, int));

// Deletes every editor still open on one of the archive's tables (before those tables go).
void ChiudiEditori(TFArchivioBrowser &archivio);
