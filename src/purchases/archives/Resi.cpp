/*
 * Describes the archive of returns to suppliers, which are rows of ACQUISTI with TIPO "R" and
 * lines in ARCART_R. It is put together from the helpers shared with the other purchase archives.
 */
#include "purchases/archives/AperturaEditori.h"
#include "purchases/archives/MembriAcquisti.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/members/Membri.h"

MembroArchivio MembroResi()
{
    MembroArchivio m = NuovoMembro(QStringLiteral("FArcResi"), QStringLiteral("Archivio Resi a Fornitore"),
                                   QStringLiteral("ARCHIVIO RESI A FORNITORE"), QStringLiteral("ACQUISTI"),
                                   QStringLiteral("NUMFAT"));
    m.ordini = {{QStringLiteral("Fornitore"), QStringLiteral("FORNITORE")},
                {QStringLiteral("Numero Acquisto"), QStringLiteral("NUMFAT")}};
    // Purchase invoices live in the same table.
    m.filtro.fissa = db::Filter::eq(QStringLiteral("TIPO"), QStringLiteral("R"));
    FiltroFornitore(m, "CCliFor");
    m.filtro.numero = QStringLiteral("NUMFAT"); // the return number
    m.testoNuovo = QStringLiteral("Nuovo");

    m.colonne = ColonneNumerate(ColonnaResto(QStringLiteral("PAGAMENTO"), QStringLiteral("Pagamento")));

    // One opening function is enough here, as the fixed filter lets through a single TIPO.
    Documenti(m, ApriAcquisto(nuovoReso, apriReso), chiudiEditoriAcquisto, QStringLiteral("il documento"),
              {QStringLiteral("ARCART_R")});
    ElencoAcquisti(m, QStringLiteral("ELENCO RESI"), QStringLiteral("NUMFAT"), QStringLiteral("RE"));
    return m;
}
