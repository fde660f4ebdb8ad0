/*
 * Opens the purchase editors through one template, which deletes the editor of that type, builds
 * the new one and runs its set-up on the caller's header table. The public functions differ in the
 * editor, in new or existing document, and in Modo. Those that take a NUMREG first move the table
 * to that row and open nothing when it is missing. Closing compares table addresses, so an editor
 * open on another table stays.
 */
#include "purchases/editor/AprireAcquisto.h"

#include "foundation/shared/Counters.h"
#include "purchases/deferred/ASemplice.h"
#include "purchases/editor/AAcqPage.h"

#include <QCoreApplication>

namespace {

template <class Editor> Editor *apri(Editor *&istanza, QWidget *pannello, const DocumentoDaAprire &documento)
{
    delete istanza; // the previous editor: its unsaved new row goes with it
    // Cleared before the constructor runs: if building the new editor throws, the global holds
    // null and not the address of the deleted one.
    istanza = nullptr;
    istanza = new Editor(pannello);
    istanza->Apri(documento); // the set-up runs here
    return istanza;
}

TFAAcqPage *acquisto(QWidget *pannello, db::Table &testata, int Modo, int Nuovo)
{
    return apri(FAAcqPage, pannello, {&testata, Nuovo != 0, Modo});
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
    // An unknown NUMREG returns before `apri` is reached, so an editor already open survives.
    if (!posiziona(testata, NumReg))
        return nullptr;
    return ApriAcquisto(pannello, testata, Modo);
}

TFASemplice *NuovaFatturaDifferitaAcquisto(QWidget *pannello, db::Table &testata)
{
    return apri(FASemplice, pannello, {&testata, true});
}

TFASemplice *ApriFatturaDifferitaAcquisto(QWidget *pannello, db::Table &testata)
{
    return apri(FASemplice, pannello, {&testata, false});
}

TFASemplice *ApriFatturaDifferitaPerNumReg(QWidget *pannello, db::Table &testata, int NumReg)
{
    if (!posiziona(testata, NumReg))
        return nullptr;
    return ApriFatturaDifferitaAcquisto(pannello, testata);
}

void ChiudiEditoriAcquisto(db::Table &testata)
{
    if (FAAcqPage && FAAcqPage->testata() == &testata) {
        delete FAAcqPage;
        FAAcqPage = nullptr;
    }
    if (FASemplice && FASemplice->testata() == &testata) {
        delete FASemplice;
        FASemplice = nullptr;
    }
}
