#include "purchases/archives/AperturaEditori.h"
#include "purchases/archives/MembriAcquisti.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/members/Membri.h"

MembroArchivio MembroResi()
{
    MembroArchivio m;
    m.nomeForm = QStringLiteral("FArcResi");
    m.titolo = QStringLiteral("Archivio Resi a Fornitore");
    m.intestazione = [] { return QStringLiteral("ARCHIVIO RESI A FORNITORE"); };
    m.tabella = QStringLiteral("ACQUISTI");
    m.tagIniziale = QStringLiteral("NUMFAT");
    m.ordini = {{QStringLiteral("Fornitore"), QStringLiteral("FORNITORE")},
                {QStringLiteral("Numero Acquisto"), QStringLiteral("NUMFAT")}};
    // Purchase invoices live in the same table.
    m.filtro.fissa = db::Filter::eq(QStringLiteral("TIPO"), QStringLiteral("R"));
    FiltroFornitore(m, "CCliFor");
    m.filtro.numero = QStringLiteral("NUMFAT"); // the return number
    m.testoNuovo = QStringLiteral("Nuovo");

    m.colonne = {ColonnaResto(QStringLiteral("FORNITORE"), QStringLiteral("Fornitore")),
                 Colonna(QStringLiteral("DATAFAT"), QStringLiteral("Data")),
                 Colonna(QStringLiteral("NUMFAT"), QStringLiteral("Numero")),
                 ColonnaResto(QStringLiteral("PAGAMENTO"), QStringLiteral("Pagamento")),
                 ColonnaImporto(QStringLiteral("IMPONIBILE"), QStringLiteral("Imponibile")),
                 ColonnaImporto(QStringLiteral("IMPOSTA"), QStringLiteral("IVA")),
                 ColonnaImporto(QStringLiteral("TOTALE"), QStringLiteral("Totale"))};
    m.colonne[2].destra = true;

    m.apriEditor = [](TFArchivioBrowser &a, bool nuovo) {
        if (nuovo)
            nuovoReso(a);
        else
            apriReso(a, a.TTable.fieldByName("NUMREG").asInteger());
    };
    m.rilascia = chiudiEditoriAcquisto;
    m.elimina.oggetto = QStringLiteral("il documento");
    m.elimina.righe = {QStringLiteral("ARCART_R")};

    m.titoloElenco = QStringLiteral("ELENCO RESI");
    m.campoNumeroElenco = QStringLiteral("NUMFAT");
    m.prefissoExport = QStringLiteral("RE");
    m.righeExport = [](db::Table &t) {
        return RigheExportAcquisti(t, QStringLiteral("ELENCO RESI"), QStringLiteral("NUMFAT"));
    };
    return m;
}
