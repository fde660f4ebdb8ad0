/*
 * Describes the archive of delivery notes on BOLLE: its orders, filters, columns and the way its
 * documents open. The deferred invoice is handed to DocumentiDiTrasporto as a callback and starts
 * only when that is called.
 */
#include "salesarchives/members/Membri.h"

#include "platform/Dialogs.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/members/Editori.h"

#include <QTimer>

namespace {

// "Fattura": a deferred invoice started from the delivery notes, on the archive's own VENDITE.
void fatturaDifferita(TFArchivioBrowser &a)
{
    // The editor opens on TVendita only after CursoreFatturaDifferita has returned true; on false
    // nothing is opened.
    if (CursoreFatturaDifferita(a, {}, {}))
        ApriSemplice(a, a.TVendita, 1);
}

} // namespace

MembroArchivio MembroBolle()
{
    MembroArchivio m = NuovoMembro(QStringLiteral("FBolle"), QStringLiteral("Archivio Documenti di Trasporto"),
                                   QStringLiteral("ARCHIVIO D.D.T."), QStringLiteral("BOLLE"), QStringLiteral("NUMFAT"));
    m.ordini = OrdiniDocumento(QStringLiteral("Cliente"), QStringLiteral("Numero DDT"), QStringLiteral("NUMFAT"),
                               QStringLiteral("Data DDT"), QStringLiteral("NUMANNO"));
    m.filtro.cliente = QStringLiteral("NUMCLI");
    m.filtro.numero = QStringLiteral("NUMFAT");
    m.filtro.nonFatturate = QStringLiteral("NRIFPERBOL");
    m.filtro.suffisso = QStringLiteral("SUFFISSO");
    m.testoNonFatturate = QStringLiteral("Solo non fatturate");
    m.testoNuovo = QStringLiteral("Nuovo");

    // The deferred invoice that includes the note, with the note's own suffix.
    ColonnaArchivio fattura = Colonna(QStringLiteral("cNUMFAT"), QStringLiteral("-> Fattura"));
    fattura.destra = true;
    // Blank while NUMDOC is empty, so a suffix never stands alone. NUMDOC "42" with suffix "/A"
    // shows "42/A".
    fattura.testo = [](db::Table &t) {
        const QString numdoc = t.fieldByName("NUMDOC").asString();
        return numdoc.isEmpty() ? QString() : numdoc + t.fieldByName("SUFFISSO").asString();
    };
    m.colonne = ConImporti({ColonnaResto(QStringLiteral("CLIENTE"), QStringLiteral("Cliente")),
                            Colonna(QStringLiteral("DATAFAT"), QStringLiteral("Data")), ColonnaNumero(), fattura});

    // An existing note opens on TTable, at the row selected in the archive; a new one goes through
    // MTable, with 1 as the last argument in place of 0.
    Documenti(
        m, [](TFArchivioBrowser &a, bool nuovo) { ApriVendPage(a, nuovo ? a.MTable : a.TTable, 1, nuovo ? 1 : 0); },
        ChiudiEditori, QStringLiteral("il DDT"), {QStringLiteral("ARCART_B")});
    DocumentiDiTrasporto(m, QStringLiteral("ELENCO D.D.T. VENDITA"), fatturaDifferita);
    return m;
}
