/*
 * Shows one customer's sales statistics in a modal dialog built around a VistaStatistiche.
 * ApriStatisticoCliente stores the customer in the shared dialog and runs it; the show event then
 * passes the code to the view and initialises it. Both the exit button and reject close the view
 * before the dialog.
 */
#include "reports/statistiche/CLIVEN.h"

#include "foundation/shared/FormParts.h"
#include "platform/BusyCursor.h"
#include "platform/Tasti.h"
#include "reports/statistiche/VistaStatistiche.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TFCliVendite *FCliVendite = nullptr;

TFCliVendite::TFCliVendite(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FCliVendite"));
    setWindowTitle(QStringLiteral("Statistico Vendite"));
    resize(790, 570); // with its frame, inside an 800 x 600 screen
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(headerBand(QStringLiteral("VENDITE"), this));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addWidget(new QLabel(QStringLiteral("Cliente"), this));
    PCliente = new QLabel(this);
    PCliente->setObjectName(QStringLiteral("PCliente"));
    bar->addWidget(PCliente, 1);
    BUscita = toolButton(this, "BUscita", QStringLiteral("Uscita"));
    bar->addWidget(BUscita);
    outer->addLayout(bar);
    vista = new VistaStatistiche(false, this);
    outer->addWidget(vista, 1);
    connect(BUscita, &QToolButton::clicked, this, &TFCliVendite::BUscitaClick);
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
}

TFCliVendite::~TFCliVendite()
{
    if (FCliVendite == this)
        FCliVendite = nullptr;
}

void TFCliVendite::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window, and must not initialise the figures again.
    if (e->spontaneous())
        return;
    vista->Codice = Codice;
    vista->Inizializza();
    BUscita->setFocus();
}

void TFCliVendite::BUscitaClick()
{
    vista->Chiudi();
    // The class name is needed: a plain reject() would call the override, which calls this method
    // again without end.
    QDialog::reject();
}

void TFCliVendite::reject()
{
    BUscitaClick();
}

void ApriStatisticoCliente(int codice, const QString &nome)
{
    if (!FCliVendite)
        return;
    FCliVendite->PCliente->setText(nome);
    // Must precede exec, since showEvent copies it into the view.
    FCliVendite->Codice = codice;
    plat::BusyCursor::untilPainted(FCliVendite);
    FCliVendite->exec();
}
