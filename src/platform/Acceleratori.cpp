#include "Acceleratori.h"

#include "LettereComuni.h"
#include "Tasti.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <functional>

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

// The set of pages `w` is a page of (a tab widget, or a stacked widget of the program's own tab
// strip); null when it is no page. A page its tab widget has not taken yet counts as one of its.
const QWidget *insiemeDi(const QWidget *w)
{
    const QWidget *p = w->isWindow() ? nullptr : w->parentWidget();
    if (!p)
        return nullptr;
    if (qobject_cast<const QStackedWidget *>(p))
        return qobject_cast<const QTabWidget *>(p->parentWidget()) ? p->parentWidget() : p;
    if (const auto *t = qobject_cast<const QTabWidget *>(p))
        if (w != t->tabBar() && !qobject_cast<const QStackedWidget *>(w) &&
            w != t->cornerWidget(Qt::TopLeftCorner) && w != t->cornerWidget(Qt::TopRightCorner))
            return t;
    return nullptr;
}

// Where a control is seen: the page that holds it in each set of pages it stands in, the outermost
// first; empty for a control outside every page (seen whatever page is shown).
using Vista = QList<std::pair<const QWidget *, const QWidget *>>;

Vista vistaDi(const QWidget *w, const QWidget *schermo)
{
    Vista v;
    for (const QWidget *a = w; a && a != schermo; a = a->parentWidget())
        if (const QWidget *insieme = insiemeDi(a))
            v.prepend({insieme, a});
    return v;
}

// Two controls the owner can see at once: no set of pages holds them on two different pages.
bool insieme(const Vista &a, const Vista &b)
{
    for (const auto &[s, p] : a)
        for (const auto &[t, q] : b)
            if (s == t && p != q)
                return false;
    return true;
}

// The letters taken, each with where the controls that show it are seen: a letter is free for a
// control when no control seen together with it shows it.
class Prese {
  public:
    bool libera(QChar c, const Vista &v) const
    {
        const auto i = m_di.constFind(c);
        return i == m_di.cend() ||
               std::none_of(i->cbegin(), i->cend(), [&v](const Vista &u) { return insieme(u, v); });
    }
    void prendi(QChar c, const Vista &v) { m_di[c] << v; }

  private:
    QHash<QChar, QList<Vista>> m_di;
};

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
// field or its check box, or a group box's title). The letter it holds, the text the program gave
// it and the text shown are recorded on the control: it keeps its letter for the life of its
// screen, and a text of the program's is never cut.
struct Voce {
    Genere genere;
    QWidget *w;
    int scheda = -1;
    Vista vista = {}; // the pages it stands on

    QByteArray chiave(const char *nome) const
    {
        return genere == Genere::Scheda ? nome + QByteArray::number(scheda) : QByteArray(nome);
    }
    QString proprieta(const char *nome) const { return w->property(chiave(nome).constData()).toString(); }

    // The text as the program wrote it: what was shown, unless the program wrote another since.
    QString base() const
    {
        const QString t = testo();
        const QVariant mostrato = w->property(chiave("zestMostrato").constData());
        return mostrato.isValid() && mostrato.toString() == t ? proprieta("zestTesto") : t;
    }
    // The letter held. A control the program renames ("Uscita" become "Prelievo") takes again the
    // letter it had with that text, else keeps its own if the new text has it, else has none.
    QChar tenuta() const
    {
        const QString t = base();
        const QVariantMap perTesto = w->property(chiave("zestPerTesto").constData()).toMap();
        if (const auto i = perTesto.constFind(senzaSegno(t)); i != perTesto.cend())
            return i->toString().isEmpty() ? QChar() : i->toString()[0];
        const QString l = proprieta("zestLettera");
        if (l.isEmpty())
            return {};
        if (senzaSegno(t) != senzaSegno(proprieta("zestTesto")) && !lettere(t).contains(l[0]))
            return {};
        return l[0];
    }
    void tieni(QChar c) const
    {
        const QString l = c.isNull() ? QString() : QString(c);
        w->setProperty(chiave("zestLettera").constData(), l);
        QVariantMap perTesto = w->property(chiave("zestPerTesto").constData()).toMap();
        if (l.isEmpty())
            perTesto.remove(senzaSegno(base()));
        else
            perTesto.insert(senzaSegno(base()), l);
        w->setProperty(chiave("zestPerTesto").constData(), perTesto);
    }
    // Shows `base` with the letter `c` marked in it, or after it when the text has no such letter.
    void mostra(const QString &base, QChar c) const
    {
        QString t;
        if (c.isNull()) {
            t = senzaSegno(base);
        } else if (lettere(base).contains(c)) {
            t = segna(base, c);
        } else {
            t = senzaSegno(base);
            qsizetype fine = t.size(); // a padded text keeps its padding after the letter
            while (fine > 0 && t[fine - 1].isSpace())
                --fine;
            t = t.left(fine) + QStringLiteral(" (&") + c + QLatin1Char(')') + t.mid(fine);
        }
        w->setProperty(chiave("zestTesto").constData(), base);
        w->setProperty(chiave("zestMostrato").constData(), t);
        imposta(t);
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
    // Disabled or hidden as its screen was made (SegnaRiposo), or under a control that was.
    bool aRiposo(const QWidget *schermo) const
    {
        const auto *l = qobject_cast<const QLabel *>(w);
        for (const QWidget *x : {w, l ? l->buddy() : nullptr})
            for (const QWidget *a = x; a && a != schermo; a = a->parentWidget())
                if (a->property("zestRiposo").toBool())
                    return true;
        return false;
    }
    // What must show a letter (a button, a page, options, a check box's caption), not only may.
    bool obbligata() const
    {
        if (genere != Genere::Didascalia)
            return true;
        if (const auto *l = qobject_cast<QLabel *>(w))
            return qobject_cast<const QAbstractButton *>(l->buddy());
        return w->property("zestOpzioni").toBool();
    }
    // The order in which a window short of keys serves its controls, within what AssegnaAcceleratori
    // serves together: buttons, options, check boxes; captions of fields, titles of boxes of fields.
    int rango() const
    {
        if (genere == Genere::Scheda)
            return 1;
        if (genere == Genere::Didascalia) {
            if (w->property("zestOpzioni").toBool())
                return 2;
            return qobject_cast<const QGroupBox *>(w) ? 5 : 4;
        }
        if (qobject_cast<const QRadioButton *>(w))
            return 3;
        if (qobject_cast<const QCheckBox *>(w))
            return 4;
        return 0;
    }
};

// Option buttons whose titled box carries their letter (a window short of keys): the owner reaches
// them by the box's letter and the arrows.
bool opzioneDiRiquadro(const QAbstractButton *b)
{
    const auto *g = qobject_cast<const QGroupBox *>(b->parentWidget());
    return g && qobject_cast<const QRadioButton *>(b) && g->property("zestOpzioni").toBool();
}

QList<Voce> voci(QWidget *schermo)
{
    QList<Voce> v;
    QSet<const QWidget *> conDidascalia; // check boxes whose caption is a label beside them
    for (QLabel *l : schermo->findChildren<QLabel *>())
        if (qobject_cast<QAbstractButton *>(l->buddy()))
            conDidascalia.insert(l->buddy());
    for (QAbstractButton *b : schermo->findChildren<QAbstractButton *>()) {
        // A box that only shows a value (read only) is no control to press.
        if (!delloSchermo(b, schermo) || b->testAttribute(Qt::WA_TransparentForMouseEvents) ||
            opzioneDiRiquadro(b) || (conDidascalia.contains(b) && lettere(b->text()).isEmpty()))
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
        if (g->property("zestOpzioni").toBool() ||
            std::any_of(figli.cbegin(), figli.cend(), [](const QWidget *w) { return campo(w); }))
            v.push_back({Genere::Didascalia, g});
    }
    // A caption whose field never takes the focus (a code shown only) would move nowhere.
    for (QLabel *l : schermo->findChildren<QLabel *>())
        if (l->buddy() && delloSchermo(l, schermo) && !lettere(senzaSegno(l->text())).isEmpty() &&
            (qobject_cast<const QAbstractButton *>(l->buddy()) || l->buddy()->focusPolicy() != Qt::NoFocus))
            v.push_back({Genere::Didascalia, l});
    for (Voce &voce : v)
        voce.vista = vistaDi(voce.w, schermo);
    return v;
}

// Shares the free letters of their texts out to the controls `indici` of `v`, avoiding `prese`, so
// that as many as can get one, the earlier ones first: each takes the letter written in its text
// by its screen when it can, else a word's first letter, else another of its letters; a control
// gives up its choice for another of its letters when that lets a later one have a letter at all.
// Controls never seen together (on two pages of one set) may take the same letter.
void spartisci(const QList<Voce> &v, const QList<int> &indici, Prese &prese, QHash<int, QChar> &lettera)
{
    const QList<int> &daSegnare = indici;
    QHash<QChar, QList<int>> di; // letter -> positions in daSegnare of the controls holding it
    QList<QList<QChar>> scelte;
    for (const int i : daSegnare) {
        const QString t = v[i].base();
        QList<QChar> l = lettere(t);
        if (const QChar c = Acceleratore(t); !c.isNull() && l.removeOne(c))
            l.prepend(c);
        l.removeIf([&](QChar c) { return !prese.libera(c, v[i].vista); });
        scelte << l;
    }
    // The holders of `c` seen together with the control at `k`.
    const auto contro = [&](QChar c, int k) {
        QList<int> l;
        for (const int j : di.value(c))
            if (j != k && insieme(v[daSegnare[j]].vista, v[daSegnare[k]].vista))
                l << j;
        return l;
    };
    // A free letter of its choices if there is one, else one taken from a control that can move.
    // The letters `viste` are being handed on along the way: none of them is free.
    std::function<bool(int, QSet<QChar> &)> assegna = [&](int k, QSet<QChar> &viste) {
        for (const QChar c : scelte[k]) {
            if (!viste.contains(c) && !di.value(c).contains(k) && contro(c, k).isEmpty()) {
                di[c] << k;
                return true;
            }
        }
        for (const QChar c : scelte[k]) {
            if (viste.contains(c))
                continue;
            viste.insert(c);
            const QList<int> l = contro(c, k);
            if (l.size() == 1 && assegna(l[0], viste)) {
                di[c].removeOne(l[0]);
                di[c] << k;
                return true;
            }
        }
        return false;
    };
    for (int k = 0; k < daSegnare.size(); ++k) {
        QSet<QChar> viste;
        assegna(k, viste);
    }
    for (auto i = di.cbegin(); i != di.cend(); ++i)
        for (const int k : *i) {
            lettera.insert(daSegnare[k], i.key());
            prese.prendi(i.key(), v[daSegnare[k]].vista);
        }
}

const QString kTasti = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890");

// The controls `indici` of `v` get a letter of their text; one that has none free gets a key
// free where it is seen, shown after its text, while there is one.
void daiLettere(const QList<Voce> &v, const QList<int> &indici, Prese &prese, QHash<int, QChar> &lettera)
{
    spartisci(v, indici, prese, lettera);
    for (const int i : indici) {
        if (lettera.contains(i))
            continue;
        for (const QChar c : kTasti) {
            if (prese.libera(c, v[i].vista)) {
                prese.prendi(c, v[i].vista);
                lettera.insert(i, c);
                break;
            }
        }
    }
}

// A window with more controls that must show a letter, seen together on one of its pages, than
// keys: the option buttons of each titled box give their letters up to the box's title. Returns
// the screen's controls as they then stand.
QList<Voce> opzioniPerRiquadro(QWidget *schermo, qsizetype liberi)
{
    for (QGroupBox *g : schermo->findChildren<QGroupBox *>())
        g->setProperty("zestOpzioni", QVariant());
    const QList<Voce> tutte = voci(schermo);
    QList<Voce> v = tutte;
    v.removeIf([](const Voce &voce) { return !voce.obbligata(); });
    qsizetype obbligate = 0;
    for (const Voce &voce : v)
        obbligate = std::max(obbligate, std::count_if(v.cbegin(), v.cend(), [&voce](const Voce &altra) {
                                 return insieme(voce.vista, altra.vista);
                             }));
    if (obbligate <= liberi)
        return tutte; // nothing moved: the controls are those just read
    for (QGroupBox *g : schermo->findChildren<QGroupBox *>()) {
        if (!delloSchermo(g, schermo) || g->isCheckable() || lettere(g->title()).isEmpty())
            continue;
        // Only a box of options alone: a panel holding other controls keeps them as they are.
        const QList<QRadioButton *> opzioni = g->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
        const QList<QWidget *> figli = g->findChildren<QWidget *>();
        if (opzioni.size() < 2 || std::any_of(figli.cbegin(), figli.cend(), [&](QWidget *w) {
                return (w->focusPolicy() & Qt::TabFocus) && !opzioni.contains(w);
            }))
            continue;
        g->setProperty("zestOpzioni", true);
        for (QRadioButton *r : opzioni) { // the option shows its text without a letter
            const Voce opzione{Genere::Pulsante, r};
            opzione.tieni(QChar());
            opzione.mostra(opzione.base(), QChar());
        }
    }
    return voci(schermo);
}

// The controls of `v` whose coming into view or being enabled changes the letters, and the fields
// their captions name.
QList<QWidget *> controlliDi(const QList<Voce> &v)
{
    QList<QWidget *> w;
    QSet<const QWidget *> visti;
    const auto aggiungi = [&](QWidget *x) {
        if (!visti.contains(x)) {
            visti.insert(x);
            w << x;
        }
    };
    for (const Voce &voce : v) {
        aggiungi(voce.w);
        if (const auto *l = qobject_cast<QLabel *>(voce.w))
            aggiungi(l->buddy());
    }
    return w;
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

// The letters of the main window's own buttons (those outside its work panel, "&Info" and
// "Usci&ta"): they stay usable beside the screens of the panel, and no screen, of the panel or a
// window of its own, gives them to another control, so that a key means one thing wherever the
// screen was opened from.
namespace {

// The main window's buttons under `w` in the order findChildren gives them, past the work panel,
// the screen and the windows of their own without entering them: the panel holds every screen
// made, thousands of controls walked for nothing at each handing out.
void lettereSotto(const QWidget *w, const QWidget *pannello, const QWidget *schermo, QList<QChar> &l)
{
    for (const QObject *o : w->children()) {
        if (!o->isWidgetType())
            continue;
        const auto *figlio = static_cast<const QWidget *>(o);
        if (figlio->isWindow() || figlio == pannello || figlio == schermo)
            continue;
        if (const auto *b = qobject_cast<const QAbstractButton *>(figlio); b && !b->isHidden()) {
            QChar c = letteraDi(b->shortcut());
            if (c.isNull())
                c = Acceleratore(b->text());
            if (!c.isNull() && !l.contains(c))
                l << c;
        }
        lettereSotto(figlio, pannello, schermo, l);
    }
}

} // namespace

QList<QChar> lettereDellaFinestraPrincipale(const QWidget *schermo)
{
    QList<QChar> l;
    const QWidget *pannello = PannelloDiLavoro();
    if (!pannello)
        return l;
    lettereSotto(pannello->window(), pannello, schermo, l);
    return l;
}

void SegnaRiposo(QWidget *schermo)
{
    for (QWidget *w : schermo->findChildren<QWidget *>())
        if (w->testAttribute(Qt::WA_ForceDisabled) ||
            (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide) && !insiemeDi(w)))
            w->setProperty("zestRiposo", true);
}

void AssegnaAcceleratori(QWidget *schermo, bool daCapo)
{
    AssegnaLettere(schermo, daCapo);
}

QList<QWidget *> AssegnaLettere(QWidget *schermo, bool daCapo)
{
    if (!schermo)
        return {};
    Prese prese;
    const QList<QChar> riservate = lettereDellaFinestraPrincipale(schermo);
    for (const QChar c : riservate)
        prese.prendi(c, {});

    trovaDidascalie(schermo);
    const QList<Voce> v =
        daCapo ? opzioniPerRiquadro(schermo, kTasti.size() - riservate.size()) : voci(schermo);
    QHash<int, QChar> lettera;
    // The letters held are kept, whatever the control's state.
    for (int i = 0; i < v.size(); ++i) {
        if (daCapo)
            v[i].tieni(QChar());
        const QChar c = v[i].tenuta();
        if (c.isNull())
            continue;
        if (!prese.libera(c, v[i].vista)) {
            v[i].tieni(QChar());
            continue;
        }
        prese.prendi(c, v[i].vista);
        lettera.insert(i, c);
    }
    // Then the letter the screen writes in a control's text, then the letter of a caption many
    // screens share: the same on every screen.
    // Controls the screen made disabled or hidden come after those in use.
    for (const bool riposo : {false, true})
        for (const bool comune : {false, true})
            for (int i = 0; i < v.size(); ++i) {
                if (lettera.contains(i) || v[i].aRiposo(schermo) != riposo)
                    continue;
                const QString t = v[i].base();
                const QChar c = comune ? LetteraComune(t) : Acceleratore(t);
                if (c.isNull() || !prese.libera(c, v[i].vista))
                    continue;
                prese.prendi(c, v[i].vista);
                lettera.insert(i, c);
            }
    // The others, in this order: what must show a letter (buttons, options, check boxes, then the
    // pages of tab strips: an editor's pages change with the kind of document, its buttons do not),
    // then the captions of fields, then the titles of boxes of fields (their fields have their own
    // captions); in each, those in use as the screen was made before those it made disabled or
    // hidden, and those outside the pages (seen with every page) before those on a page. Whether a
    // control is in view or enabled now does not count: a screen has the same letters however and
    // whenever it is opened. One none of whose letters is free where it is seen shows a free key
    // after its text, a letter while there is one.
    QMap<int, QList<int>> gruppi;
    for (int i = 0; i < v.size(); ++i) {
        if (lettera.contains(i))
            continue;
        const int r = v[i].rango();
        const int fase = !v[i].obbligata() ? (r == 5 ? 3 : 2) : (r == 1 ? 1 : 0);
        gruppi[fase * 4 + (v[i].aRiposo(schermo) ? 2 : 0) + (v[i].vista.isEmpty() ? 0 : 1)] << i;
    }
    for (QList<int> &g : gruppi) {
        std::stable_sort(g.begin(), g.end(), [&v](int a, int b) { return v[a].rango() < v[b].rango(); });
        daiLettere(v, g, prese, lettera);
    }

    for (int i = 0; i < v.size(); ++i) {
        const QChar c = lettera.value(i);
        v[i].tieni(c);
        v[i].mostra(v[i].base(), c);
    }
    return controlliDi(v);
}

} // namespace plat
