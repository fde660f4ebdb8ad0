/*
 * Builds the exit dialog and turns each of its three buttons into a value of Scelta. Every button,
 * and reject as well, ends in accept, so the dialog's result does not tell the choices apart: the
 * caller must read Scelta after it closes. Scelta is not reset on showing, but each handler writes
 * it before accepting.
 */
#include "foundation/startup/quit.h"
#include "platform/Tasti.h"

#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TFQuit *FQuit = nullptr;

namespace {
QToolButton *choiceButton(QWidget *parent, const char *name, const QString &text, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}
} // namespace

TFQuit::TFQuit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FQuit"));
    setWindowTitle(QStringLiteral("Chiusura Vortano Zest"));
    // CustomizeWindowHint with only the title hint leaves out the system menu and the close
    // button, so the visible ways out are the three choices.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Cosa vuoi fare?"), this);
    QFont f = heading->font();
    f.setUnderline(true);
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    heading->setFont(f);
    layout->addWidget(heading);

    btninfo = choiceButton(this, "btninfo", QStringLiteral("Chiudi il programma "), QStyle::SP_DialogCloseButton);
    RxSpeedButton1 = choiceButton(this, "RxSpeedButton1", QStringLiteral("Rientra nel programma"),
                                  QStyle::SP_ArrowBack);
    RxSpeedButton2 = choiceButton(this, "RxSpeedButton2",
                                  QStringLiteral("Chiudi il programma e fai una\ncopia di sicurezza dei dati"),
                                  QStyle::SP_DialogSaveButton);
    layout->addWidget(btninfo);
    layout->addWidget(RxSpeedButton1);
    layout->addWidget(RxSpeedButton2);

    connect(btninfo, &QToolButton::clicked, this, &TFQuit::btninfoClick);
    connect(RxSpeedButton1, &QToolButton::clicked, this, &TFQuit::RxSpeedButton1Click);
    // Only the return button is handed over; it is the same way out that reject takes.
    plat::InstallaTasti(this, {RxSpeedButton1, nullptr, nullptr, {}});
    connect(RxSpeedButton2, &QToolButton::clicked, this, &TFQuit::RxSpeedButton2Click);
}

TFQuit::~TFQuit()
{
    // Another dialog may hold the pointer by now, so it is cleared only when it still names this
    // one.
    if (FQuit == this)
        FQuit = nullptr;
}

void TFQuit::btninfoClick()
{
    // Set before accept, which hides the dialog and ends a running exec, so the caller finds the
    // value ready.
    Scelta = Chiudi;
    accept();
}

void TFQuit::RxSpeedButton1Click()
{
    Scelta = Rientra;
    accept();
}

void TFQuit::reject()
{
    // Escape, like the window manager's close, means "not now": back to the program.
    RxSpeedButton1Click();
}

void TFQuit::RxSpeedButton2Click()
{
    Scelta = ChiudiConBackup;
    accept();
}
