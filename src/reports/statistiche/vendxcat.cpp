/*
 * Shows the sales by category and prints them. Each showing by the program runs Calcola, which has
 * VenditePerCategoria sum the amounts, pairs the sums with the category names through
 * RigheCategorie and fills the grid. The rows stay in m_righe, and the print takes them from
 * there, so paper and screen agree. Periodo is only a caption for the label and the print, and
 * must be set before the dialog is shown.
 */
#include "reports/statistiche/vendxcat.h"

#include "db/Table.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/Data.h"
#include "platform/Dialogs.h"
#include "platform/Tasti.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TFVendXCat *FVendXCat = nullptr;

// Gives one row for each record of CATEGOR, even for a category without sales. NUMREG serves
// directly as the index into the three arrays of sums.
std::vector<RigaCategoria> RigheCategorie(db::Database &db, const SommeCategorie &s)
{
    std::vector<RigaCategoria> out;
    db::Table cat(&db, QStringLiteral("CATEGOR"), QStringLiteral("NOME"));
    cat.setReadOnly(true);
    cat.open();
    for (cat.first(); !cat.eof(); cat.next()) {
        RigaCategoria r;
        r.nome = cat.fieldByName("NOME").asString();
        const double n = cat.fieldByName("NUMREG").asFloat();
        // Keeps the array access in range: category 12 reads element 12, while a number below 0 or
        // above 29999 leaves the row with its initial amounts. The test must come before the cast,
        // since converting a negative double to size_t is undefined.
        if (n >= 0 && n <= 29999) {
            r.imponibile = s.imponibile[size_t(n)];
            r.imposta = s.imposta[size_t(n)];
            r.totale = s.totale[size_t(n)];
        }
        out.push_back(r);
    }
    return out;
}

TFVendXCat::TFVendXCat(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FVendXCat"));
    setWindowTitle(QStringLiteral("Vendite per categoria"));
    resize(670, 600);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(headerBand(QStringLiteral("VENDITE per CATEGORIA"), this));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    RxSpeedButton2 = toolButton(this, "RxSpeedButton2", QStringLiteral("Stampa"));
    RxSpeedButton4 = toolButton(this, "RxSpeedButton4", QStringLiteral("Uscita"));
    LPeriodo = new QLabel(this);
    LPeriodo->setObjectName(QStringLiteral("LPeriodo"));
    bar->addWidget(RxSpeedButton2);
    bar->addWidget(LPeriodo, 1);
    bar->addWidget(RxSpeedButton4);
    outer->addLayout(bar);
    grid = new QTableWidget(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setColumnCount(5);
    grid->setHorizontalHeaderLabels({QStringLiteral("NOME"), QStringLiteral("NUMREG"),
                                     QStringLiteral("CImponibile"), QStringLiteral("CImposta"),
                                     QStringLiteral("CTotale")});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    outer->addWidget(grid, 1);
    connect(RxSpeedButton2, &QToolButton::clicked, this, &TFVendXCat::RxSpeedButton2Click);
    connect(RxSpeedButton4, &QToolButton::clicked, this, &QDialog::accept);
    plat::InstallaTasti(this, {RxSpeedButton4, nullptr, nullptr, {}});
}

// The global is reset only if it points to this dialog, so destroying another instance leaves it
// alone.
TFVendXCat::~TFVendXCat()
{
    if (FVendXCat == this)
        FVendXCat = nullptr;
}

void TFVendXCat::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // Fixes the width at 560 and the height at 500 or more: the initial 670 by 600 becomes 560 by
    // 600. The resize brings a second event, which finds both conditions met, so the calls end
    // there.
    if (width() != 560 || height() < 500)
        resize(560, std::max(500, height()));
}

void TFVendXCat::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored; they do not start a new computation.
    if (!e->spontaneous())
        Calcola();
}

void TFVendXCat::Calcola()
{
    LPeriodo->setText(Periodo);
    try {
        m_righe = RigheCategorie(FDB->Database, VenditePerCategoria(FDB->Database));
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        // After a failure the rows are emptied, so neither the grid nor the print can carry the
        // sums of an earlier period.
        m_righe.clear();
    }
    grid->setRowCount(int(m_righe.size()));
    int i = 0;
    for (const RigaCategoria &r : m_righe) {
        auto cella = [&](int col, const QString &t, bool destra) {
            auto *it = new QTableWidgetItem(t);
            if (destra)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes the one it held in that cell, so
            // repeated showings do not pile items up.
            grid->setItem(i, col, it);
        };
        cella(0, r.nome, false);
        cella(2, FormatImporto(false, r.imponibile), true);
        cella(3, FormatImporto(false, r.imposta), true);
        cella(4, FormatImporto(false, r.totale), true);
        ++i;
    }
    // NUMREG is shown as the category table holds it.
    try {
        // Uses the same table and the same NOME index as RigheCategorie, because record i has to
        // be the category already shown in row i. The test on rowCount stops the loop if the table
        // has grown in between.
        db::Table cat(&FDB->Database, QStringLiteral("CATEGOR"), QStringLiteral("NOME"));
        cat.setReadOnly(true);
        cat.open();
        i = 0;
        for (cat.first(); !cat.eof() && i < grid->rowCount(); cat.next(), ++i)
            grid->setItem(i, 1, new QTableWidgetItem(cat.fieldByName("NUMREG").asString()));
    } catch (const db::DbError &) {
    }
    // The widths add up to 525, which leaves 35 of the 560 pixels that resizeEvent holds the
    // dialog to.
    const int larghezze[] = {180, 60, 95, 95, 95};
    for (int c = 0; c < 5; ++c)
        grid->setColumnWidth(c, larghezze[c]);
}

void TFVendXCat::RxSpeedButton2Click()
{
    IntestazioneLista testa;
    testa.periodo = Periodo;
    StampaLista(QStringLiteral("Vendite per categoria"), testa,
                [&](plat::Canvas &c, const IntestazioneLista &t) { StampaCategorie(c, m_righe, t); });
}
