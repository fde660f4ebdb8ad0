#pragma once

// The web catalogue: every article on one HTML page, a list of categories on the left and a table
// per category on the right, with a thumbnail link to each article's photo, written as a bitmap
// into the folder "foto" beside the page.

#include "reports/stampe/SceltaStampe.h"

#include <QString>

// The page file for a name chosen in the save dialog: ".htm" is added when it has no extension.
QString NomePaginaWeb(const QString &scelto);

// Text for the page: "&", "<", ">" and '"' as entities, so article data is shown, never read as
// markup.
QString TestoHtml(const QString &testo);

// The name a photo's file takes from the article's code ("P" + code + ".bmp"): a character that
// could lead out of the folder "foto" becomes "_".
QString NomeFoto(const QString &codice);

// The stock a page shows: CARICO plus loads less unloads of the stock arrays when the code is a
// whole number below 30000, else CARICO; never below 0; the nearest whole number, halves to the
// even one.
qint64 DisponibilitaWeb(const QString &codice, double carico);

struct EsitoWeb {
    bool scritto = false;
    QString errore; // the message for the user when not written
};

// Writes the page `file` and its photos. The stock arrays must hold the loads and unloads
// (CalcGiacenze(false)). The page appears only complete: it is written aside and put in place at
// the end; a photo that cannot be written stops the export with a message naming it.
EsitoWeb ScriviCatalogoWeb(db::Database &db, const SceltaArticoli &scelta, const DittaStampe &ditta,
                           const QString &file);
