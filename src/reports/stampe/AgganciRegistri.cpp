#include "reports/stampe/AgganciRegistri.h"

#include "platform/Dialogs.h"

void stampaRegistroIva(const SceltaRegistro &, DestinazioneRegistro)
{
    plat::dialogs().information(QStringLiteral("La stampa dei registri IVA non è ancora disponibile."));
}
