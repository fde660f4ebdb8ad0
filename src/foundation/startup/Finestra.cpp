/*
 * Keeps the current main window, its panel and the handheld flag in one shared record that imposta
 * fills, togli clears and the getters read.
 */
#include "foundation/startup/Finestra.h"

#include "platform/Schermi.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

namespace Finestra {

namespace {
struct Stato {
    QPointer<QWidget> finestra;
    QPointer<QFrame> pannello;
    bool palmare = false;
};
Stato &stato()
{
    static Stato s;
    return s;
}
} // namespace

QWidget *principale()
{
    return stato().finestra;
}

QFrame *pannello()
{
    return stato().finestra ? stato().pannello.data() : nullptr;
}

bool palmare()
{
    return stato().finestra && stato().palmare;
}

void imposta(QWidget *finestra, QFrame *pannello, bool palmare)
{
    stato() = {finestra, pannello, palmare};
    plat::SegnaPannello(pannello); // its forms are screens of their own
}

void togli(QWidget *finestra)
{
    // A call for any other window is ignored, so one that goes late cannot clear the record of its
    // successor.
    if (stato().finestra == finestra) {
        stato() = {};
        plat::SegnaPannello(nullptr);
    }
}

} // namespace Finestra
