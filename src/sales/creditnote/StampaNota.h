#pragma once

// The page of the credit note, drawn once for paper and preview, from the parts of the deferred
// invoice's page: its own title, the sentence naming the invoice, the returned lines, the two free
// lines once after them, and a shorter foot.

#include "sales/deferred/StampaFattura.h"

struct DatiNota {
    TestataStampa testata;
    QString riferimento;      // the referred invoice's number (COLLI); empty when none
    QString dataRiferimento;  // that invoice's date; empty when it was not found
    QList<RigaStampata> righe;  // described goods lines (importo = the line's unrounded amount)
    QList<RigaStampata> liberi; // free lines with a description
};

void DisegnaNota(plat::Canvas &canvas, const PageStyle &style, const ConfigStampa &cfg, const DatiNota &dati);

// The preview's pages of the credit note (PageStyle::preview()), each handed on when done.
void PaintNota(const DatiNota &dati, const PaginaDisegnata &pagina);
QList<QImage> PaintNota(const DatiNota &dati);
