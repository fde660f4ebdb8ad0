/*
 * Describes the credit-note archive, which shows the rows of VENDITE whose TIPO is "N", the ones
 * the invoice archive leaves out. Its editor is a modal dialog made on first use and kept in a
 * global, so the member sets no callback for closing editors.
 */
#include "salesarchives/members/Membri.h"

#include "foundation/shared/Routines.h"
#include "platform/BusyCursor.h"
#include "sales/creditnote/Notaccr.h"
#include "salesarchives/browser/Browser.h"

MembroArchivio MembroNote()
{
    MembroArchivio m = NuovoMembro(QStringLiteral("FNoteAccredito"), QStringLiteral("Archivio Note d'Accredito"),
                                   QStringLiteral("ARCHIVIO NOTE D'ACCREDITO"), QStringLiteral("VENDITE"),
                                   QStringLiteral("NUMFAT"));
    m.ordini = {{QStringLiteral("Cliente"), QStringLiteral("CLIENTE")},
                {QStringLiteral("Numero Fattura"), QStringLiteral("NUMFAT")}};
    m.filtro.fissa = db::Filter::eq(QStringLiteral("TIPO"), QStringLiteral("N"));
    m.filtro.cliente = QStringLiteral("NUMCLI");
    m.filtro.numero = QStringLiteral("NUMFAT");

    // The invoice the note refers to, kept in COLLI; none (blank or 0) shows nothing.
    ColonnaArchivio fattura = Colonna(QStringLiteral("cNUMFAT"), QStringLiteral("-> Fattura"));
    fattura.destra = true;
    fattura.testo = [](db::Table &t) {
        const db::Field colli = t.fieldByName("COLLI");
        if (colli.isNull() || colli.asFloat() == 0)
            return QString();
        // The suffix comes from the note's own row: COLLI 15 with SUFFISSO "/A" shows "15/A".
        return TestoNumero(colli.asFloat()) + t.fieldByName("SUFFISSO").asString();
    };
    m.colonne = ConImporti({ColonnaResto(QStringLiteral("CLIENTE"), QStringLiteral("Cliente")),
                            Colonna(QStringLiteral("DATAFAT"), QStringLiteral("Data")), ColonnaNumero(), fattura});

    // The credit-note editor is modal and lives for the whole run: the archive refreshes when it
    // returns.
    m.editorModale = true;
    m.apriEditor = [](TFArchivioBrowser &a, bool nuovo) {
        // Later openings reuse the dialog, which stays parented to the window of the archive that
        // first opened it.
        if (!FNotaAccredito)
            FNotaAccredito = new TFNotaAccredito(a.window());
        plat::BusyCursor::untilPainted(FNotaAccredito);
        // Registration number 0 stands for a new note; otherwise the dialog receives the NUMREG of
        // the grid's row.
        FNotaAccredito->exec(nuovo ? 0 : a.TTable.fieldByName("NUMREG").asInteger());
    };
    m.elimina.oggetto = QStringLiteral("la Nota d'accredito");
    // Both line tables are named, without the choice by TIPO that the invoice archive makes.
    m.elimina.righe = {QStringLiteral("ARCART_V"), QStringLiteral("ARCART_S")};
    return m;
}
