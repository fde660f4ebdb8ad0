/*
 * Guards the archive folder with one process-wide lock, which PrendiArchivio takes and
 * RilasciaArchivio frees.
 */
#include "foundation/startup/ArchivioUnico.h"

#include "db/FolderLock.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Dialogs.h"

namespace {

db::FolderLock &archivio()
{
    // Built on first use and kept until the program ends, so both functions act on the same lock.
    static db::FolderLock lock;
    return lock;
}

} // namespace

bool PrendiArchivio()
{
    const db::FolderLock::Result r = archivio().acquire(PathProgramma + QStringLiteral("DATI"));
    if (r != db::FolderLock::Result::Busy)
        return true;
    plat::dialogs().error(QStringLiteral("L'archivio è già aperto da un'altra copia di VORTANO ZEST.\r"
                                         "Chiudere l'altra copia del programma e riprovare."));
    return false;
}

void RilasciaArchivio()
{
    archivio().release();
}
