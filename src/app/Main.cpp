#include "app/Main.h"

#include "foundation/startup/Aboutr.h"
#include "app/Archivio.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/EditorRegistry.h"
#include "foundation/startup/Finestra.h"
#include "foundation/startup/Intervalli.h"
#include "foundation/startup/Passwords.h"
#include "reports/primanota/Primnota.h"
#include "foundation/startup/Services.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Tasti.h"
#include "foundation/startup/quit.h"
#include "app/Vendita.h"
#include "reports/stampe/Stampe.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

TFMain *FMain = nullptr;

namespace {

QToolButton *menuButton(QWidget *parent, const char *name, const QString &text, const QColor &colour, int points)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    QFont f(QStringLiteral("Arial"), points);
    f.setBold(true);
    b->setFont(f);
    b->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(colour.name()));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QString dialogText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

TFMain::TFMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("VORTANO - Programma di Fatturazione e Gestione del Magazzino "));
    resize(798, 598);

    // 1. The program folder and the header picture.
    if (PathProgramma.isEmpty())
        PathProgramma = QCoreApplication::applicationDirPath() + QLatin1Char('/');

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel2 = new QFrame(central);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(60);
    topimage = new QLabel(Panel2);
    topimage->setObjectName(QStringLiteral("topimage"));
    topimage->setScaledContents(true);
    topimage->setPixmap(QPixmap(PathProgramma + QStringLiteral("top.BMP")));
    auto *title = new QLabel(QStringLiteral("VORTANO ZEST"), Panel2);
    QFont tf(QStringLiteral("Arial"), 20);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: white; background: transparent"));
    title->move(16, 12);
    title->adjustSize();
    column->addWidget(Panel2);

    p1 = new QFrame(central);
    p1->setObjectName(QStringLiteral("p1"));
    p1->setFixedHeight(30);
    p1->setFrameShape(QFrame::StyledPanel);
    pl = new QLabel(QStringLiteral(" FATTURAZIONE & MAGAZZINO "), p1);
    pl->setObjectName(QStringLiteral("pl"));
    QFont lf(QStringLiteral("Arial"), 11);
    lf.setBold(true);
    pl->setFont(lf);
    pl->adjustSize();
    btninfo = new QToolButton(p1);
    btninfo->setObjectName(QStringLiteral("btninfo"));
    btninfo->setText(QStringLiteral("&Info"));
    btninfo->setAutoRaise(true);
    RxSpeedButton4 = new QToolButton(p1);
    RxSpeedButton4->setObjectName(QStringLiteral("RxSpeedButton4"));
    // Alt+U is left to the screens shown in the work panel: it leaves them, not the program.
    RxSpeedButton4->setText(QStringLiteral("Usci&ta"));
    RxSpeedButton4->setAutoRaise(true);
    column->addWidget(p1);

    pm = new QFrame(central);
    pm->setObjectName(QStringLiteral("pm"));
    pm->setFrameShape(QFrame::NoFrame);
    Image1 = new QLabel(pm);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(PathProgramma + QStringLiteral("bkgd.BMP")));
    column->addWidget(pm, 1);
    setCentralWidget(central);
    pm->installEventFilter(this);     // the layout depends on where and how large the work panel is
    Panel2->installEventFilter(this); // the header picture spans the strip

    pa = menuButton(pm, "pa", QStringLiteral("&ARCHIVIO"), Qt::blue, 16);
    pv = menuButton(pm, "pv", QStringLiteral("&VENDITA"), QColor(0, 0, 128), 16);
    ps = menuButton(pm, "ps", QStringLiteral("&STAMPE"), Qt::black, 16);
    pp = menuButton(pm, "pp", QStringLiteral("&PRIMA NOTA"), Qt::red, 16);
    pconf = menuButton(pm, "pconf", QStringLiteral("&CONFIGURAZIONE"), QColor(0, 0, 128), 10);
    pconf->adjustSize();
    // The screens shown in the work panel stack over the menu: the one on top takes the keys.
    plat::InstallaPila(pm, {Image1, pa, pv, ps, pp, pconf});

    sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("sb"));
    const int widths[4] = {130, 100, 84, 50};
    for (int i = 0; i < 4; ++i) {
        sbPanels[i] = new QLabel(sb);
        sbPanels[i]->setAlignment(Qt::AlignCenter);
        sbPanels[i]->setMinimumWidth(widths[i]);
        sb->addWidget(sbPanels[i], i == 3 ? 1 : 0);
    }
    sbPanels[1]->setText(QStringLiteral("VORTANO ZEST"));
    sbPanels[2]->setText(QStringLiteral("VER. 03.60.15"));
    setStatusBar(sb);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));

    connect(pv, &QToolButton::clicked, this, &TFMain::pvClick);
    connect(pa, &QToolButton::clicked, this, &TFMain::paClick);
    connect(pp, &QToolButton::clicked, this, &TFMain::ppClick);
    connect(ps, &QToolButton::clicked, this, &TFMain::psClick);
    connect(pconf, &QToolButton::clicked, this, &TFMain::SpeedButton5Click);
    connect(btninfo, &QToolButton::clicked, this, &TFMain::btninfoClick);
    connect(RxSpeedButton4, &QToolButton::clicked, this, &TFMain::BUscitaClick);
    connect(Timer, &QTimer::timeout, this, &TFMain::TimerTimer);

    // 3. The settings read at start.
    plat::IniFile ini(PathProgramma + QStringLiteral("Dati.ini"));
    // Outside what the configuration offers they are not taken as they stand (told at start).
    DecDet = Intervalli::leggi(ini, Intervalli::DecDet);
    DecTot = Intervalli::leggi(ini, Intervalli::DecTot);
    DecQta = Intervalli::leggi(ini, Intervalli::DecQta);
    MargSup = Intervalli::leggi(ini, Intervalli::MargSup);
    const QString palmPath = ini.readString(QStringLiteral("PALMARE"), QStringLiteral("PATH"), QString());
    m_palmare = ini.readBool(QStringLiteral("PALMARE"), QStringLiteral("ENABLED"), false);
    const int freq = Intervalli::leggi(ini, Intervalli::Frequenza);

    sbPanels[0]->clear();
    FormResize();
    Finestra::imposta(this, pm, m_palmare);

    if (!m_palmare)
        return;
    Timer->setInterval(freq == 0 ? 5000 : freq * 10000);
    m_files.setFolder(palmPath);
    m_fileListsCreated = true;
    Timer->start();
}

TFMain::~TFMain()
{
    Finestra::togli(this);
    if (FMain == this)
        FMain = nullptr;
}

void TFMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormActivate();
}

void TFMain::FormActivate()
{
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    showCompanyLine();
}

QString TFMain::companyLine() const
{
    if (!FConfig)
        return {};
    return FConfig->Ragione + QLatin1Char(' ') + FConfig->Ragion2 + QStringLiteral(" - ") + FConfig->RigaPIva;
}

void TFMain::showCompanyLine()
{
    sbPanels[3]->setText(companyLine());
}

bool TFMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pm && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        if (event->type() == QEvent::Resize)
            seguiPannello(static_cast<QResizeEvent *>(event)->oldSize());
        FormResize();
    }
    else if (watched == Panel2 && event->type() == QEvent::Resize)
        topimage->setGeometry(Panel2->rect());
    return QMainWindow::eventFilter(watched, event);
}

// A screen shown in the work panel fills it: when the window changes size (maximised with a
// menu or an archive open) the screen follows, and the sales menu lays its buttons out again.
void TFMain::seguiPannello(const QSize &prima)
{
    if (!prima.isValid() || prima == pm->size())
        return;
    const QRect vecchio(QPoint(0, 0), prima);
    for (QWidget *w : pm->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || w->geometry() != vecchio)
            continue;
        w->setGeometry(pm->rect());
        if (w == FVendita)
            FVendita->LayoutButtons(pm->width(), pm->height());
    }
}

void TFMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TFMain::FormResize()
{
    if (m_inResize)
        return;
    int W = width();
    int H = height();
    if (H < 550)
        H = 600;
    if (W < 700)
        W = 800;
    if (W != width() || H != height()) {
        m_inResize = true;
        resize(W, H);
        m_inResize = false;
        // Resized from inside its own resize, the window keeps its contents laid out for the
        // size it was asked first: lay them out for the size it ends with once this resize is over.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (layout())
                    layout()->setGeometry(rect());
                FormResize();
            },
            Qt::QueuedConnection);
    }
    // Positions are in window terms; the buttons live on `pm`.
    const QPoint pmOrigin = pm->mapTo(this, QPoint(0, 0));
    const int pmHeight = pm->height();
    Image1->setGeometry(0, 0, pm->width(), pmHeight);

    const int B = W / 4 + (W / 4) / 5;
    const int bh = H / 7;
    const int half = W / 2;
    const int topArchivio = 172;
    const int topVendita = topArchivio + H / 7 + 30;
    auto place = [&](QToolButton *b, int left, int top) { b->setGeometry(left, top - pmOrigin.y(), B, bh); };
    place(pa, half - B - 20, topArchivio);
    place(pv, half - B - 20, topVendita);
    place(ps, half + 30, topArchivio);
    place(pp, half + 30, topVendita);
    pl->move(half - pl->width() / 2, (p1->height() - pl->height()) / 2);
    const int bw = 60;
    btninfo->setGeometry(W - 2 * bw - 8, 2, bw, p1->height() - 4);
    RxSpeedButton4->setGeometry(W - bw - 4, 2, bw, p1->height() - 4);
    pconf->move(W - pconf->width() - 50, pmHeight - 80);
}

void TFMain::embed(QWidget *form, bool fill)
{
    if (!form)
        return;
    form->setParent(pm);
    if (fill)
        form->setGeometry(0, 0, pm->width(), pm->height());
    form->show();
    form->raise();
}

void TFMain::pvClick()
{
    if (occupato())
        return;
    if (!FVendita)
        return;
    FVendita->setGeometry(0, 0, pm->width(), pm->height());
    FVendita->LayoutButtons(pm->width(), pm->height());
    embed(FVendita, false);
}

void TFMain::paClick()
{
    if (occupato())
        return;
    if (!ArchivePasswordOk() || !FArchivio)
        return;
    FArchivio->setGeometry(0, 0, pm->width(), pm->height());
    FArchivio->LayoutButtons(pm->width(), pm->height());
    embed(FArchivio, true);
}

void TFMain::ppClick()
{
    if (occupato())
        return;
    if (!ArchivePasswordOk())
        return;
    if (FPrimaNota) {
        FPrimaNota->hide(); // each showing starts again from this month
        embed(FPrimaNota, true);
    }
}

void TFMain::psClick()
{
    if (occupato())
        return;
    if (!ArchivePasswordOk())
        return;
    if (!FStampe)
        return;
    // Its first showing builds its lists: the hourglass until it is on the display.
    plat::BusyCursor::untilPainted(FStampe);
    FStampe->exec();
}

void TFMain::SpeedButton5Click()
{
    if (occupato())
        return;
    if (!FConfig)
        return;
    plat::BusyCursor::untilPainted(FConfig);
    FConfig->exec();
    showCompanyLine();
}

void TFMain::btninfoClick()
{
    if (occupato())
        return;
    if (FAboutr)
        FAboutr->exec();
}

void TFMain::BUscitaClick()
{
    close();
}

void TFMain::riapri(const QList<QPointer<QWidget>> &schermi)
{
    for (const QPointer<QWidget> &w : schermi) {
        if (!w)
            continue;
        w->hide();
        w->show();
    }
}

bool TFMain::occupato()
{
    if (!EditorRegistry::anyBusy())
        return false;
    plat::dialogs().information(QStringLiteral("Operazione in corso: attendere che sia terminata."));
    return true;
}

bool TFMain::ArchivePasswordOk()
{
    if (!FConfig)
        return true;
    return Passwords::ControlloAccesso(FConfig->Passar, QStringLiteral("PASSAR"), PathProgramma);
}

void TFMain::TimerTimer()
{
    Timer->stop();
    try {
        NumArrivati = 0;
        // A file refused whole is told once and stays; the others go on.
        const auto importa = [this](const std::function<bool(const QString &)> &import, const QString &file) {
            try {
                return import && import(file);
            } catch (const Services::FileRifiutato &e) {
                m_files.refuse(file);
                plat::dialogs().error(e.Messaggio);
                return false;
            }
        };
        for (const QString &file : m_files.readyFiles(QStringLiteral("OR"))) {
            if (!importa(Services::ImportOrdini, file))
                continue;
            if (QFile::exists(file) && !QFile::remove(file))
                throw std::runtime_error(("Impossibile eliminare il file " + file).toStdString());
            m_files.forget(file);
        }
        if (NumArrivati == 1)
            plat::dialogs().information(QStringLiteral("E' Arrivato un nuovo Ordine!"));
        else if (NumArrivati > 1)
            plat::dialogs().information(QStringLiteral("Sono arrivati %1 Ordini!").arg(NumArrivati));

        NumArrivati = 0;
        NumAggiunti = 0;
        for (const QString &file : m_files.readyFiles(QStringLiteral("CR"))) {
            if (!importa(Services::ImportCarichi, file))
                continue;
            if (QFile::exists(file) && !QFile::remove(file))
                throw std::runtime_error(("Impossibile eliminare il file " + file).toStdString());
            m_files.forget(file);
        }
        if (NumArrivati > 0) {
            QString text = NumArrivati == 1 ? QStringLiteral("E' Arrivato un nuovo Carico!")
                                            : QStringLiteral("Sono arrivati %1 Carichi!").arg(NumArrivati);
            if (NumAggiunti > 0)
                text += QLatin1Char('\r') + (NumAggiunti == 1
                                                 ? QStringLiteral("E' stato aggiunto un nuovo Articolo!")
                                                 : QStringLiteral("Sono stati aggiunti %1 Articoli!").arg(NumAggiunti));
            plat::dialogs().information(text);
        }
    } catch (const std::exception &e) {
        // The timer stays off until the next start.
        plat::dialogs().error(dialogText(e));
        return;
    }
    Timer->start();
}

void TFMain::closeEvent(QCloseEvent *event)
{
    // The window shows while the start-up still builds the other forms (its panel greyed out):
    // closing it then would leave the program running with no window.
    if (!centralWidget()->isEnabled()) {
        event->ignore();
        return;
    }
    // A register run or a document being loaded ends by itself first.
    if (occupato()) {
        event->ignore();
        return;
    }
    if (FQuit)
        FQuit->exec();
    const int scelta = FQuit ? FQuit->Scelta : TFQuit::Chiudi;
    const bool backup = scelta == TFQuit::ChiudiConBackup || (FConfig && FConfig->CAutoSave->isChecked());
    // Going back into the program leaves every document as it stands. The backup closes every
    // table, so it would have to end an editor holding changes first: it waits for the next exit.
    if (scelta == TFQuit::Rientra && backup && EditorRegistry::anyUnsaved()) {
        plat::dialogs().warning(QStringLiteral("Copia di sicurezza non eseguita: ci sono documenti aperti con "
                                               "modifiche non salvate.\rSalvarli o annullarli, poi uscire di "
                                               "nuovo per fare la copia."));
        event->ignore();
        return;
    }
    // Before the program ends or the backup closes every table, each open editor ends as its own
    // exit does, asking about what it holds; one that stays open keeps the program open.
    if ((scelta != TFQuit::Rientra || backup) && !EditorRegistry::leaveAll()) {
        event->ignore();
        return;
    }
    if (backup) {
        // The backup closes every table; the screens left open read theirs again afterwards.
        QList<QPointer<QWidget>> aperti;
        for (QWidget *w : pm->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && w != Image1 && !qobject_cast<QToolButton *>(w))
                aperti << w;
        try {
            if (!Services::BackupArchivi)
                throw std::runtime_error("Salvataggio archivi non disponibile");
            plat::BusyCursor busy;
            Services::BackupArchivi(PathProgramma + QStringLiteral("archivio/AR") +
                                    plat::Clock::today().toString(QStringLiteral("ddMMyy")) + QStringLiteral(".QVK"));
        } catch (const std::exception &e) {
            plat::dialogs().error(dialogText(e));
            event->ignore();
            riapri(aperti);
            return;
        }
        if (scelta == TFQuit::Rientra)
            riapri(aperti);
    }
    if (scelta == TFQuit::Rientra) {
        event->ignore();
        return;
    }
    event->accept();
}
