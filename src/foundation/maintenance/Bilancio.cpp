/*
 * Builds a modal window with a grid of counts and sums and fills it from the archive database.
 * Each showing resets the year list and recomputes everything through LoadTotals(true), while
 * choosing another year redoes only the document rows through LoadTotals(false). The figures are
 * gathered in m_figures first and copied to the labels afterwards. Because LoadTotals processes
 * pending events, m_busy and m_again hold back a year change that arrives during the work.
 */
#include "foundation/maintenance/Bilancio.h"

#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Tasti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

TFBilancio *FBilancio = nullptr;

namespace {

QLabel *panel(QWidget *parent, const char *name, bool heading = false)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(heading ? QFrame::Raised : QFrame::Sunken);
    l->setAlignment(heading ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    if (heading) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// Sums as "%10.*n": DecTot decimals, thousands separators, right-aligned in ten.
QString sumText(double v)
{
    return FormatNumero(v, DecTot).rightJustified(10, QLatin1Char(' '));
}

} // namespace

TFBilancio::TFBilancio(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FBilancio"));
    setWindowTitle(QStringLiteral("Riepilogo Archivi"));
    setModal(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    outer->addWidget(headerBand(QStringLiteral("RIEPILOGO"), this));

    auto *grid = new QGridLayout;
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setSpacing(2);
    auto heading = [&](const QString &text, int row, int col, int span = 1) {
        QLabel *h = panel(this, "", true);
        h->setText(text);
        grid->addWidget(h, row, col, 1, span);
        return h;
    };
    heading(QStringLiteral("ARCHIVIO"), 0, 0);
    heading(QStringLiteral("NUMERO"), 0, 1);
    auto *totali = new QWidget(this);
    auto *tl = new QHBoxLayout(totali);
    tl->setContentsMargins(0, 0, 0, 0);
    auto *tt = new QLabel(QStringLiteral("TOTALI"), totali);
    QFont bold = tt->font();
    bold.setBold(true);
    tt->setFont(bold);
    tl->addWidget(tt);
    tl->addStretch();
    tl->addWidget(new QLabel(QStringLiteral("ANNO"), totali));
    CAnno = new QComboBox(totali);
    CAnno->setObjectName(QStringLiteral("CAnno"));
    tl->addWidget(CAnno);
    grid->addWidget(totali, 0, 2, 1, 2);
    heading(QStringLiteral("IMPONIBILE"), 1, 2);
    heading(QStringLiteral("IVA"), 1, 3);

    int row = 2;
    // Adds a row with a count only. The row counter is captured by reference, so the order of the
    // calls below is the order on screen: CLIENTI takes grid row 2, under the two heading rows,
    // and CATEGORIE row 6.
    auto master = [&](const QString &title, const char *count) {
        QLabel *t = panel(this, "", true);
        t->setText(title);
        t->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(t, row, 0);
        QLabel *c = panel(this, count);
        grid->addWidget(c, row, 1);
        ++row;
        return c;
    };
    // Adds a row of count, taxable amount and VAT, handing the three new labels back through the
    // reference parameters. The title label is returned because FormActivate rewrites the one of
    // the receipts row.
    auto document = [&](const QString &title, const char *count, const char *taxable, const char *vat,
                        QLabel *&c, QLabel *&p, QLabel *&i) {
        QLabel *t = panel(this, "", true);
        t->setText(title);
        t->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(t, row, 0);
        c = panel(this, count);
        p = panel(this, taxable);
        i = panel(this, vat);
        grid->addWidget(c, row, 1);
        grid->addWidget(p, row, 2);
        grid->addWidget(i, row, 3);
        ++row;
        return t;
    };
    l1 = master(QStringLiteral("CLIENTI"), "l1");
    l2 = master(QStringLiteral("FORNITORI"), "l2");
    l3 = master(QStringLiteral("AGENTI"), "l3");
    l4 = master(QStringLiteral("ARTICOLI"), "l4");
    l12 = master(QStringLiteral("CATEGORIE"), "l12");
    document(QStringLiteral("FATTURE VENDITA"), "l5", "p1", "i1", l5, p1, i1);
    document(QStringLiteral("NOTE ACCREDITO"), "l7", "p3", "i3", l7, p3, i3);
    document(QStringLiteral("DDT VENDITA"), "l6", "p2", "i2", l6, p2, i2);
    document(QStringLiteral("PREVENTIVI"), "l8", "p4", "i4", l8, p4, i4);
    document(QStringLiteral("CONFERME D'ORDINE"), "l16", "p16", "i16", l16, p16, i16);
    document(QStringLiteral("VENDITE AL BANCO"), "l9", "p5", "i5", l9, p5, i5);
    receiptsTitle = document(QStringLiteral("RICEVUTE FISCALI"), "l10", "p6", "i6", l10, p6, i6);
    receiptsTitle->setObjectName(QStringLiteral("receiptsTitle"));
    document(QStringLiteral("FATTURE ACQUISTO"), "l11", "p7", "i7", l11, p7, i7);
    document(QStringLiteral("RESI"), "l14", "p9", "i9", l14, p9, i9);
    document(QStringLiteral("ORDINI"), "l13", "p8", "i8", l13, p8, i8);
    document(QStringLiteral("DDT ACQUISTO"), "Panel23", "Panel24", "Panel25", Panel23, Panel24, Panel25);
    outer->addLayout(grid);

    auto *bar = new QHBoxLayout;
    bar->addStretch();
    BUscita = toolButton(this, "BUscita", QStringLiteral("Uscita"));
    bar->addWidget(BUscita);
    bar->setContentsMargins(12, 0, 12, 0);
    outer->addLayout(bar);

    resize(sizeHint().expandedTo(QSize(620, 560)));

    connect(BUscita, &QToolButton::clicked, this, &TFBilancio::BUscitaClick);
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
    connect(CAnno, &QComboBox::currentIndexChanged, this, &TFBilancio::CAnnoChange);
}

TFBilancio::~TFBilancio()
{
    // The global is cleared only when it points to this instance, so destroying another one leaves
    // it alone.
    if (FBilancio == this)
        FBilancio = nullptr;
}

void TFBilancio::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TFBilancio::FormActivate()
{
    // Read at each showing, so a changed setting is picked up the next time; without FConfig or
    // its check box the title stays RICEVUTE FISCALI.
    const bool buoni = FConfig && FConfig->buonicons && FConfig->buonicons->isChecked();
    receiptsTitle->setText(buoni ? QStringLiteral("BUONI DI CONSEGNA") : QStringLiteral("RICEVUTE FISCALI"));
    const int year = plat::Clock::today().year();
    {
        // Clearing and refilling the list would emit currentIndexChanged and start a computation
        // through CAnnoChange. The blocker ends with this block, so the only load is the full one
        // below.
        const QSignalBlocker quiet(CAnno);
        CAnno->clear();
        // The current year and the two before it: in 2026 the list holds 2026, 2025 and 2024, with
        // the newest selected.
        for (int y = year; y > year - 3; --y)
            CAnno->addItem(QString::number(y));
        CAnno->setCurrentIndex(0);
    }
    LoadTotals(true);
}

void TFBilancio::CAnnoChange()
{
    // A change while the figures are being computed is taken up when they are done.
    if (m_busy) {
        m_again = true;
        return;
    }
    LoadTotals(false);
}

void TFBilancio::BUscitaClick()
{
    close();
}

void TFBilancio::showRow(const RiepilogoRiga &row, QLabel *count, QLabel *taxable, QLabel *vat)
{
    count->setText(QString::number(row.numero));
    taxable->setText(sumText(row.imponibile));
    vat->setText(sumText(row.iva));
}

// With `all` the cells are reset and the master tables counted again; without it the old document
// figures stay on screen until the new ones are ready.
void TFBilancio::LoadTotals(bool all)
{
    QCoreApplication::processEvents();
    if (all) {
        for (QLabel *c : {l1, l2, l3, l4, l12, l5, l7, l6, l8, l16, l9, l10, l11, l14, l13, Panel23})
            c->setText(QStringLiteral("0"));
        for (QLabel *s : {p1, i1, p3, i3, p2, i2, p4, i4, p16, i16,     p5,
                          i5, p6, i6, p7, i7, p9, i9, p8, i8,  Panel24, Panel25})
            s->clear();
    }
    if (!FDB)
        return;
    // Must be set before events are processed again: from here a year change only raises m_again,
    // so a second computation cannot start on m_figures in the middle of this one.
    m_busy = true;
    try {
        plat::BusyCursor busy(this);
        QCoreApplication::processEvents();
        if (all) {
            ContaAnagrafiche(FDB->Database, m_figures);
            l1->setText(QString::number(m_figures.clienti));
            l12->setText(QString::number(m_figures.categorie));
            l2->setText(QString::number(m_figures.fornitori));
            l3->setText(QString::number(m_figures.agenti));
            l4->setText(QString::number(m_figures.articoli));
        }
        // The flag is lowered before the year is read, so a change that arrives during the sums
        // raises it again and the loop repeats. If 2026 becomes 2025 during a pass, a second pass
        // sums 2025 and only its figures reach the labels.
        do {
            m_again = false;
            SommaDocumenti(FDB->Database, CAnno->currentText(), m_figures);
        } while (m_again);
    } catch (const std::exception &e) {
        // Without this reset every later year change would just raise m_again and nothing would
        // load. The document labels are not written on this path: after a full load they keep zero
        // counts and blank sums.
        m_busy = false;
        plat::dialogs().error(QString::fromUtf8(e.what()));
        return;
    }
    m_busy = false;
    // The label numbers do not follow the order of the rows (credit notes use l7, p3 and i3), so
    // each line here must match its document() call in the constructor.
    const RiepilogoArchivi &f = m_figures;
    showRow(f.fatture, l5, p1, i1);
    showRow(f.note, l7, p3, i3);
    showRow(f.ddt, l6, p2, i2);
    showRow(f.preventivi, l8, p4, i4);
    showRow(f.conferme, l16, p16, i16);
    showRow(f.banco, l9, p5, i5);
    showRow(f.ricevute, l10, p6, i6);
    showRow(f.fattureAcquisto, l11, p7, i7);
    showRow(f.resi, l14, p9, i9);
    showRow(f.ordini, l13, p8, i8);
    showRow(f.ddtAcquisto, Panel23, Panel24, Panel25);
}
