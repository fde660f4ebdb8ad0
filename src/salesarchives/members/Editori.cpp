/*
 * Opens and closes the sales editors held in global pointers, one instance per kind. The openers
 * pass through one template that replaces the previous instance, whichever archive it was opened
 * from. Closing works by comparing the header table an editor stands on with the archive's three
 * cursors.
 */
#include "salesarchives/members/Editori.h"

#include "foundation/startup/Lanciatori.h"
#include "sales/deferred/Semplice.h"
#include "sales/editor/Vendpage.h"
#include "sales/receipt/Ricepage.h"
#include "sales/till/Banco.h"
#include "salesarchives/browser/Browser.h"

namespace {

template <class Editor> void apri(Editor *&istanza, TFArchivioBrowser &archivio, const DocumentoDaAprire &documento)
{
    delete istanza; // the previous editor: its unsaved new row goes with it
    // Cleared before the constructor runs, so the global never points at the deleted editor, even
    // if construction throws.
    istanza = nullptr;
    istanza = new Editor(archivio.pannello());
    istanza->Apri(documento);
}

// Tables are compared by address, so an editor opened from another archive stays open even when it
// shows the same table name.
template <class Editor> void chiudiSu(Editor *&istanza, TFArchivioBrowser &a)
{
    if (istanza &&
        (istanza->testata() == &a.TTable || istanza->testata() == &a.MTable || istanza->testata() == &a.TVendita)) {
        delete istanza;
        istanza = nullptr;
    }
}

} // namespace

void ApriVendPage(TFArchivioBrowser &archivio, db::Table &testata, int Modo, int Nuovo)
{
    apri(FVendPage, archivio, {&testata, Nuovo != 0, Modo});
}

void ApriSemplice(TFArchivioBrowser &archivio, db::Table &testata, int Nuovo)
{
    apri(FSemplice, archivio, {&testata, Nuovo != 0});
}

void ApriBanco(TFArchivioBrowser &archivio, db::Table &testata, int Nuovo)
{
    apri(FBanco, archivio, {&testata, Nuovo != 0});
}

void ApriRicepage(TFArchivioBrowser &archivio, db::Table &testata, int Nuovo)
{
    apri(FRicepage, archivio, {&testata, Nuovo != 0});
}

void ChiudiEditori(TFArchivioBrowser &archivio)
{
    chiudiSu(FVendPage, archivio);
    chiudiSu(FSemplice, archivio);
    chiudiSu(FRicepage, archivio);
    chiudiSu(FBanco, archivio);
    Lanciatori::ChiudiOrdineSu({&archivio.TTable, &archivio.MTable, &archivio.TVendita});
}

std::function<void(TFArchivioBrowser &, bool nuovo)> ApriCon(void (*apri)(TFArchivioBrowser &, db::Table &, int))
{
    // A new document gives MTable with 1, an existing one TTable with 0. Using the second cursor
    // for new rows leaves the grid's own on its row.
    return [apri](TFArchivioBrowser &a, bool nuovo) { apri(a, nuovo ? a.MTable : a.TTable, nuovo ? 1 : 0); };
}
