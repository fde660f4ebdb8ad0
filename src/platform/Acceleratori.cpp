#include "Acceleratori.h"

#include "Tasti.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <functional>
#include <optional>

namespace plat {

namespace {

// A control of the screen the owner reaches: not the corner of a grid, the scroll arrows of a tab
// strip or the clear button of an entry, and not in a window of its own.
bool delloSchermo(const QWidget *w, const QWidget *schermo)
{
    if (w->window() != schermo->window())
        return false;
    for (const QWidget *p = w->parentWidget(); p && p != schermo; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QTabBar *>(p) ||
            qobject_cast<const QLineEdit *>(p))
            return false;
    return true;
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

// The letter a key takes with Alt; a null character for any other key.
QChar letteraDi(const QKeySequence &k)
{
    if (k.count() != 1 || k[0].keyboardModifiers() != Qt::AltModifier)
        return {};
    const int tasto = k[0].key();
    return tasto < 128 ? QChar(tasto).toUpper() : QChar();
}

// A field a caption names: an entry, a list or a number box the owner types in.
bool campo(const QWidget *w)
{
    if (!w || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
        return false;
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (const auto *p = qobject_cast<const QPlainTextEdit *>(w))
        return !p->isReadOnly();
    if (const auto *t = qobject_cast<const QTextEdit *>(w))
        return !t->isReadOnly();
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// The field an item of a layout starts with: the field itself, or the first one a panel or a row
// of the layout holds; null when it starts with anything else (another caption, a button).
QWidget *primoCampo(QLayoutItem *item)
{
    if (!item)
        return nullptr;
    if (QWidget *w = item->widget()) {
        if (campo(w))
            return w;
        if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
            qobject_cast<QAbstractItemView *>(w) || qobject_cast<QGroupBox *>(w) || !w->layout())
            return nullptr;
        return primoCampo(w->layout());
    }
    if (QLayout *l = item->layout()) {
        for (int i = 0; i < l->count(); ++i)
            if (!l->itemAt(i)->spacerItem())
                return primoCampo(l->itemAt(i));
    }
    return nullptr;
}

// The layout under `radice` that holds `w` as an item, and the item's index there.
QLayout *layoutDi(QLayout *radice, const QWidget *w, int &indice)
{
    for (int i = 0; radice && i < radice->count(); ++i) {
        QLayoutItem *item = radice->itemAt(i);
        if (item->widget() == w) {
            indice = i;
            return radice;
        }
        if (QLayout *l = layoutDi(item->layout(), w, indice))
            return l;
    }
    return nullptr;
}

// The field a caption stands before: the next item of its row or column, or in a grid the cell on
// its right (else the one under it).
QWidget *campoDopo(const QLabel *l)
{
    const QWidget *p = l->parentWidget();
    int i = -1;
    QLayout *layout = p ? layoutDi(p->layout(), l, i) : nullptr;
    if (!layout)
        return nullptr;
    if (auto *g = qobject_cast<QGridLayout *>(layout)) {
        int r = 0, c = 0, rs = 1, cs = 1;
        g->getItemPosition(i, &r, &c, &rs, &cs);
        if (QWidget *w = primoCampo(g->itemAtPosition(r, c + cs)))
            return w;
        return primoCampo(g->itemAtPosition(r + rs, c));
    }
    for (int k = i + 1; k < layout->count(); ++k)
        if (!layout->itemAt(k)->spacerItem())
            return primoCampo(layout->itemAt(k));
    return nullptr;
}

// Gives a caption that stands before a field (and has no field yet) that field, so that Alt and
// its letter move there. A text that showed an ampersand keeps showing it.
void trovaDidascalie(QWidget *schermo)
{
    for (QLabel *l : schermo->findChildren<QLabel *>()) {
        if (l->buddy() || !delloSchermo(l, schermo) || l->textFormat() == Qt::RichText ||
            (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())) ||
            lettere(l->text()).isEmpty())
            continue;
        QWidget *w = campoDopo(l);
        if (!w)
            continue;
        QString t = l->text();
        t.replace(QLatin1Char('&'), QStringLiteral("&&"));
        l->setText(t);
        l->setBuddy(w);
    }
}

enum class Genere { Pulsante, Scheda, Didascalia };

// A control that shows a letter: a button, a page of a tab strip, or a caption (a label with its
// field, or a group box's title).
struct Voce {
    Genere genere;
    QWidget *w;
    int scheda = -1;

    // The text without the letter shown after it ("DDT VENDITA (&H)": none of its letters was
    // free), which is recorded on the control so that a text of the program's is never cut.
    QString base() const
    {
        const QString t = testo();
        const QString aggiunta = w->property(chiaveAggiunta().constData()).toString();
        return !aggiunta.isEmpty() && t.endsWith(aggiunta) ? t.chopped(aggiunta.size()) : t;
    }
    void imposta(const QString &base, QChar aggiunta) const
    {
        const QString coda =
            aggiunta.isNull() ? QString() : QStringLiteral(" (&") + aggiunta + QLatin1Char(')');
        w->setProperty(chiaveAggiunta().constData(), coda);
        imposta(base + coda);
    }
    QByteArray chiaveAggiunta() const
    {
        return genere == Genere::Scheda ? "zestAggiunta" + QByteArray::number(scheda)
                                        : QByteArray("zestAggiunta");
    }
    QString testo() const
    {
        if (genere == Genere::Pulsante)
            return static_cast<QAbstractButton *>(w)->text();
        if (genere == Genere::Scheda)
            return static_cast<QTabBar *>(w)->tabText(scheda);
        if (auto *g = qobject_cast<QGroupBox *>(w))
            return g->title();
        return static_cast<QLabel *>(w)->text();
    }
    void imposta(const QString &t) const
    {
        if (t == testo())
            return;
        if (genere == Genere::Pulsante)
            static_cast<QAbstractButton *>(w)->setText(t);
        else if (genere == Genere::Scheda)
            static_cast<QTabBar *>(w)->setTabText(scheda, t);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            g->setTitle(t);
        else
            static_cast<QLabel *>(w)->setText(t);
    }
    bool inVista(const QWidget *schermo) const
    {
        if (genere == Genere::Scheda)
            return w->isVisibleTo(schermo) && static_cast<QTabBar *>(w)->isTabVisible(scheda);
        return w->isVisibleTo(schermo);
    }
    // What Alt and the letter do: press the button, show the page, move to the field.
    void premi(Qt::FocusReason perche) const
    {
        if (genere == Genere::Pulsante) {
            auto *b = static_cast<QAbstractButton *>(w);
            if (b->focusPolicy() != Qt::NoFocus)
                b->setFocus(perche);
            b->animateClick();
        } else if (genere == Genere::Scheda) {
            static_cast<QTabBar *>(w)->setCurrentIndex(scheda);
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            l->buddy()->setFocus(perche);
        } else {
            for (QWidget *f = w->nextInFocusChain(); f && f != w; f = f->nextInFocusChain())
                if (w->isAncestorOf(f) && (f->focusPolicy() & Qt::TabFocus) && f->isVisible() &&
                    f->isEnabled()) {
                    f->setFocus(perche);
                    break;
                }
        }
    }
    bool attiva() const
    {
        if (genere == Genere::Scheda)
            return w->isEnabled() && static_cast<QTabBar *>(w)->isTabEnabled(scheda);
        if (const auto *l = qobject_cast<QLabel *>(w))
            return l->isEnabled() && l->buddy()->isEnabled();
        return w->isEnabled();
    }
};

QList<Voce> voci(QWidget *schermo)
{
    QList<Voce> v;
    for (QAbstractButton *b : schermo->findChildren<QAbstractButton *>()) {
        // A box that only shows a value (read only) is no control to press.
        if (!delloSchermo(b, schermo) || b->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        // A glyph button with a key of its own ("Pagina successiva": Alt+PgDown) keeps it.
        const QKeySequence k = b->shortcut();
        if (Acceleratore(b->text()).isNull() && !k.isEmpty() && letteraDi(k).isNull())
            continue;
        v.push_back({Genere::Pulsante, b});
    }
    for (QTabBar *t : schermo->findChildren<QTabBar *>())
        if (delloSchermo(t, schermo))
            for (int i = 0; i < t->count(); ++i)
                v.push_back({Genere::Scheda, t, i});
    for (QGroupBox *g : schermo->findChildren<QGroupBox *>()) {
        if (!delloSchermo(g, schermo) || g->isCheckable() || lettere(g->title()).isEmpty())
            continue;
        const QList<QWidget *> figli = g->findChildren<QWidget *>();
        if (std::any_of(figli.cbegin(), figli.cend(), [](const QWidget *w) { return campo(w); }))
            v.push_back({Genere::Didascalia, g});
    }
    for (QLabel *l : schermo->findChildren<QLabel *>())
        if (l->buddy() && delloSchermo(l, schermo) && !lettere(senzaSegno(l->text())).isEmpty())
            v.push_back({Genere::Didascalia, l});
    return v;
}

// Shares the free letters of their texts out to the controls `indici` of `v`, avoiding `prese`, so
// that as many as can get one, the earlier ones first: each takes the letter written in its text
// (by its screen, or at an earlier showing) when it can, else a word's first letter, else another
// of its letters; a control gives up its choice for another of its letters when that lets a later
// one have a letter at all.
void spartisci(const QList<Voce> &v, const QList<int> &indici, QSet<QChar> &prese, QHash<int, QChar> &lettera)
{
    const QList<int> &daSegnare = indici;
    QHash<QChar, int> di; // letter -> position in daSegnare of the control holding it
    QList<QList<QChar>> scelte;
    for (const int i : daSegnare) {
        const QString t = v[i].base();
        QList<QChar> l = lettere(t);
        if (const QChar c = Acceleratore(t); !c.isNull() && l.removeOne(c))
            l.prepend(c);
        l.removeIf([&](QChar c) { return prese.contains(c); });
        scelte << l;
    }
    // A free letter of its choices if there is one, else one taken from a control that can move.
    std::function<bool(int, QSet<QChar> &)> assegna = [&](int i, QSet<QChar> &viste) {
        for (const QChar c : scelte[i]) {
            if (!di.contains(c)) {
                di.insert(c, i);
                return true;
            }
        }
        for (const QChar c : scelte[i]) {
            if (viste.contains(c))
                continue;
            viste.insert(c);
            if (assegna(di.value(c), viste)) {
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
    for (auto i = di.cbegin(); i != di.cend(); ++i) {
        lettera.insert(daSegnare[*i], i.key());
        prese.insert(i.key());
    }
}

const QString kTasti = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890");

// The outermost group box that holds `w` inside `schermo` (not `w` itself); null when none.
QWidget *sezioneDi(const QWidget *w, const QWidget *schermo)
{
    QWidget *z = nullptr;
    for (QWidget *p = w->parentWidget(); p && p != schermo; p = p->parentWidget())
        if (qobject_cast<QGroupBox *>(p))
            z = p;
    return z;
}

// The controls of a screen or of a section, by how they are given their letters.
struct Gruppi {
    QList<int> pulsanti, didascalie, spenti, nascosti;
    void aggiungi(const Voce &voce, int i, const QWidget *schermo)
    {
        if (!voce.inVista(schermo))
            nascosti << i;
        else if (!voce.attiva())
            spenti << i;
        else
            (voce.genere == Genere::Didascalia ? didascalie : pulsanti) << i;
    }
};

struct Lettere {
    QHash<int, QChar> lettera;  // a letter of the control's text
    QHash<int, QChar> aggiunta; // a letter shown after the text
};

// In this order: the buttons, check boxes, options and tab pages in view and usable, then the
// captions of usable fields (a usable one none of whose letters is free shows a free letter after
// its text, while there are free ones); then what is in view but disabled (a tool bar under a panel takes
// what the panel leaves); then what is not in view (another tab's page), given its letters again when it
// comes into view.
void spartisciGruppi(const QList<Voce> &v, const Gruppi &g, QSet<QChar> &prese, Lettere &esito)
{
    spartisci(v, g.pulsanti + g.didascalie, prese, esito.lettera);
    for (const int i : g.pulsanti + g.didascalie) {
        if (esito.lettera.contains(i))
            continue;
        for (const QChar c : kTasti) {
            if (!prese.contains(c)) {
                prese.insert(c);
                esito.aggiunta.insert(i, c);
                break;
            }
        }
    }
    spartisci(v, g.spenti, prese, esito.lettera);
    spartisci(v, g.nascosti, prese, esito.lettera);
}

} // namespace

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
    // What stays usable beside the screen: in a window of its own, nothing; in the work panel, the
    // window's controls outside the panel (the screens and menu buttons of the panel are covered).
    if (!schermo->isWindow()) {
        const QWidget *pannello = schermo->parentWidget();
        for (const QAbstractButton *b : schermo->window()->findChildren<QAbstractButton *>())
            if (b->window() == schermo->window() && !(pannello && pannello->isAncestorOf(b)) &&
                b->isVisible() && b->isEnabled())
                if (const QChar c = letteraDi(b->shortcut()); !c.isNull())
                    prese.insert(c);
    }

    trovaDidascalie(schermo);
    QList<Voce> v = voci(schermo);
    QList<Gruppi> gruppi(1);
    for (int i = 0; i < v.size(); ++i)
        gruppi[0].aggiungi(v[i], i, schermo);
    Lettere esito;
    if (gruppi[0].pulsanti.size() <= kTasti.size() - prese.size()) {
        spartisciGruppi(v, gruppi[0], prese, esito);
    } else {
        // More controls in view than keys: each outermost group box is a section whose controls
        // share the letters among themselves (Alt acts in the section holding the focus), and the
        // box's title, like the controls outside every section, has a letter of the whole window.
        QList<QWidget *> sezioni;
        for (const Voce &voce : std::as_const(v))
            if (QWidget *z = sezioneDi(voce.w, schermo); z && !sezioni.contains(z))
                sezioni << z;
        for (QWidget *z : std::as_const(sezioni))
            if (std::none_of(v.cbegin(), v.cend(), [z](const Voce &voce) { return voce.w == z; }))
                v.push_back({Genere::Didascalia, z});
        gruppi = QList<Gruppi>(sezioni.size() + 1);
        for (int i = 0; i < v.size(); ++i)
            gruppi[sezioni.indexOf(sezioneDi(v[i].w, schermo)) + 1].aggiungi(v[i], i, schermo);
        Gruppi usabili = gruppi[0];
        usabili.spenti.clear();
        usabili.nascosti.clear();
        spartisciGruppi(v, usabili, prese, esito);
        QSet<QChar> tutte = prese;
        for (qsizetype z = 1; z < gruppi.size(); ++z) {
            QSet<QChar> diSezione = prese;
            spartisciGruppi(v, gruppi[z], diSezione, esito);
            tutte |= diSezione;
        }
        spartisci(v, gruppi[0].spenti, tutte, esito.lettera);
        spartisci(v, gruppi[0].nascosti, tutte, esito.lettera);
    }

    for (int i = 0; i < v.size(); ++i) {
        const QString base = v[i].base();
        if (esito.lettera.contains(i))
            v[i].imposta(segna(base, esito.lettera[i]), QChar());
        else
            v[i].imposta(senzaSegno(base), esito.aggiunta.value(i));
    }
}

bool LetteraInSezione(QWidget *schermo, const QKeySequence &tasto)
{
    const QChar c = letteraDi(tasto);
    if (!schermo || c.isNull())
        return false;
    const QWidget *fuoco = QApplication::focusWidget();
    const QWidget *qui = fuoco && schermo->isAncestorOf(fuoco) ? sezioneDi(fuoco, schermo) : nullptr;
    std::optional<Voce> scelta;
    for (const Voce &voce : voci(schermo)) {
        if (Acceleratore(voce.testo()) != c || !voce.inVista(schermo) || !voce.attiva() ||
            !voce.w->isVisible())
            continue;
        const QWidget *z = sezioneDi(voce.w, schermo);
        if (!scelta || z == qui)
            scelta = voce;
        if (z == qui)
            break;
    }
    if (!scelta)
        return false;
    scelta->premi(Qt::ShortcutFocusReason);
    return true;
}

QList<QWidget *> ControlliConLettera(QWidget *schermo)
{
    QList<QWidget *> w;
    for (const Voce &voce : voci(schermo)) {
        if (!w.contains(voce.w))
            w << voce.w;
        if (const auto *l = qobject_cast<QLabel *>(voce.w); l && !w.contains(l->buddy()))
            w << l->buddy();
    }
    return w;
}

} // namespace plat
