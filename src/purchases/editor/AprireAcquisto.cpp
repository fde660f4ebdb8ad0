#include "purchases/editor/AprireAcquisto.h"

#include "foundation/shared/Counters.h"
#include "purchases/deferred/ASemplice.h"
#include "purchases/editor/AAcqPage.h"

#include <QCoreApplication>

namespace {

template <class Editor>
Editor *nuovoEditor(Editor *&istanza, QWidget *pannello, db::Table &testata, int Nuovo)
{
    delete istanza; // the previous editor: its unsaved new row goes with it
    istanza = nullptr;
    istanza = new Editor(pannello);
    istanza->Testata = &testata;
    istanza->Nuovo = Nuovo;
    if (pannello)
        istanza->setGeometry(0, 0, pannello->width(), pannello->height());
    return istanza;
}

template <class Editor> Editor *mostra(Editor *editor)
{
    editor->show(); // the set-up runs here
    editor->raise();
    return editor;
}

TFAAcqPage *acquisto(QWidget *pannello, db::Table &testata, int Modo, int Nuovo)
{
    TFAAcqPage *e = nuovoEditor(FAAcqPage, pannello, testata, Nuovo);
    e->Modo = Modo;
    return mostra(e);
}

bool posiziona(db::Table &testata, int NumReg)
{
    if (!testata.active())
        testata.open();
    return TrovaCodice(testata, QStringLiteral("NUMREG"), NumReg);
}

} // namespace

TFAAcqPage *NuovaFatturaAcquisto(QWidget *pannello, db::Table &testata)
{
    return acquisto(pannello, testata, 0, 1);
}

TFAAcqPage *NuovoDdtAcquisto(QWidget *pannello, db::Table &testata)
{
    return acquisto(pannello, testata, 1, 1);
}

TFAAcqPage *ApriAcquisto(QWidget *pannello, db::Table &testata, int Modo)
{
    return acquisto(pannello, testata, Modo, 0);
}

TFAAcqPage *ApriAcquistoPerNumReg(QWidget *pannello, db::Table &testata, int Modo, int NumReg)
{
    if (!posiziona(testata, NumReg))
        return nullptr;
    return ApriAcquisto(pannello, testata, Modo);
}

TFASemplice *NuovaFatturaDifferitaAcquisto(QWidget *pannello, db::Table &testata)
{
    return mostra(nuovoEditor(FASemplice, pannello, testata, 1));
}

TFASemplice *ApriFatturaDifferitaAcquisto(QWidget *pannello, db::Table &testata)
{
    return mostra(nuovoEditor(FASemplice, pannello, testata, 0));
}

TFASemplice *ApriFatturaDifferitaPerNumReg(QWidget *pannello, db::Table &testata, int NumReg)
{
    if (!posiziona(testata, NumReg))
        return nullptr;
    return ApriFatturaDifferitaAcquisto(pannello, testata);
}

void ChiudiEditoriAcquisto(db::Table &testata)
{
    if (FAAcqPage && FAAcqPage->Testata == &testata) {
        delete FAAcqPage;
        FAAcqPage = nullptr;
    }
    if (FASemplice && FASemplice->Testata == &testata) {
        delete FASemplice;
        FASemplice = nullptr;
    }
}
