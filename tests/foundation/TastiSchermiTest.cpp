// The keyboard of every screen the owner reaches from the main window, at 800 x 600: the walk
// starts at the main window, presses every button that opens something (not those that write,
// print, mail or delete), and on each screen it reaches checks that every usable button has an
// accelerator of its own, that Esc with a drop-down list open closes the list and nothing else,
// that Esc on a screen holding typed work asks with a way back, and that Esc leaves the screen.
#include "ProgrammaFixture.h"
#include "foundation/startup/EditorRegistry.h"
#include "platform/Clock.h"
#include "platform/Tasti.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

QString senzaSegno(QString t)
{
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
        riga(QStringLiteral("ARTICOLI"),
             {{"CODICE", "1"}, {"CODEDUE", "1"}, {"DESCRIZION", "VITE"}, {"PREZZO1", "1"}, {"IVA", "22"}});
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

    // Every button usable now in the screen's window has a key of its own: Alt and a letter of its
    // text, or a function key where the text has no free letter.
    void controllaAcceleratori(QWidget *s)
    {
        QWidget *finestra = s->window();
        QMap<QString, QStringList> perTasto;
        for (QAbstractButton *b : finestra->findChildren<QAbstractButton *>()) {
            if (b->window() != finestra || !b->isVisible() || !b->isEnabled() || dentroUnaVista(b, finestra))
                continue;
            const QKeySequence k = b->shortcut();
            const QString nome = QStringLiteral("\"%1\" (%2)").arg(senzaSegno(b->text()), b->objectName());
            if (qEnvironmentVariableIsSet("ZEST_GIRO"))
                fprintf(stderr, "    %s %s\n", qPrintable(b->text()), qPrintable(k.toString()));
            if (!k.isEmpty())
                perTasto[k.toString()] << nome;
            else if (!qobject_cast<QCheckBox *>(b) && !qobject_cast<QRadioButton *>(b))
                errore(nome + QStringLiteral(" senza acceleratore"));
        }
        for (auto i = perTasto.cbegin(); i != perTasto.cend(); ++i)
            if (i->size() > 1)
                errore(i.key() + QStringLiteral(" per ") + i->join(QStringLiteral(", ")));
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
        ++schermi;

        if (qEnvironmentVariableIsSet("ZEST_GIRO"))
            fprintf(stderr, "%s\n", qPrintable(percorso.join(QStringLiteral(" > "))));
        QCoreApplication::processEvents();
        controllaAcceleratori(s);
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

    Pronti pronti;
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
