/*
 * Passes what the archive browser asks for (open, new, close) on to the purchase editors, handing
 * over its panel and one of its tables. Opening a document by `numreg` works on TTable; a new one
 * works on MTable, or on TVendita for the deferred invoice. Closing goes through all three, since
 * an editor may have been started on any of them.
 */
#include "purchases/archives/AperturaEditori.h"
#include "foundation/startup/Opzione.h"

#include "db/Table.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Dialogs.h"
#include "purchases/editor/Acquisto.h"
#include "purchases/editor/AprireAcquisto.h"
#include "purchases/ordini/AcqPage.h"
#include "salesarchives/browser/Browser.h"

#include <QCheckBox>

void apriFatturaAcquisto(TFArchivioBrowser &archivio, int numreg)
{
    ApriAcquistoPerNumReg(archivio.pannello(), archivio.TTable, 0, numreg);
}
void nuovaFatturaAcquisto(TFArchivioBrowser &archivio)
{
    NuovaFatturaAcquisto(archivio.pannello(), archivio.MTable);
}
void apriFatturaDifferitaAcquisto(TFArchivioBrowser &archivio, int numreg)
{
    ApriFatturaDifferitaPerNumReg(archivio.pannello(), archivio.TTable, numreg);
}
void nuovaFatturaDifferitaAcquisto(TFArchivioBrowser &archivio)
{
    NuovaFatturaDifferitaAcquisto(archivio.pannello(), archivio.TVendita);
}
void apriBollaFornitore(TFArchivioBrowser &archivio, int numreg)
{
    // The 1 sets this apart from apriFatturaAcquisto, which makes the same call with 0.
    ApriAcquistoPerNumReg(archivio.pannello(), archivio.TTable, 1, numreg);
}
void nuovaBollaFornitore(TFArchivioBrowser &archivio)
{
    NuovoDdtAcquisto(archivio.pannello(), archivio.MTable);
}
void apriOrdineFornitore(TFArchivioBrowser &archivio, int numreg)
{
    ApriOrdineReso(archivio.pannello(), archivio.TTable, 1, numreg);
}
void nuovoOrdineFornitore(TFArchivioBrowser &archivio)
{
    NuovoOrdineReso(archivio.pannello(), archivio.MTable, 1);
}
void apriReso(TFArchivioBrowser &archivio, int numreg)
{
    // Returns share their two functions with supplier orders: 2 here and in nuovoReso selects a
    // return, 1 an order.
    ApriOrdineReso(archivio.pannello(), archivio.TTable, 2, numreg);
}
void nuovoReso(TFArchivioBrowser &archivio)
{
    NuovoOrdineReso(archivio.pannello(), archivio.MTable, 2);
}

void chiudiEditoriAcquisto(TFArchivioBrowser &archivio)
{
    for (db::Table *t : {&archivio.TTable, &archivio.MTable, &archivio.TVendita}) {
        ChiudiEditoriAcquisto(*t);
        ChiudiOrdineReso(*t);
    }
}

void aggiornaPrezziAcquisto(db::Database &db, int codice, double prezzo, double sconto, double quantita)
{
    // ARTICOLI is opened for this call alone, and the two price options are read at each call.
    db::Table articoli(&db, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
    articoli.open();
    AggiornaPrezzi(articoli, codice, prezzo, sconto, quantita,
                   {opzione(&TFConfig::CalcPrzMed), opzione(&TFConfig::CalcPrzVnd), DecDet});
}
