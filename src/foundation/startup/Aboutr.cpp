/*
 * Builds a modal about box in code and keeps two credit labels hidden behind a key sequence. The
 * constructor creates the widgets and sets an event filter on the OK button; eventFilter hands the
 * first character of a key press there to BitBtn1KeyPress, which tracks progress in m_sequenza and
 * shows the labels when the sequence is complete. Clicking OK ends the dialog with accept().
 */
#include "foundation/startup/Aboutr.h"
#include "platform/Tasti.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFAboutr *FAboutr = nullptr;

TFAboutr::TFAboutr(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FAboutr"));
    setWindowTitle(QStringLiteral("Info su VORTANO ZEST"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    layout->addWidget(picture, 0, Qt::AlignHCenter);

    auto *product = new QLabel(QStringLiteral("VORTANO ZEST"), this);
    QFont big = product->font();
    big.setPointSize(22);
    big.setBold(true);
    product->setFont(big);
    layout->addWidget(product, 0, Qt::AlignHCenter);

    layout->addWidget(new QLabel(QStringLiteral("Distribuito da PENTAVORIS"), this), 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("WEB: www.pentavoris.example"), this), 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("Per qualsiasi informazione e/o chiarimento"), this), 0,
                      Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("contattate il nostro Help-on-line al numero:"), this), 0,
                      Qt::AlignHCenter);
    auto *phone = new QLabel(QStringLiteral("800 000 000"), this);
    QFont red = phone->font();
    red.setPointSize(18);
    red.setBold(true);
    phone->setFont(red);
    phone->setStyleSheet(QStringLiteral("color: red"));
    layout->addWidget(phone, 0, Qt::AlignHCenter);

    auto *notice = new QLabel(QStringLiteral("Questo programma è protetto dalle leggi sul diritto d'autore.\n"
                                             "La riproduzione o la distribuzione non autorizzata\n"
                                             "è vietata e sarà perseguita a norma di legge."),
                              this);
    notice->setFrameShape(QFrame::Box);
    notice->setAlignment(Qt::AlignCenter);
    layout->addWidget(notice);

    Label8 = new QLabel(QStringLiteral("Realizzato dagli sviluppatori di VORTANO ZEST"), this);
    Label9 = new QLabel(QStringLiteral("con Qt e C++"), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label9->setObjectName(QStringLiteral("Label9"));
    // Hidden explicitly while the dialog is being built, because creditsVisible reads this very
    // flag.
    Label8->setVisible(false);
    Label9->setVisible(false);
    layout->addWidget(Label8, 0, Qt::AlignHCenter);
    layout->addWidget(Label9, 0, Qt::AlignHCenter);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn1->installEventFilter(this);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
    connect(BitBtn1, &QPushButton::clicked, this, &TFAboutr::BitBtn1Click);
    plat::InstallaTasti(this, {BitBtn1, nullptr, nullptr, {}});
}

TFAboutr::~TFAboutr()
{
    // Clears the global only if it points at this dialog, so destroying another instance leaves it
    // alone.
    if (FAboutr == this)
        FAboutr = nullptr;
}

void TFAboutr::BitBtn1Click()
{
    accept();
}

void TFAboutr::BitBtn1KeyPress(QChar key)
{
    // m_sequenza grows from empty to "q" to "qv", and k then shows the labels. Matching is
    // case-sensitive, and a key out of turn leaves the progress as it is: q, x, v, k still gets
    // there.
    if (key == QLatin1Char('q') && m_sequenza.isEmpty())
        m_sequenza = QStringLiteral("q");
    else if (key == QLatin1Char('v') && m_sequenza == QLatin1String("q"))
        m_sequenza = QStringLiteral("qv");
    else if (key == QLatin1Char('k') && m_sequenza == QLatin1String("qv")) {
        Label8->setVisible(true);
        Label9->setVisible(true);
    }
}

bool TFAboutr::creditsVisible() const
{
    // isHidden() reads the label's own flag; isVisible() would also be false while the dialog
    // itself is off screen.
    return !Label8->isHidden();
}

bool TFAboutr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == BitBtn1 && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Keys such as Shift carry no text, and at(0) needs at least one character.
        if (!text.isEmpty())
            BitBtn1KeyPress(text.at(0));
    }
    // The key is not consumed, so the button still reacts to it.
    return QDialog::eventFilter(watched, event);
}
