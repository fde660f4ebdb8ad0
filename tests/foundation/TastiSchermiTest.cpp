// The keyboard of every screen the owner reaches from the main window, at 800 x 600: the walk
// starts at the main window, presses every button that opens something (not those that write,
// print, mail or delete), and on each screen it reaches checks that every usable button, check
// box, option button and tab page shows a letter of its own, that Tab from the first control
// reaches every control and leaves every list, grid (Ctrl+Tab) and memo, that Esc with a drop-down
// list open closes the list and nothing else, that Esc on a screen holding typed work asks with a
// way back, and that Esc leaves the screen. Then the keyboard alone through the documents, the
// archives and a customer card.
#include "FormInput.h"
#include "ProgrammaFixture.h"
#include "foundation/startup/EditorRegistry.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/Tasti.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

// The pages of a window: controls on two pages of one set (a tab widget's, the stacked pages of a
// tab strip) are never seen together, and only they may share a letter.
namespace tasti_pagine {

// The page that holds `w` in each set of pages of its window.
using Pagine = QMap<const QWidget *, const QWidget *>;

Pagine pagineDi(const QWidget *w)
{
    Pagine p;
    for (const QWidget *a = w; a && !a->isWindow(); a = a->parentWidget())
        if (qobject_cast<const QStackedWidget *>(a->parentWidget()))
            p.insert(a->parentWidget(), a);
    return p;
}

// Two controls the owner can see at once: no set holds them on two different pages.
bool visteInsieme(const Pagine &a, const Pagine &b)
{
    for (auto i = a.cbegin(); i != a.cend(); ++i)
        if (const auto j = b.constFind(i.key()); j != b.cend() && *j != *i)
            return false;
    return true;
}

} // namespace tasti_pagine

using tasti_pagine::Pagine;
using tasti_pagine::pagineDi;
using tasti_pagine::visteInsieme;

namespace {

// The captions many screens share and the one letter each has on all of them; the main window's
// own buttons ("&Info", the program's exit "Usci&ta") keep theirs beside every screen.
const std::pair<const char *, char> kLettereComuni[] = {
    {"Salva", 'S'},  {"Annulla", 'A'}, {"Stampa", 'P'},    {"Uscita", 'U'},    {"Nuovo", 'N'},
    {"Nuova", 'N'},  {"Modifica", 'M'}, {"Elimina", 'E'},  {"Cliente", 'C'},   {"Fornitore", 'F'},
    {"Data", 'D'},   {"Numero", 'R'},  {"Sconto", 'O'},    {"Sconto %", 'O'}};

// The text as written, without its mark and without a letter shown after it ("Elimina (&H)").
QString senzaSegno(QString t)
{
    static const QRegularExpression aggiunta(QStringLiteral(" \\(&[A-Z0-9]\\)(?=\\s*$)"));
    t.remove(aggiunta);
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return t.simplified();
}

// What the walk does not press: what writes, prints, mails, restores or deletes, and the ways
// out (Esc is what the walk leaves by).
bool daNonPremere(const QAbstractButton *b)
{
    static const QStringList vietati = {
        QStringLiteral("Salva"),       QStringLiteral("Elimina"),     QStringLiteral("Carica"),
        QStringLiteral("Verifica"),    QStringLiteral("Inizio Anno"), QStringLiteral("Invia"),
        QStringLiteral("Trasferisci"), QStringLiteral("Esporta"),     QStringLiteral("Stampa"),
        QStringLiteral("Ri. Ba."),     QStringLiteral("Mese"),        QStringLiteral("Uscita"),
        QStringLiteral("Annulla"),     QStringLiteral("Chiudi"),      QStringLiteral("OK"),
        QStringLiteral("Rientra nel programma"), QStringLiteral("Esegui"), QStringLiteral("Azzera"),
        QStringLiteral("Scontrino")};
    const QString t = senzaSegno(b->text());
    if (qobject_cast<const QCheckBox *>(b) || qobject_cast<const QRadioButton *>(b))
        return true;
    return vietati.contains(t) || t.startsWith(QStringLiteral("Chiudi il programma"));
}

// The screens whose showing is over: the set-up a screen runs as it is shown may pass the message
// queue, and the walk waits for its end as the owner's keys do.
class Pronti : public QObject {
  public:
    bool pronto(QWidget *w) const { return m_pronti.contains(w); }

  protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::ShowToParent)
            m_pronti.insert(o);
        else if (e->type() == QEvent::Hide)
            m_pronti.remove(o);
        return false;
    }

  private:
    QSet<QObject *> m_pronti;
};

bool finestraVera(const QWidget *w)
{
    const Qt::WindowType tipo = w->windowType();
    return tipo == Qt::Window || tipo == Qt::Dialog;
}

// The letters a window shows now, of every control that shows one (in view or not, enabled or
// not): control -> letter, what it reads and where it is seen.
struct Segno {
    QChar lettera;
    QString testo;
    Pagine pagine;
};
using Lettere = QMap<QString, Segno>;

// Every caption under `finestra` that can carry a letter: buttons, tabs (with their index), the
// captions of fields and the titles of boxes.
template <class F> void PerOgniDidascalia(QWidget *finestra, F segna)
{
    for (QAbstractButton *b : finestra->findChildren<QAbstractButton *>())
        segna(b, -1, b->text());
    for (QTabBar *t : finestra->findChildren<QTabBar *>())
        for (int i = 0; i < t->count(); ++i)
            segna(t, i, t->tabText(i));
    for (QLabel *e : finestra->findChildren<QLabel *>())
        if (e->buddy())
            segna(e, -1, e->text());
    for (QGroupBox *g : finestra->findChildren<QGroupBox *>())
        segna(g, -1, g->title());
}

Lettere lettureDi(QWidget *finestra)
{
    Lettere l;
    const auto segna = [&](const QWidget *w, int i, const QString &testo) {
        if (const QChar c = plat::Acceleratore(testo); !c.isNull())
            l.insert(QStringLiteral("%1:%2").arg(quintptr(w)).arg(i), {c, senzaSegno(testo), pagineDi(w)});
    };
    PerOgniDidascalia(finestra, segna);
    return l;
}

// No two controls of the reading that can be seen together share a letter.
QStringList doppie(const Lettere &l)
{
    QStringList out;
    for (auto i = l.cbegin(); i != l.cend(); ++i)
        for (auto j = std::next(i); j != l.cend(); ++j)
            if (i->lettera == j->lettera && visteInsieme(i->pagine, j->pagine))
                out << QString(i->lettera) + QStringLiteral(": ") + i->testo + QStringLiteral(", ") +
                           j->testo;
    return out;
}

// Every control of `prima` shows the same letter in `dopo` (none is a letter lost).
QStringList spostate(const Lettere &prima, const Lettere &dopo)
{
    QStringList out;
    for (auto i = prima.cbegin(); i != prima.cend(); ++i)
        if (const auto d = dopo.constFind(i.key()); d == dopo.cend() || d->lettera != i->lettera)
            out << QStringLiteral("\"%1\" %2 -> %3")
                       .arg(i->testo)
                       .arg(i->lettera)
                       .arg(d == dopo.cend() ? QStringLiteral("nessuna") : QString(d->lettera));
    return out;
}

// What the owner sees in use now without a letter, a page of a tab strip or the caption of a field
// that takes the focus, though a key is free where it is seen (a window short of keys gives
// them to its buttons first). A letter shown after a padded text stands by the text ("Logo (X)",
// never "Logo     (X)").
QStringList senzaLettera(QWidget *finestra, const Lettere &l, const QList<QChar> &riservate)
{
    QStringList out;
    static const QRegularExpression staccata(QStringLiteral("\\s{2,}\\(&[A-Z0-9]\\)"));
    const auto manca = [&](const QWidget *w, const QString &testo, const QString &chi) {
        if (!plat::Acceleratore(testo).isNull())
            return;
        const Pagine pagine = pagineDi(w);
        for (const QChar c : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890"))
            if (!riservate.contains(c) && std::none_of(l.cbegin(), l.cend(), [&](const Segno &s) {
                    return s.lettera == c && visteInsieme(s.pagine, pagine);
                })) {
                out << chi + QStringLiteral(" senza lettera, %1 libera").arg(c);
                return;
            }
    };
    for (QTabBar *t : finestra->findChildren<QTabBar *>())
        for (int i = 0; i < t->count(); ++i) {
            const QString chi = QStringLiteral("scheda \"%1\"").arg(senzaSegno(t->tabText(i)));
            if (t->isVisible() && t->isTabVisible(i) && t->isTabEnabled(i))
                manca(t, t->tabText(i), chi);
            if (t->tabText(i).contains(staccata))
                out << chi + QStringLiteral(" si legge \"%1\"").arg(t->tabText(i));
        }
    for (QLabel *e : finestra->findChildren<QLabel *>()) {
        const QWidget *campo = e->buddy();
        if (!campo || qobject_cast<const QAbstractButton *>(campo))
            continue;
        const QString chi = QStringLiteral("didascalia \"%1\"").arg(senzaSegno(e->text()));
        if (e->isVisible() && campo->isVisible() && campo->isEnabled() && campo->focusPolicy() != Qt::NoFocus)
            manca(e, e->text(), chi);
        if (e->text().contains(staccata))
            out << chi + QStringLiteral(" si legge \"%1\"").arg(e->text());
    }
    return out;
}

// A dialog left open by a step that failed would wait for nothing: it is closed.
struct Chiudi {
    QWidget *dialogo;
    explicit Chiudi(QWidget *d) : dialogo(d) {}
    ~Chiudi()
    {
        if (dialogo->isVisible())
            static_cast<QDialog *>(dialogo)->reject();
    }
};

// A key no control of `l` shows.
QChar libera(const Lettere &l)
{
    for (const QChar c : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890"))
        if (std::none_of(l.cbegin(), l.cend(), [c](const Segno &v) { return v.lettera == c; }))
            return c;
    return {};
}

class TastiSchermi : public ProgrammaFixture {
  protected:
    void SetUp() override
    {
        ProgrammaFixture::SetUp();
        // The walk presses what the owner could: what it is asked is answered No or Cancel.
        dialogs.setFailureHandler([](const QString &) {});
        qApp->installEventFilter(&pronti);
    }
    // A small shop: one customer, supplier, agent and article, so that what works on the
    // selected row opens too.
    void prima() override
    {
        riga(QStringLiteral("CLIENTI"), {{"CODICE", "1"}, {"NOME", "ROSSI MARIO"}, {"LISTINO", "1"}});
        riga(QStringLiteral("FORNITOR"), {{"CODICE", "2"}, {"NOME", "BIANCHI SPA"}});
        riga(QStringLiteral("AGENTI"), {{"NUMREG", "1"}, {"AGENTE", "VERDI"}});
        riga(QStringLiteral("ARTICOLI"), {{"CODICE", "1"},
                                          {"CODEDUE", "1"},
                                          {"BARCODE", "8001234567890"},
                                          {"DESCRIZION", "VITE"},
                                          {"PREZZO1", "1"},
                                          {"PREZZOACQ", "0.5"},
                                          {"IVA", "22"}});
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&pronti);
        ProgrammaFixture::TearDown();
    }

    struct Stato {
        QWidget *cima = nullptr;
        QList<QWidget *> finestre;
    };
    Stato stato() const
    {
        Stato s;
        s.cima = plat::SchermoInCima(FMain->pm);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && finestraVera(w))
                s.finestre << w;
        return s;
    }
    QWidget *nuovoSchermo(const Stato &prima) const
    {
        // A window counts once it is up: a dialog's own showing may pass the message queue first.
        if (QWidget *m = QApplication::activeModalWidget(); m && m->isVisible() && !prima.finestre.contains(m))
            return m;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && finestraVera(w) && !prima.finestre.contains(w))
                return w;
        QWidget *c = plat::SchermoInCima(FMain->pm);
        return c && c != prima.cima ? c : nullptr;
    }
    QString nome(const QWidget *s) const
    {
        return QString::fromLatin1(s->metaObject()->className()) + QLatin1Char(' ') + s->objectName() +
               QStringLiteral(" \"") + s->windowTitle() + QLatin1Char('"');
    }
    void errore(const QString &testo) { errori << percorso.join(QStringLiteral(" > ")) + QStringLiteral(": ") + testo; }

    // Every button, check box, option button and tab page usable now in the screen's window shows a
    // letter of its own (Alt and the underlined letter); a caption that shows one names its field,
    // and no two controls share a letter. A glyph button may have a key of its own instead; a
    // check box may show its letter on the caption beside it; the options of a titled box may be
    // reached by the box's letter. Only a window with more such controls than keys leaves some
    // without one (as few as the keys are short), and never shares one. Each control keeps the
    // letter it showed at any earlier visit, and no letter shown by a control of a screen was shown
    // before by another of that screen seen together with it (not on another page of a tab set).
    void controllaAcceleratori(QWidget *s)
    {
        QWidget *finestra = s->window();
        QMap<QString, QStringList> perTasto;
        int obbligati = 0;
        QStringList senza;
        // A window of its own shows none of the main window's own letters either.
        const QList<QChar> principale = finestra == FMain ? QList<QChar>() : riservate();
        for (const QChar c : principale)
            perTasto[QString(c)] << QStringLiteral("la finestra principale");
        QMap<QString, QList<QChar>> perDidascalia; // the letters each caption of the screen shows
        const auto usabile = [&](const QWidget *w) {
            return w->window() == finestra && w->isVisible() && w->isEnabled() &&
                   !dentroUnaVista(w, finestra) && !w->testAttribute(Qt::WA_TransparentForMouseEvents);
        };
        const auto segna = [&](const QWidget *w, int indice, const QString &testo, const QString &chi,
                               bool obbligo) {
            const QChar c = plat::Acceleratore(testo);
            if (qEnvironmentVariableIsSet("ZEST_GIRO"))
                fprintf(stderr, "    %s %s [%s]\n", qPrintable(chi), c.isNull() ? "" : qPrintable(QString(c)),
                        qPrintable(testo));
            obbligati += obbligo;
            if (c.isNull()) {
                if (obbligo)
                    senza << chi;
                return;
            }
            perTasto[QString(c)] << chi;
            if (s != FMain && s->isAncestorOf(w)) {
                // "Nuova" is "Nuovo" where the thing is feminine.
                const QString d = senzaSegno(testo);
                perDidascalia[d == QStringLiteral("Nuova") ? QStringLiteral("Nuovo") : d] << c;
                // The same screen shows the same letters however it was opened.
                const QString dove = s->objectName() + QLatin1Char('/') + nomeDi(w, s) + QLatin1Char('#') +
                                     QString::number(indice) + QLatin1Char(':') + senzaSegno(testo);
                if (const auto a = aperture.constFind(dove); a != aperture.cend() && a->first != c)
                    errore(chi + QStringLiteral(" mostra %1, %2 aperto da %3").arg(c).arg(a->first).arg(a->second));
                else if (a == aperture.cend())
                    aperture.insert(dove, {c, percorso.join(QStringLiteral(" > "))});
            }
            // The control keeps its letter, and the letter its control, on every visit (a control the
            // program renames, "Versamento" / "Entrata", is one control per text).
            const QString controllo = QStringLiteral("%1:%2").arg(quintptr(w)).arg(indice);
            const QString chiave = controllo + QLatin1Char(':') + senzaSegno(testo);
            if (s != FMain && s->isAncestorOf(w)) {
                if (const auto prima = storia.constFind(chiave);
                    prima != storia.cend() && prima->lettera != c)
                    errore(chi + QStringLiteral(" mostrava %1, ora %2").arg(prima->lettera).arg(c));
                const Pagine pagine = pagineDi(w);
                storia.insert(chiave, {c, s, controllo, pagine});
                for (auto h = storia.cbegin(); h != storia.cend(); ++h)
                    if (h->schermo == s && h->lettera == c && h->controllo != controllo &&
                        visteInsieme(h->pagine, pagine))
                        errore(chi + QStringLiteral(" mostra %1, che un altro controllo mostrava").arg(c));
            }
        };
        QHash<const QWidget *, const QLabel *> didascaliaDi; // a check box captioned by a label beside it
        for (QLabel *l : finestra->findChildren<QLabel *>())
            if (qobject_cast<QAbstractButton *>(l->buddy()))
                didascaliaDi.insert(l->buddy(), l);
        for (QAbstractButton *b : finestra->findChildren<QAbstractButton *>()) {
            if (!usabile(b))
                continue;
            const QString chi = QStringLiteral("\"%1\" (%2)").arg(senzaSegno(b->text()), b->objectName());
            const QKeySequence k = b->shortcut();
            const auto *riquadro = qobject_cast<const QGroupBox *>(b->parentWidget());
            if (plat::Acceleratore(b->text()).isNull() && !k.isEmpty() &&
                k[0].keyboardModifiers() != Qt::AltModifier) {
                // Only a glyph has a key of its own: a text shows a letter, never an F-key in a tooltip.
                static const QRegularExpression parola(QStringLiteral("[A-Za-z0-9]"));
                if (b->text().contains(parola))
                    errore(chi + QStringLiteral(" con il tasto %1 invece di una lettera").arg(k.toString()));
                perTasto[k.toString()] << chi;
            } else if (const QLabel *l = didascaliaDi.value(b); l && senzaSegno(b->text()).isEmpty()) {
                segna(l, -1, l->text(), QStringLiteral("casella \"%1\"").arg(senzaSegno(l->text())), true);
            } else if (qobject_cast<QRadioButton *>(b) && riquadro &&
                       plat::Acceleratore(b->text()).isNull() &&
                       !plat::Acceleratore(riquadro->title()).isNull()) {
                continue; // reached by its box's letter, counted with the box
            } else {
                segna(b, -1, b->text(), chi, true);
            }
        }
        for (QTabBar *t : finestra->findChildren<QTabBar *>()) {
            if (!usabile(t))
                continue;
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i) && t->isTabEnabled(i))
                    segna(t, i, t->tabText(i), QStringLiteral("scheda \"%1\"").arg(senzaSegno(t->tabText(i))),
                          true);
        }
        for (QLabel *l : finestra->findChildren<QLabel *>()) {
            if (!usabile(l) || !l->buddy() || plat::Acceleratore(l->text()).isNull() ||
                qobject_cast<QAbstractButton *>(l->buddy()))
                continue;
            if (!l->buddy()->isVisible())
                errore(QStringLiteral("didascalia \"%1\" di un campo nascosto").arg(senzaSegno(l->text())));
            segna(l, -1, l->text(), QStringLiteral("didascalia \"%1\"").arg(senzaSegno(l->text())), false);
        }
        for (QGroupBox *g : finestra->findChildren<QGroupBox *>()) {
            if (!usabile(g) || plat::Acceleratore(g->title()).isNull())
                continue;
            const QList<QRadioButton *> opzioni = g->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
            const bool diOpzioni = std::any_of(opzioni.cbegin(), opzioni.cend(), [&](const QRadioButton *r) {
                return usabile(r) && plat::Acceleratore(r->text()).isNull();
            });
            segna(g, -1, g->title(), QStringLiteral("riquadro \"%1\"").arg(senzaSegno(g->title())),
                  diOpzioni);
        }
        // The keys a window short of them could not give (36 letters and digits, less the main
        // window's own).
        if (senza.size() > std::max(0, obbligati - (36 - int(principale.size()))))
            for (const QString &chi : senza)
                errore(chi + QStringLiteral(" senza lettera"));
        for (auto i = perTasto.cbegin(); i != perTasto.cend(); ++i)
            if (i->size() > 1)
                errore(i.key() + QStringLiteral(" per ") + i->join(QStringLiteral(", ")));
        for (const QString &d : senzaLettera(finestra, lettureDi(finestra), riservate()))
            errore(d);
        // A caption many screens share has its one letter wherever it stands (of two such seen
        // together, one has it).
        for (const auto &[testo, attesa] : kLettereComuni)
            if (const auto i = perDidascalia.constFind(QString::fromUtf8(testo));
                i != perDidascalia.cend() && !i->contains(QChar::fromLatin1(attesa)) &&
                !propria(s, QString::fromUtf8(testo))) {
                QString mostrate;
                for (const QChar c : *i)
                    mostrate += c;
                errore(QStringLiteral("\"%1\" mostra %2, non %3").arg(QString::fromUtf8(testo), mostrate).arg(attesa));
            }
    }

    // A screen whose own buttons carry the letter of a shared caption: the journal's "&Entrata"
    // and "E&limina" beside it.
    static bool propria(const QWidget *s, const QString &testo)
    {
        return s->objectName() == QStringLiteral("FNotaM") && testo == QStringLiteral("Elimina");
    }

    // The letters of the main window's own buttons, outside its work panel ("Info", the
    // program's exit): usable beside every screen, so no screen gives them to another control.
    QList<QChar> riservate() const
    {
        QList<QChar> l;
        for (QAbstractButton *b : FMain->findChildren<QAbstractButton *>())
            if (b->window() == FMain && !FMain->pm->isAncestorOf(b) && !b->isHidden())
                if (const QChar c = plat::Acceleratore(b->text()); !c.isNull())
                    l << c;
        return l;
    }

    // The letters the controls of the screen `s` show, by where each stands on it.
    static QMap<QString, QChar> lettereDelloSchermo(QWidget *s)
    {
        QMap<QString, QChar> l;
        const auto segna = [&](QWidget *w, int i, const QString &testo) {
            if (const QChar c = plat::Acceleratore(testo); !c.isNull() && w->window() == s->window())
                l.insert(nomeDi(w, s) + QLatin1Char('#') + QString::number(i) + QLatin1Char(':') + senzaSegno(testo),
                         c);
        };
        PerOgniDidascalia(s, segna);
        return l;
    }

    // Alt and the letter of each caption in view move to its own field, the one on the page shown
    // whatever another page holds with that letter, and type nothing; Alt and a page's letter show
    // that page. `stretto`: a field's value stays exactly as it was, and a disabled tab strip in
    // view is pressed too.
    QStringList premiLettere(QWidget *finestra, bool stretto = false)
    {
        QStringList errori;
        for (QLabel *l : finestra->findChildren<QLabel *>()) {
            QWidget *campo = l->buddy();
            const QChar c = plat::Acceleratore(l->text());
            if (!campo || c.isNull() || qobject_cast<QAbstractButton *>(campo) || !l->isVisible() ||
                !campo->isVisible() || !campo->isEnabled())
                continue;
            auto *e = qobject_cast<QLineEdit *>(campo);
            const QString prima = e ? e->text() : QString();
            alt(c);
            const QWidget *f = QApplication::focusWidget();
            if (!fuocoIn(campo))
                errori << QStringLiteral("Alt+%1 di \"%2\" porta a %3")
                              .arg(c)
                              .arg(senzaSegno(l->text()))
                              .arg(f ? f->objectName() : QStringLiteral("nessun campo"));
            // (a formatted field may show its value in its typing form once entered)
            if (e && (stretto ? e->text() != prima
                              : e->text().count(c, Qt::CaseInsensitive) > prima.count(c, Qt::CaseInsensitive)))
                errori << QStringLiteral("Alt+%1 scrive \"%2\"").arg(c).arg(e->text());
        }
        for (QTabBar *t : finestra->findChildren<QTabBar *>()) {
            if (!t->isVisible() || (!stretto && !t->isEnabled()))
                continue;
            const int mostrata = t->currentIndex();
            for (int i = 0; i < t->count(); ++i) {
                if (!t->isTabVisible(i) || !t->isTabEnabled(i))
                    continue;
                alt(plat::Acceleratore(t->tabText(i)));
                if (t->currentIndex() != i)
                    errori << QStringLiteral("la lettera di \"%1\" mostra \"%2\"")
                                  .arg(senzaSegno(t->tabText(i)))
                                  .arg(senzaSegno(t->tabText(t->currentIndex())));
            }
            alt(plat::Acceleratore(t->tabText(mostrata)));
        }
        return errori;
    }

    // A control named by where it stands on its screen, the same on every instance of the screen.
    static QString nomeDi(const QWidget *w, const QWidget *s)
    {
        QStringList nomi;
        for (const QWidget *a = w; a && a != s; a = a->parentWidget()) {
            // An unnamed one by its place among its parent's children.
            nomi.prepend(!a->objectName().isEmpty()
                             ? a->objectName()
                             : QString::fromLatin1(a->metaObject()->className()) + QLatin1Char('[') +
                                   QString::number(a->parentWidget() ? a->parentWidget()->children().indexOf(a) : 0) +
                                   QLatin1Char(']'));
        }
        return nomi.join(QLatin1Char('/'));
    }

    // What Tab should reach on the screen: every control in view the owner types in, chooses or
    // presses.
    static bool daRaggiungere(const QWidget *w)
    {
        if (const auto *e = qobject_cast<const QLineEdit *>(w))
            return !e->isReadOnly();
        if (const auto *p = qobject_cast<const QPlainTextEdit *>(w))
            return !p->isReadOnly();
        if (w->testAttribute(Qt::WA_TransparentForMouseEvents))
            return false; // a box that only shows a value
        return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w) ||
               qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractItemView *>(w) ||
               (qobject_cast<const QTabBar *>(w) && static_cast<const QTabBar *>(w)->count() > 1);
    }

    // Tab (Ctrl+Tab in a grid of cells) from the screen's first control reaches every control in
    // view; Tab leaves every list and memo, Ctrl+Tab every grid of cells, and a memo keeps its text.
    void controllaTab(QWidget *s)
    {
        QWidget *finestra = s->window();
        QList<QWidget *> attesi;
        for (QWidget *w : s->findChildren<QWidget *>())
            if (w->isVisible() && w->isEnabled() && !w->focusProxy() && !dentroUnaVista(w, s) &&
                daRaggiungere(w))
                attesi << w;
        if (attesi.isEmpty())
            return;
        finestra->activateWindow();
        QCoreApplication::processEvents();
        QWidget *primo = nullptr;
        for (QWidget *w = s->nextInFocusChain(); w && w != s; w = w->nextInFocusChain())
            if (s->isAncestorOf(w) && attesi.contains(w) && (w->focusPolicy() & Qt::TabFocus)) {
                primo = w;
                break;
            }
        if (!primo) {
            errore(QStringLiteral("nessun controllo raggiunto da Tab"));
            return;
        }
        primo->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QSet<QWidget *> raggiunti;
        const auto contenitore = [&](QWidget *f) -> QWidget * {
            for (QWidget *w = f; w && w != finestra; w = w->parentWidget())
                if (attesi.contains(w))
                    return w;
            return f;
        };
        for (int volta = 0; volta < 3 * attesi.size() + 10 && !uscito(s); ++volta) {
            QWidget *f = QApplication::focusWidget();
            if (!f || f->window() != finestra)
                break;
            QWidget *c = contenitore(f);
            raggiunti.insert(c);
            auto *griglia = qobject_cast<QAbstractItemView *>(c);
            auto *memo = qobject_cast<QPlainTextEdit *>(c);
            const QString testo = memo ? memo->toPlainText() : QString();
            const bool celle = griglia && griglia->selectionBehavior() != QAbstractItemView::SelectRows &&
                               griglia->editTriggers() != QAbstractItemView::NoEditTriggers;
            QTest::keyClick(f, Qt::Key_Tab, celle ? Qt::ControlModifier : Qt::NoModifier);
            QCoreApplication::processEvents();
            QWidget *dopo = QApplication::focusWidget();
            if ((griglia || memo) && dopo && (dopo == c || c->isAncestorOf(dopo)))
                errore(QStringLiteral("%1 non lascia %2")
                           .arg(celle ? QStringLiteral("Ctrl+Tab") : QStringLiteral("Tab"), c->objectName()));
            if (memo && memo->toPlainText() != testo)
                errore(QStringLiteral("Tab scrive nel memo ") + memo->objectName());
        }
        QStringList mancanti;
        for (QWidget *w : attesi) {
            if (raggiunti.contains(w) || !w->isVisible())
                continue;
            // Of options that exclude each other Tab reaches one.
            if (const auto *r = qobject_cast<QRadioButton *>(w);
                r && r->autoExclusive() && std::any_of(raggiunti.cbegin(), raggiunti.cend(), [&](QWidget *x) {
                    return qobject_cast<QRadioButton *>(x) && x->parentWidget() == r->parentWidget();
                }))
                continue;
            mancanti << QStringLiteral("%1 %2 \"%3\"")
                            .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                                 qobject_cast<QAbstractButton *>(w)
                                     ? senzaSegno(static_cast<QAbstractButton *>(w)->text())
                                     : QString());
        }
        if (!mancanti.isEmpty())
            errore(QStringLiteral("Tab non raggiunge ") + mancanti.join(QStringLiteral(", ")));
    }

    // The corner of a grid, the arrows of a tab strip and the clear button of an entry are no
    // buttons the owner presses.
    static bool dentroUnaVista(const QWidget *b, const QWidget *finestra)
    {
        for (const QWidget *p = b->parentWidget(); p && p != finestra; p = p->parentWidget())
            if (qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QTabBar *>(p) ||
                qobject_cast<const QLineEdit *>(p))
                return true;
        return false;
    }

    bool uscito(QWidget *s) const
    {
        if (s->isWindow())
            return !s->isVisible();
        return s->isHidden() || plat::SchermoInCima(FMain->pm) != s;
    }

    // A drop-down list open on the screen: Esc closes the list and nothing else.
    void elencoAperto(QWidget *s)
    {
        QComboBox *elenco = nullptr;
        for (QComboBox *c : s->findChildren<QComboBox *>())
            if (c->window() == s->window() && c->isVisible() && c->isEnabled() && c->count() > 0 &&
                !dentroUnaVista(c, s->window())) {
                elenco = c;
                break;
            }
        if (!elenco)
            return;
        const size_t dialoghi = dialogs.shown().size();
        const QString scelta = elenco->currentText();
        elenco->setFocus();
        elenco->showPopup();
        QCoreApplication::processEvents();
        QWidget *lista = QApplication::activePopupWidget();
        if (!lista) {
            errore(QStringLiteral("l'elenco %1 non si apre").arg(elenco->objectName()));
            return;
        }
        QTest::keyClick(lista, Qt::Key_Escape);
        QCoreApplication::processEvents();
        ++elenchi;
        const QString dove = QStringLiteral("Esc con l'elenco %1 aperto").arg(elenco->objectName());
        if (QApplication::activePopupWidget())
            errore(dove + QStringLiteral(" non lo chiude"));
        if (uscito(s))
            errore(dove + QStringLiteral(" lascia lo schermo"));
        if (dialogs.shown().size() != dialoghi)
            errore(dove + QStringLiteral(" chiede: ") + dialogs.texts().last());
        if (elenco->currentText() != scelta)
            errore(dove + QStringLiteral(" cambia la scelta"));
    }

    // A screen that holds work: a value typed into `campo`, then Esc asks (Yes / No / Cancel);
    // Cancel stays with the value typed, No leaves.
    void lavoroDigitato(QWidget *s, const char *campo)
    {
        auto *e = s->findChild<QLineEdit *>(QLatin1String(campo));
        if (!e || !e->isVisible() || !e->isEnabled()) {
            errore(QStringLiteral("campo %1 non trovato").arg(QLatin1String(campo)));
            return;
        }
        ++lavori;
        // The owner clicks into the field: its window is the active one.
        QApplication::setActiveWindow(s->window());
        e->setFocus();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, QStringLiteral("77"));
        const QString digitato = e->text();
        const auto premiEsc = [&] {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : e, Qt::Key_Escape);
            QCoreApplication::processEvents();
        };
        dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                       plat::Answer::Cancel);
        premiEsc();
        const QString dove = QStringLiteral("Esc con %1 digitato").arg(QLatin1String(campo));
        if (dialogs.pending() != 0) {
            errore(dove + QStringLiteral(" non chiede"));
            dialogs.clear();
        }
        if (uscito(s)) {
            errore(dove + QStringLiteral(": Annulla lascia lo schermo"));
            return;
        }
        if (e->text() != digitato)
            errore(dove + QStringLiteral(": Annulla perde il valore"));
        dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                       plat::Answer::No);
        premiEsc();
        if (dialogs.pending() != 0) {
            errore(dove + QStringLiteral(" non chiede la seconda volta"));
            dialogs.clear();
        }
    }

    // Esc leaves the screen; a panel the walk left open over it (the VAT summary of the counter
    // sales, the turnover period) goes with the first Esc, the screen with the second.
    void esci(QWidget *s)
    {
        QWidget *finestra = s->window();
        QWidget *fuoco = nullptr;
        // A document the program filled (a deferred invoice made from a delivery note) is asked
        // about as typed work: the walk answers No, dropping it.
        const bool domanda = EditorRegistry::anyUnsaved();
        if (domanda)
            dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                           plat::Answer::No);
        for (int volta = 0; volta < 2 && !uscito(s); ++volta) {
            // The key goes where the keyboard's would: the focused control, or the window.
            fuoco = QApplication::focusWidget();
            if (!fuoco || fuoco->window() != finestra)
                fuoco = finestra->focusWidget();
            if (fuoco && !fuoco->isVisible())
                fuoco = nullptr;
            QTest::keyClick(fuoco ? fuoco : finestra, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
        if (domanda)
            dialogs.clear();
        if (uscito(s))
            return;
        errore(QStringLiteral("Esc non esce (fuoco su %1 %2)")
                   .arg(fuoco ? QString::fromLatin1(fuoco->metaObject()->className()) : QStringLiteral("-"),
                        fuoco ? fuoco->objectName() : QString()));
        if (auto *d = qobject_cast<QDialog *>(s))
            d->done(QDialog::Rejected);
        else if (s->isWindow())
            s->close();
        else
            s->hide();
    }

    void visita(QWidget *s)
    {
        percorso << nome(s);
        // A screen gone is forgotten: another may come at its address.
        if (!seguiti.contains(s)) {
            seguiti.insert(s);
            QObject::connect(s, &QObject::destroyed, &pronti, [this, s] {
                seguiti.remove(s);
                storia.removeIf([s](const auto &h) { return h.value().schermo == s; });
            });
        }
        ++schermi;

        if (qEnvironmentVariableIsSet("ZEST_GIRO"))
            fprintf(stderr, "%s\n", qPrintable(percorso.join(QStringLiteral(" > "))));
        QCoreApplication::processEvents();
        controllaAcceleratori(s);
        if (!visti.contains(nome(s)))
            controllaTab(s);
        const QString chiave = nome(s);
        if (!visti.contains(chiave) && percorso.size() < 8) {
            visti << chiave;
            for (QAbstractButton *b : s->findChildren<QAbstractButton *>()) {
                if (b->window() != s->window() || dentroUnaVista(b, s) || uscito(s))
                    continue;
                prova(s, b);
            }
        }
        if (qEnvironmentVariableIsSet("ZEST_GIRO"))
            fprintf(stderr, "  leaving %d\n", int(uscito(s)));
        if (!uscito(s))
            elencoAperto(s);
        // Where the owner types work, once per screen: the cards, the configuration, a manual
        // journal entry, the editors.
        static const QMap<QString, const char *> campi = {
            {QStringLiteral("FCliente"), "DbNome"},   {QStringLiteral("FFornitore"), "DbNome"},
            {QStringLiteral("FAgente"), "DBAgente"},  {QStringLiteral("Fcartella"), "DESCRIZION"},
            {QStringLiteral("FConfig"), "DBRAGIONE"}, {QStringLiteral("FInOut"), "EDescrizione"},
            {QStringLiteral("FVendPage"), "numfat"},  {QStringLiteral("FAAcqPage"), "numfat"},
            {QStringLiteral("FAcqPage"), "numfat"}};
        if (!uscito(s) && campi.contains(s->objectName()) && !lavoriVisti.contains(s->objectName())) {
            lavoriVisti << s->objectName();
            lavoroDigitato(s, campi.value(s->objectName()));
        }
        if (!uscito(s))
            esci(s);
        percorso.removeLast();
    }

    // Presses `b` and walks the screen it opens, modal or not.
    void prova(QWidget *s, QAbstractButton *b)
    {
        if (!b->isVisible() || !b->isEnabled() || daNonPremere(b))
            return;
        const Stato prima = stato();
        bool inCorso = true, fatto = false;
        // A dialog is walked from inside its own loop: one closed while it is still being shown
        // (its set-up passes the message queue) would leave its loop waiting for nothing.
        const int livello = QThread::currentThread()->loopLevel();
        std::function<void()> osserva = [&] {
            QWidget *n = nuovoSchermo(prima);
            if (n && (!pronti.pronto(n) ||
                      (n->isWindow() && inCorso && QThread::currentThread()->loopLevel() <= livello)))
                n = nullptr;
            if (n) {
                percorso << QStringLiteral("[%1]").arg(senzaSegno(b->text()));
                visita(n);
                percorso.removeLast();
                fatto = true;
            } else if (inCorso) {
                QTimer::singleShot(0, s, osserva);
            } else {
                fatto = true;
            }
        };
        QTimer::singleShot(0, s, osserva);
        if (qEnvironmentVariableIsSet("ZEST_GIRO"))
            fprintf(stderr, "  click %s\n", qPrintable(b->text()));
        b->click();
        inCorso = false;
        while (!fatto)
            QCoreApplication::processEvents();
    }

    // The keyboard as the owner uses it: Alt and the letter a control shows, where the focus is.
    static void alt(QChar lettera)
    {
        ASSERT_FALSE(lettera.isNull());
        QWidget *f = QApplication::focusWidget();
        QWidget *finestra = QApplication::activeWindow();
        QTest::keyClick(f ? f : finestra, Qt::Key(lettera.unicode()), Qt::AltModifier);
        QCoreApplication::processEvents();
        // A button pressed by its letter is clicked once its press has been shown.
        const auto giu = [finestra] {
            const QList<QAbstractButton *> pulsanti = finestra->findChildren<QAbstractButton *>();
            return std::any_of(pulsanti.cbegin(), pulsanti.cend(),
                               [](QAbstractButton *b) { return b->isDown(); });
        };
        while (finestra && giu())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }
    static void tasti(const QString &testo)
    {
        QTest::keyClicks(QApplication::focusWidget(), testo);
        QCoreApplication::processEvents();
    }
    static void tasto(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, m);
        QCoreApplication::processEvents();
    }
    // The screen in front: a dialog, else the one on top of the work panel, else the main window.
    static QWidget *davanti()
    {
        if (QWidget *m = QApplication::activeModalWidget())
            return m;
        if (QWidget *c = plat::SchermoInCima(FMain->pm))
            return c;
        return FMain;
    }
    // Opens a screen as the owner does: the letters of the buttons `nomi`, each on the screen the
    // one before opened.
    void apri(const std::vector<const char *> &nomi)
    {
        FMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FMain));
        for (const char *n : nomi) {
            auto *b = davanti()->findChild<QAbstractButton *>(QLatin1String(n));
            ASSERT_NE(b, nullptr) << n;
            ASSERT_TRUE(b->isVisible()) << n;
            alt(plat::Acceleratore(b->text()));
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
    }
    static QLabel *didascalia(QWidget *s, const QString &testo)
    {
        for (QLabel *l : s->findChildren<QLabel *>())
            if (l->isVisible() && senzaSegno(l->text()) == testo)
                return l;
        return nullptr;
    }
    static bool fuocoIn(const QWidget *w)
    {
        const QWidget *f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    }

    Pronti pronti;
    // The letter each control showed, and on which screen.
    struct Visto {
        QChar lettera;
        const QWidget *schermo;
        QString controllo;
        Pagine pagine; // where it is seen
    };
    QHash<QString, Visto> storia;
    // The letter of each control of a screen by where it stands, and the way it was first opened.
    QHash<QString, std::pair<QChar, QString>> aperture;
    QSet<const QWidget *> seguiti;
    QStringList percorso, errori, visti, lavoriVisti;
    int schermi = 0, elenchi = 0, lavori = 0;
};

} // namespace

TEST_F(TastiSchermi, EveryScreenHasItsOwnAcceleratorsAndEscLeavesIt)
{
    plat::Clock::Fixed oggi(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    percorso << nome(FMain);
    controllaAcceleratori(FMain);
    // The menu, the about box and the exit dialog ("Rientra nel programma" is what Esc does there).
    for (const char *menu : {"pa", "pv", "pp", "ps", "pconf", "btninfo", "RxSpeedButton4"}) {
        auto *b = FMain->findChild<QAbstractButton *>(QLatin1String(menu));
        ASSERT_NE(b, nullptr) << menu;
        prova(FMain, b);
    }
    EXPECT_GT(schermi, 40);
    EXPECT_GT(elenchi, 10);
    EXPECT_EQ(lavori, 9);
    EXPECT_TRUE(errori.isEmpty()) << errori.join(QLatin1Char('\n')).toStdString() << "\n"
                                  << visti.join(QLatin1Char('\n')).toStdString();
}

// Each new document opens with the focus where its screen's description puts it (the line grid, or
// the party), and from there the keyboard alone reaches its header: the caption of each header
// field and filter shows a letter of its own and Alt with it moves to the field, Alt with a tab's
// letter shows its page, Ctrl+Tab leaves the grid. Each screen is opened by the letters of the
// menu buttons, as the owner does.
TEST_F(TastiSchermi, NewDocumentsAndArchivesAreReachedByTheirLetters)
{
    plat::Clock::Fixed oggi(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    struct Caso {
        std::vector<const char *> percorso;
        const char *fuoco; // the control holding the focus once the screen is up; null: any
        std::vector<std::pair<const char *, const char *>> campi; // caption -> field
        std::vector<const char *> schede;
    };
    const std::vector<Caso> casi = {
        {{"pv", "b11"},
         "gvendita",
         {{"Numero", "numfat"}, {"Data", "datafat"}},
         {"Dati Cliente", "Dettaglio Vendita"}},
        {{"pv", "b21"},
         "DBCliente",
         {{"Numero", "numfat"}, {"Data", "datafat"}},
         {"Pagamento", "Altre Voci", "Dettaglio Vendita"}},
        {{"pv", "b22"}, "gvendita", {{"Numero", "NumFat"}, {"Data", "datafat"}}, {}},
        {{"pv", "b41"}, "gvendita", {{"Numero", "NumFat"}, {"Data", "datafat"}}, {}},
        {{"pa", "b31", "RxSpeedButton5"},
         "gvendita",
         {{"Fornitore", "DBCliente"}, {"Numero", "numfat"}, {"Data", "datafat"}},
         {"Pagamento", "Dettaglio Acquisto"}},
        {{"pa", "b33", "RxSpeedButton5"},
         "gvendita",
         {{"Fornitore", "DBCliente"}, {"Numero", "numfat"}, {"Data", "datafat"}},
         {}},
        {{"pa", "b21"}, nullptr, {{"Cliente", "CCliente"}, {"Numero", "ENumFat"}, {"Data", "cdata"}}, {}},
        {{"pp"}, nullptr, {{"DAL", "da"}, {"AL", "al"}}, {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.percorso.front() + std::string(" ") + c.percorso.back());
        apri(c.percorso);
        QWidget *s = davanti();
        ASSERT_NE(s, FMain);
        if (c.fuoco) {
            auto *w = s->findChild<QWidget *>(QLatin1String(c.fuoco));
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(fuocoIn(w)) << "focus on "
                                    << (QApplication::focusWidget()
                                            ? QApplication::focusWidget()->objectName().toStdString()
                                            : std::string("nothing"));
            if (qobject_cast<plat::DBGrid *>(w)) {
                tasto(Qt::Key_Tab, Qt::ControlModifier);
                EXPECT_FALSE(fuocoIn(w)) << "Ctrl+Tab leaves the grid";
                EXPECT_TRUE(s->isAncestorOf(QApplication::focusWidget())) << "and stays on the screen";
            }
        }
        for (const auto &[testo, nomeCampo] : c.campi) {
            SCOPED_TRACE(testo);
            QLabel *l = didascalia(s, QString::fromUtf8(testo));
            ASSERT_NE(l, nullptr);
            auto *campo = s->findChild<QWidget *>(QLatin1String(nomeCampo));
            ASSERT_NE(campo, nullptr);
            EXPECT_EQ(l->buddy(), campo);
            alt(plat::Acceleratore(l->text()));
            EXPECT_TRUE(fuocoIn(campo));
        }
        for (const char *scheda : c.schede) {
            SCOPED_TRACE(scheda);
            QTabBar *barra = nullptr;
            int i = -1;
            for (QTabBar *t : s->findChildren<QTabBar *>())
                for (int k = 0; k < t->count(); ++k)
                    if (t->isVisible() && senzaSegno(t->tabText(k)) == QString::fromUtf8(scheda)) {
                        barra = t;
                        i = k;
                    }
            ASSERT_NE(barra, nullptr);
            alt(plat::Acceleratore(barra->tabText(i)));
            EXPECT_EQ(barra->currentIndex(), i);
        }
        esci(s);
        while (plat::SchermoInCima(FMain->pm))
            esci(plat::SchermoInCima(FMain->pm));
    }
    EXPECT_TRUE(errori.isEmpty()) << errori.join(QLatin1Char('\n')).toStdString();
}

// A purchase invoice made with the keyboard alone: the line by its barcode in the grid the editor
// opens on, then the supplier, "Numero" and "Data" by their captions' letters (the date typed as
// eight digits over the one shown), "Salva" by its letter. What is stored is what was typed, as
// dbfread reads it.
TEST_F(TastiSchermi, APurchaseInvoiceIsMadeWithTheKeyboardAlone)
{
    plat::Clock::Fixed oggi(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    dialogs.setFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    apri({"pa", "b31", "RxSpeedButton5"});
    QWidget *s = davanti();
    ASSERT_EQ(s->objectName(), QStringLiteral("FAAcqPage"));
    auto *griglia = s->findChild<plat::DBGrid *>(QStringLiteral("gvendita"));
    ASSERT_TRUE(fuocoIn(griglia));
    tasti(QStringLiteral("8001234567890"));
    tasto(Qt::Key_Return);
    EXPECT_EQ(griglia->cellText(0, 2), QStringLiteral("VITE"));

    alt(plat::Acceleratore(didascalia(s, QStringLiteral("Fornitore"))->text()));
    tasti(QStringLiteral("B")); // the supplier's first letter picks it in the list
    alt(plat::Acceleratore(didascalia(s, QStringLiteral("Numero"))->text()));
    tasti(QStringLiteral("F-77"));
    alt(plat::Acceleratore(didascalia(s, QStringLiteral("Data"))->text()));
    tasti(QStringLiteral("15122026"));
    auto *data = s->findChild<QLineEdit *>(QStringLiteral("datafat"));
    EXPECT_EQ(data->text(), QStringLiteral("15/12/2026"));
    alt(plat::Acceleratore(s->findChild<QAbstractButton *>(QStringLiteral("BSalva"))->text()));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    const QJsonArray testate = readDbf(dir.dati() + QStringLiteral("/ACQUISTI.DBF"));
    ASSERT_EQ(testate.size(), 1);
    const QJsonObject t = testate[0].toObject();
    EXPECT_EQ(t[QStringLiteral("NUMERO")].toString(), QStringLiteral("F-77"));
    EXPECT_EQ(t[QStringLiteral("DATAFAT")].toString(), QStringLiteral("15/12/2026"));
    EXPECT_EQ(t[QStringLiteral("NUMFOR")].toString(), QStringLiteral("2"));
    const QJsonArray righe = readDbf(dir.dati() + QStringLiteral("/ARCART_A.DBF"));
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe[0].toObject()[QStringLiteral("DESCRIZION")].toString(), QStringLiteral("VITE"));
    dialogs.checkAllUsed();
}

// Tab leaves the note of a customer card: the VAT number typed after it goes to its own field (its
// caption's letter leads there) and the note keeps no tab character, as the card stores them.
TEST_F(TastiSchermi, TabLeavesTheCustomerCardsNote)
{
    apri({"pa", "b12"});
    auto *nuovo = davanti()->findChild<QAbstractButton *>(QStringLiteral("RxSpeedButton5"));
    ASSERT_NE(nuovo, nullptr);
    conDialogo(
        [&](QWidget *scheda) {
            // A card left open (a step that failed) would wait for nothing.
            const std::unique_ptr<QWidget, void (*)(QWidget *)> chiudi(scheda, [](QWidget *d) {
                if (d->isVisible())
                    static_cast<QDialog *>(d)->reject();
            });
            scheda->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(scheda));
            alt(plat::Acceleratore(didascalia(scheda, QStringLiteral("Ragione Sociale"))->text()));
            tasti(QStringLiteral("VERDI GINO"));
            alt(plat::Acceleratore(didascalia(scheda, QStringLiteral("NOTE"))->text()));
            auto *note = scheda->findChild<QWidget *>(QStringLiteral("DBNote"));
            ASSERT_TRUE(fuocoIn(note));
            tasti(QStringLiteral("cliente storico"));
            tasto(Qt::Key_Tab);
            EXPECT_FALSE(fuocoIn(note));
            tasto(Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_TRUE(fuocoIn(note)) << "Shift+Tab comes back";
            tasto(Qt::Key_Tab);
            for (QTabBar *t : scheda->findChildren<QTabBar *>())
                for (int i = 0; i < t->count(); ++i)
                    if (senzaSegno(t->tabText(i)) == QStringLiteral("Dati Fiscali"))
                        alt(plat::Acceleratore(t->tabText(i)));
            QLabel *piva = didascalia(scheda, QStringLiteral("Partita Iva"));
            ASSERT_NE(piva, nullptr);
            alt(plat::Acceleratore(piva->text()));
            EXPECT_TRUE(fuocoIn(piva->buddy()));
            tasti(QStringLiteral("01234560124"));
            alt(plat::Acceleratore(scheda->findChild<QAbstractButton *>(QStringLiteral("BSalva"))->text()));
            EXPECT_FALSE(scheda->isVisible());
        },
        [&] { nuovo->click(); });
    const QJsonArray clienti = readDbf(dir.dati() + QStringLiteral("/CLIENTI.DBF"));
    ASSERT_EQ(clienti.size(), 2);
    const QJsonObject verdi = clienti[1].toObject();
    EXPECT_EQ(verdi[QStringLiteral("NOME")].toString(), QStringLiteral("VERDI GINO"));
    EXPECT_EQ(verdi[QStringLiteral("NOTE")].toString(), QStringLiteral("cliente storico"));
    EXPECT_EQ(verdi[QStringLiteral("PIVACF")].toString(), QStringLiteral("01234560124"));
}

// The period of an archive typed over the masks of DAL and AL, reached by their captions' letters:
// a half-typed date confirmed does nothing (no message, the rows as they were), eight digits make
// the date and Enter or leaving the box applies it.
TEST_F(TastiSchermi, AnArchivesPeriodIsTypedOverItsMasks)
{
    plat::Clock::Fixed oggi(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    dialogs.setFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    for (const auto &[numero, data, chiave] :
         {std::tuple{"1", "10/02/2026", "20260210"}, std::tuple{"2", "05/03/2026", "20260305"}})
        riga(QStringLiteral("VENDITE"), {{"NUMREG", numero},
                                         {"NUMFAT", numero},
                                         {"TIPO", "F"},
                                         {"NUMCLI", "1"},
                                         {"CLIENTE", "ROSSI MARIO"},
                                         {"DATAFAT", data},
                                         {"MYDATA", chiave},
                                         {"TOTALE", "10"}});
    apri({"pa", "b21"});
    QWidget *s = davanti();
    auto *griglia = s->findChild<plat::DBGrid *>(QStringLiteral("g1"));
    ASSERT_NE(griglia, nullptr);
    alt(plat::Acceleratore(didascalia(s, QStringLiteral("Data"))->text()));
    tasto(Qt::Key_End); // "Dal... Al..."
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(griglia->model()->rowCount(), 0) << "today alone";
    const auto periodo = [&](const char *didascaliaData, const QString &cifre, Qt::Key conferma) {
        QLabel *l = didascalia(s, QString::fromLatin1(didascaliaData));
        EXPECT_NE(l, nullptr);
        if (!l)
            return;
        alt(plat::Acceleratore(l->text()));
        EXPECT_TRUE(fuocoIn(l->buddy()));
        tasti(cifre);
        tasto(conferma);
    };
    periodo("DAL", QStringLiteral("0103"), Qt::Key_Return);
    EXPECT_EQ(s->findChild<QLineEdit *>(QStringLiteral("dal"))->text(), QStringLiteral("01/03/____"));
    EXPECT_EQ(griglia->model()->rowCount(), 0) << "half a date";
    tasti(QStringLiteral("2026"));
    tasto(Qt::Key_Return);
    EXPECT_EQ(griglia->model()->rowCount(), 1);
    periodo("AL", QStringLiteral("15122026"), Qt::Key_Return);
    EXPECT_EQ(s->findChild<QLineEdit *>(QStringLiteral("al"))->text(), QStringLiteral("15/12/2026"));
    EXPECT_EQ(griglia->model()->rowCount(), 1);
    periodo("DAL", QStringLiteral("01012026"), Qt::Key_Tab);
    EXPECT_EQ(griglia->model()->rowCount(), 2) << "leaving the box applies it";
}

// The letters of the screens the owner named, read at opening and after each change of their state
// (a value typed, "Salva" enabled, a page shown, the screen opened a second time): every control
// keeps its letter, no two controls of a window that can be seen together share one (two pages of
// a tab set may), Alt with a caption's letter moves to its own field, and Alt with a letter no
// control shows types nothing.
TEST_F(TastiSchermi, LettersStayWithTheirControlsForTheLifeOfTheScreen)
{
    plat::Clock::Fixed oggi(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    dialogs.setFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    Lettere primaLettura;
    QStringList errori;
    const auto leggi = [&](QWidget *finestra, const QString &quando) {
        const Lettere ora = lettureDi(finestra);
        // Every button and box in use shows a letter (an option may go by its box's).
        for (QAbstractButton *b : finestra->findChildren<QAbstractButton *>()) {
            const auto *riquadro = qobject_cast<const QGroupBox *>(b->parentWidget());
            if (b->isVisible() && b->isEnabled() && !senzaSegno(b->text()).isEmpty() &&
                plat::Acceleratore(b->text()).isNull() &&
                !(qobject_cast<QRadioButton *>(b) && riquadro &&
                  !plat::Acceleratore(riquadro->title()).isNull()))
                errori << quando + QStringLiteral(": \"%1\" senza lettera").arg(senzaSegno(b->text()));
        }
        for (const QString &d : doppie(ora))
            errori << quando + QStringLiteral(": ") + d;
        for (const QString &d : senzaLettera(finestra, ora, riservate()))
            errori << quando + QStringLiteral(": ") + d;
        for (const QString &s : spostate(primaLettura, ora))
            errori << quando + QStringLiteral(": ") + s;
        for (auto i = ora.cbegin(); i != ora.cend(); ++i)
            primaLettura.insert(i.key(), *i);
        return ora;
    };
    const auto lettera = [](QWidget *finestra, const QString &testo) {
        for (const Segno &l : lettureDi(finestra))
            if (l.testo == testo)
                return l.lettera;
        return QChar();
    };
    // Each letter in view pressed, no value touched at all.
    const auto premi = [&](QWidget *finestra, const QString &quando) {
        for (const QString &e : premiLettere(finestra, true))
            errori << quando + QStringLiteral(": ") + e;
    };

    // The new article card: "Salva" comes into use as the code, barcode and description are typed.
    apri({"pa", "b11"});
    auto *nuovo = davanti()->findChild<QAbstractButton *>(QStringLiteral("BNuovo"));
    ASSERT_NE(nuovo, nullptr);
    for (int volta = 0; volta < 2; ++volta) {
        conDialogo(
            [&](QWidget *scheda) {
                const Chiudi chiudi(scheda);
                scheda->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(scheda));
                leggi(scheda, QStringLiteral("scheda articolo aperta %1").arg(volta + 1));
                auto *salva = scheda->findChild<QAbstractButton *>(QStringLiteral("BSalva"));
                for (const auto &[didascaliaCampo, valore] :
                     {std::pair{"Codice", "VIT10"}, std::pair{"Barcode", "8001234567897"},
                      std::pair{"Descrizione", "VITE 10 MM"}}) {
                    alt(lettera(scheda, QString::fromLatin1(didascaliaCampo)));
                    tasto(Qt::Key_A, Qt::ControlModifier);
                    tasti(QString::fromLatin1(valore));
                    leggi(scheda,
                          QStringLiteral("scheda articolo, %1 digitato").arg(QLatin1String(didascaliaCampo)));
                }
                EXPECT_TRUE(salva->isEnabled());
                EXPECT_FALSE(plat::Acceleratore(salva->text()).isNull());
                // The VAT by its caption's letter, learned at the opening.
                QLabel *iva = didascalia(scheda, QStringLiteral("IVA (%)"));
                ASSERT_NE(iva, nullptr);
                auto *prezzo3 = scheda->findChild<QLineEdit *>(QStringLiteral("PRZBASE3"));
                ASSERT_NE(prezzo3, nullptr);
                const QString terzoPrezzo = prezzo3->text();
                alt(lettera(scheda, QStringLiteral("IVA (%)")));
                EXPECT_TRUE(fuocoIn(iva->buddy()));
                tasto(Qt::Key_A, Qt::ControlModifier);
                tasti(QStringLiteral("22"));
                EXPECT_EQ(static_cast<QLineEdit *>(iva->buddy())->text().trimmed(), QStringLiteral("22"));
                EXPECT_EQ(prezzo3->text(), terzoPrezzo);
                leggi(scheda, QStringLiteral("scheda articolo, IVA digitata"));
                dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                               plat::Answer::No);
                tasto(Qt::Key_Escape);
                EXPECT_FALSE(scheda->isVisible());
                EXPECT_EQ(dialogs.pending(), 0) << scheda->objectName().toStdString();
            },
            [&] { nuovo->click(); });
    }
    esci(davanti());
    while (plat::SchermoInCima(FMain->pm))
        esci(plat::SchermoInCima(FMain->pm));

    // The customer card, new and then a second time on ROSSI MARIO, each page shown; Alt with a free
    // letter in the phone field types nothing.
    primaLettura.clear();
    apri({"pa", "b12"});
    for (const char *pulsante : {"RxSpeedButton5", "RxSpeedButton6"}) {
        auto *b = davanti()->findChild<QAbstractButton *>(QLatin1String(pulsante));
        ASSERT_NE(b, nullptr);
        conDialogo(
            [&](QWidget *scheda) {
                const Chiudi chiudi(scheda);
                scheda->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(scheda));
                leggi(scheda, QStringLiteral("scheda cliente (%1)").arg(QLatin1String(pulsante)));
                alt(lettera(scheda, QStringLiteral("Dati Fiscali")));
                leggi(scheda, QStringLiteral("scheda cliente, Dati Fiscali"));
                premi(scheda, QStringLiteral("scheda cliente, Dati Fiscali"));
                alt(lettera(scheda, QStringLiteral("Dati Anagrafici")));
                leggi(scheda, QStringLiteral("scheda cliente, Dati Anagrafici"));
                premi(scheda, QStringLiteral("scheda cliente, Dati Anagrafici"));
                alt(lettera(scheda, QStringLiteral("Ragione Sociale")));
                tasto(Qt::Key_End);
                tasti(QStringLiteral(" SRL")); // "Salva" comes into use on the new card
                const Lettere l = leggi(scheda, QStringLiteral("scheda cliente, nome digitato"));
                alt(lettera(scheda, QStringLiteral("Telefono")));
                auto *telefono = scheda->findChild<QLineEdit *>(QStringLiteral("dbtelefono"));
                ASSERT_TRUE(fuocoIn(telefono));
                tasto(Qt::Key_A, Qt::ControlModifier);
                tasti(QLatin1String(pulsante) == QLatin1String("RxSpeedButton5")
                          ? QStringLiteral("055 998877")
                          : QStringLiteral("06 123456"));
                const QString scritto = telefono->text();
                const QChar nessuno = libera(l);
                ASSERT_FALSE(nessuno.isNull());
                QTest::keyClick(telefono, Qt::Key(nessuno.unicode()), Qt::AltModifier);
                QCoreApplication::processEvents();
                EXPECT_EQ(telefono->text(), scritto) << "Alt+" << QString(nessuno).toStdString();
                EXPECT_TRUE(fuocoIn(telefono));
                dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                               plat::Answer::No);
                tasto(Qt::Key_Escape);
                EXPECT_FALSE(scheda->isVisible());
                EXPECT_EQ(dialogs.pending(), 0) << scheda->objectName().toStdString();
            },
            [&] { b->click(); });
    }
    esci(davanti());
    while (plat::SchermoInCima(FMain->pm))
        esci(plat::SchermoInCima(FMain->pm));

    // CONFIGURAZIONE, each page shown by its letter, and opened a second time.
    primaLettura.clear();
    auto *configurazione = FMain->findChild<QAbstractButton *>(QStringLiteral("pconf"));
    for (int volta = 0; volta < 2; ++volta) {
        conDialogo(
            [&](QWidget *config) {
                const Chiudi chiudi(config);
                config->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(config));
                leggi(config, QStringLiteral("configurazione aperta"));
                for (const char *pagina : {"Logo", "Impostazioni", "Preferenze", "Palmare", "Anagrafica"}) {
                    alt(lettera(config, QString::fromLatin1(pagina)));
                    leggi(config, QStringLiteral("configurazione, pagina %1").arg(QLatin1String(pagina)));
                    premi(config, QStringLiteral("configurazione, pagina %1").arg(QLatin1String(pagina)));
                }
                for (QTabBar *t : config->findChildren<QTabBar *>())
                    for (int i = 0; i < t->count(); ++i)
                        EXPECT_FALSE(t->tabText(i).contains(QStringLiteral("  (")))
                            << t->tabText(i).toStdString(); // a letter after a padded text stands by it
                tasto(Qt::Key_Escape);
                EXPECT_FALSE(config->isVisible());
            },
            [&] { configurazione->click(); });
    }
    EXPECT_TRUE(errori.isEmpty()) << errori.join(QLatin1Char('\n')).toStdString();
}

// "Estr. Conto" (and "Fatturato") of the customer archive pressed by its letter: the period panel
// opens with the focus in "DAL", so the date typed at once goes there, over the one shown, and not
// into the customer's note.
TEST_F(TastiSchermi, TheStatementPanelOpensWithTheFocusInDal)
{
    plat::Clock::Fixed oggi(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    dialogs.setFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    apri({"pa", "b12"});
    QWidget *s = davanti();
    auto *note = s->findChild<QPlainTextEdit *>();
    const QString testoNote = note ? note->toPlainText() : QString();
    for (const char *pulsante : {"RxSpeedButton8", "RxSpeedButton9"}) {
        SCOPED_TRACE(pulsante);
        auto *b = s->findChild<QAbstractButton *>(QLatin1String(pulsante));
        ASSERT_NE(b, nullptr);
        alt(plat::Acceleratore(b->text()));
        auto *dal = s->findChild<QLineEdit *>(QStringLiteral("dei"));
        ASSERT_NE(dal, nullptr);
        ASSERT_TRUE(dal->isVisible());
        EXPECT_TRUE(fuocoIn(dal)) << (QApplication::focusWidget()
                                          ? QApplication::focusWidget()->objectName().toStdString()
                                          : std::string("nothing"));
        tasti(QStringLiteral("01022026")); // typed over the date shown
        EXPECT_EQ(dal->text(), QStringLiteral("01/02/2026"));
        if (note) {
            EXPECT_EQ(note->toPlainText(), testoNote);
        }
        tasto(Qt::Key_Escape); // the panel closes, the archive stays
        EXPECT_FALSE(dal->isVisible());
        EXPECT_TRUE(s->isVisible());
    }
}

// A screen has the same letters however the owner first opens it in a run (from its menu, from an
// archive's "Nuovo" or "Modifica", from an editor's picker) and when he opens it again: each way is
// taken first in a fresh run of the program, then a second time. On every opening no control shows
// a letter of the main window's own buttons, and Alt with the letter of each caption in view moves
// to its field, with that of a page shows the page.
TEST_F(TastiSchermi, AScreenHasTheSameLettersHoweverItIsOpened)
{
    plat::Clock::Fixed oggi(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    dialogs.setFailureHandler([](const QString &) {});
    const QList<QChar> principale = riservate();
    ASSERT_EQ(principale, (QList<QChar>{QLatin1Char('I'), QLatin1Char('T')}));
    struct Caso {
        const char *schermo;
        std::vector<std::vector<const char *>> vie;
    };
    const std::vector<Caso> casi = {
        {"scheda articolo",
         {{"pa", "b11", "*BNuovo"}, {"pa", "b11", "*BModifica"}, {"pv", "b22", "*RxSpeedButton3", "*BModifica"},
          {"pv", "b22", "*RxSpeedButton3", "*BNuovo"}}},
        {"scheda cliente",
         {{"pa", "b12", "*RxSpeedButton5"}, {"pa", "b12", "*RxSpeedButton6"},
          {"pv", "b11", "*bclienti", "*RxSpeedButton6"}}},
        {"scheda fornitore", {{"pa", "b13", "*RxSpeedButton5"}, {"pa", "b13", "*RxSpeedButton6"}}},
        {"fattura immediata", {{"pv", "b11"}, {"pa", "b21", "RxSpeedButton5"}}},
        {"fattura differita", {{"pv", "b21"}}},
        {"ricevuta fiscale", {{"pv", "b41"}, {"pa", "b24", "RxSpeedButton5"}}},
        {"fattura acquisto", {{"pa", "b31", "RxSpeedButton5"}}},
        {"archivio articoli", {{"pa", "b11"}}},
        {"configurazione", {{"*pconf"}}},
    };
    QStringList errori;
    for (const Caso &caso : casi) {
        QMap<QString, QChar> prima; // the reading of the first way
        QString primaVia;
        for (const auto &via : caso.vie) {
            // A fresh run of the program, the screen never opened yet.
            delete FMain;
            FMain = new TFMain;
            CreaForm();
            FMain->resize(800, 600);
            FMain->show();
            QStringList passi;
            for (const char *p : via)
                passi << QLatin1String(p);
            for (int volta = 1; volta <= 2; ++volta) {
                const QString dove = QStringLiteral("%1 (%2, volta %3)")
                                         .arg(QLatin1String(caso.schermo), passi.join(QLatin1Char(' ')))
                                         .arg(volta);
                apriDalMenu(via, [&](QWidget *s) {
                    const auto *dialogo = qobject_cast<QDialog *>(s);
                    const std::optional<ChiudiDialogo> chiudi =
                        dialogo ? std::optional<ChiudiDialogo>(s) : std::nullopt;
                    if (qEnvironmentVariableIsSet("ZEST_GIRO"))
                        fprintf(stderr, "%s\n", qPrintable(dove));
                    QCoreApplication::processEvents();
                    const QMap<QString, QChar> ora = lettereDelloSchermo(s);
                    if (ora.isEmpty())
                        errori << dove + QStringLiteral(": nessuna lettera");
                    if (prima.isEmpty()) {
                        prima = ora;
                        primaVia = dove;
                    }
                    for (auto i = ora.cbegin(); i != ora.cend(); ++i) {
                        if (principale.contains(*i))
                            errori << dove + QStringLiteral(": %1 mostra %2, della finestra principale")
                                                 .arg(i.key())
                                                 .arg(*i);
                        if (const auto p = prima.constFind(i.key()); p != prima.cend() && *p != *i)
                            errori << dove + QStringLiteral(": %1 mostra %2, %3 aperto da %4")
                                                 .arg(i.key())
                                                 .arg(*i)
                                                 .arg(*p)
                                                 .arg(primaVia);
                    }
                    if (volta == 1)
                        for (const QString &e : premiLettere(s->window()))
                            errori << dove + QStringLiteral(": ") + e;
                });
            }
        }
    }
    EXPECT_TRUE(errori.isEmpty()) << errori.join(QLatin1Char('\n')).toStdString();
}

// An invoice opened by "Modifica": its loading puts the kind's pages back on the tab strip, shows
// the free-typing box and enables the carrier's button (delivered by carrier). Each of them, and
// every other control in use, shows a letter of its own, none shared with a control seen with it,
// and each page and the box answer to theirs.
TEST_F(TastiSchermi, AnInvoiceOpenedByModificaHasALetterOnEveryControlItsLoadingShows)
{
    plat::Clock::Fixed oggi(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    dialogs.setFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    riga(QStringLiteral("VENDITE"), {{"NUMREG", "1"},
                                     {"NUMFAT", "1"},
                                     {"TIPO", "F"},
                                     {"NUMCLI", "1"},
                                     {"CLIENTE", "ROSSI MARIO"},
                                     {"DATAFAT", "10/03/2026"},
                                     {"MYDATA", "20260310"},
                                     {"CONSEGNA", "Vettore"},
                                     {"TOTALE", "1.22"}});
    riga(QStringLiteral("ARCART_V"), {{"NUMREG", "1"},
                                      {"CODEDUE", "1"},
                                      {"DESCRIZION", "VITE"},
                                      {"QUANTITA", "1"},
                                      {"PREZZO", "1"},
                                      {"IMPORTO", "1"},
                                      {"IVA", "22"}});
    apri({"pa", "b21", "BModifica"});
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QWidget *editor = davanti();
    ASSERT_EQ(editor->objectName(), QStringLiteral("FVendPage"));
    ASSERT_TRUE(pronti.pronto(editor));

    QStringList errori;
    const Lettere l = lettureDi(editor);
    for (QAbstractButton *b : editor->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->isEnabled() && !senzaSegno(b->text()).isEmpty() &&
            plat::Acceleratore(b->text()).isNull())
            errori << QStringLiteral("\"%1\" senza lettera").arg(senzaSegno(b->text()));
    errori << doppie(l) << senzaLettera(editor, l, riservate());

    // What the loading showed or enabled.
    auto *vettore = editor->findChild<QAbstractButton *>(QStringLiteral("bvettore"));
    auto *manuale = editor->findChild<QAbstractButton *>(QStringLiteral("cmanuale"));
    auto *schede = editor->findChild<QTabWidget *>(QStringLiteral("TabSet1"));
    ASSERT_TRUE(vettore && manuale && schede);
    EXPECT_TRUE(vettore->isEnabled());
    EXPECT_TRUE(manuale->isVisible());
    EXPECT_FALSE(plat::Acceleratore(vettore->text()).isNull()) << vettore->text().toStdString();
    EXPECT_FALSE(plat::Acceleratore(manuale->text()).isNull()) << manuale->text().toStdString();
    QStringList pagine;
    for (int i = 0; i < schede->count(); ++i)
        pagine << senzaSegno(schede->tabText(i));
    EXPECT_EQ(pagine, (QStringList{QStringLiteral("Dettaglio Vendita"), QStringLiteral("Dati Cliente"),
                                   QStringLiteral("Spedizione"), QStringLiteral("Pagamento")}));
    for (int i = schede->count() - 1; i >= 0; --i) {
        const QChar c = plat::Acceleratore(schede->tabText(i));
        EXPECT_FALSE(c.isNull()) << schede->tabText(i).toStdString();
        if (c.isNull())
            continue;
        alt(c);
        EXPECT_EQ(schede->currentIndex(), i) << schede->tabText(i).toStdString();
    }
    const bool prima = manuale->isChecked();
    alt(plat::Acceleratore(manuale->text()));
    EXPECT_NE(manuale->isChecked(), prima);
    EXPECT_TRUE(errori.isEmpty()) << errori.join(QLatin1Char('\n')).toStdString();
}
