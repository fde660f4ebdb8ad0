/*
 * Describes the customer-order archive on top of the member shared with the quotes, adding
 * conversions into five kinds of document and two printed lists. The conversion buttons come from
 * one factory that fixes the destination and the wording, then passes the grid's row to
 * ConvertiDaArchivio. The print button asks for the kind of list and the printer before it gathers
 * the heading and draws.
 */
#include "salesarchives/members/Membri.h"

#include "foundation/shared/Routines.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/members/ConvertiDaArchivio.h"
#include "salesarchives/members/Editori.h"
#include "salesarchives/ordini/ElenchiOrdini.h"
#include "foundation/printing/Stampa.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/Data.h"
#include "platform/Dialogs.h"

#include <QCheckBox>

namespace {

// "Convertire l'Ordine Nr 15/A in Fattura?": the suffix only on the invoice and the delivery note.
std::function<void(TFArchivioBrowser &)> converti(Destinazione d, bool conSuffisso, const QString &fine)
{
    // The captures are copies because the button calls this long after the factory has returned.
    return [d, conSuffisso, fine](TFArchivioBrowser &a) {
        // Checked here although ConvertiDaArchivio checks again, since the order number for the
        // question is read from the current row first.
        if (!a.TTable.active() || a.TTable.isEmpty())
            return;
        const QString numero =
            conSuffisso ? NumeroConSuffisso(a.TTable) : TestoNumero(a.TTable.fieldByName("NUMFAT").asFloat());
        ConvertiDaArchivio(a, d, QStringLiteral("Convertire l'Ordine Nr ") + numero + fine);
    };
}

// "Ordini": the orders by customer (Yes) or the confirmed articles (No).
void stampaOrdini(TFArchivioBrowser &a)
{
    if (!a.TTable.active() || a.TTable.isEmpty())
        return;
    // Three answers matter: Yes and No choose between the lists, and Cancel leaves before the
    // printer is asked for.
    const plat::Answer r = plat::dialogs().confirmCancel(QStringLiteral("Ordinare per Cliente?"));
    if (r == plat::Answer::Cancel)
        return;
    const std::optional<plat::PrintDestination> dest = SceltaStampante();
    if (!dest)
        return;
    IntestazioneOrdini h;
    // Without a configuration form the two company lines keep their initial values and the print
    // goes on.
    if (FConfig) {
        h.ragione = FConfig->Ragione;
        h.ragion2 = FConfig->Ragion2;
    }
    h.periodo = a.elenco().QRL2;
    // `cnp` may be null, which counts as not restricted to open orders.
    h.nonEvase = a.cnp && a.cnp->isChecked();
    if (r == plat::Answer::Yes) {
        // This list is drawn from the archive's own cursor, whereas the articles list below gets
        // the database and a pair of period keys.
        EseguiStampa(*dest, 1, QStringLiteral("Elenco conferme d'ordine"),
                     [&](plat::Canvas &c) { DisegnaOrdiniPerCliente(c, FDB->Database, a.TTable, h); });
        return;
    }
    // The bounds start from these fixed keys and are handed to ChiaviPeriodo with the archive's
    // selection; what they hold afterwards limits the articles drawn.
    QString da = QStringLiteral("10000000"), al = QStringLiteral("30000000");
    ChiaviPeriodo(a.selezione(), da, al);
    EseguiStampa(*dest, 1, QStringLiteral("Elenco articoli confermati"),
                 [&](plat::Canvas &c) { DisegnaArticoliConfermati(c, FDB->Database, da, al, h); });
}

} // namespace

MembroArchivio MembroOrdiniClienti()
{
    // MYDATA of an order is the key of its delivery date: the period is one of delivery dates.
    MembroArchivio m = MembroDaEvadere(QStringLiteral("ORDINICL"), QStringLiteral("ARCART_L"),
                                       QStringLiteral("Numero Ordine"), QStringLiteral("Data Ordine"), 3);
    // The shared member is built with empty names, so they have to be given here.
    nomina(m, QStringLiteral("FArcOrdCl"), QStringLiteral("Archivio Conferme d'Ordine"),
           QStringLiteral("ARCHIVIO CONFERME D'ORDINE"));
    m.elimina.oggetto = QStringLiteral("l'Ordine");
    // While the owner looks for the order: its lines, and the invoice's tables "Fattura" writes
    // into and its editor opens on (the conversion takes them unless another program wrote them
    // since).
    m.tabelleLettePrima = {
        {QStringLiteral("ARCART_L"), {QStringLiteral("NUMREG")}},
        {TestataDestinazione(Destinazione::Fattura), {QStringLiteral("NUMREG"), QStringLiteral("NUMANNO")}},
        {RigheDestinazione(Destinazione::Fattura), {QStringLiteral("NUMREG")}}};

    m.titoloElenco = QStringLiteral("CONFERME D'ORDINE");
    // Fattura and Ddt pass true and quote the number with its suffix, as in "15/A"; the other
    // three destinations quote "15".
    m.pulsanti = {{"SpeedButton2",
                   QStringLiteral("Fattura"),
                   {},
                   converti(Destinazione::Fattura, true, QStringLiteral(" in Fattura?"))},
                  {"SpeedButton5",
                   QStringLiteral("DDT"),
                   {},
                   converti(Destinazione::Ddt, true, QStringLiteral(" in Doc. di trasporto?"))},
                  {"bbanco",
                   QStringLiteral("Banco"),
                   {},
                   converti(Destinazione::Banco, false, QStringLiteral(" in Vendita al banco?"))},
                  {"RxSpeedButton8",
                   QStringLiteral("Ordine For."),
                   QStringLiteral("Converte l'Ordine in un Ordine a Fornitore"),
                   converti(Destinazione::OrdineFornitore, false, QStringLiteral(" in Ordine di Acquisto?"))},
                  {"RxSpeedButton1",
                   QStringLiteral("Ric. Fiscale"),
                   {},
                   converti(Destinazione::Ricevuta, false, QStringLiteral(" in Ricevuta Fiscale?"))},
                  {"RxSpeedButton9", QStringLiteral("Ordini"), {}, stampaOrdini}};
    return m;
}
