#include "purchases/archives/AperturaEditori.h"

#include "platform/Dialogs.h"

namespace {

void nonDisponibile()
{
    plat::dialogs().information(
        QStringLiteral("L'editor dei documenti di acquisto non è ancora disponibile."));
}

} // namespace

void apriFatturaAcquisto(TFArchivioBrowser &, int)
{
    nonDisponibile();
}
void nuovaFatturaAcquisto(TFArchivioBrowser &)
{
    nonDisponibile();
}
void apriFatturaDifferitaAcquisto(TFArchivioBrowser &, int)
{
    nonDisponibile();
}
void nuovaFatturaDifferitaAcquisto(TFArchivioBrowser &)
{
    nonDisponibile();
}
void apriBollaFornitore(TFArchivioBrowser &, int)
{
    nonDisponibile();
}
void nuovaBollaFornitore(TFArchivioBrowser &)
{
    nonDisponibile();
}
void apriOrdineFornitore(TFArchivioBrowser &, int)
{
    nonDisponibile();
}
void nuovoOrdineFornitore(TFArchivioBrowser &)
{
    nonDisponibile();
}
void apriReso(TFArchivioBrowser &, int)
{
    nonDisponibile();
}
void nuovoReso(TFArchivioBrowser &)
{
    nonDisponibile();
}

void chiudiEditoriAcquisto(TFArchivioBrowser &) {}

void aggiornaPrezziAcquisto(int, double, double, double) {}
