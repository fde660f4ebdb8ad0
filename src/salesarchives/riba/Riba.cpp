#include "salesarchives/riba/Riba.h"

#include "db/DbError.h"
#include "db/Table.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/riba/RibaElenco.h"
#include "salesarchives/riba/RibaRun.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The file for the bank and the last receipt number it uses go together, in one save: the file
// written under a temporary name, flushed and renamed over the old one, and "Dati.ini" [FATTURA]
// RIBA, both or neither. A number never stays behind a file that used it, nor a file without its
// number.
bool ScriviFlusso(const QString &nome, const riba::RibaEsito &esito, bool soloProprietario)
{
    try {
        db::Database &db = FDB->Database;
        db::SaveScope salva(db, QStringLiteral("file per la banca %1").arg(QFileInfo(nome).fileName()));
        db.replaceFile(nome, esito.flusso, soloProprietario);
        plat::IniBatch ini(PathProgramma + QStringLiteral("Dati.ini"));
        ini.writeInteger(QStringLiteral("FATTURA"), QStringLiteral("RIBA"), esito.numeroRicevuta);
        ini.save(db);
        salva.commit();
    } catch (const db::DbError &e) {
        plat::dialogs().message(QStringLiteral("ERRORE creazione file\r") + QDir::toNativeSeparators(nome) +
                                QStringLiteral("\r") + e.message());
        return false;
    }
    return true;
}

} // namespace

bool EseguiRiba(const QString &anno, const QString &mese)
{
    plat::Dialogs &d = plat::dialogs();
    riba::Creditore creditore;
    creditore.sia = FConfig->Sia.trimmed();
    creditore.abi = FConfig->Abi.trimmed();
    creditore.cab = FConfig->Cab.trimmed();
    creditore.ragione = FConfig->Ragione;
    creditore.ragion2 = FConfig->Ragion2;
    creditore.address = FConfig->Address;
    creditore.citta = FConfig->Citta;
    creditore.codiceFiscale = FConfig->PIva;
    // The firm's own codes are known before any question: nothing is asked for a run they stop.
    if (const QString errore = riba::ControllaCreditore(creditore); !errore.isEmpty()) {
        d.error(errore + QStringLiteral("\r\rIl file per la banca non è stato scritto."));
        return false;
    }
    const QString archivio = PathProgramma + QStringLiteral("archivio/");
    QString nome = archivio + QStringLiteral("RIBA.TXT");
    // Without a chosen name the file goes to a fixed place only the owner can read: it holds the
    // customers' banks.
    bool soloProprietario = true;
    if (d.confirm(QStringLiteral("Generare il file per la banca?"))) {
        plat::FileRequest richiesta;
        richiesta.filter = QStringLiteral("XTX Formato Testo|*.TXT");
        richiesta.initialFolder = archivio;
        richiesta.fileName = QStringLiteral("RIBA.TXT");
        if (!d.saveFile(richiesta, nome))
            return false;
        soloProprietario = false;
    } else {
        QDir().mkpath(archivio);
    }

    const std::optional<plat::PrintDestination> stampante = SceltaStampante();
    if (!stampante)
        return false;

    const plat::IniFile ini(PathProgramma + QStringLiteral("Dati.ini"));
    riba::RibaOpzioni opzioni;
    opzioni.numeroRicevuta = quint16(ini.readInteger(QStringLiteral("FATTURA"), QStringLiteral("RIBA"), 0));

    QString dal = QStringLiteral("01/") + mese + QLatin1Char('/') + anno;
    if (!d.input(QStringLiteral("STAMPA RICEVUTE BANCARIE"), QStringLiteral("FATTURE EMESSE DAL"), dal))
        return false;
    if (!CheckData(dal))
        return false;
    opzioni.dal = QDate::fromString(MakeMyData(dal), QStringLiteral("yyyyMMdd"));
    opzioni.oggi = plat::Clock::today();
    opzioni.noteAccredito = d.confirm(QStringLiteral("Includere le Note di Accredito?"));

    riba::RibaEsito esito;
    {
        plat::BusyCursor attesa;
        try {
            esito = riba::PreparaRiba(FDB->Database, creditore, opzioni);
        } catch (const db::DbError &e) {
            esito.errore = e.message();
        }
    }
    if (!esito.errore.isEmpty()) {
        d.error(esito.errore + QStringLiteral("\r\rIl file per la banca non è stato scritto."));
        return false;
    }
    if (!ScriviFlusso(nome, esito, soloProprietario))
        return false;

    riba::ElencoRiba elenco;
    elenco.ragione = FConfig->Ragione;
    elenco.ragion2 = FConfig->Ragion2;
    elenco.dal = dal;
    elenco.oggi = opzioni.oggi;
    elenco.esito = &esito;
    return EseguiStampa(*stampante, 1, QStringLiteral("ELENCO RICEVUTE BANCARIE"),
                        [&](plat::Canvas &c) { riba::DisegnaElencoRiba(c, elenco); });
}

void bribaClick(TFArchivioBrowser &archivio)
{
    EseguiRiba(archivio.Anno, archivio.Mese);
}
