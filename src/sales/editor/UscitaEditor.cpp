/*
 * Decides what closing an editor does, asking the user only when the document is changed and not
 * yet issued, and discards the header's pending edits.
 */
#include "sales/editor/UscitaEditor.h"

#include "db/Table.h"
#include "platform/Dialogs.h"

Uscendo ChiediUscendo(bool emesso, bool cambiato)
{
    if (emesso)
        return Uscendo::Salva;
    if (!cambiato)
        return Uscendo::Scarta;
    switch (plat::dialogs().confirmCancel(QStringLiteral("Salvare i cambiamenti?"))) {
    case plat::Answer::Yes:
        return Uscendo::Salva;
    case plat::Answer::No:
        return Uscendo::Scarta;
    // Cancel, or any other answer, keeps the editor open.
    default:
        return Uscendo::Resta;
    }
}

void AnnullaTestata(db::Table *testata)
{
    if (testata && testata->active() &&
        (testata->state() == db::Table::State::Edit || testata->state() == db::Table::State::Insert))
        testata->cancel();
}
