/*
 * Lists the sales agents, the documents of the selected agent in a chosen period, and their
 * totals, and prints the commission statement. Each showing runs Inizializza, which resets the
 * period, reopens both tables and calls Seleziona. Moving to another agent or changing the period
 * also leads to Seleziona, which narrows TDetail and then has RecalcTable fill the four total
 * panels. Totals and printing read the documents through DocumentiAgente with the same agent and
 * period keys, not from the grid. Caricamento is the shared guard that keeps signals raised during
 * these steps from starting them again.
 */
#include "reports/statistiche/Provvig.h"

#include "foundation/printing/Stampa.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Finestra.h"
#include "platform/BusyCursor.h"
#include "platform/CampoData.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/Riletti.h"
#include "platform/Tasti.h"
#include "reports/statistiche/Colonna.h"
#include "reports/statistiche/Provvigioni.h"
#include "reports/statistiche/Statistiche.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QResizeEvent>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TFProvvigioni *FProvvigioni = nullptr;

namespace {

// Makes one total panel. An invalid colour, which is what {} gives, leaves the background
// unstyled.
QLabel *pannello(const char *name, const QColor &colore, QWidget *parent)
{
    auto *l = new QLabel(QStringLiteral("0,00"), parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    if (colore.isValid())
        l->setStyleSheet(QStringLiteral("background-color: %1;").arg(colore.name()));
    return l;
}

} // namespace

// Both tables take the address of FDB's database, so FDB must exist before this widget is created.
// TDetail is opened on the NUMAGE index, which lets Seleziona pick an agent's documents by range.
TFProvvigioni::TFProvvigioni(QWidget *parent)
    : QWidget(parent), TAgenti(&FDB->Database, QStringLiteral("AGENTI.DBF"), QStringLiteral("AGENTE")),
      TDetail(&FDB->Database, QStringLiteral("VENDITE.DBF"), QStringLiteral("NUMAGE"))
{
    setObjectName(QStringLiteral("FProvvigioni"));
    setWindowTitle(QStringLiteral("Calcolo delle Provvigioni"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(headerBand(QStringLiteral("CALCOLO PROVVIGIONI"), this));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    cdata = new QComboBox(this);
    cdata->setObjectName(QStringLiteral("cdata"));
    cdata->addItems({QStringLiteral("< Qualsiasi >"), QStringLiteral("Anno Corrente"),
                     QStringLiteral("Mese Corrente"), QStringLiteral("Dal... Al...")});
    bar->addWidget(cdata);
    PData = new QWidget(this);
    PData->setObjectName(QStringLiteral("PData"));
    auto *pd = new QHBoxLayout(PData);
    pd->setContentsMargins(0, 0, 0, 0);
    // This call sets dal and al, so it has to come before they are added to the layout.
    plat::CreaDalAl(PData, dal, al, [this] { Seleziona(); });
    pd->addWidget(new QLabel(QStringLiteral("DAL"), PData));
    pd->addWidget(dal);
    pd->addWidget(new QLabel(QStringLiteral("AL"), PData));
    pd->addWidget(al);
    PData->hide();
    bar->addWidget(PData);
    bar->addStretch();
    SpeedButton3 = toolButton(this, "SpeedButton3", QStringLiteral("Stampa"));
    BUscita = toolButton(this, "BUscita", QStringLiteral("Uscita"));
    bar->addWidget(SpeedButton3);
    bar->addWidget(BUscita);
    outer->addLayout(bar);

    g2 = new plat::DBGrid(QStringLiteral("g2"), this);
    g2->setReadOnly(true);
    g2->setRowSelect(true);
    g2->setDataSource(&TAgenti);
    // ResizeColumns addresses these columns by position: the agent is 0, the zones 1 to 5 and the
    // notes 6. A column added or moved here must be followed there.
    std::vector<plat::GridColumn> agenti = {colonna(QStringLiteral("AGENTE"), QStringLiteral("Agente"), 180)};
    for (int z = 1; z <= 5; ++z)
        agenti.push_back(
            colonna(QStringLiteral("ZONA%1").arg(z), QStringLiteral("Zona %1").arg(z), 60, Qt::AlignCenter));
    agenti.push_back(colonna(QStringLiteral("COMMENTO"), QStringLiteral("Note"), 300));
    g2->setColumns(agenti);
    outer->addWidget(g2, 1);

    g1 = new plat::DBGrid(QStringLiteral("g1"), this);
    g1->setReadOnly(true);
    g1->setRowSelect(true);
    g1->setDataSource(&TDetail);
    // Builds a column formatter for a money field. The returned function keeps only the pointer to
    // the field name, so pass string literals.
    auto importo = [](const char *campo) {
        return [campo](db::Table &t) { return FormatImporto(false, t.fieldByName(campo).asFloat()); };
    };
    const auto destra = Qt::AlignRight | Qt::AlignVCenter;
    // The order matters to ResizeColumns: type, customer, date, number, then the four amounts in
    // columns 4 to 7, in the same order as the panels below the grid.
    g1->setColumns({
        colonna({}, QStringLiteral("I/D/N"), 40, Qt::AlignCenter,
                [](db::Table &t) {
                    // The type is shown by a letter: F becomes I, S becomes D, and anything else
                    // N.
                    const QString tipo = t.fieldByName("TIPO").asString();
                    return tipo == QLatin1String("F")   ? QStringLiteral("I")
                           : tipo == QLatin1String("S") ? QStringLiteral("D")
                                                        : QStringLiteral("N");
                }),
        colonna(QStringLiteral("CLIENTE"), QStringLiteral("Cliente"), 260),
        colonna(QStringLiteral("DATAFAT"), QStringLiteral("Data"), 80),
        colonna(QStringLiteral("NUMFAT"), QStringLiteral("Numero"), 60, destra),
        colonna(QStringLiteral("IMPONIBILE"), QStringLiteral("Imponibile"), 110, destra,
                importo("IMPONIBILE")),
        colonna(QStringLiteral("IMPOSTA"), QStringLiteral("Imposta"), 110, destra, importo("IMPOSTA")),
        colonna(QStringLiteral("TOTALE"), QStringLiteral("Totale"), 110, destra, importo("TOTALE")),
        colonna(QStringLiteral("PROVVIGIO"), QStringLiteral("Provvigione"), 110, destra,
                importo("PROVVIGIO")),
    });
    outer->addWidget(g1, 2);
    auto *totali = new QHBoxLayout;
    totali->setSpacing(0);
    totali->addStretch();
    pi = pannello("pi", {}, this);
    pv = pannello("pv", {}, this);
    pt = pannello("pt", QColor(217, 236, 255), this);
    pp = pannello("pp", QColor(255, 224, 224), this);
    for (QLabel *l : {pi, pv, pt, pp})
        totali->addWidget(l);
    outer->addLayout(totali);

    connect(cdata, &QComboBox::currentIndexChanged, this, [this] {
        // The date fields are visible only for the "Dal... Al..." choice; the other periods do not
        // need them.
        PData->setVisible(cdata->currentIndex() == int(PeriodoStat::DalAl));
        Seleziona();
    });
    connect(&TAgenti, &db::Table::afterScroll, this, &TFProvvigioni::Seleziona);
    plat::RicalcolaSeRiletti(this, {&TDetail}, [this] { RecalcTable(); });
    connect(SpeedButton3, &QToolButton::clicked, this, &TFProvvigioni::SpeedButton3Click);
    connect(BUscita, &QToolButton::clicked, this, &TFProvvigioni::BUscitaClick);
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
}

TFProvvigioni::~TFProvvigioni()
{
    if (FProvvigioni == this)
        FProvvigioni = nullptr;
}

void TFProvvigioni::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        Inizializza();
}

void TFProvvigioni::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    ResizeColumns();
}

void TFProvvigioni::ResizeColumns()
{
    // With w the documents grid's width less 70 and u = w div 30: "Cliente" w - 17u, "Data" 3u,
    // "Numero" 2u, the four amounts and their panels 3u each (never narrower than a caption);
    // the agents' "Note" takes what their other columns leave.
    const QFontMetrics fm(g1->horizontalHeader()->font());
    const auto almeno = [&](plat::DBGrid *g, int c, int larghezza) {
        const QString titolo = g->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return qMax(larghezza, fm.horizontalAdvance(titolo) + 14);
    };
    // For a grid 970 wide, w is 900 and u is 30: the date gets 90, the number 60 and each amount
    // 90, unless a caption needs more. With a first column of 40 that makes 550 taken, and the
    // customer column gets 970 - 36 - 550 = 384.
    const int w = g1->width() - 70;
    // At least 1, since w / 30 is zero or negative while the grid is still narrow.
    const int u = qMax(1, w / 30);
    int occupato = g1->columnWidth(0);
    // Indexed by column number; the first two zeros are fillers, as the loop starts at column 2.
    const int unita[] = {0, 0, 3, 2, 3, 3, 3, 3};
    for (int c = 2; c < 8; ++c) {
        g1->setColumnWidth(c, almeno(g1, c, unita[c] * u));
        occupato += g1->columnWidth(c);
    }
    // Must follow the loop, because the customer column takes the width the others left over.
    g1->setColumnWidth(1, almeno(g1, 1, g1->width() - 36 - occupato));
    QLabel *const pannelli[] = {pi, pv, pt, pp};
    // The panels copy the final widths of columns 4 to 7, so each total stands under its own
    // amounts.
    for (int i = 0; i < 4; ++i)
        pannelli[i]->setFixedWidth(g1->columnWidth(4 + i));
    int agenti = 0;
    for (int c = 0; c < 6; ++c)
        agenti += g2->columnWidth(c);
    g2->setColumnWidth(6, almeno(g2, 6, g2->width() - agenti - 36));
}

void TFProvvigioni::Inizializza()
{
    if (parentWidget())
        setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
    ResizeColumns();
    // Setting the dates and the period and opening the tables can raise signals connected to
    // Seleziona. The guard drops them until everything is ready; one explicit call then does the
    // work.
    Caricamento = true;
    const QDate oggi = plat::Clock::today();
    dal->setText(TestoData(QDate(oggi.year(), oggi.month(), 1)));
    al->setText(TestoData(oggi));
    Anno = QString::number(oggi.year());
    // Padded to two digits, so March is "03".
    Mese = QString::number(oggi.month()).rightJustified(2, QLatin1Char('0'));
    cdata->setCurrentIndex(int(PeriodoStat::AnnoCorrente));
    PData->hide();
    try {
        TAgenti.close();
        TDetail.close();
        TAgenti.open();
        TDetail.open();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    // Must be cleared before Seleziona, which otherwise returns at once. If opening failed,
    // Seleziona stops at its test for active tables.
    Caricamento = false;
    Seleziona();
}

// Gives the first and last date key of the chosen period. Two empty strings mean no limit, and
// Seleziona then removes the filter.
std::pair<QString, QString> TFProvvigioni::chiavi() const
{
    const PeriodoStat p = PeriodoStat(cdata->currentIndex());
    if (p == PeriodoStat::Qualsiasi)
        return {};
    const ChiaviPeriodo k = chiaviPeriodo(p, Anno, Mese, dal->text(), al->text());
    return {k.da, k.a};
}

QString TFProvvigioni::testoPeriodo() const
{
    // The leading :: picks the free function; without it the name would resolve to this method,
    // which takes no arguments.
    return ::testoPeriodo(PeriodoStat(cdata->currentIndex()), Anno, Mese, dal->text(), al->text());
}

// Restricts the documents grid to the current agent by index range and to the period by a filter
// on MYDATA, then refreshes the totals. It does nothing while Caricamento is set or until both
// tables are open.
void TFProvvigioni::Seleziona()
{
    if (Caricamento || !TAgenti.active() || !TDetail.active())
        return;
    Caricamento = true;
    try {
        // With no agents the range is set on -1, and RecalcTable skips the reading of documents.
        const int numage = TAgenti.isEmpty() ? -1 : TAgenti.fieldByName("NUMREG").asInteger();
        TDetail.setRange(numage, numage);
        const auto [da, a] = chiavi();
        if (da.isEmpty() && a.isEmpty())
            TDetail.clearFilter();
        else
            TDetail.setFilter(db::Filter::between(QStringLiteral("MYDATA"), da, a));
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    // Cleared before the call, as RecalcTable returns at once while the flag is set.
    Caricamento = false;
    RecalcTable();
}

// Adds up the agent's documents from a separate read, so the grid's current row does not move.
// With no agent, or after a database error, the panels show an untouched TotaliProvvigioni, not
// the previous agent's sums.
void TFProvvigioni::RecalcTable()
{
    if (Caricamento)
        return;
    TotaliProvvigioni t;
    if (TAgenti.active() && !TAgenti.isEmpty()) {
        const auto [da, a] = chiavi();
        try {
            t = TotaleProvvigioni(
                DocumentiAgente(FDB->Database, TAgenti.fieldByName("NUMREG").asInteger(), da, a));
        } catch (const db::DbError &e) {
            plat::dialogs().error(e.message());
        }
    }
    pv->setText(FormatImporto(false, t.imposta));
    pp->setText(FormatImporto(false, t.provvigioni));
    pt->setText(FormatImporto(false, t.totale));
    pi->setText(FormatImporto(false, t.imponibile()));
}

void TFProvvigioni::SpeedButton3Click()
{
    if (!TAgenti.active() || TAgenti.isEmpty())
        return;
    // The destination is asked first, so cancelling there ends everything before the second
    // question.
    const std::optional<plat::PrintDestination> dest = SceltaStampante();
    if (!dest)
        return;
    StatementProvvigioni s;
    // Answering no does not cancel the print; it only leaves completa false for StampaProvvigioni.
    s.completa = plat::dialogs().confirm(QStringLiteral("Stampa Completa?"));
    if (FConfig) {
        s.ragione = FConfig->Ragione;
        s.ragion2 = FConfig->Ragion2;
    }
    s.agente = TAgenti.fieldByName("AGENTE").asString();
    s.periodo = testoPeriodo();
    const auto [da, a] = chiavi();
    try {
        // Read again with the keys the totals use, so the statement covers the agent and period on
        // screen. A failed read returns before any printing starts.
        s.documenti = DocumentiAgente(FDB->Database, TAgenti.fieldByName("NUMREG").asInteger(), da, a);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    EseguiStampa(*dest, 1, QStringLiteral("Calcolo Provvigioni"),
                 [&](plat::Canvas &c) { StampaProvvigioni(c, FDB->Database, s); });
}

void TFProvvigioni::BUscitaClick()
{
    // Set first so that closing the tables cannot start a new selection. It stays set while the
    // widget is hidden, and Inizializza clears it at the next showing.
    Caricamento = true;
    TDetail.close();
    TAgenti.close();
    hide();
}

void ApriProvvigioni()
{
    if (!FProvvigioni || !Finestra::principale())
        return;
    // Hiding first makes the later show() a real one even if the widget was already visible, so
    // showEvent runs Inizializza again with fresh tables and dates.
    FProvvigioni->hide();
    // Makes the widget a child of the main window's panel. Qt hides a widget when its parent
    // changes, so show() has to come after this.
    FProvvigioni->setParent(Finestra::pannello());
    FProvvigioni->setGeometry(0, 0, Finestra::pannello()->width(), Finestra::pannello()->height());
    FProvvigioni->show();
    FProvvigioni->raise();
}
