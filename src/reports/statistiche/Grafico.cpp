/*
 * Shows the sales chart of the article selected in a list, and prints it. A scroll in the list or
 * a change of year, month, view or style leads to DrawChart, which sums the quantities, shows the
 * total and keeps the picture that printing later reuses. The flag Caricamento holds drawing back
 * while the dialog is closed or being set up: it starts true, showEvent lowers it and done raises
 * it again. The article table is open only between those two calls.
 */
#include "reports/statistiche/Grafico.h"

#include "foundation/printing/Stampa.h"
#include "foundation/shared/FormParts.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/Data.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/Tasti.h"
#include "reports/statistiche/Colonna.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TFGrafico *FGrafico = nullptr;

// Builds the widgets and connections but opens no table. FDB must already exist, because TArticoli
// is bound to its database here.
TFGrafico::TFGrafico(QWidget *parent)
    : QDialog(parent), TArticoli(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("DESCRIZION"))
{
    setObjectName(QStringLiteral("FGrafico"));
    setWindowTitle(QStringLiteral("Grafico di Vendita"));
    resize(800, 600);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(headerBand(QStringLiteral("GRAFICO DI VENDITA"), this));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addWidget(new QLabel(QStringLiteral("Anno"), this));
    CAnno = new QComboBox(this);
    CAnno->setObjectName(QStringLiteral("CAnno"));
    // The list is filled once, at construction, with the current year and the two before it: in
    // 2026 it offers 2026, 2025 and 2024.
    const int anno = plat::Clock::today().year();
    for (int i = 0; i < 3; ++i)
        CAnno->addItem(QString::number(anno - i));
    bar->addWidget(CAnno);
    RAnni = new QRadioButton(QStringLiteral("Annuale"), this);
    RAnni->setObjectName(QStringLiteral("RAnni"));
    RMesi = new QRadioButton(QStringLiteral("Mensile"), this);
    RMesi->setObjectName(QStringLiteral("RMesi"));
    // All four radio buttons have the dialog as parent, so without separate groups Qt would let
    // only one of them be checked at a time.
    auto *g1 = new QButtonGroup(this);
    g1->addButton(RAnni);
    g1->addButton(RMesi);
    // Set before the signals are connected, so it triggers no drawing; the month list is disabled
    // by hand below for the same reason.
    RAnni->setChecked(true);
    CMesi = new QComboBox(this);
    CMesi->setObjectName(QStringLiteral("CMesi"));
    for (const char *m : NomiMesiGrafico)
        CMesi->addItem(QString::fromLatin1(m));
    CMesi->setEnabled(false);
    rlLinea = new QRadioButton(QStringLiteral("Linea"), this);
    rlLinea->setObjectName(QStringLiteral("rlLinea"));
    rlBarra = new QRadioButton(QStringLiteral("Barra"), this);
    rlBarra->setObjectName(QStringLiteral("rlBarra"));
    auto *g2 = new QButtonGroup(this);
    g2->addButton(rlLinea);
    g2->addButton(rlBarra);
    rlLinea->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{RAnni, RMesi, CMesi, rlLinea, rlBarra})
        bar->addWidget(w);
    bar->addStretch();
    RxSpeedButton9 = toolButton(this, "RxSpeedButton9", QStringLiteral("Stampa"));
    BUscita = toolButton(this, "BUscita", QStringLiteral("Uscita"));
    bar->addWidget(RxSpeedButton9);
    bar->addWidget(BUscita);
    outer->addLayout(bar);

    auto *corpo = new QHBoxLayout;
    auto *sinistra = new QVBoxLayout;
    grid = new plat::DBGrid(QStringLiteral("grid"), this);
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setDataSource(&TArticoli);
    grid->setColumns({colonna(QStringLiteral("DESCRIZION"), QStringLiteral("Descrizione"), 240,
                              Qt::AlignLeft | Qt::AlignVCenter, {}, {}, QColor(235, 235, 235))});
    sinistra->addWidget(grid, 1);
    auto *tot = new QHBoxLayout;
    tot->addWidget(new QLabel(QStringLiteral("Totale"), this));
    LTotale = new QLabel(this);
    LTotale->setObjectName(QStringLiteral("LTotale"));
    LTotale->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tot->addWidget(LTotale, 1);
    sinistra->addLayout(tot);
    corpo->addLayout(sinistra, 1);
    auto *destra = new QVBoxLayout;
    Eart = new QLineEdit(this);
    Eart->setObjectName(QStringLiteral("Eart"));
    Eart->setReadOnly(true);
    Eart->setStyleSheet(QStringLiteral("background-color: rgb(242, 242, 242);"));
    destra->addWidget(Eart);
    paint = new QLabel(this);
    paint->setObjectName(QStringLiteral("paint"));
    paint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    destra->addWidget(paint, 1);
    corpo->addLayout(destra, 2);
    outer->addLayout(corpo, 1);

    // Moving through the grid moves TArticoli, its data source, and so redraws the chart for the
    // new article.
    connect(&TArticoli, &db::Table::afterScroll, this, &TFGrafico::DrawChart);
    // One button of the pair is enough: the group is exclusive, so choosing either changes RAnni
    // exactly once. The same holds for rlLinea.
    connect(RAnni, &QRadioButton::toggled, this, [this] {
        CMesi->setEnabled(!RAnni->isChecked());
        DrawChart();
    });
    connect(CAnno, &QComboBox::currentIndexChanged, this, &TFGrafico::DrawChart);
    connect(CMesi, &QComboBox::currentIndexChanged, this, &TFGrafico::DrawChart);
    connect(rlLinea, &QRadioButton::toggled, this, &TFGrafico::DrawChart);
    connect(RxSpeedButton9, &QToolButton::clicked, this, &TFGrafico::RxSpeedButton9Click);
    connect(BUscita, &QToolButton::clicked, this, &QDialog::accept);
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
}

TFGrafico::~TFGrafico()
{
    // Clears the global only when it points to this dialog, so destroying another instance leaves
    // it alone.
    if (FGrafico == this)
        FGrafico = nullptr;
}

void TFGrafico::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, as when a minimized window is restored, and
    // must not reset the user's choices or reopen the table.
    if (e->spontaneous())
        return;
    // Both lists are set while Caricamento is still true, so their change signals draw nothing.
    CMesi->setCurrentIndex(plat::Clock::today().month() - 1);
    CAnno->setCurrentIndex(0);
    Caricamento = false;
    try {
        // Closing first makes the open below a fresh one. If it fails, the message is shown and
        // DrawChart returns unless the table is active.
        TArticoli.close();
        TArticoli.open();
        TArticoli.first();
    } catch (const db::DbError &err) {
        plat::dialogs().error(err.message());
    }
    DrawChart();
}

void TFGrafico::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // Keeps the height at 600 or more. The inner resize leads to another event, which ends there
    // because the height is then sufficient.
    if (height() < 600)
        resize(width(), 600);
}

void TFGrafico::done(int r)
{
    // Raised before the close, so that a scroll signal during it cannot start a sum. Accepting and
    // rejecting the dialog both pass through here.
    Caricamento = true;
    TArticoli.close();
    QDialog::done(r);
}

// Sums again from the database on every call, even when only the style between line and bars has
// changed.
void TFGrafico::DrawChart()
{
    if (Caricamento || !TArticoli.active())
        return;
    plat::BusyCursor attesa(this);
    const int anno = CAnno->currentText().toInt();
    // Month 0 asks for the whole year; otherwise the list index from 0 becomes a month from 1 to
    // 12.
    const int mese = RAnni->isChecked() ? 0 : CMesi->currentIndex() + 1;
    // Quotes are counted only when the configuration form exists and its box is checked.
    const bool preventivi = FConfig && FConfig->scaprev && FConfig->scaprev->isChecked();
    // Starts from 12 or 31 zeros on the default scale of 10, so an empty list or a failed sum
    // draws an empty chart instead of the previous article's. The slots must be there, because the
    // picture's width is divided by their number.
    m_valori = ValoriArticolo{std::vector<long long>(mese == 0 ? 12 : 31, 0)};
    if (!TArticoli.isEmpty()) {
        Eart->setText(TArticoli.fieldByName("DESCRIZION").asString());
        try {
            m_valori = SommaGrafico(FDB->Database, TArticoli.fieldByName("CODICE").asString(), anno, mese,
                                    preventivi);
        } catch (const db::DbError &e) {
            plat::dialogs().error(e.message());
        }
    } else {
        Eart->clear();
    }
    LTotale->setText(QString::number(m_valori.totale));
    // Kept as a member because printing uses this very picture.
    m_picture = ImmagineGrafico(m_valori, rlBarra->isChecked());
    paint->setPixmap(QPixmap::fromImage(m_picture));
}

void TFGrafico::RxSpeedButton9Click()
{
    const std::optional<plat::PrintDestination> dest = SceltaStampante();
    if (!dest)
        return;
    // The lines under the printed chart come from the widgets, so they match what is on screen.
    const QStringList righe = {Eart->text(), QStringLiteral("Totale Vendite ") + LTotale->text().trimmed()};
    // The lambda holds righe by reference, so it must run before this method returns. It stretches
    // the stored picture and does no new sum.
    EseguiStampa(*dest, 1, QStringLiteral("Grafico di Vendita"),
                 [&](plat::Canvas &c) { StampaGrafico(c, m_picture, righe); });
}

void ApriGrafico()
{
    // Does nothing until the dialog has been created; exec then blocks until done has closed the
    // table.
    if (!FGrafico)
        return;
    plat::BusyCursor::untilPainted(FGrafico);
    FGrafico->exec();
}
