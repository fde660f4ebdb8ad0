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
    try {
        a.TVendita.close();
        a.TVendita.setTableName(QStringLiteral("ACQUISTI"));
        a.TVendita.setIndexName(QString());
        a.TVendita.open();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    // The invoice links the notes inside its save: the grid shows their invoice number once the
    // save is over. The table stays open while the editor may still read it; the next "Fattura"
    // or "Uscita" closes it.
    a.TVendita.afterPost = [&a](db::Table &) {
        if (!a.Caricamento)
            QTimer::singleShot(0, &a, [&a] { a.aggiorna(); });
    };
    a.TVendita.afterCancel = nullptr;
    nuovaFatturaDifferitaAcquisto(a);
}

} // namespace

MembroArchivio MembroDdtAcquisto()
{
    MembroArchivio m;
    m.nomeForm = QStringLiteral("FDDTAcq");
    m.titolo = QStringLiteral("Archivio Documenti di Trasporto");
    m.intestazione = [] { return QStringLiteral("ARCHIVIO DDT ACQUISTO"); };
    m.tabella = QStringLiteral("BOLLEACQ");
    m.tagIniziale = QStringLiteral("MYDATA");
    m.ordini = {{QStringLiteral("Fornitore"), QStringLiteral("FORNITORE")},
                {QStringLiteral("Numero DDT"), QStringLiteral("NUMERO")},
                {QStringLiteral("Data DDT"), QStringLiteral("MYDATA")}};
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
    m.colonne = {ColonnaResto(QStringLiteral("FORNITORE"), QStringLiteral("Fornitore")),
                 Colonna(QStringLiteral("DATAFAT"), QStringLiteral("Data")),
                 numero,
                 fattura,
                 ColonnaImporto(QStringLiteral("IMPONIBILE"), QStringLiteral("Imponibile")),
                 ColonnaImporto(QStringLiteral("IMPOSTA"), QStringLiteral("IVA")),
                 ColonnaImporto(QStringLiteral("TOTALE"), QStringLiteral("Totale"))};

    m.apriEditor = [](TFArchivioBrowser &a, bool nuovo) {
        if (nuovo)
            nuovaBollaFornitore(a);
        else
            apriBollaFornitore(a, a.TTable.fieldByName("NUMREG").asInteger());
    };
    m.rilascia = chiudiEditoriAcquisto;
    m.elimina.oggetto = QStringLiteral("il DDT");
    m.elimina.righe = {QStringLiteral("ARCART_C")};
    m.elimina.rifiutaSeFatturata = true;

    // The list prints the load number and, in place of the payment, the invoice that includes
    // the note.
    m.titoloElenco = QStringLiteral("ELENCO DDT ACQUISTO");
    m.campoNumeroElenco = QStringLiteral("NUMFAT");
    m.colonnaElenco = QStringLiteral("N° Fattura");
    m.campoElenco = QStringLiteral("NUMDOC");
    m.pulsanti = {{"BF", QStringLiteral("Fattura"), QStringLiteral("Fattura Differita"), fatturaDifferita}};
    return m;
}
