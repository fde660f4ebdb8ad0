/*
 * Builds the four purchase browsers from their member descriptions and publishes each through a
 * global pointer, which returns to null when its browser is destroyed.
 */
#include "purchases/archives/ArchiviAcquisti.h"

#include "foundation/startup/Finestra.h"
#include "salesarchives/browser/Browser.h"

TFArchivioBrowser *FArcFatAcq = nullptr;
TFArchivioBrowser *FDDTAcq = nullptr;
TFArchivioBrowser *FArcOrdFo = nullptr;
TFArchivioBrowser *FArcResi = nullptr;

void CreaArchiviAcquisto(QWidget *pm)
{
    const bool palmare = Finestra::palmare();
    const struct {
        TFArchivioBrowser **istanza;
        MembroArchivio membro;
    } archivi[] = {{&FArcFatAcq, MembroFattureAcquisto()},
                   {&FDDTAcq, MembroDdtAcquisto()},
                   {&FArcOrdFo, MembroOrdiniFornitore(palmare)},
                   {&FArcResi, MembroResi()}};
    for (const auto &a : archivi) {
        TFArchivioBrowser *browser = new TFArchivioBrowser(a.membro, pm);
        *a.istanza = browser;
        // Copied out of the array, which is gone by the time the signal arrives.
        TFArchivioBrowser **istanza = a.istanza;
        QObject::connect(browser, &QObject::destroyed, [istanza, browser] {
            // A newer browser stored in the same global must survive the end of an older one.
            if (*istanza == browser)
                *istanza = nullptr;
        });
        browser->hide(); // shown in the work panel by the archives menu
    }
}
