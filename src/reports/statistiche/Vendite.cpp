/*
 * Shows the sales statistics screen, for all customers or for one, and leads from it to the sales
 * by category and to the printed list. A single form, reached through a global pointer, is reused:
 * each opening stores the customer code and the caller's callback before showing it, and showing
 * it hands the code to the view and initialises it. Print and categories both take the period text
 * from that same view, so they name the period it reports. Leaving hides the form, and hiding is
 * what runs the callback.
 */
#include "reports/statistiche/Vendite.h"

#include "foundation/printing/Stampa.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/Finestra.h"
#include "reports/statistiche/StampaStatistiche.h"
#include "reports/statistiche/VistaStatistiche.h"
#include "reports/statistiche/vendxcat.h"
#include "platform/Tasti.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TFVendite *FVendite = nullptr;

TFVendite::TFVendite(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FVendite"));
    setWindowTitle(QStringLiteral("Statistico Vendite"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(headerBand(QStringLiteral("VENDITE"), this));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    RxSpeedButton1 = toolButton(this, "RxSpeedButton1", QStringLiteral("Categorie"));
    bstampa = toolButton(this, "bstampa", QStringLiteral("Stampa"));
    BUscita = toolButton(this, "BUscita", QStringLiteral("Uscita"));
    bar->addWidget(RxSpeedButton1);
    bar->addStretch();
    bar->addWidget(bstampa);
    bar->addWidget(BUscita);
    outer->addLayout(bar);
    PClienteBand = new QWidget(this);
    auto *cb = new QHBoxLayout(PClienteBand);
    cb->setContentsMargins(8, 0, 8, 0);
    cb->addWidget(new QLabel(QStringLiteral("Cliente"), PClienteBand));
    PCliente = new QLabel(PClienteBand);
    PCliente->setObjectName(QStringLiteral("PCliente"));
    cb->addWidget(PCliente, 1);
    outer->addWidget(PClienteBand);
    vista = new VistaStatistiche(true, this);
    outer->addWidget(vista, 1);
    connect(RxSpeedButton1, &QToolButton::clicked, this, &TFVendite::RxSpeedButton1Click);
    connect(bstampa, &QToolButton::clicked, this, &TFVendite::bstampaClick);
    connect(BUscita, &QToolButton::clicked, this, &TFVendite::BUscitaClick);
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
}

// Clears the global only if it still points here, so destroying another instance leaves the
// pointer in use alone.
TFVendite::~TFVendite()
{
    if (FVendite == this)
        FVendite = nullptr;
}

void TFVendite::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Spontaneous events come from the window system, such as a restore after minimising; skipping
    // them keeps the view from being initialised again under the user.
    if (!e->spontaneous())
        FormShow();
}

void TFVendite::FormShow()
{
    if (parentWidget())
        setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
    PClienteBand->setVisible(Codice != 0);
    // The view must have the code before Inizializza runs; 0 means all customers, which is also
    // why the customer band is hidden then.
    vista->Codice = Codice;
    vista->Inizializza();
    RxSpeedButton1->setFocus();
}

void TFVendite::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    if (Chiamante)
        Chiamante();
}

void TFVendite::RxSpeedButton1Click()
{
    if (!FVendXCat)
        return;
    FVendXCat->Periodo = vista->TestoPeriodo();
    FVendXCat->exec();
}

void TFVendite::bstampaClick()
{
    IntestazioneLista testa;
    testa.titolo = QStringLiteral("VENDITE ");
    if (Codice != 0)
        testa.titolo += QStringLiteral("- cliente: ") + PCliente->text();
    testa.periodo = vista->TestoPeriodo();
    // Draws with the heading passed in as `t`, not with `testa`, whose company name fields are
    // left empty here.
    StampaLista(QStringLiteral("Statistico Vendite"), testa, [&](plat::Canvas &c, const IntestazioneLista &t) {
        StampaStatistiche(c, vista->TTable5, t, vista->ltotali->text(), vista->lutile->text(),
                          vista->lquantita->text());
    });
}

void TFVendite::BUscitaClick()
{
    // Comes before hide(), which runs Chiamante from hideEvent, so the caller is told only once
    // the view has been closed.
    vista->Chiudi();
    hide();
}

void ApriStatistico(int codice, const QString &nome, std::function<void()> chiamante)
{
    if (!FVendite || !Finestra::principale())
        return;
    FVendite->PCliente->setText(nome);
    FVendite->Codice = codice;
    // Statistics left open are left now, telling whoever opened them; then each opening names its
    // own caller or none, so a caller of an earlier opening is never told again.
    FVendite->hide();
    FVendite->Chiamante = std::move(chiamante);
    // In Qt, changing the parent leaves a widget hidden, so show() has to follow; it leads to
    // FormShow, which reads the Codice set above.
    FVendite->setParent(Finestra::pannello());
    FVendite->setGeometry(0, 0, Finestra::pannello()->width(), Finestra::pannello()->height());
    FVendite->show();
    FVendite->raise();
}
