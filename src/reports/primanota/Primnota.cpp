/*
 * Rebuilds the journal for the chosen period and shows its rows with three balances.
 * BuildPrimaNota is the centre: FormShow, a change of either date and the return from a manual
 * journal lead to it, and it refills the work table between closing and reopening it. The result
 * is kept in esito, from which mostraSaldi writes the balances; saldiDelleRighe recomputes them
 * from the rows without a build. m_occupato marks the stretches where the code itself sets dates
 * or rows, so that the signals they raise start nothing.
 */
#include "Primnota.h"

#include "Notam.h"
#include "StampaPrimaNota.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/BusyCursor.h"
#include "platform/CampoData.h"
#include "platform/Clock.h"
#include "platform/ColonnaGriglia.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/Riletti.h"
#include "platform/Tasti.h"
#include "platform/WholeFigureDelegate.h"
#include "reports/iva/Scadiva.h"

#include <QFrame>
#include <QHeaderView>

TFPrimaNota *FPrimaNota = nullptr;

namespace {

QLabel *pannello(const char *name, QWidget *parent)
{
    auto *p = new QLabel(QStringLiteral("0.00"), parent);
    p->setObjectName(QLatin1String(name));
    p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setMinimumWidth(120);
    p->setMargin(2);
    QFont f = p->font();
    f.setBold(true);
    p->setFont(f);
    return p;
}

plat::GridColumn importo(const char *campo, const QString &titolo, const QColor &sfondo,
                         const QColor &titoloSfondo)
{
    plat::GridColumn g;
    g.field = QLatin1String(campo);
    g.caption = titolo;
    g.width = 84;
    g.readOnly = true;
    g.align = Qt::AlignRight | Qt::AlignVCenter;
    g.color = sfondo;
    g.titleColor = Qt::white;
    g.titleBackground = titoloSfondo;
    g.titleBold = true;
    // The lambda outlives this call, so it holds its own copy of the field name instead of a
    // reference to g.
    const QString nome = g.field;
    g.text = [nome](db::Table &t) {
        const db::Field f = t.fieldByName(nome);
        return f.isNull() ? QString() : FormatNumero(f.asFloat(), 2);
    };
    return g;
}

} // namespace

TFPrimaNota::TFPrimaNota(db::Database *database, QWidget *parent)
    : QWidget(parent), TPrimaNota(database, QStringLiteral("PRIMANOT"), QStringLiteral("MYDATA")),
      m_database(database)
{
    setObjectName(QStringLiteral("FPrimaNota"));
    setWindowTitle(QStringLiteral("Prima Nota"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    outer->addWidget(headerBand(QStringLiteral("PRIMA NOTA"), this));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 2, 8, 2);
    bscadiva = toolButton(this, "bscadiva", QStringLiteral("Scadenz. Iva"));
    RxSpeedButton3 = toolButton(this, "RxSpeedButton3", QStringLiteral("Stampa"));
    RxSpeedButton11 = toolButton(this, "RxSpeedButton11", QStringLiteral("Uscita"));
    bar->addWidget(bscadiva);
    bar->addWidget(RxSpeedButton3);
    bar->addSpacing(20);
    bar->addWidget(new QLabel(QStringLiteral("DAL"), this));
    da = new plat::CampoData("da", this);
    bar->addWidget(da);
    bar->addWidget(new QLabel(QStringLiteral("AL"), this));
    al = new plat::CampoData("al", this);
    bar->addWidget(al);
    bar->addStretch();
    bar->addWidget(RxSpeedButton11);
    outer->addLayout(bar);

    DBGrid = new plat::DBGrid(QStringLiteral("DBGrid"), this);
    DBGrid->setReadOnly(true);
    DBGrid->setRowSelect(true);
    std::vector<plat::GridColumn> cols;
    plat::GridColumn data = plat::ColonnaGriglia(QStringLiteral("DATA"), QStringLiteral("DATA"), 80);
    data.sample = QStringLiteral("00/00/0000");
    data.align = Qt::AlignCenter;
    data.readOnly = true;
    cols.push_back(data);
    plat::GridColumn descr = plat::ColonnaGriglia(QStringLiteral("DESCRIZION"), QStringLiteral("Operazione"), 300);
    descr.readOnly = true;
    // Sized on every row of the journal: it takes the room the date and the amounts leave.
    descr.name = true;
    cols.push_back(descr);
    const QColor entrate(240, 240, 255), uscite(255, 224, 224);
    // The captions of money in are white bold on navy, of money out white bold on red.
    const QColor navy(0, 0, 128), rosso(Qt::red);
    // In and out columns for accounts 0, 1 and 3, in that order; account 2 has none. The delegate
    // loop below counts on these six standing at positions 2 to 7, after the date and the
    // description.
    cols.push_back(importo("BANK0E", QStringLiteral("Entrate"), entrate, navy));
    cols.push_back(importo("BANK0U", QStringLiteral("Uscite"), uscite, rosso));
    cols.push_back(importo("BANK1E", QStringLiteral("Versam."), entrate, navy));
    cols.push_back(importo("BANK1U", QStringLiteral("Prelievi"), uscite, rosso));
    cols.push_back(importo("BANK3E", QStringLiteral("Entrate"), entrate, navy));
    cols.push_back(importo("BANK3U", QStringLiteral("Uscite"), uscite, rosso));
    DBGrid->setColumns(std::move(cols));
    // The view does not take ownership of a column delegate, so the grid is given as parent and
    // deletes them.
    for (int c = 2; c < 8; ++c)
        DBGrid->setItemDelegateForColumn(c, new plat::WholeFigureDelegate(DBGrid));
    outer->addWidget(DBGrid, 1);

    auto *piede = new QHBoxLayout;
    piede->setContentsMargins(8, 2, 8, 6);
    auto *totali = new QLabel(QStringLiteral("TOTALI"), this);
    totali->setStyleSheet(QStringLiteral("font-weight: bold;"));
    piede->addWidget(totali);
    piede->addStretch();
    RxSpeedButton1 = toolButton(this, "RxSpeedButton1", QStringLiteral("CASSA"));
    RxSpeedButton2 = toolButton(this, "RxSpeedButton2", QStringLiteral("BANCA"));
    RxSpeedButton6 = toolButton(this, "RxSpeedButton6", QStringLiteral("VARIE"));
    t1 = pannello("t1", this);
    t2 = pannello("t2", this);
    t4 = pannello("t4", this);
    for (auto [b, t] :
         {std::pair{RxSpeedButton1, t1}, std::pair{RxSpeedButton2, t2}, std::pair{RxSpeedButton6, t4}}) {
        piede->addWidget(b);
        piede->addWidget(t);
        piede->addSpacing(12);
    }
    outer->addLayout(piede);

    connect(da, &plat::CampoData::dataCambiata, this, &TFPrimaNota::daChange);
    connect(al, &plat::CampoData::dataCambiata, this, &TFPrimaNota::daChange);
    connect(RxSpeedButton1, &QToolButton::clicked, this, &TFPrimaNota::RxSpeedButton1Click);
    connect(RxSpeedButton2, &QToolButton::clicked, this, &TFPrimaNota::RxSpeedButton2Click);
    connect(RxSpeedButton6, &QToolButton::clicked, this, &TFPrimaNota::RxSpeedButton6Click);
    connect(bscadiva, &QToolButton::clicked, this, &TFPrimaNota::bscadivaClick);
    connect(RxSpeedButton3, &QToolButton::clicked, this, &TFPrimaNota::RxSpeedButton10Click);
    connect(RxSpeedButton11, &QToolButton::clicked, this, &TFPrimaNota::RxSpeedButton4Click);
    plat::InstallaTasti(this, {RxSpeedButton11, nullptr, DBGrid, {}});
    // The callback adds up the rows PRIMANOT holds; a build here would empty and refill the very
    // table being watched.
    plat::RicalcolaSeRiletti(this, {&TPrimaNota}, [this] { saldiDelleRighe(); });
}

void TFPrimaNota::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFPrimaNota::FormShow()
{
    if (parentWidget())
        setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
    QCoreApplication::processEvents();
    // Each setData may raise dataCambiata; without the flag the journal could be built once for a
    // half-set period and again for the whole one.
    m_occupato = true;
    const QDate oggi = plat::Clock::today();
    da->setData(QStringLiteral("01/") + oggi.toString(QStringLiteral("MM/yyyy")));
    al->setData(TestoData(oggi));
    m_occupato = false;
    BuildPrimaNota();
}

void TFPrimaNota::BuildPrimaNota()
{
    m_occupato = true;
    plat::BusyCursor busy(this);
    // The grid and TPrimaNota let go of PRIMANOT before the build, which works on the same table
    // through m_database and empties it first.
    DBGrid->setDataSource(nullptr);
    TPrimaNota.close();
    const bool buoni = FConfig && FConfig->buonicons && FConfig->buonicons->isChecked();
    const EsitoPrimaNota e = ::BuildPrimaNota(*m_database, da->text(), al->text(), buoni);
    // Reopened whatever the outcome: after a refusal the rows of the last accepted period come
    // back on view.
    TPrimaNota.open();
    TPrimaNota.first();
    DBGrid->setDataSource(&TPrimaNota);
    // A refusal leaves esito and the balances alone, so they still match the rows PRIMANOT kept.
    if (e.costruita) {
        esito = e;
        // The build may move the start date: with a start of 20/05 and an end of 10/05 of the same
        // year it returns 10/05, and the field takes it.
        if (e.da != da->text())
            da->setData(e.da); // the change comes while busy: no second build
        mostraSaldi();
    }
    DBGrid->setFocus();
    m_occupato = false;
}

void TFPrimaNota::mostraSaldi()
{
    // With 500 in and 200 out brought forward, and 300 in and 100 out in the period, the balance
    // is 500 + 300 - 100 - 200 = 500.
    t1->setText(FormatImporto(false, esito.saldo(0)));
    t2->setText(FormatImporto(false, esito.saldo(1)));
    // t4 takes account 3; index 2 is the journal without a screen.
    t4->setText(FormatImporto(false, esito.saldo(3)));
}

void TFPrimaNota::saldiDelleRighe()
{
    // During a build the table is being closed and reopened, and BuildPrimaNota writes the
    // balances itself at the end.
    if (m_occupato || !TPrimaNota.active())
        return;
    try {
        // TotaliRighePrimaNota leaves da empty, so the start date of the last build is carried
        // over. If it throws, esito has not been assigned and the old balances stay.
        const QString dal = esito.da;
        esito = TotaliRighePrimaNota(*m_database);
        esito.da = dal;
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    mostraSaldi();
}

void TFPrimaNota::daChange()
{
    if (m_occupato)
        return;
    BuildPrimaNota();
}

void TFPrimaNota::giornale(const QString &tabella, const QString &entrata, const QString &uscita,
                           const QString &labelE, const QString &labelU, const QString &titolo)
{
    if (!FNotaM)
        return;
    // What the journal window needs is set before exec, because its FormActivate reads the table
    // name and the captions during the showing.
    FNotaM->dal->setData(da->text());
    FNotaM->al->setData(al->text());
    FNotaM->be->setText(entrata);
    FNotaM->bu->setText(uscita);
    FNotaM->captionEntrate = labelE;
    FNotaM->captionUscite = labelU;
    FNotaM->PLabel->setText(titolo);
    FNotaM->Tabella = tabella;
    FNotaM->exec();
    // Runs after each visit, even one that changed nothing, since the movements of the manual
    // journals feed the rows and the balances here.
    BuildPrimaNota();
}

void TFPrimaNota::RxSpeedButton1Click()
{
    giornale(QStringLiteral("BANK0"), QStringLiteral("&Entrata"), QStringLiteral("Us&cita"),
             QStringLiteral("Entrate"), QStringLiteral("Uscite"), QStringLiteral("CASSA"));
}

void TFPrimaNota::RxSpeedButton2Click()
{
    giornale(QStringLiteral("BANK1"), QStringLiteral("&Versamento"), QStringLiteral("&Prelievo"),
             QStringLiteral("Versamenti"), QStringLiteral("Prelievi"), QStringLiteral("BANCA"));
}

void TFPrimaNota::RxSpeedButton6Click()
{
    giornale(QStringLiteral("BANK3"), QStringLiteral("&Entrata"), QStringLiteral("Us&cita"),
             QStringLiteral("Entrate"), QStringLiteral("Uscite"), QStringLiteral("VARIE"));
}

void TFPrimaNota::bscadivaClick()
{
    if (FScadIva)
        FScadIva->exec();
}

void TFPrimaNota::RxSpeedButton10Click()
{
    if (!TPrimaNota.active())
        return;
    TestiPrimaNota testi;
    testi.da = da->text();
    testi.al = al->text();
    if (FConfig) {
        testi.ragione = FConfig->Ragione;
        testi.rigaPIva = FConfig->RigaPIva;
    }
    // The balances are printed as the texts on the screen, so paper and window agree. Place 2
    // holds VARIE, which is account 3 in esito.
    testi.saldi[0] = t1->text();
    testi.saldi[1] = t2->text();
    testi.saldi[2] = t4->text();
    // The drawing uses the same table the grid is showing; with updates off the grid does not
    // repaint while it runs.
    DBGrid->setUpdatesEnabled(false);
    StampaDocumento(QStringLiteral("Prima Nota"), false,
                    [&](plat::Canvas &canvas) { DisegnaPrimaNota(canvas, TPrimaNota, testi); });
    DBGrid->setUpdatesEnabled(true);
}

void TFPrimaNota::RxSpeedButton4Click()
{
    // PRIMANOT is released before the window closes; the next FormShow builds and opens it again.
    DBGrid->setDataSource(nullptr);
    TPrimaNota.close();
    close();
}

TFPrimaNota::~TFPrimaNota()
{
    // The global is cleared only if it points to this window, so destroying another instance
    // leaves it alone.
    if (FPrimaNota == this)
        FPrimaNota = nullptr;
}
