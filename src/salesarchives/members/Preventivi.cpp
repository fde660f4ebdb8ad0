/*
 * Builds the member shared by quotes and customer orders, and from it the quote archive. The
 * shared part sets table, orders, filters, columns and editor, and leaves the names and the
 * deletion wording to its caller. The quote archive adds two buttons, one turning a quote into an
 * order confirmation and one duplicating it, and both go through ConvertiDaArchivio.
 */
#include "salesarchives/members/Membri.h"

#include "salesarchives/browser/Browser.h"
#include "salesarchives/members/ConvertiDaArchivio.h"
#include "salesarchives/members/Editori.h"

namespace {

QString numeroConSuffisso(TFArchivioBrowser &a)
{
    return NumeroConSuffisso(a.TTable);
}

} // namespace

MembroArchivio MembroDaEvadere(const QString &tabella, const QString &righe, const QString &numero,
                               const QString &data, int tipo)
{
    // Name, caption and heading stay empty until the caller runs nomina on the result.
    MembroArchivio m = NuovoMembro({}, {}, {}, tabella, QStringLiteral("NUMFAT"));
    m.ordini = OrdiniDocumento(QStringLiteral("Cliente"), numero, QStringLiteral("NUMFAT"), data, QStringLiteral("NUMANNO"));
    m.filtro.cliente = QStringLiteral("NUMCLI");
    m.filtro.numero = QStringLiteral("NUMFAT");
    // NonEvasi also sets the open-documents filter and captions on `m` while this list is being
    // built. It does not touch `colonne`, so the assignment overwrites nothing it did.
    m.colonne = ConImporti({ColonnaResto(QStringLiteral("CLIENTE"), QStringLiteral("Cliente")),
                            Colonna(QStringLiteral("DATAFAT"), QStringLiteral("Data")), ColonnaNumero(),
                            Colonna(QStringLiteral("DATAT"), QStringLiteral("Consegna")),
                            NonEvasi(m, QStringLiteral("PAGATO"))});
    m.colonnaElenco = QStringLiteral("Consegna");
    m.campoElenco = QStringLiteral("DATAT");

    m.apriEditor = [tipo](TFArchivioBrowser &a, bool nuovo) {
        // `tipo` goes through as the sales editor's mode, 2 for quotes and 3 for customer orders,
        // the same numbers ConvertiDaArchivio uses for those documents.
        ApriVendPage(a, nuovo ? a.MTable : a.TTable, tipo, nuovo ? 1 : 0);
    };
    // Not plain ChiudiEditori: these archives start conversions, and one still unsaved has to be
    // settled when its editor is closed.
    m.rilascia = ChiudiConversioni;
    m.elimina.righe = {righe};
    return m;
}

MembroArchivio MembroPreventivi()
{
    MembroArchivio m = MembroDaEvadere(QStringLiteral("PREVENTI"), QStringLiteral("ARCART_P"),
                                       QStringLiteral("Numero Preventivo"), QStringLiteral("Data Preventivo"), 2);
    nomina(m, QStringLiteral("FArcPrev"), QStringLiteral("Archivio Preventivi"), QStringLiteral("ARCHIVIO PREVENTIVI"));
    m.elimina.oggetto = QStringLiteral("il preventivo");

    m.titoloElenco = QStringLiteral("ELENCO PREVENTIVI");
    m.pulsanti = {
        {"SpeedButton2", QStringLiteral("Conf. Ordine"),
         QStringLiteral("Converte il Preventivo in Conferma d'Ordine"),
         [](TFArchivioBrowser &a) {
             // The question contains the quote's number, so there must be a current row before it
             // is put together.
             if (!a.TTable.active() || a.TTable.isEmpty())
                 return;
             ConvertiDaArchivio(a, Destinazione::ConfermaOrdine,
                                QStringLiteral("Convertire il preventivo Nr ") + numeroConSuffisso(a) +
                                    QStringLiteral(" in Conferma d'Ordine?"));
         }},
        {"bduplica", QStringLiteral("Duplica"), QStringLiteral("Duplica il Preventivo selezionato"),
         [](TFArchivioBrowser &a) {
             if (!a.TTable.active() || a.TTable.isEmpty())
                 return;
             // A duplicate is handled as a conversion into the same kind, so closing its editor
             // without saving takes the copy back.
             ConvertiDaArchivio(a, Destinazione::CopiaPreventivo,
                                QStringLiteral("Duplicare il preventivo Nr ") + numeroConSuffisso(a));
         }}};
    return m;
}
