/*
 * Takes the document selected in an archive and turns it into one of another kind, then opens the
 * result in the matching editor. Control runs from the owner's confirmation, through the write
 * done by Converti, to the archive's TVendita cursor placed on the new header and handed to the
 * editor. ConversioneAperta then follows the editor, with a predicate telling whether it is still
 * open and a callback refreshing the grid. Editors left on the same archive must be closed and the
 * pending conversion settled before a new one is written.
 */
#include "salesarchives/members/ConvertiDaArchivio.h"

#include "db/ReadAhead.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Lanciatori.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "sales/editor/Vendpage.h"
#include "sales/receipt/Ricepage.h"
#include "sales/till/Banco.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/conversioni/ConversioneAperta.h"
#include "salesarchives/members/Editori.h"

#include <QPointer>
#include <QToolButton>

void ConvertiDaArchivio(TFArchivioBrowser &a, Destinazione d, const QString &domanda)
{
    // The cursor must be in Browse on a real row, since NUMREG is taken from it further down. A
    // row being edited or inserted makes the call do nothing.
    if (!a.TTable.active() || a.TTable.isEmpty() || a.TTable.state() != db::Table::State::Browse)
        return;
    // The new document's tables are read while the owner answers: its editor opens on them.
    db::readAhead(FDB->Database, TestataDestinazione(d), {QStringLiteral("NUMREG"), QStringLiteral("NUMANNO")});
    db::readAhead(FDB->Database, RigheDestinazione(d), {QStringLiteral("NUMREG")});
    if (!plat::dialogs().confirm(domanda, plat::Answer::No))
        return;
    // The first conversion of a session reads the line tables in: the hourglass until the editor
    // is open.
    const plat::BusyCursor attesa;
    // The editors still open on this archive's tables go first (an unsaved conversion with them).
    ChiudiEditori(a);
    // This comes after ChiudiEditori, so an earlier conversion is settled once its editor is gone
    // and before Converti writes another.
    ConversioneAperta::risolvi();
    Conversione c;
    try {
        c = Converti(FDB->Database, a.TTable.fieldByName("NUMREG").asInteger(), d);
    } catch (const db::DbError &e) {
        plat::dialogs().error(QStringLiteral("Conversione non eseguita: l'archivio è rimasto com'era.\r") +
                              e.message());
        a.aggiorna();
        return;
    }
    a.aggiorna();
    try {
        // The cursor is closed before it changes table. The NUMREG index has to be selected
        // because findKey below looks for the new registration number in the current order.
        a.TVendita.close();
        a.TVendita.setTableName(c.testata);
        a.TVendita.setIndexName(QStringLiteral("NUMREG"));
        a.TVendita.open();
        if (!a.TVendita.findKey(c.numReg))
            throw db::DbError(QStringLiteral("Il documento convertito non è nell'archivio."));
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        // The new document exists by now but cannot be shown, so it is taken back. A second
        // failure is swallowed, as the owner has already seen the first message.
        try {
            AnnullaConversione(FDB->Database, c);
        } catch (const db::DbError &) {
        }
        a.aggiorna();
        return;
    }

    QWidget *editor = nullptr;
    std::function<bool()> aperto;
    switch (d) {
    case Destinazione::Fattura:
    case Destinazione::Ddt:
    case Destinazione::ConfermaOrdine:
    case Destinazione::CopiaPreventivo: {
        // The numbers match those the archives open with: a quote copy gets 2 like the quotes, an
        // order confirmation gets 3 like the customer orders.
        const int modo = d == Destinazione::Fattura           ? 0
                         : d == Destinazione::Ddt             ? 1
                         : d == Destinazione::CopiaPreventivo ? 2
                                                              : 3;
        ApriVendPage(a, a.TVendita, modo, 0);
        FVendPage->BUscita->setEnabled(false);
        editor = FVendPage;
        // QPointer turns null when the editor is deleted, so the predicate then answers false
        // instead of touching a dead object.
        aperto = [e = QPointer<TFVendPage>(FVendPage)] { return e && e->Aperto(); };
        break;
    }
    case Destinazione::Banco:
        ApriBanco(a, a.TVendita, 0);
        FBanco->bannulla->setEnabled(false);
        editor = FBanco;
        aperto = [e = QPointer<TFBanco>(FBanco)] { return e && e->Aperto(); };
        break;
    case Destinazione::OrdineFornitore:
        editor = Lanciatori::ApriOrdineConvertito(a.pannello(), a.TVendita, c.numReg, aperto);
        break;
    case Destinazione::Ricevuta:
        ApriRicepage(a, a.TVendita, 0);
        FRicepage->bannulla->setEnabled(false);
        editor = FRicepage;
        aperto = [e = QPointer<TFRicepage>(FRicepage)] { return e && e->Aperto(); };
        break;
    }
    // The refresh callback holds the archive through a QPointer too, because it may run after this
    // function has returned.
    ConversioneAperta::segui(
        FDB->Database, editor, a.TVendita, c,
        [p = QPointer<TFArchivioBrowser>(&a)] {
            if (p)
                p->aggiorna();
        },
        std::move(aperto));
}

void ChiudiConversioni(TFArchivioBrowser &a)
{
    ChiudiEditori(a);
    ConversioneAperta::risolvi();
}
