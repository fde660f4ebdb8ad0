#include "platform/Dialogs.h"
#include "purchases/archives/AperturaEditori.h"
#include "purchases/archives/MembriAcquisti.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/members/Membri.h"

#include <QTimer>

namespace {

// "Fattura": a deferred purchase invoice, on the archive's own header table of ACQUISTI. The
// selected note and the filter play no part: the supplier and the notes are chosen in the editor.
void fatturaDifferita(TFArchivioBrowser &a)
{
    if (CursoreFatturaDifferita(a, QStringLiteral("ACQUISTI"), QString()))
        nuovaFatturaDifferitaAcquisto(a);
}

} // namespace

MembroArchivio MembroDdtAcquisto()
{
    MembroArchivio m = NuovoMembro(QStringLiteral("FDDTAcq"), QStringLiteral("Archivio Documenti di Trasporto"),
                                   QStringLiteral("ARCHIVIO DDT ACQUISTO"), QStringLiteral("BOLLEACQ"),
                                   QStringLiteral("MYDATA"));
    m.ordini = OrdiniDocumento(QStringLiteral("Fornitore"), QStringLiteral("Numero DDT"), QStringLiteral("NUMERO"),
                               QStringLiteral("Data DDT"), QStringLiteral("MYDATA"));
    m.ordineIniziale = 2;
    FiltroFornitore(m, "CCliente");
    m.filtro.numero = QStringLiteral("NUMERO");
    m.filtro.numeroTesto = true;
    m.filtro.nonFatturate = QStringLiteral("NRIFPERBOL");
    m.testoNonFatturate = QStringLiteral("Solo non fatturati");
    m.testoNuovo = QStringLiteral("Nuovo");

    ColonnaArchivio fattura = Colonna(QStringLiteral("NUMDOC"), QStringLiteral("-> Fattura"));
    fattura.destra = true;
    // The supplier's own number: letters and a year as often as not.
    ColonnaArchivio numero = Colonna(QStringLiteral("NUMERO"), QStringLiteral("Numero"));
    numero.campione = QStringLiteral("AA/0000/00");
    m.colonne = ConImporti({ColonnaResto(QStringLiteral("FORNITORE"), QStringLiteral("Fornitore")),
                            Colonna(QStringLiteral("DATAFAT"), QStringLiteral("Data")), numero, fattura});

    Documenti(m, ApriAcquisto(nuovaBollaFornitore, apriBollaFornitore), chiudiEditoriAcquisto,
              QStringLiteral("il DDT"), {QStringLiteral("ARCART_C")});
    DocumentiDiTrasporto(m, QStringLiteral("ELENCO DDT ACQUISTO"), fatturaDifferita);
    m.campoNumeroElenco = QStringLiteral("NUMFAT"); // the load number
    return m;
}
