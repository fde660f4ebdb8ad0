/*
 * Builds the widgets the forms have in common and handles the keys that move focus inside them.
 * cardFrame assembles a whole card from headerBand, toolButton and backgroundPicture, while
 * headerStrip lays a row over the label made by headerPicture. The pictures are looked for on disk
 * at each call, and a missing one leaves the widget usable without it. New widgets go to the
 * parent passed in, which owns them.
 */
#include "foundation/shared/FormParts.h"

#include "foundation/startup/ConfigGlobals.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

QString SfondoImmagine(const QString &file)
{
    // No separator is added here, so PathProgramma must already end with one.
    const QString path = PathProgramma + file;
    return QFileInfo::exists(path) ? QStringLiteral(" background-image: url(%1);").arg(path) : QString();
}

QLabel *headerBand(const QString &title, QWidget *parent)
{
    auto *header = new QLabel(title, parent);
    header->setObjectName(QStringLiteral("Image1")); // tag 1: the band picture
    header->setFixedHeight(40);
    header->setIndent(12);
    header->setStyleSheet(QStringLiteral("color: white; font: bold 14pt 'Arial';") +
                          SfondoImmagine(QStringLiteral("top.BMP")));
    return header;
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

void PulsantiInRiga(QWidget *parent, QLayout *riga, std::initializer_list<PulsanteRiga> pulsanti)
{
    for (const PulsanteRiga &p : pulsanti) {
        // `dove` is a reference, so this sets the caller's own pointer even though `p` is const.
        p.dove = toolButton(parent, p.nome, p.testo);
        if (!p.suggerimento.isEmpty())
            p.dove->setToolTip(p.suggerimento);
        riga->addWidget(p.dove);
    }
}

QWidget *backgroundPicture(const QString &name, QWidget *parent)
{
    auto *body = new QWidget(parent);
    body->setObjectName(name);
    // The "#name" selector keeps the picture on this panel; a bare declaration would be inherited
    // by the child widgets too.
    body->setStyleSheet(QLatin1Char('#') + name + QStringLiteral(" {") +
                        SfondoImmagine(QStringLiteral("bkgd.BMP")) + QStringLiteral("}"));
    return body;
}

QWidget *cardFrame(QWidget *card, const QString &title, const char *salvaName, QToolButton *&salva,
                   QToolButton *&annulla)
{
    auto *outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(headerBand(title, card));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    salva = toolButton(card, salvaName, QStringLiteral("Salva"));
    annulla = toolButton(card, "RxSpeedButton3", QStringLiteral("Annulla"));
    for (QToolButton *b : {salva, annulla})
        bar->addWidget(b);
    bar->addStretch();
    outer->addLayout(bar);

    auto *body = backgroundPicture(QStringLiteral("Image2"), card);
    // Stretch 1 gives the body all the height left under the band and the bar.
    outer->addWidget(body, 1);
    return body;
}

namespace {

bool takesTab(const QWidget *w)
{
    // The mask is compared whole: StrongFocus contains TabFocus and passes, ClickFocus does not. A
    // widget with a focus proxy is skipped because its focus goes to the proxy.
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled() &&
           !w->focusProxy();
}

} // namespace

bool TabStaysInside(QWidget *form, bool next)
{
    QWidget *from = QApplication::focusWidget();
    if (!form || !from || !form->isAncestorOf(from))
        return false;
    QWidget *w = from;
    // Looks ahead to where Tab would land. The focus chain is a ring, so the walk ends back at
    // `from` when nothing else takes Tab.
    do
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    while (w != from && !takesTab(w));
    if (w == from || form->isAncestorOf(w))
        return false; // Qt's own move stays inside
    QWidget *first = nullptr;
    QWidget *last = nullptr;
    // The chain runs through the whole window, hence the ancestor test. With fields A, B, C, Tab
    // on C goes to A and Shift+Tab on A goes to C.
    for (QWidget *c = form->nextInFocusChain(); c != form && c != nullptr; c = c->nextInFocusChain()) {
        if (!form->isAncestorOf(c))
            continue;
        if (takesTab(c)) {
            if (!first)
                first = c;
            last = c;
        }
    }
    QWidget *target = next ? first : last;
    if (!target)
        return false;
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool enterPressed(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The cast is valid only after the KeyPress test above. Key_Enter is the keypad's key.
    const int k = static_cast<const QKeyEvent *>(event)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

QLabel *headerPicture(QWidget *parent)
{
    auto *picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("Image1"));
    const QPixmap top(PathProgramma + QStringLiteral("top.BMP"));
    if (!top.isNull())
        picture->setPixmap(top.scaledToHeight(48));
    return picture;
}

QLabel *headerStrip(QWidget *parent, QHBoxLayout *&row)
{
    QLabel *strip = headerPicture(parent);
    strip->setScaledContents(true);
    strip->setFixedHeight(48);
    // Ignored lets the strip be narrower than its picture, whose width would otherwise hold the
    // form open.
    strip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    strip->setStyleSheet(QStringLiteral("QLabel#Image1 > QLabel { color: white; }"));
    row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 0, 4, 0);
    return strip;
}

QLabel *titleLabel(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(14);
    title->setFont(f);
    return title;
}
