#include "salesarchives/members/Editori.h"

#include "foundation/startup/Lanciatori.h"
#include "sales/deferred/Semplice.h"
#include "sales/editor/Vendpage.h"
#include "sales/receipt/Ricepage.h"
#include "sales/till/Banco.h"
#include "salesarchives/browser/Browser.h"

namespace {

template <class Editor> Editor *nuovoEditor(Editor *&istanza, TFArchivioBrowser &archivio, db::Table &testata)
{
    delete istanza; // the previous editor: its unsaved new row goes with it
    istanza = nullptr;
    QWidget *pannello = archivio.pannello();
    istanza = new Editor(pannello);
    istanza->Testata = &testata;
    if (pannello)
        istanza->setGeometry(0, 0, pannello->width(), pannello->height());
    return istanza;
}

template <class Editor> void mostra(Editor *editor)
{
    editor->show();
    editor->raise();
}

template <class Editor> void chiudiSu(Editor *&istanza, TFArchivioBrowser &a)
{
    if (istanza &&
        (istanza->Testata == &a.TTable || istanza->Testata == &a.MTable || istanza->Testata == &a.TVendita)) {
        delete istanza;
        istanza = nullptr;
    }
}

} // namespace

void ApriVendPage(TFArchivioBrowser &archivio, db::Table &testata, int Modo, int Nuovo)
{
    TFVendPage *e = nuovoEditor(FVendPage, archivio, testata);
    e->Modo = Modo;
    e->Nuovo = Nuovo;
    mostra(e);
}

void ApriSemplice(TFArchivioBrowser &archivio, db::Table &testata, int Nuovo)
{
    TFSemplice *e = nuovoEditor(FSemplice, archivio, testata);
    e->Nuovo = Nuovo;
    mostra(e);
}

void ApriBanco(TFArchivioBrowser &archivio, db::Table &testata, int Nuovo)
{
    TFBanco *e = nuovoEditor(FBanco, archivio, testata);
    e->Nuovo = Nuovo;
    mostra(e);
}

void ApriRicepage(TFArchivioBrowser &archivio, db::Table &testata, int Nuovo)
{
    TFRicepage *e = nuovoEditor(FRicepage, archivio, testata);
    e->Nuovo = Nuovo;
    mostra(e);
}

void ChiudiEditori(TFArchivioBrowser &archivio)
{
    chiudiSu(FVendPage, archivio);
    chiudiSu(FSemplice, archivio);
    chiudiSu(FRicepage, archivio);
    chiudiSu(FBanco, archivio);
    Lanciatori::ChiudiOrdineSu({&archivio.TTable, &archivio.MTable, &archivio.TVendita});
}
