#include "Program.h"

#include "app/RiempiLanciatori.h"
#include "articles/ArcArticoli.h"
#include "articles/Cartella.h"
#include "articles/Dettaglio.h"
#include "articles/Etichette.h"
#include "articles/Inventar.h"
#include "articles/Palmare.h"
#include "articles/PresaInCarico.h"
#include "articles/Storico.h"
#include "articles/articoli.h"
#include "foundation/startup/Aboutr.h"
#include "foundation/startup/ArchivioUnico.h"
#include "foundation/cards/Agente.h"
#include "foundation/cards/Agenti.h"
#include "foundation/maintenance/Altri.h"
#include "app/Archivio.h"
#include "foundation/maintenance/Bilancio.h"
#include "foundation/maintenance/Ripristino.h"
#include "foundation/cards/Cliente.h"
#include "foundation/accounts/Clienti.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Intervalli.h"
#include "foundation/cards/Fornitor.h"
#include "foundation/accounts/Fornitori.h"
#include "foundation/accounts/Labels.h"
#include "app/Main.h"
#include "foundation/printing/Send.h"
#include "foundation/startup/Services.h"
#include "foundation/cards/arccli.h"
#include "foundation/startup/quit.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/FirstPaint.h"
#include "platform/ProgramStyle.h"
#include "platform/Schermi.h"
#include "platform/QtDialogs.h"
#include "sales/creditnote/Notaccr.h"
#include "sales/prints/Paint.h"
#include "app/Vendita.h"
#include "purchases/deferred/ASemplice.h"
#include "purchases/editor/AAcqPage.h"
#include "reports/statistiche/CLIVEN.h"
#include "reports/statistiche/Grafico.h"
#include "reports/statistiche/Istogramma.h"
#include "reports/statistiche/Paintd.h"
#include "reports/statistiche/Provvig.h"
#include "reports/statistiche/Vendite.h"
#include "reports/statistiche/vendxcat.h"

#include <QApplication>
#include "salesarchives/conversioni/ConversioniSospese.h"
#include "salesarchives/members/Membri.h"
#include "purchases/archives/ArchiviAcquisti.h"
#include "reports/stampe/Stampe.h"
#include "reports/iva/Scadiva.h"
#include "reports/primanota/Inout.h"
#include "reports/primanota/Notam.h"
#include "reports/primanota/Primnota.h"

#include <QFrame>
#include <QLocale>

#include <exception>
#include <optional>

namespace {
void passMessages()
{
    QCoreApplication::processEvents();
}
} // namespace

QStringList SistemaAllAvvio(db::Database &db)
{
    QStringList messaggi;
    // A handheld import a crash interrupted is settled before the next one can start.
    messaggi << TPresaInCarico::recupera(db);
    // A converted document whose editor never saved is not the owner's: the conversion goes.
    messaggi << ConversioniSospese::recupera(db);
    messaggi.removeAll(QString());
    return messaggi;
}

void prepareApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("VORTANO ZEST - Fatturazione & Magazzino"));
    QApplication::setApplicationDisplayName(QApplication::applicationName());
    ImpostaLocale();
    plat::installItalianQtTexts(&app);
    plat::InstallaStile();
}

std::optional<int> startProgram()
{
    // Screens open the screens of the layers above them through these.
    RiempiLanciatori();
    // A second copy on the same archive ends here, before any table is opened.
    if (!PrendiArchivio())
        return 1;
    // A restore interrupted by a crash or a power cut is finished or undone before anything
    // reads the settings or the tables.
    try {
        const QString esito = Ripristino::messaggio(Ripristino::recupera());
        if (!esito.isEmpty())
            plat::dialogs().information(esito);
    } catch (const std::exception &e) {
        plat::dialogs().error(QString::fromUtf8(e.what()));
        return 1;
    }

    // A save a crash interrupted is undone before the main window reads the settings: "Dati.ini"
    // goes back with the tables.
    try {
        TFDB::RecuperaSalvataggio();
    } catch (const std::exception &e) {
        plat::dialogs().error(QString::fromUtf8(e.what()));
        return 1;
    }

    Intervalli::scriviNelFileNuovo();
    // The start-up forms, in their fixed order, each after one pass of the message queue.
    passMessages();
    FMain = new TFMain;
    passMessages();
    FDB = new TFDB(FMain);
    try {
        FDB->FDBCreate();
        for (const QString &messaggio : SistemaAllAvvio(FDB->Database))
            plat::dialogs().information(messaggio);
    } catch (const std::exception &e) {
        plat::dialogs().error(QString::fromUtf8(e.what()));
        return 1;
    }
    passMessages();
    // A table the start cannot do without that cannot be read stops it with the file named,
    // never with an abort.
    try {
        FConfig = new TFConfig(FMain);
    } catch (const std::exception &e) {
        plat::dialogs().error(QString::fromUtf8(e.what()));
        return 1;
    }
    if (!FConfig->ControlloAccesso())
        return 0;
    // Settings of "Dati.ini" outside what the configuration offers: the values found and those used.
    if (const QString avviso = Intervalli::messaggio(Intervalli::avvisi()); !avviso.isEmpty())
        plat::dialogs().warning(avviso);
    // The main window is on screen while the other forms are built, with the hourglass and its
    // menus not yet answering: the owner sees the program at once instead of nothing for as long
    // as the building takes. Its first picture is drawn before the building starts, so that a
    // busy machine does not hold it back until the forms are there.
    FMain->showMaximized();
    FMain->centralWidget()->setEnabled(false);
    std::optional<plat::BusyCursor> avvio(std::in_place);
    plat::WaitUntilPainted(FMain, 2000);
    try {
        CreaForm();
    } catch (const std::exception &e) {
        avvio.reset();
        FMain->hide();
        plat::dialogs().error(QString::fromUtf8(e.what()));
        return 1;
    }
    FMain->centralWidget()->setEnabled(true);
    avvio.reset();
    return std::nullopt;
}

void ImpostaLocale()
{
    // An Italian shop's program: amounts read and shown "1.234,56" whatever the machine's
    // regional settings are (a fresh install's C locale would show "100.50" and refuse "1,00").
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

void CreaForm()
{
    passMessages();
    FInventario = new TFInventario(&FDB->Database, FMain);
    passMessages();
    FArticoli = new TFArticoli(&FDB->Database, FMain);
    passMessages();
    Fcartella = new TFcartella(FMain);
    passMessages();
    FCliente = new TFCliente(FMain);
    passMessages();
    FQuit = new TFQuit(FMain);
    passMessages();
    FAboutr = new TFAboutr(FMain);
    passMessages();
    FLabels = new TFLabels(FMain);
    passMessages();
    FSend = new TFSend(FMain);
    passMessages();
    FNotaAccredito = new TFNotaAccredito(FMain);
    passMessages();
    FPaint = new TFPaint(FMain);
    passMessages();
    FFornitore = new TFFornitore(FMain);
    Fcartella->SchedaFornitore = [](int &codice, QString &nome) {
        FFornitore->Apri(ContoDaAprire::Nuovo());
        codice = FFornitore->codice();
        nome = FFornitore->nome();
        return !nome.isEmpty();
    };
    passMessages();
    FArccli = new TFArccli(&FDB->Database, FMain);
    TFArccli::ApriScheda = [](const ContoDaAprire &conto) { FCliente->Apri(conto); };
    passMessages();
    FVendita = new TFVendita(FMain->pm);
    FVendita->hide(); // shown in the work panel by VENDITA
    passMessages();
    // The start-up purchase editors: never shown, replaced by the first opening from an archive
    // (the supplier-order loading borrows the live one's price update).
    FAAcqPage = new TFAAcqPage(FMain->pm);
    FAAcqPage->hide();
    FASemplice = new TFASemplice(FMain->pm);
    FASemplice->hide();
    passMessages();
    FBilancio = new TFBilancio(FMain);
    passMessages();
    FAltri = new TFAltri(FMain);
    passMessages();
    FAgente = new TFAgente(FMain);
    passMessages();
    FClienti = new TFClienti(FMain->pm);
    FClienti->hide(); // shown in the work panel by the archives menu
    passMessages();
    FFornitori = new TFFornitori(FMain->pm);
    FFornitori->hide();
    passMessages();
    FAgenti = new TFAgenti(FMain->pm);
    FAgenti->hide(); // shown in the work panel by the archives menu
    passMessages();
    FArcArticoli = new TFArcArticoli(&FDB->Database, FMain->pm);
    passMessages();
    FDettaglio = new TFDettaglio(&FDB->Database, FMain->pm);
    passMessages();
    FStorico = new TFStorico(&FDB->Database, FMain);
    passMessages();
    FArchivio = new TFArchivio(FMain->pm);
    FArchivio->hide(); // shown in the work panel by ARCHIVIO
    passMessages();
    FBarcode = new TFBarcode(&FDB->Database, FMain->pm);
    FBarcode->hide(); // shown in the work panel by the article archive's "Etichette"
    passMessages();
    CreaArchiviVendita(FMain->pm);
    CreaArchiviAcquisto(FMain->pm);
    passMessages();
    FStampe = new TFStampe(&FDB->Database, FMain);
    passMessages();
    FProvvigioni = new TFProvvigioni(FMain->pm);
    FProvvigioni->hide(); // shown in the work panel by the agent archive
    passMessages();
    FVendite = new TFVendite(FMain->pm);
    FVendite->hide(); // shown in the work panel by the customer and article archives
    passMessages();
    FCliVendite = new TFCliVendite(FMain);
    TFArccli::ApriVendite = [](int codice, const QString &nome) { ApriStatisticoCliente(codice, nome); };
    passMessages();
    FVendXCat = new TFVendXCat(FMain);
    passMessages();
    FIstogramma = new TFIstogramma(FMain);
    passMessages();
    FGrafico = new TFGrafico(FMain);
    passMessages();
    FPaintD = new TFPaintD(FMain);
    passMessages();
    FPrimaNota = new TFPrimaNota(&FDB->Database, FMain->pm);
    FPrimaNota->hide(); // shown in the work panel by PRIMA NOTA
    passMessages();
    FNotaM = new TFNotaM(&FDB->Database, FMain);
    passMessages();
    FInOut = new TFInOut(FMain);
    passMessages();
    FScadIva = new TFScadIva(&FDB->Database, FMain);

    Services::BackupArchivi = [](const QString &path) { BackupArchivi(path, false); };
    Services::ImportOrdini = [](const QString &file) { return ImportOrdini(FDB->Database, file); };
    Services::ImportCarichi = [](const QString &file) { return ImportCarichi(FDB->Database, file); };
}

int runProgram(int argc, char **argv)
{
    plat::Applicazione app(argc, argv);
    prepareApplication(app);
    PathProgramma = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    if (const std::optional<int> fine = startProgram())
        return *fine;
    const int rc = app.exec();
    delete FMain;
    return rc;
}
