#include "sales/editor/UscitaEditor.h"

#include "db/Table.h"
#include "platform/Dialogs.h"

bool SalvaUscendo(bool emesso, bool cambiato)
{
    if (emesso)
        return true;
    return cambiato && plat::dialogs().confirm(QStringLiteral("Salvare i cambiamenti?"));
}

void AnnullaTestata(db::Table *testata)
{
    if (testata && testata->active() &&
        (testata->state() == db::Table::State::Edit || testata->state() == db::Table::State::Insert))
        testata->cancel();
}
