/*
 * Shows the sales menu and starts the editor for the chosen document. Four of the buttons go
 * through ApriVendPage, which points the shared table TVendita at another file for each kind of
 * document; the deferred invoice uses the same table with its own editor. The receipt and the
 * counter sale work instead on tables of the database module. An opening first asks occupato, then
 * frees the previous editor of its kind, opens the table and builds a new one; the credit note
 * form alone is reused.
 */
#include "app/Vendita.h"

#include "platform/BusyCursor.h"

#include "sales/till/Banco.h"
#include "sales/creditnote/Notaccr.h"
#include "sales/receipt/Ricepage.h"
#include "sales/deferred/Semplice.h"
#include "sales/editor/Vendpage.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/EditorRegistry.h"
#include "foundation/shared/FormParts.h"
#include "foundation/startup/Finestra.h"
#include "platform/Dialogs.h"
#include "platform/Tasti.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TFVendita *FVendita = nullptr;

namespace {

QToolButton *grande(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont f(QStringLiteral("Arial"), 12);
    f.setBold(true);
    b->setFont(f);
    return b;
}

} // namespace

// TVendita is bound to the database of FDB here, so the database module must exist before this
// form is built.
TFVendita::TFVendita(QWidget *parent) : QWidget(parent), TVendita(&FDB->Database)
{
    setObjectName(QStringLiteral("FVendita"));
    setWindowTitle(QStringLiteral(" Vendita"));
    setAutoFillBackground(true);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QHBoxLayout *testa = nullptr;
    QLabel *striscia = headerStrip(this, testa);
    testa->addWidget(titleLabel(QStringLiteral("VENDITA"), this));
    testa->addStretch();
    BUscita = toolButton(this, "BUscita", QStringLiteral("Uscita"));
    testa->addWidget(BUscita);
    col->addWidget(striscia);
    col->addWidget(backgroundPicture(QStringLiteral("Image2"), this), 1);

    // The eight big buttons stay out of the layout: LayoutButtons gives them size and position on
    // top of the background picture.
    b11 = grande(this, "b11", QStringLiteral("FATTURA IMMEDIATA"));
    b21 = grande(this, "b21", QStringLiteral("FATTURA DIFFERITA"));
    b31 = grande(this, "b31", QStringLiteral("DOC. DI TRASPORTO"));
    b41 = grande(this, "b41", QStringLiteral("RICEVUTA FISCALE"));
    b12 = grande(this, "b12", QStringLiteral("NOTA ACCREDITO"));
    b22 = grande(this, "b22", QStringLiteral("VENDITA AL BANCO"));
    b32 = grande(this, "b32", QStringLiteral("PREVENTIVO"));
    b42 = grande(this, "b42", QStringLiteral("CONFERMA D'ORDINE"));

    connect(b11, &QToolButton::clicked, this, &TFVendita::b11Click);
    connect(b21, &QToolButton::clicked, this, &TFVendita::b21Click);
    connect(b31, &QToolButton::clicked, this, &TFVendita::b31Click);
    connect(b41, &QToolButton::clicked, this, &TFVendita::b41Click);
    connect(b12, &QToolButton::clicked, this, &TFVendita::b12Click);
    connect(b22, &QToolButton::clicked, this, &TFVendita::b22Click);
    connect(b32, &QToolButton::clicked, this, &TFVendita::b32Click);
    connect(b42, &QToolButton::clicked, this, &TFVendita::b42Click);
    connect(BUscita, &QToolButton::clicked, this, &TFVendita::BUscitaClick);
    plat::InstallaTasti(this, {BUscita, nullptr, b11, {}});
}

TFVendita::~TFVendita()
{
    // The editor is a child of the work panel, not of this form, so Qt would not free it here;
    // TVendita is destroyed as soon as this body ends.
    delete FVendPage; // the editor reads TVendita: it goes first
    if (FVendita == this)
        FVendita = nullptr;
}

void TFVendita::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimizing; only a
    // show made by the program refreshes the form.
    if (!event->spontaneous())
        FormShow();
}

void TFVendita::FormShow()
{
    // Read again at each show, so a changed setting appears the next time the menu opens. Only the
    // caption changes: b41Click opens the same editor either way.
    const bool buoni = FConfig && FConfig->buonicons && FConfig->buonicons->isChecked();
    b41->setText(buoni ? QStringLiteral("BUONO DI CONSEGNA") : QStringLiteral("RICEVUTA FISCALE"));
}

// Integer arithmetic throughout. With W = 1024 and H = 768 a button is 256 + 51 + 5 = 312 wide and
// 76 + 15 = 91 high; the columns start at 180 and 532, leaving 40 between them, and the rows at
// 192, 303, 414 and 525.
void TFVendita::LayoutButtons(int W, int H)
{
    const int punti = W <= 800 ? 11 : 12;
    const int larghezza = W / 4 + (W / 4) / 5 + 5;
    const int altezza = H / 10 + 15;
    for (QToolButton *b : {b11, b21, b31, b41, b12, b22, b32, b42}) {
        QFont f = b->font();
        f.setPointSize(punti);
        b->setFont(f);
        b->resize(larghezza, altezza);
    }
    const int sinistra = W / 2 - b21->width() - 20;
    const int destra = W / 2 + 20;
    int y = H / 4;
    const std::pair<QToolButton *, QToolButton *> righe[] = {{b11, b12}, {b21, b22}, {b31, b32}, {b41, b42}};
    for (const auto &[a, b] : righe) {
        a->move(sinistra, y);
        b->move(destra, y);
        // Keeps the buttons above the picture, which fills the same area.
        a->raise();
        b->raise();
        y += b12->height() + 20;
    }
}

bool TFVendita::occupato() const
{
    // An editor loading its document or running the register may be neither freed nor replaced.
    return m_apertura || EditorRegistry::anyBusy();
}

// Modo indexes `tabelle` without a check, so callers must pass 0 to 3; it also tells the editor
// which document it is handling.
void TFVendita::ApriVendPage(int Modo)
{
    static const char *const tabelle[] = {"VENDITE", "BOLLE", "PREVENTI", "ORDINICL"};
    if (occupato())
        return;
    // Makes occupato answer true if another click arrives during the opening, and goes back to its
    // old value on every way out, including the return after a database error.
    const QScopedValueRollback<bool> apertura(m_apertura, true);
    plat::BusyCursor attesa; // the first editor of a session reads its tables in
    // The editor holds a pointer to TVendita, so it goes before the table is closed and renamed.
    delete FVendPage; // the previous editor: its unsaved new row goes with it
    FVendPage = nullptr;
    try {
        TVendita.close();
        TVendita.setTableName(QLatin1String(tabelle[Modo]));
        TVendita.open();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        // After a failed opening no editor exists: the pointer is already null and the menu can be
        // used again.
        return;
    }
    QWidget *pannello = Finestra::pannello() ? Finestra::pannello() : parentWidget();
    FVendPage = new TFVendPage(pannello);
    attesa.setScreen(FVendPage);
    // The table is passed by address and stays owned by this form, so it must outlive the editor.
    FVendPage->Apri({&TVendita, true, Modo});
}

void TFVendita::b11Click()
{
    ApriVendPage(0);
}

void TFVendita::b31Click()
{
    ApriVendPage(1);
}

void TFVendita::b32Click()
{
    ApriVendPage(2);
}

void TFVendita::b42Click()
{
    ApriVendPage(3);
}

void TFVendita::b21Click()
{
    if (occupato())
        return;
    const QScopedValueRollback<bool> apertura(m_apertura, true);
    plat::BusyCursor attesa;
    delete FSemplice; // the previous editor: its unsaved new row goes with it
    FSemplice = nullptr;
    try {
        TVendita.close();
        // The same file as mode 0 of ApriVendPage, opened here for a different editor.
        TVendita.setTableName(QStringLiteral("VENDITE"));
        TVendita.open();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    QWidget *pannello = Finestra::pannello() ? Finestra::pannello() : parentWidget();
    FSemplice = new TFSemplice(pannello);
    attesa.setScreen(FSemplice);
    FSemplice->Apri({&TVendita, true});
}

void TFVendita::b12Click()
{
    if (occupato())
        return;
    // Built only if none exists yet, then kept for the following credit notes.
    if (!FNotaAccredito)
        FNotaAccredito = new TFNotaAccredito(this);
    plat::BusyCursor::untilPainted(FNotaAccredito);
    FNotaAccredito->exec(0);
}

namespace {

// Opens a till-like editor on a new row of the database module's table.
template <class Editor> void apriBanco(Editor *&istanza, db::Table &testata, QWidget *pannello)
{
    plat::BusyCursor attesa;
    delete istanza; // the previous editor: its unsaved new row goes with it
    istanza = nullptr;
    try {
        // The table is left as it is when already open; it is closed by BUscitaClick, not between
        // one editor and the next.
        if (!testata.active())
            testata.open();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    istanza = new Editor(pannello);
    attesa.setScreen(istanza);
    istanza->Apri({&testata, true});
}

} // namespace

void TFVendita::b41Click()
{
    if (occupato())
        return;
    const QScopedValueRollback<bool> apertura(m_apertura, true);
    apriBanco(FRicepage, FDB->TRicevuta, Finestra::pannello() ? Finestra::pannello() : parentWidget());
}

void TFVendita::b22Click()
{
    if (occupato())
        return;
    const QScopedValueRollback<bool> apertura(m_apertura, true);
    apriBanco(FBanco, FDB->TBanco, Finestra::pannello() ? Finestra::pannello() : parentWidget());
}

// The form is hidden, not destroyed, so its buttons and connections last until the next show,
// while the tables are closed and reopened by the next editor that needs them.
void TFVendita::BUscitaClick()
{
    TVendita.close();
    if (FDB) {
        FDB->TBanco.close();
        FDB->TRicevuta.close();
    }
    hide();
}
