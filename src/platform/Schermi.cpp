#include "platform/Schermi.h"

#include "db/Reader.h"

#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace plat {

namespace {

QPointer<QWidget> g_pannello;
QHash<const QWidget *, db::Reader *> g_lettori;

bool eSchermo(const QWidget *w)
{
    const QWidget *sopra = w->parentWidget();
    if (w->isWindow()) {
        // A menu or a tooltip belongs to the window it opens from.
        const Qt::WindowType tipo = w->windowType();
        return !sopra || (tipo != Qt::Popup && tipo != Qt::ToolTip);
    }
    return sopra && sopra == g_pannello;
}

// The owner's own moves on a screen: the tables behind what it shows are looked at first.
bool mossaDelTitolare(const QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

void SegnaPannello(QWidget *pannello)
{
    g_pannello = pannello;
}

QWidget *SchermoDi(QObject *o)
{
    for (; o; o = o->parent())
        if (o->isWidgetType() && eSchermo(static_cast<QWidget *>(o)))
            return static_cast<QWidget *>(o);
    return nullptr;
}

db::Reader *LettoreDi(QObject *o)
{
    QWidget *schermo = SchermoDi(o);
    if (!schermo)
        return nullptr;
    if (db::Reader *r = g_lettori.value(schermo))
        return r;
    // Known before it joins the screen: the event that tells the screen of a new child finds it.
    auto *r = new db::Reader;
    g_lettori.insert(schermo, r);
    QObject::connect(r, &QObject::destroyed, [schermo] { g_lettori.remove(schermo); });
    r->setParent(schermo);
    return r;
}

Applicazione::Applicazione(int &argc, char **argv) : QApplication(argc, argv) {}

bool Applicazione::notify(QObject *receiver, QEvent *event)
{
    // The screens live in the main thread; an object of another thread is none of theirs.
    if (QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    db::Reader *r = qobject_cast<db::Reader *>(receiver);
    if (!r)
        r = LettoreDi(receiver);
    if (!r)
        return QApplication::notify(receiver, event);
    if (event->type() == QEvent::Hide && receiver == r->parent() && !event->spontaneous())
        r->clear();
    const db::Reader::Scope scope(r);
    if (mossaDelTitolare(event))
        r->lookAtTables();
    return QApplication::notify(receiver, event);
}

} // namespace plat
