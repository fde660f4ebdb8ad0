#include "Tasti.h"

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
        if (const auto *e = qobject_cast<const QLineEdit *>(w))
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

// A button of the screen the owner presses: not the corner of a grid, the scroll arrows of a tab
// strip or the clear button of an entry, and not in a window of its own.
bool pulsanteVero(const QAbstractButton *b, const QWidget *schermo)
{
    if (b->window() != schermo->window())
        return false;
    for (const QWidget *p = b->parentWidget(); p && p != schermo; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QTabBar *>(p) ||
            qobject_cast<const QLineEdit *>(p))
            return false;
    return true;
}

// A button the screen gives a letter to (check boxes and option buttons keep theirs).
bool pulsanteDaSegnare(const QAbstractButton *b, const QWidget *schermo)
{
    return pulsanteVero(b, schermo) && !qobject_cast<const QCheckBox *>(b) && !qobject_cast<const QRadioButton *>(b);
}

// The text with its accelerator mark removed ("&&" stays: it shows one ampersand).
QString senzaSegno(const QString &testo)
{
    QString t;
    for (int i = 0; i < testo.size(); ++i) {
        if (testo[i] == QLatin1Char('&')) {
            if (i + 1 < testo.size() && testo[i + 1] == QLatin1Char('&')) {
                t += QStringLiteral("&&");
                ++i;
            }
            continue;
        }
        t += testo[i];
    }
    return t;
}

bool letteraBuona(QChar c)
{
    return c.unicode() < 128 && c.isLetterOrNumber();
}

// The letters of a text in the order they are best given: word starts first.
QList<QChar> lettere(const QString &testo)
{
    const QString t = senzaSegno(testo);
    QList<QChar> l;
    for (const bool inizioParola : {true, false}) {
        for (int i = 0; i < t.size(); ++i) {
            if (t[i] == QLatin1Char('&')) { // an escaped ampersand: its pair follows
                ++i;
                continue;
            }
            const bool inizio = i == 0 || !t[i - 1].isLetterOrNumber();
            const QChar c = t[i].toUpper();
            if (letteraBuona(c) && inizio == inizioParola && !l.contains(c))
                l << c;
        }
    }
    return l;
}

// The text with the mark before the letter `c` (at a word start when it is one there).
QString segna(const QString &testo, QChar c)
{
    const QString t = senzaSegno(testo);
    int at = -1;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        if (t[i].toUpper() != c)
            continue;
        const bool inizio = i == 0 || !t[i - 1].isLetterOrNumber();
        if (at < 0 || inizio) {
            at = i;
            if (inizio)
                break;
        }
    }
    return at < 0 ? t : t.left(at) + QLatin1Char('&') + t.mid(at);
}

// The keys a button takes: its letter with Alt, or a function key.
QChar letteraDi(const QKeySequence &k)
{
    if (k.count() != 1 || k[0].keyboardModifiers() != Qt::AltModifier)
        return {};
    const int tasto = k[0].key();
    return tasto < 128 ? QChar(tasto).toUpper() : QChar();
}

const char *const kSuggerimento = "zestSuggerimento";

// Gives letters to `pulsanti`, avoiding `prese`: a letter written in a text is kept unless taken
// already; the others share out the free letters of their texts so that as many as can get one
// (a button may give up its first choice for another of its letters when that lets a later one
// have a letter at all). With `funzione`, a button left without a letter gets a free function key.
void segnaGruppo(const QList<QAbstractButton *> &pulsanti, QSet<QChar> &prese, QSet<int> &funzioni, bool funzione)
{
    QList<QAbstractButton *> daSegnare;
    for (QAbstractButton *b : pulsanti) {
        const QChar c = Acceleratore(b->text());
        const QKeySequence k = b->shortcut();
        if (c.isNull() && !k.isEmpty() && letteraDi(k).isNull() && !funzioni.contains(k[0].key())) {
            funzioni.insert(k[0].key()); // a key of its own (a glyph button's)
            continue;
        }
        if (!c.isNull() && !prese.contains(c))
            prese.insert(c);
        else
            daSegnare << b;
    }
    QHash<QChar, int> di; // letter -> button of daSegnare holding it
    QList<QList<QChar>> scelte;
    for (QAbstractButton *b : daSegnare) {
        QList<QChar> l = lettere(b->text());
        l.removeIf([&](QChar c) { return prese.contains(c); });
        scelte << l;
    }
    std::function<bool(int, QSet<QChar> &)> assegna = [&](int i, QSet<QChar> &viste) {
        for (const QChar c : scelte[i]) {
            if (viste.contains(c))
                continue;
            viste.insert(c);
            const auto chi = di.constFind(c);
            if (chi == di.cend() || assegna(*chi, viste)) {
                di.insert(c, i);
                return true;
            }
        }
        return false;
    };
    for (int i = 0; i < daSegnare.size(); ++i) {
        QSet<QChar> viste;
        assegna(i, viste);
    }
    QHash<int, QChar> lettera;
    for (auto i = di.cbegin(); i != di.cend(); ++i) {
        lettera.insert(*i, i.key());
        prese.insert(i.key());
    }
    for (int i = 0; i < daSegnare.size(); ++i) {
        QAbstractButton *b = daSegnare[i];
        if (!b->property(kSuggerimento).isValid())
            b->setProperty(kSuggerimento, b->toolTip());
        const QString suggerimento = b->property(kSuggerimento).toString();
        if (lettera.contains(i)) {
            b->setText(segna(b->text(), lettera[i]));
            b->setToolTip(suggerimento);
            continue;
        }
        // No letter of its text is free (a glyph, or more buttons than letters): a function key.
        b->setText(senzaSegno(b->text()));
        b->setToolTip(suggerimento);
        if (!funzione)
            continue;
        int f = Qt::Key_F2;
        while (f <= Qt::Key_F12 && funzioni.contains(f))
            ++f;
        if (f > Qt::Key_F12)
            continue;
        funzioni.insert(f);
        const QKeySequence k(f);
        b->setShortcut(k);
        const QString tasto = k.toString(QKeySequence::NativeText);
        b->setToolTip(suggerimento.isEmpty() ? tasto : suggerimento + QStringLiteral(" (") + tasto + QLatin1Char(')'));
    }
}

class TastiSchermo : public QObject {
  public:
    TastiSchermo(QWidget *schermo, Tasti tasti) : QObject(schermo), m_schermo(schermo), m_tasti(std::move(tasti))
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
        QAbstractButton *salva = m_tasti.salva;
        if (salva && salva->isEnabled() && cambiata(m_foto, fotografa(m_schermo))) {
            switch (dialogs().confirmCancel(QStringLiteral("Salvare i cambiamenti?"))) {
            case Answer::Yes:
                salva->click();
                return true;
            case Answer::No:
                break;
            default:
                return true;
            }
        }
        uscita->click();
        return true;
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_schermo) {
            // A button coming into view on a shown screen (another tab, a panel) gets its letter.
            if (event->type() == QEvent::Show && m_schermo->isVisible() && !m_daRiassegnare) {
                m_daRiassegnare = true;
                QTimer::singleShot(0, this, [this] {
                    m_daRiassegnare = false;
                    if (m_schermo->isVisible())
                        assegna();
                });
            }
            return false;
        }
        // The letters are given as the screen comes up (its set-up may pass the message queue,
        // and keys with it) and again after its set-up, whose texts are the ones it shows; the
        // values typed are compared with those the set-up left.
        if (event->type() == QEvent::Show) {
            assegna();
        } else if (event->type() == QEvent::ShowToParent) {
            assegna();
            m_foto = fotografa(m_schermo);
        } else if (tastoEsc(event)) {
            return esc();
        }
        return false;
    }

  private:
    void assegna()
    {
        AssegnaAcceleratori(m_schermo);
        for (QAbstractButton *b : m_schermo->findChildren<QAbstractButton *>())
            if (pulsanteDaSegnare(b, m_schermo))
                b->installEventFilter(this);
    }

    QWidget *m_schermo;
    Tasti m_tasti;
    Istantanea m_foto;
    bool m_daRiassegnare = false;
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
    if (!schermo || tastiDi(schermo))
        return;
    new TastiSchermo(schermo, std::move(tasti));
}

bool EscSchermo(QWidget *schermo)
{
    TastiSchermo *t = tastiDi(schermo);
    return t && t->esc();
}

QChar Acceleratore(const QString &testo)
{
    for (int i = 0; i + 1 < testo.size(); ++i) {
        if (testo[i] != QLatin1Char('&'))
            continue;
        if (testo[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return testo[i + 1].toUpper();
    }
    return {};
}

void AssegnaAcceleratori(QWidget *schermo)
{
    if (!schermo)
        return;
    QSet<QChar> prese;
    QSet<int> funzioni; // F2 to F12 already taken
    const auto prendi = [&](const QKeySequence &k) {
        if (const QChar c = letteraDi(k); !c.isNull())
            prese.insert(c);
        else if (k.count() == 1 && k[0].keyboardModifiers() == Qt::NoModifier)
            funzioni.insert(k[0].key());
    };
    // What stays usable beside the screen: in a window of its own, nothing; in the work panel, the
    // window's controls outside the panel (the screens and menu buttons of the panel are covered).
    if (!schermo->isWindow()) {
        const QWidget *pannello = schermo->parentWidget();
        for (const QAbstractButton *b : schermo->window()->findChildren<QAbstractButton *>())
            if (b->window() == schermo->window() && !(pannello && pannello->isAncestorOf(b)) && b->isVisible() &&
                b->isEnabled())
                prendi(b->shortcut());
    }
    // Check boxes, option buttons and labels keep the letters they were given.
    for (const QAbstractButton *b : schermo->findChildren<QAbstractButton *>())
        if (pulsanteVero(b, schermo) && !pulsanteDaSegnare(b, schermo))
            prendi(b->shortcut());
    for (const QLabel *l : schermo->findChildren<QLabel *>())
        if (l->buddy())
            if (const QChar c = Acceleratore(l->text()); !c.isNull())
                prese.insert(c);

    // The buttons in view first: those of a page not shown (another tab) take the letters left
    // over, and are given theirs again when their page comes into view.
    QList<QAbstractButton *> inVista, nascosti;
    for (QAbstractButton *b : schermo->findChildren<QAbstractButton *>())
        if (pulsanteDaSegnare(b, schermo))
            (b->isVisibleTo(schermo) ? inVista : nascosti) << b;
    segnaGruppo(inVista, prese, funzioni, true);
    segnaGruppo(nascosti, prese, funzioni, false);
}

void InstallaPila(QWidget *pannello, const QList<QWidget *> &base)
{
    if (!pannello || aiutante<Pila>(pannello, "PilaSchermi"))
        return;
    new Pila(pannello, base);
}

QWidget *SchermoInCima(QWidget *pannello)
{
    const Pila *p = aiutante<Pila>(pannello, "PilaSchermi");
    return p ? p->cima() : nullptr;
}

} // namespace plat
