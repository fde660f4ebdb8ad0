/*
 * Drives a menu page embedded in the main window's panel: a grid of buttons brings other forms to
 * the front over the page, and a tool bar runs jobs on the whole archive. The constructor creates
 * and connects the widgets, but the grid gets its positions from LayoutButtons, called by TFMain
 * and on each resize. Grid clicks go through showInWorkPanel, which puts the form under the page's
 * own parent. Backup, restore, verify and mailing first pass maintenanceAllowed, then share the
 * gauge PG, moved by their progress callbacks. A restore that ends as Restored or Incomplete
 * closes the program through Termina.
 */
#include "app/Archivio.h"

#include "foundation/cards/Agenti.h"
#include "foundation/maintenance/Altri.h"
#include "foundation/maintenance/Bilancio.h"
#include "foundation/accounts/Clienti.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/EditorRegistry.h"
#include "foundation/shared/FormParts.h"
#include "foundation/accounts/Fornitori.h"
#include "platform/BusyCursor.h"
#include "foundation/printing/Send.h"
#include "foundation/maintenance/Verifica.h"
#include "articles/ArcArticoli.h"
#include "articles/Palmare.h"
#include "purchases/archives/ArchiviAcquisti.h"
#include "salesarchives/browser/Browser.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Tasti.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

// Null while there is no page: TFMain::paClick tests it before opening the menu, and the
// destructor sets it back.
TFArchivio *FArchivio = nullptr;

// exit() only tells the event loop to return, so the click handler that calls this still runs to
// its end before the program stops.
std::function<void()> TFArchivio::Termina = [] { QCoreApplication::exit(0); };

namespace {

const QString kFiltro = QStringLiteral("ARCHIVIO VORTANO ZEST|*.QVK");

QToolButton *archiveButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setStyleSheet(QStringLiteral("QToolButton { color: navy; }"));
    return b;
}

QToolButton *barButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = toolButton(parent, name, text);
    b->setToolTip(hint);
    return b;
}

// Joined without adding a separator, so PathProgramma has to end with a slash, as it does when
// TFMain fills it from the application folder.
QString archiveFolder()
{
    return PathProgramma + QStringLiteral("archivio/");
}

// Day, month and two-digit year: the ninth day of the second month of year 31 gives AR090231.QVK.
// Backups made on the same day get the same name, and TFMain::closeEvent builds an identical one
// for the copy at exit, so the two formats must change together.
QString todayName()
{
    return QStringLiteral("AR") + plat::Clock::today().toString(QStringLiteral("ddMMyy")) +
           QStringLiteral(".QVK");
}

} // namespace

TFArchivio::TFArchivio(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FArchivio"));
    setWindowTitle(QStringLiteral("Archivio"));
    setAutoFillBackground(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(headerBand(QStringLiteral("ARCHIVIO"), this));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    RxSpeedButton5 = barButton(this, "RxSpeedButton5", QStringLiteral("Salva"),
                               QStringLiteral("Esegue il Salvataggio dell'Archivio"));
    RxSpeedButton6 = barButton(this, "RxSpeedButton6", QStringLiteral("Carica"),
                               QStringLiteral("Ripristina un Archivio salvato in precedenza"));
    RxSpeedButton7 = barButton(this, "RxSpeedButton7", QStringLiteral("Verifica"),
                               QStringLiteral("Verifica ed ottimizza l'Archivio"));
    RxSpeedButton2 = barButton(this, "RxSpeedButton2", QStringLiteral("Riepilogo"),
                               QStringLiteral("Visualizza il riepilogo degli Archivi"));
    BVarie = barButton(this, "BVarie", QStringLiteral("Varie"), {});
    RxSpeedButton1 = barButton(this, "RxSpeedButton1", QStringLiteral("Inizio Anno"), {});
    RxSpeedButton14 = barButton(this, "RxSpeedButton14", QStringLiteral("Invia"),
                                QStringLiteral("Invia l'Archivio per E-mail"));
    bpalmare = barButton(this, "bpalmare", QStringLiteral("Trasferisci"),
                         QStringLiteral("Trasferisce gli archivi sul Terminale Palmare"));
    RxSpeedButton4 = barButton(this, "RxSpeedButton4", QStringLiteral("Uscita"), {});
    PG = new QProgressBar(this);
    PG->setObjectName(QStringLiteral("PG"));
    // The progress callbacks pass their number straight to setValue, so they must count from 0 to
    // 100; QProgressBar ignores a value outside its range.
    PG->setRange(0, 100);
    PG->setTextVisible(false);
    PG->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: navy; }"));
    PG->setFixedWidth(190);
    // A hidden widget takes no room in the layout, so the gauge occupies the bar only while a job
    // shows it.
    PG->hide();
    for (QToolButton *b : {RxSpeedButton5, RxSpeedButton6, RxSpeedButton7, RxSpeedButton2, BVarie,
                           RxSpeedButton1, RxSpeedButton14, bpalmare})
        bar->addWidget(b);
    // The gauge sits right after the job buttons; the stretch that follows pushes the exit button
    // to the far right.
    bar->addWidget(PG);
    bar->addStretch();
    bar->addWidget(RxSpeedButton4);
    outer->addLayout(bar);

    m_body = backgroundPicture(QStringLiteral("Image2"), this);
    // The stretch factor gives the body all the height that the header band and the bar leave
    // free.
    outer->addWidget(m_body, 1);

    // The grid buttons are children of m_body and belong to no layout, so they stay unplaced until
    // LayoutButtons runs. In their names the first digit is the column and the second the row: b23
    // is third in the middle column.
    b11 = archiveButton(m_body, "b11", QStringLiteral("ARTICOLI"));
    b12 = archiveButton(m_body, "b12", QStringLiteral("CLIENTI"));
    b13 = archiveButton(m_body, "b13", QStringLiteral("FORNITORI"));
    b14 = archiveButton(m_body, "b14", QStringLiteral("AGENTI"));
    b15 = archiveButton(m_body, "b15", QStringLiteral("PREVENTIVI"));
    b21 = archiveButton(m_body, "b21", QStringLiteral("FATTURE VENDITA"));
    b22 = archiveButton(m_body, "b22", QStringLiteral("DDT VENDITA"));
    b23 = archiveButton(m_body, "b23", QStringLiteral("VENDITE AL BANCO"));
    b24 = archiveButton(m_body, "b24", QStringLiteral("RICEVUTE FISCALI"));
    b25 = archiveButton(m_body, "b25", QStringLiteral("CONFERME D'ORDINE"));
    b31 = archiveButton(m_body, "b31", QStringLiteral("FATTURE ACQUISTO"));
    b32 = archiveButton(m_body, "b32", QStringLiteral("DDT ACQUISTO"));
    b33 = archiveButton(m_body, "b33", QStringLiteral("ORDINI FORNITORI"));
    b34 = archiveButton(m_body, "b34", QStringLiteral("RESI A FORNITORE"));
    b35 = archiveButton(m_body, "b35", QStringLiteral("NOTE ACCREDITO"));
    // Must come after RxSpeedButton4 and b11 are created: their pointers are handed over here, and
    // the header gives these members no initial value.
    plat::InstallaTasti(this, {RxSpeedButton4, nullptr, b11, {}});

    connect(b11, &QToolButton::clicked, this, &TFArchivio::b11Click);
    connect(b12, &QToolButton::clicked, this, &TFArchivio::b12Click);
    connect(b13, &QToolButton::clicked, this, &TFArchivio::b13Click);
    connect(b14, &QToolButton::clicked, this, &TFArchivio::b14Click);
    connect(b15, &QToolButton::clicked, this, &TFArchivio::b15Click);
    connect(b21, &QToolButton::clicked, this, &TFArchivio::b21Click);
    connect(b22, &QToolButton::clicked, this, &TFArchivio::b22Click);
    connect(b23, &QToolButton::clicked, this, &TFArchivio::b23Click);
    connect(b24, &QToolButton::clicked, this, &TFArchivio::b24Click);
    connect(b25, &QToolButton::clicked, this, &TFArchivio::b25Click);
    connect(b31, &QToolButton::clicked, this, &TFArchivio::b31Click);
    connect(b32, &QToolButton::clicked, this, &TFArchivio::b32Click);
    connect(b33, &QToolButton::clicked, this, &TFArchivio::b33Click);
    connect(b34, &QToolButton::clicked, this, &TFArchivio::b34Click);
    connect(b35, &QToolButton::clicked, this, &TFArchivio::b35Click);
    // The slot names do not follow the button names from here on: RxSpeedButton6 runs
    // SpeedButton3Click and RxSpeedButton7 runs SpeedButton12Click. Go by these connections when
    // looking for what a button does.
    connect(RxSpeedButton5, &QToolButton::clicked, this, &TFArchivio::salvaClick);
    connect(RxSpeedButton6, &QToolButton::clicked, this, &TFArchivio::SpeedButton3Click);
    connect(RxSpeedButton7, &QToolButton::clicked, this, &TFArchivio::SpeedButton12Click);
    connect(RxSpeedButton2, &QToolButton::clicked, this, &TFArchivio::RxSpeedButton2Click);
    connect(BVarie, &QToolButton::clicked, this, &TFArchivio::BVarieClick);
    connect(RxSpeedButton1, &QToolButton::clicked, this, &TFArchivio::RxSpeedButton1Click);
    connect(RxSpeedButton14, &QToolButton::clicked, this, &TFArchivio::RxSpeedButton14Click);
    connect(bpalmare, &QToolButton::clicked, this, &TFArchivio::bpalmareClick);
    connect(RxSpeedButton4, &QToolButton::clicked, this, &TFArchivio::BUscitaClick);
}

TFArchivio::~TFArchivio()
{
    // The global is cleared only if it still points to this object, so destroying another instance
    // leaves the current one reachable.
    if (FArchivio == this)
        FArchivio = nullptr;
}

void TFArchivio::LayoutButtons(int W, int H)
{
    const int points = W > 900 ? 12 : 10;
    PG->setFixedWidth(W > 900 ? 190 : 140);
    // Each column takes a little over a quarter of the width, and the space left is split into
    // four equal gaps. With W = 800, B is 200 + 20 + 8 = 228, left is (800 - 684) / 4 = 29, middle
    // 286 and right 543, which leaves 29 pixels beside and between the columns.
    const int B = W / 4 + (W / 4) / 10 + 8;
    const int bh = H / 10 + 5;
    const int middle = W / 2 - B / 2;
    const int left = (W - 3 * B) / 4;
    const int right = W - B - left;
    // The step exceeds the button height by 15 pixels, which is the gap between rows: with H = 600
    // the buttons are 65 high and start every 80.
    const int step = H / 10 + 20;
    // Button tops are given in the work panel; the buttons live on the body under the bars.
    resize(W, H);
    // Runs the layout now instead of at the next event, because the next line reads where the body
    // starts. Without it the offset could still come from the previous size, or from before the
    // first layout.
    layout()->activate();
    const int offset = m_body->geometry().top();
    QToolButton *const columns[3][5] = {
        {b11, b12, b13, b14, b15}, {b21, b22, b23, b24, b25}, {b31, b32, b33, b34, b35}};
    const int lefts[3] = {left, middle, right};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 5; ++r) {
            QToolButton *b = columns[c][r];
            QFont f(QStringLiteral("Arial"), points);
            f.setBold(true);
            b->setFont(f);
            // The top is worked out from the page's upper edge, then moved into the body's
            // coordinates. With H = 600 the first row is at 100 + 33 = 133; if the body starts at
            // 90, the button goes to 43 inside it. The last row starts at 453 and ends at 518,
            // within the page.
            b->setGeometry(lefts[c], H / 6 + 33 + r * step - offset, B, bh);
        }
    }
}

void TFArchivio::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on every showing, not just the first, so the b24 caption picks up a change made in the
    // configuration in the meantime.
    FormShow();
}

void TFArchivio::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // LayoutButtons calls resize() itself, but here the size it asks for is the one the page
    // already has, so no further resize event follows and the recursion stops.
    LayoutButtons(width(), height());
}

void TFArchivio::FormShow()
{
    // Without the configuration form or its check box, the caption falls back to RICEVUTE FISCALI.
    const bool buoni = FConfig && FConfig->buonicons && FConfig->buonicons->isChecked();
    b24->setText(buoni ? QStringLiteral("BUONI DI CONSEGNA") : QStringLiteral("RICEVUTE FISCALI"));
    // The article archive's stock is counted from now, beside the owner's choice of a button.
    if (FArcArticoli)
        FArcArticoli->ContaGiacenzeInAnticipo();
}

// Every grid button ends here. A null form makes the click do nothing, so the click handlers pass
// their globals without testing them.
void TFArchivio::showInWorkPanel(QWidget *form)
{
    if (!form)
        return;
    // The first showing of an archive in a session reads its tables: the hourglass meanwhile, and
    // until the archive is on the display.
    const plat::BusyCursor attesa(form);
    // Once TFMain has embedded this page, its parent is the work panel. The form becomes a sibling
    // of the page and covers it, rather than being nested inside it.
    QWidget *panel = parentWidget();
    // Reparenting hides a widget, so it is done only when the parent differs, and show() has to
    // come after it.
    if (panel && form->parentWidget() != panel)
        form->setParent(panel);
    // Filling the panel exactly also matters later: TFMain::seguiPannello resizes only the
    // children whose geometry equals the panel's old rectangle.
    if (panel)
        form->setGeometry(0, 0, panel->width(), panel->height());
    form->show();
    // Showing alone does not change the stacking order; a form already visible behind this page
    // would stay there.
    form->raise();
}

// The archives of documents open here once they are built.
void TFArchivio::b11Click()
{
    showInWorkPanel(FArcArticoli);
}
void TFArchivio::b12Click()
{
    showInWorkPanel(FClienti);
}
void TFArchivio::b13Click()
{
    showInWorkPanel(FFornitori);
}
void TFArchivio::b14Click()
{
    showInWorkPanel(FAgenti);
}
void TFArchivio::b15Click()
{
    showInWorkPanel(FArcPrev);
}
void TFArchivio::b21Click()
{
    showInWorkPanel(FArcAcqVnd);
}
void TFArchivio::b22Click()
{
    showInWorkPanel(FBolle);
}
void TFArchivio::b23Click()
{
    showInWorkPanel(FArcBanco);
}
// Opens the same form whichever of the two captions FormShow gave the button.
void TFArchivio::b24Click()
{
    showInWorkPanel(FRicevute);
}
void TFArchivio::b25Click()
{
    showInWorkPanel(FArcOrdCl);
}
void TFArchivio::b31Click()
{
    showInWorkPanel(FArcFatAcq);
}
void TFArchivio::b32Click()
{
    showInWorkPanel(FDDTAcq);
}
void TFArchivio::b33Click()
{
    showInWorkPanel(FArcOrdFo);
}
void TFArchivio::b34Click()
{
    showInWorkPanel(FArcResi);
}
void TFArchivio::b35Click()
{
    showInWorkPanel(FNoteAccredito);
}

// Gate for the jobs that work on the whole archive: on false the user has already been warned, so
// the caller just returns.
bool TFArchivio::maintenanceAllowed()
{
    if (!EditorRegistry::anyUnsaved())
        return true;
    plat::dialogs().warning(QStringLiteral("Ci sono documenti aperti con modifiche non salvate.\r"
                                           "Salvarli o annullarli prima di continuare."));
    return false;
}

// The backup with the toolbar's gauge moving: compressing a large archive takes a while.
int TFArchivio::backupConIndicatore(const QString &archive, bool report)
{
    PG->setValue(0);
    PG->show();
    // The guard hides the gauge on every way out, including an exception from BackupArchivi, which
    // the callers catch and show.
    const auto nascondi = qScopeGuard([this] { PG->hide(); });
    return BackupArchivi(archive, report, [this](int percent) {
        // Only the gauge is repainted: the tables are closed while the archive is written.
        PG->setValue(percent);
        // repaint() draws at once, without going back to the event loop.
        PG->repaint();
    });
}

void TFArchivio::salvaClick()
{
    if (!maintenanceAllowed())
        return;
    // Creates the folder, with its parents if needed, before the dialog is told to start there; a
    // folder that already exists is left as it is.
    QDir().mkpath(archiveFolder());
    plat::FileRequest request;
    request.filter = kFiltro;
    request.initialFolder = archiveFolder();
    request.fileName = todayName();
    QString chosen;
    if (!plat::dialogs().saveFile(request, chosen))
        return;
    try {
        backupConIndicatore(NomeArchivioBackup(chosen), true);
    } catch (const std::exception &e) {
        plat::dialogs().error(QString::fromUtf8(e.what()));
    }
}

void TFArchivio::SpeedButton3Click()
{
    if (!maintenanceAllowed())
        return;
    plat::FileRequest request;
    request.filter = kFiltro;
    request.initialFolder = archiveFolder();
    QString chosen;
    if (!plat::dialogs().openFile(request, chosen))
        return;
    // Asked after the file is chosen and before anything is read, so a refusal here leaves the
    // archives untouched.
    if (!plat::dialogs().systemYesNo(
            QStringLiteral("Ripristino Dati"),
            QStringLiteral("ATTENZIONE!\r\rTutti gli Archivi verranno sostituiti\r"
                           "con quelli inclusi nel file scelto!\r\rVuoi procedere ?")))
        return;
    // The gauge follows the archive as it is read: a large one takes a while.
    PG->setValue(0);
    PG->show();
    const RestoreResult r = RipristinaArchivio(chosen, [this](int percent) {
        // Only the gauge is repainted: the tables are closed while the archive is read.
        PG->setValue(percent);
        PG->repaint();
    });
    PG->hide();
    // Empty and Refused only tell the user and leave the program running. Incomplete and Restored
    // both go on to Termina, after their message has been dismissed.
    switch (r.status) {
    case RestoreResult::Empty:
        plat::dialogs().message(QStringLiteral("Errore - non ci sono files nell'archivio."));
        return;
    case RestoreResult::Refused:
        plat::dialogs().error(r.error);
        return;
    case RestoreResult::Incomplete:
        plat::dialogs().error(r.error);
        // Calling an empty std::function throws, so a Termina that has been cleared is skipped.
        if (Termina)
            Termina();
        return;
    case RestoreResult::Restored:
        plat::dialogs().information(
            QStringLiteral("Recupero Dati Effettuato con Successo!\rEstratti %1 Files!\r"
                           "E' necessario riavviare il programma")
                .arg(r.files));
        if (Termina)
            Termina();
        return;
    }
}

void TFArchivio::SpeedButton12Click()
{
    if (!maintenanceAllowed())
        return;
    if (!plat::dialogs().confirm(
            QStringLiteral("Verifica e Compatta tutti gli archivi in uso,\n\nContinuare?"), plat::Answer::No))
        return;
    // Failures alone decide between the success and the error message. Repairs are listed under
    // either one: no failures and two repairs give the success text followed by two lines.
    QStringList failures;
    QStringList riparate;
    {
        // The inner block ends the hourglass before the outcome is shown.
        plat::BusyCursor busy;
        PG->setValue(0);
        PG->show();
        if (FDB)
            failures = VerificaArchivi(
                FDB->Database,
                [this](int done) {
                    // Only the gauge is repainted: no timer may reach the tables while they are rebuilt.
                    PG->setValue(done);
                    PG->repaint();
                },
                &riparate);
    }
    PG->hide();
    // The tables are opened again even when the check reported failures. An exception here joins
    // the same list, so one message tells everything and the outcome counts as failed.
    try {
        if (FDB)
            FDB->OpenTables();
    } catch (const std::exception &e) {
        failures << QString::fromUtf8(e.what());
    }
    // What was mended (the end of a file put right, rows whose memo could not be read now without
    // it): said with the outcome.
    const QString memo = riparate.isEmpty()
                             ? QString()
                             : QStringLiteral("\n\nSistemato (il resto delle righe è rimasto):\n") +
                                   riparate.join(QLatin1Char('\n'));
    if (failures.isEmpty())
        plat::dialogs().message(QStringLiteral("Operazione eseguita con Successo!") + memo);
    else
        plat::dialogs().error(
            QStringLiteral("Operazione non riuscita!,\nUscire dal programma, rientrare e riprovare.") +
            QStringLiteral("\n\n") + failures.join(QLatin1Char('\n')) + memo);
}

void TFArchivio::RxSpeedButton2Click()
{
    if (!FBilancio)
        return;
    // Has to come before exec(), which does not return until the form is closed.
    plat::BusyCursor::untilPainted(FBilancio);
    FBilancio->exec();
}

void TFArchivio::BVarieClick()
{
    if (FAltri)
        FAltri->exec();
}

void TFArchivio::RxSpeedButton1Click()
{
    if (!plat::dialogs().confirm(QStringLiteral("Procedere con l'operazione di inizio anno?"),
                                 plat::Answer::No))
        return;
    try {
        InizioAnno(FDB->Database);
    } catch (const db::DbError &e) {
        // The message promises that the numbers are unchanged, so InizioAnno must leave them as
        // they were whenever it throws DbError.
        plat::dialogs().error(QStringLiteral("Inizio anno non eseguito: i numeri sono rimasti com'erano.\r") +
                              e.message());
    }
}

// Mailing the backup needs the e-mail form; the handheld export has its own unit.
void TFArchivio::RxSpeedButton14Click()
{
    if (!maintenanceAllowed())
        return;
    // No file dialog here: the archive takes today's name in the standard folder, and the same
    // path is then handed to the mail form.
    const QString archive = archiveFolder() + todayName();
    try {
        backupConIndicatore(archive, false);
    } catch (const std::exception &e) {
        plat::dialogs().error(QString::fromUtf8(e.what()));
        // Leaves before the mail form is reached, so a backup that failed is not sent.
        return;
    }
    if (FSend)
        FSend->InviaArchivio(archive);
}
void TFArchivio::bpalmareClick()
{
    TrasferisciPalmare();
}

void TFArchivio::BUscitaClick()
{
    // The page is only hidden, not destroyed: the main menu beneath it reappears, and the next
    // opening shows this same object again.
    hide();
}
