/*
 * Builds the widgets an accounts archive is made of and runs the table work behind them. The
 * builders return widgets owned by the parent they are given; pannelloPeriodo makes a hidden
 * panel, which apriPeriodo later fills with dates and shows. riapriConti refreshes the balances
 * and reopens the table, after which filtraConti narrows the rows as the search edits change.
 * preparaEstratto takes the panel's dates and the current row, has PRIMANOT filled and opens it
 * for the caller. Database errors caught here end in an error box and are not passed on.
 */
#include "foundation/accounts/ContiParts.h"

#include "foundation/accounts/ArchivioConti.h"
#include "foundation/accounts/EstrattoConto.h"
#include "foundation/printing/Stampa.h"
#include "platform/BusyCursor.h"
#include "platform/CampoData.h"
#include "platform/Clock.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

plat::DBEdit *campoDettaglio(QGridLayout *griglia, int riga, const QString &etichetta, db::Table *table,
                             const QString &colonna)
{
    auto *e = new plat::DBEdit(colonna, griglia->parentWidget());
    e->setDataSource(table, colonna);
    e->setReadOnly(true);
    // With no focus policy the field is passed over by Tab and by clicks, so the keyboard stays
    // with the searches and the grid.
    e->setFocusPolicy(Qt::NoFocus);
    griglia->addWidget(new QLabel(etichetta, griglia->parentWidget()), riga, 0);
    griglia->addWidget(e, riga, 1);
    return e;
}

// The column has no table column behind it: its text comes from `testo`, called with the table, so
// balances kept outside the table can be shown.
plat::GridColumn colonnaImporto(const QString &titolo, const QColor &colore, const QColor &sfondo,
                                std::function<QString(db::Table &)> testo)
{
    plat::GridColumn c;
    c.caption = titolo;
    c.width = 100;
    c.sample = QStringLiteral("000.000,00"); // a usual amount: a larger one takes a smaller type
    c.align = Qt::AlignRight | Qt::AlignVCenter;
    c.titleColor = colore;
    c.color = sfondo;
    c.readOnly = true;
    c.text = std::move(testo);
    return c;
}

QLabel *didascaliaNote(QWidget *parent)
{
    auto *l = new QLabel(QStringLiteral("NOTE"), parent);
    l->setObjectName(QStringLiteral("LNote"));
    l->setFrameShape(QFrame::Panel);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Takes rows `riga` and `riga` + 1 in both layouts, so the caller must keep the two free.
// removeWidget ignores a widget that is not in the layout, which lets the same call serve for the
// first placing and for a later change of `sopra`.
void posaNote(QGridLayout *griglia, int riga, QLabel *didascalia, QWidget *note, bool sopra)
{
    griglia->removeWidget(didascalia);
    griglia->removeWidget(note);
    if (sopra) {
        griglia->addWidget(didascalia, riga, 0, 1, 2);
        griglia->addWidget(note, riga + 1, 0, 1, 2);
        return;
    }
    // Side by side, the caption and the notes each span both rows, one column each.
    griglia->addWidget(didascalia, riga, 0, 2, 1);
    griglia->addWidget(note, riga, 1, 2, 1);
}

QLabel *pannelloTotale(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    // The same 100 pixels as the columns of colonnaImporto.
    l->setMinimumWidth(100);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The three edits and labels handed back through the references belong to the returned frame and
// go away with it.
QFrame *pannelloPeriodo(QWidget *parent, QLabel *&pr1, QLineEdit *&dei, QLineEdit *&def, QWidget *&pulsanti)
{
    auto *p = new QFrame(parent);
    p->setObjectName(QStringLiteral("PnFatturato"));
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    p->setAutoFillBackground(true);
    auto *v = new QVBoxLayout(p);
    pr1 = new QLabel(QStringLiteral("ESTRATTO CONTO"), p);
    pr1->setObjectName(QStringLiteral("pr1"));
    pr1->setAlignment(Qt::AlignCenter);
    QFont f = pr1->font();
    f.setBold(true);
    f.setPointSize(12);
    pr1->setFont(f);
    v->addWidget(pr1);
    auto *date = new QHBoxLayout;
    dei = new QLineEdit(p);
    dei->setObjectName(QStringLiteral("dei"));
    def = new QLineEdit(p);
    def->setObjectName(QStringLiteral("def"));
    plat::FormaData(dei);
    plat::FormaData(def);
    date->addWidget(new QLabel(QStringLiteral("DAL"), p));
    date->addWidget(dei);
    date->addWidget(new QLabel(QStringLiteral("AL"), p));
    date->addWidget(def);
    v->addLayout(date);
    pulsanti = new QWidget(p);
    // The row starts with an empty layout; the caller reaches it through pulsanti->layout().
    new QHBoxLayout(pulsanti);
    v->addWidget(pulsanti);
    // The size is set here because apriPeriodo centres the panel from its width and height before
    // showing it.
    p->resize(360, 130);
    // An explicit hide keeps the panel out of sight when its parent is shown; only apriPeriodo
    // brings it up.
    p->hide();
    return p;
}

void apriPeriodo(QWidget *archivio, QFrame *pannello, QLineEdit *dei, QLineEdit *def)
{
    // Both dates are written again at each opening, so a period typed earlier does not survive.
    const QDate oggi = plat::Clock::today();
    dei->setText(QStringLiteral("01/01/") + QString::number(oggi.year()));
    def->setText(oggi.toString(QStringLiteral("dd/MM/yyyy")));
    // An archive of 1000 by 700 with the panel at 360 by 130 gives x = 500 - 180 - 10 = 310 and y
    // = 350 - 65 - 48 = 237.
    pannello->move(archivio->width() / 2 - pannello->width() / 2 - 10,
                   archivio->height() / 2 - pannello->height() / 2 - 48);
    pannello->show();
    pannello->raise();
    // The period is typed first, over the date shown: the archive under the panel is closed.
    dei->setFocus(Qt::OtherFocusReason);
    dei->selectAll();
}

void riapriConti(db::Database &database, db::Table &tabella, SaldiConti &saldi, bool IsCliente,
                 QLineEdit *nome, const QString &codice, bool passaCoda)
{
    if (passaCoda)
        QCoreApplication::processEvents();
    {
        // The balances are ready before the table reopens, so rows drawn after open() find the new
        // figures.
        plat::BusyCursor busy;
        saldi.calcola(database, IsCliente);
    }
    try {
        tabella.close();
        // The index is chosen while the table is closed, and open() then reads in name order.
        tabella.setIndexName(QStringLiteral("NOME"));
        tabella.open();
        // Signals are blocked so that emptying the edit does not start a new filtering in the
        // middle of the reopening.
        nome->blockSignals(true);
        nome->clear();
        nome->blockSignals(false);
        // The name part is empty to match the edit just cleared; only the code still narrows the
        // rows.
        const db::Filter f = FiltroConti(QString(), codice);
        if (!f.isEmpty())
            tabella.setFilter(f);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void filtraConti(db::Table &tabella, const QString &nome, const QString &codice)
{
    try {
        const db::Filter f = FiltroConti(nome, codice);
        if (f.isEmpty())
            tabella.clearFilter();
        else
            tabella.setFilter(f);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void stampaElenco(const QString &documento, const std::function<ElencoConti()> &elenco)
{
    const std::optional<plat::PrintDestination> dest = SceltaStampante();
    if (!dest)
        return;
    // The list is built only once a printer has been chosen, so a cancelled choice costs no
    // reading. The drawing function holds it by reference and is valid only until this function
    // returns.
    const ElencoConti e = elenco();
    EseguiStampa(*dest, 1, documento, [&e](plat::Canvas &c) { DisegnaElencoConti(c, e); });
}

bool preparaEstratto(db::Database &database, db::Table &conti, bool IsCliente, const QString &apertura,
                     QLineEdit *dei, QLineEdit *def, bool buoni, db::Table &primanota, TotaliEstratto &totali)
{
    // The build may move the start date, so it works on a copy; a build that fails leaves the edit
    // as it was typed.
    QString dal = dei->text();
    try {
        plat::BusyCursor busy;
        totali =
            BuildEstrattoConto(database, IsCliente, conti.fieldByName(QStringLiteral("CODICE")).asString(),
                               conti.fieldByName(apertura).asFloat(), dal, def->text(), buoni);
        dei->setText(dal);
        // Opened only after the build, which empties and refills the same table.
        primanota.open();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return false;
    }
    return true;
}
