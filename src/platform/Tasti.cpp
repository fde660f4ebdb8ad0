#include "Tasti.h"

#include "Acceleratori.h"
#include "DBEdit.h"
#include "DBImage.h"
#include "Dialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace plat {

namespace {

bool tastoEsc(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *k = static_cast<const QKeyEvent *>(event);
    return k->key() == Qt::Key_Escape && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// What the owner has typed or chosen in the entry controls of a screen.
using Istantanea = QHash<const QObject *, QString>;

Istantanea fotografa(const QWidget *schermo)
{
    Istantanea foto;
    for (const QWidget *w : schermo->findChildren<QWidget *>()) {
        // A cell editor of a grid lives only while the cell is typed into.
        bool inGriglia = false;
        for (const QWidget *p = w->parentWidget(); p && p != schermo; p = p->parentWidget())
            if (qobject_cast<const QAbstractItemView *>(p) || p->isWindow()) {
                inGriglia = true;
                break;
            }
        if (inGriglia)
            continue;
        if (const auto *d = qobject_cast<const DBEdit *>(w))
            foto.insert(w, d->heldValue()); // the same with the focus in it or not
        else if (const auto *i = qobject_cast<const DBImage *>(w))
            foto.insert(w, i->heldValue()); // a picture chosen is work too
        else if (const auto *e = qobject_cast<const QLineEdit *>(w))
            foto.insert(w, e->text());
        else if (const auto *c = qobject_cast<const QComboBox *>(w))
            foto.insert(w, c->currentText());
        else if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && b->isCheckable())
            foto.insert(w, b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        else if (const auto *t = qobject_cast<const QTextEdit *>(w))
            foto.insert(w, t->toPlainText());
        else if (const auto *p = qobject_cast<const QPlainTextEdit *>(w))
            foto.insert(w, p->toPlainText());
        else if (const auto *s = qobject_cast<const QAbstractSpinBox *>(w))
            foto.insert(w, s->text());
    }
    return foto;
}

bool cambiata(const Istantanea &prima, const Istantanea &ora)
{
    for (auto i = ora.cbegin(); i != ora.cend(); ++i) {
        const auto p = prima.constFind(i.key());
        if (p != prima.cend() && *p != *i)
            return true;
    }
    return false;
}

class TastiSchermo : public QObject {
  public:
    TastiSchermo(QWidget *schermo, Tasti tasti)
        : QObject(schermo), m_schermo(schermo), m_tasti(std::move(tasti))
    {
        setObjectName(QStringLiteral("TastiSchermo"));
        schermo->installEventFilter(this);
    }

    const Tasti &tasti() const { return m_tasti; }

    bool esc()
    {
        if (!m_schermo->isVisible())
            return false; // a key sent to a control of a screen that is gone
        if (m_tasti.prima && m_tasti.prima())
            return true;
        QAbstractButton *uscita = m_tasti.uscita;
        if (!uscita || !uscita->isEnabled())
            return true;
        if (consenti())
            esci();
        return true;
    }

    // Asks before an exit drops typed work; true when it may go on.
    bool consenti()
    {
        QAbstractButton *salva = m_tasti.salva;
        if (m_uscendo || !salva || !m_schermo->isVisible() || !cambiata(m_foto, fotografa(m_schermo)))
            return true;
        switch (dialogs().confirmCancel(QStringLiteral("Salvare i cambiamenti?"))) {
        case Answer::Yes:
            // A save that cannot be made yet (a field it needs is empty) says why, and the
            // screen stays with what was typed.
            if (salva->isEnabled())
                salva->click();
            else
                emit salva->clicked(false);
            return false;
        case Answer::No:
            return true;
        default:
            return false;
        }
    }

  private:
    // The exit button, pressed once the exit may go on: its handler does not ask again.
    void esci()
    {
        const QPointer<TastiSchermo> io(this);
        m_uscendo = true;
        m_tasti.uscita->click();
        if (io)
            m_uscendo = false;
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_schermo && event->type() == QEvent::Close && !m_uscendo && m_tasti.uscita &&
            m_tasti.uscita->isEnabled() && m_tasti.salva && m_schermo->isVisible() &&
            cambiata(m_foto, fotografa(m_schermo))) {
            // The close box with typed work leaves as the exit button does, once asked.
            event->ignore();
            if (consenti())
                esci();
            return true;
        }
        if (watched != m_schermo || event->type() == QEvent::EnabledChange) {
            // A control coming into view on a shown screen (another tab, a panel) or being enabled
            // (a tool bar when the panel over it goes) gets its letter.
            if ((event->type() == QEvent::Show || event->type() == QEvent::EnabledChange) &&
                m_schermo->isVisible() && !m_daRiassegnare) {
                m_daRiassegnare = true;
                QTimer::singleShot(0, this, [this] {
                    m_daRiassegnare = false;
                    if (m_schermo->isVisible())
                        assegna();
                });
            }
            return false;
        }
        // The letters are given once, after the set-up the screen runs as it shows (its texts
        // and pages are the ones it shows): a screen shown by the program hears so after that
        // set-up, one shown with its window only as it comes up. From then on each control keeps
        // its own. The values typed are compared with those the set-up left.
        if (event->type() == QEvent::Show) {
            if (!m_schermo->testAttribute(Qt::WA_WState_ExplicitShowHide))
                assegna(!m_fissate);
        } else if (event->type() == QEvent::ShowToParent) {
            assegna(!m_fissate);
            m_fissate = true;
            m_foto = fotografa(m_schermo);
        } else if (tastoEsc(event)) {
            return esc();
        }
        return false;
    }

  private:
    void assegna(bool daCapo = false)
    {
        for (QWidget *w : AssegnaLettere(m_schermo, daCapo))
            w->installEventFilter(this);
    }

    QWidget *m_schermo;
    Tasti m_tasti;
    Istantanea m_foto;
    bool m_uscendo = false; // the exit button is being pressed after the question: no second one
    bool m_daRiassegnare = false;
    bool m_fissate = false; // the letters handed out at the first showing are kept
};

// The keys of the whole program, seen before any control takes them: an Alt+letter that reached
// a control (no letter of the window took it) goes nowhere, and a key of a burst typed into an
// open question is swallowed.
class TastiApplicazione : public QObject {
  public:
    static TastiApplicazione *istanza()
    {
        static QPointer<TastiApplicazione> unica;
        if (!unica && qApp) {
            unica = new TastiApplicazione(qApp);
            qApp->installEventFilter(unica);
        }
        return unica;
    }

    QList<QPointer<QWidget>> domande;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        // A key a control left goes on to its parents: it is judged once.
        if (k != m_evento || k->timestamp() != m_stampo || k->key() != m_tasto) {
            m_evento = k;
            m_stampo = k->timestamp();
            m_tasto = k->key();
            m_inghiotti = giudica(static_cast<QWidget *>(watched), k);
        }
        return m_inghiotti;
    }

  private:
    explicit TastiApplicazione(QObject *parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("TastiApplicazione"));
    }

    bool giudica(const QWidget *w, const QKeyEvent *k)
    {
        const Qt::KeyboardModifiers m = k->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
        const int tasto = k->key();
        const bool letteraOCifra =
            (tasto >= Qt::Key_A && tasto <= Qt::Key_Z) || (tasto >= Qt::Key_0 && tasto <= Qt::Key_9);
        if ((m & Qt::AltModifier) && !(m & (Qt::ControlModifier | Qt::MetaModifier)) && letteraOCifra)
            return true;
        const unsigned long t = k->timestamp();
        const bool raffica =
            t != 0 && m_stampabile != 0 && t >= m_stampabile && t - m_stampabile < kRafficaMs;
        const QString testo = k->text();
        const bool stampabile = !testo.isEmpty() && testo[0].isPrint() &&
                                !(m & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (stampabile && t != 0)
            m_stampabile = t;
        // A question answers to Enter, Esc, a click or Alt with a letter: a plain letter (a
        // scanner's first one among them) or any key of a burst answers nothing.
        if (!raffica && !stampabile)
            return false;
        const QWidget *finestra = w->window();
        return std::any_of(domande.cbegin(), domande.cend(),
                           [finestra](const QPointer<QWidget> &d) { return d == finestra; });
    }

    const QKeyEvent *m_evento = nullptr;
    unsigned long m_stampo = 0;
    int m_tasto = 0;
    bool m_inghiotti = false;
    unsigned long m_stampabile = 0; // when the last printable key came
};

// The helper objects carry no meta-object of their own: they are found by name and type.
template <class T> T *aiutante(const QWidget *w, const char *nome)
{
    if (!w)
        return nullptr;
    for (QObject *o : w->children())
        if (o->objectName() == QLatin1String(nome))
            if (auto *t = dynamic_cast<T *>(o))
                return t;
    return nullptr;
}

TastiSchermo *tastiDi(const QWidget *schermo)
{
    return aiutante<TastiSchermo>(schermo, "TastiSchermo");
}

bool prendeFuoco(const QWidget *w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled() &&
           !w->focusProxy();
}

// The focus goes to the screen's chosen control, else to its first control that is no button.
void fuocoIn(QWidget *schermo)
{
    const TastiSchermo *t = tastiDi(schermo);
    if (t && t->tasti().primo && prendeFuoco(t->tasti().primo)) {
        t->tasti().primo->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget *pulsante = nullptr;
    for (QWidget *w = schermo->nextInFocusChain(); w && w != schermo; w = w->nextInFocusChain()) {
        if (!schermo->isAncestorOf(w) || !prendeFuoco(w))
            continue;
        if (!qobject_cast<QAbstractButton *>(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (!pulsante)
            pulsante = w;
    }
    if (pulsante)
        pulsante->setFocus(Qt::OtherFocusReason);
    else
        schermo->setFocus(Qt::OtherFocusReason);
}

// The screen given keys that holds `w` (or is `w`); null when none.
QWidget *schermoDi(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (tastiDi(p))
            return p;
        if (p->isWindow())
            break;
    }
    return nullptr;
}

class Pila : public QObject {
  public:
    Pila(QWidget *pannello, const QList<QWidget *> &base) : QObject(pannello), m_pannello(pannello)
    {
        setObjectName(QStringLiteral("PilaSchermi"));
        for (QWidget *w : base)
            m_base.insert(w);
        pannello->installEventFilter(this);
        pannello->window()->installEventFilter(this);
        for (QWidget *w : pannello->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            w->installEventFilter(this);
    }

    QWidget *cima() const
    {
        const QObjectList &figli = m_pannello->children();
        for (auto i = figli.crbegin(); i != figli.crend(); ++i) {
            auto *w = qobject_cast<QWidget *>(*i);
            if (w && !w->isWindow() && !m_base.contains(w) && !w->isHidden())
                return w;
        }
        return nullptr;
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_pannello) {
            if (event->type() == QEvent::ChildAdded) {
                auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child());
                if (w && w != m_pannello->window())
                    w->installEventFilter(this);
            }
            return false;
        }
        if (watched == m_pannello->window()) {
            // Esc that no control and no screen took: the screen on top leaves.
            if (tastoEsc(event)) {
                if (QWidget *c = cima(); c && EscSchermo(c))
                    return true;
            }
            return false;
        }
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || w->parentWidget() != m_pannello)
            return false;
        if (event->type() == QEvent::Show && !m_base.contains(w)) {
            w->raise(); // the screen shown last is the one on top
            aggiorna();
        } else if (event->type() == QEvent::Hide) {
            aggiorna();
        }
        return false;
    }

  private:
    void aggiorna()
    {
        QWidget *c = cima();
        for (QWidget *w : m_pannello->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (w->isWindow())
                continue;
            const bool coperto = c && w != c && !w->isHidden();
            if (coperto && w->isEnabled()) {
                w->setEnabled(false);
                m_spenti << w;
            } else if (!coperto && m_spenti.contains(w)) {
                m_spenti.removeAll(w);
                w->setEnabled(true);
            }
        }
        m_spenti.removeAll(nullptr);
        if (!c)
            return;
        // Once what hid or showed a screen has run to its end: it may still move the focus.
        QTimer::singleShot(0, this, [this] {
            QWidget *c = cima();
            if (!c)
                return;
            const QWidget *f = QApplication::focusWidget();
            if (!f || f->window() != c->window())
                f = c->window()->focusWidget();
            if (!f || !f->isVisible() || !(f == c || c->isAncestorOf(f)))
                fuocoIn(c);
        });
    }

    QWidget *m_pannello;
    QSet<QWidget *> m_base;
    QList<QPointer<QWidget>> m_spenti;
};

} // namespace

void InstallaTasti(QWidget *schermo, Tasti tasti)
{
    TastiApplicazione::istanza();
    if (!schermo || tastiDi(schermo))
        return;
    new TastiSchermo(schermo, std::move(tasti));
    SegnaRiposo(schermo);
}

bool EscSchermo(QWidget *schermo)
{
    TastiSchermo *t = tastiDi(schermo);
    return t && t->esc();
}

namespace {
QPointer<QWidget> g_pannelloPila; // the work panel of the main window
}

void InstallaPila(QWidget *pannello, const QList<QWidget *> &base)
{
    if (!pannello || aiutante<Pila>(pannello, "PilaSchermi"))
        return;
    new Pila(pannello, base);
    g_pannelloPila = pannello;
}

QWidget *PannelloDiLavoro()
{
    return g_pannelloPila;
}

bool FuocoOltre(QWidget *da, bool avanti)
{
    if (!da)
        return false;
    const QWidget *finestra = da->window();
    const QWidget *schermo = schermoDi(da);
    if (schermo && schermo->isWindow())
        schermo = nullptr;
    QWidget *w = da;
    do {
        w = avanti ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == da)
            return false;
    } while (da->isAncestorOf(w) || w->window() != finestra || !prendeFuoco(w) ||
             (schermo && !schermo->isAncestorOf(w)));
    w->setFocus(avanti ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QWidget *SchermoInCima(QWidget *pannello)
{
    const Pila *p = aiutante<Pila>(pannello, "PilaSchermi");
    return p ? p->cima() : nullptr;
}

} // namespace plat

namespace plat {

DomandaAperta::DomandaAperta(QWidget *domanda) : m_domanda(domanda)
{
    if (TastiApplicazione *t = TastiApplicazione::istanza())
        t->domande << m_domanda;
}

DomandaAperta::~DomandaAperta()
{
    if (TastiApplicazione *t = TastiApplicazione::istanza()) {
        t->domande.removeOne(m_domanda);
        t->domande.removeAll(nullptr);
    }
}

} // namespace plat
