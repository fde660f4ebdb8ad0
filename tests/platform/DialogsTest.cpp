// The scripted dialogs the tests use, and the English titles and buttons of the program's dialogs.
#include "platform/Dialogs.h"
#include "Raffica.h"
#include "platform/QtDialogs.h"
#include "platform/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using plat::Answer;
using plat::DialogKind;

namespace {

// Checks the two implementations behind plat::Dialogs. The scripted one is driven by a queue of
// expected steps, and its complaints are gathered through a failure callback rather than failing
// the test, so the tests can assert on the complaints themselves. The Qt one opens real modal
// boxes whose calls block, so each test first arms a timer or callback that runs inside the box's
// own event loop, reads the widgets, sends clicks or keys, and leaves its findings in locals
// checked after the call returns. Arming must therefore come before asking.
struct Collected {
    QStringList failures;
    // The callback holds a pointer to this object, so a Collected must outlive the ScriptedDialogs
    // it is given to and stay where it is. That is why the tests declare it first, and outside the
    // block when the destructor's reports matter.
    plat::ScriptedDialogs::FailureHandler handler()
    {
        return [this](const QString &m) { failures << m; };
    }
};

} // namespace

TEST(ScriptedDialogs, AnswersInOrderAndRecordsWhatWasShown)
{
    // Outside the inner block, so that whatever the destructor of the scripted dialogs reports is
    // still collected and checked below.
    Collected c;
    {
        plat::ScriptedDialogs d(c.handler());
        d.install();
        // The expected text need only be a part of what is shown: "Salvare" meets "Salvare i
        // cambiamenti?". An empty one, as in the ConfirmCancel step, accepts whatever text comes.
        d.expectConfirm(QStringLiteral("Salvare"), true)
            .expectInput(QStringLiteral("Numero Copie"), QStringLiteral("3"))
            .expect(DialogKind::ConfirmCancel, {}, Answer::Cancel)
            .expectPassword(QStringLiteral("Controllo accesso"), QStringLiteral("segreto"))
            .expectSaveFile(QStringLiteral("/tmp/CL141226.XLS"))
            .expectPrint(true, QStringLiteral("Ufficio"))
            .expectInformation();

        plat::Dialogs &ui = plat::dialogs();
        EXPECT_EQ(&ui, &d);
        EXPECT_TRUE(ui.confirm(QStringLiteral("Salvare i cambiamenti?")));
        // In and out value: "1" goes in as the prefilled text and the scripted "3" comes back in
        // its place.
        QString copies = QStringLiteral("1");
        EXPECT_TRUE(ui.input(QStringLiteral("Stampa Documento"), QStringLiteral("Numero Copie"), copies));
        EXPECT_EQ(copies, QStringLiteral("3"));
        EXPECT_EQ(ui.confirmCancel(QStringLiteral("Uscire?")), Answer::Cancel);
        QString pw;
        // The password step is matched by the window title, since this call passes no other text.
        EXPECT_TRUE(ui.password(QStringLiteral("Controllo accesso"), pw));
        EXPECT_EQ(pw, QStringLiteral("segreto"));
        QString chosen;
        EXPECT_TRUE(ui.saveFile({{}, QStringLiteral("XLS Formato EXCEL|*.XLS"), {}, QStringLiteral("CL141226.XLS")},
                                chosen));
        EXPECT_EQ(chosen, QStringLiteral("/tmp/CL141226.XLS"));
        EXPECT_TRUE(ui.printDialog());
        EXPECT_EQ(ui.printerName(), QStringLiteral("Ufficio"));
        ui.information(QStringLiteral("Esportazione dati eseguita con successo."));

        EXPECT_EQ(d.pending(), 0);
        // One entry per dialog, in the order shown. The password and print dialogs have no message
        // and leave an empty string, the input leaves its label, and the save dialog leaves the
        // proposed file name, not the chosen path.
        EXPECT_EQ(d.texts(), (QStringList{"Salvare i cambiamenti?", "Numero Copie", "Uscire?", "", "CL141226.XLS", "",
                                          "Esportazione dati eseguita con successo."}));
        EXPECT_EQ(d.shown()[1].title, QStringLiteral("Stampa Documento"));
        EXPECT_EQ(d.shown()[1].detail, QStringLiteral("1")); // the prefilled text
        // For a file dialog the detail is the filter as the caller wrote it, before any conversion
        // to Qt's form.
        EXPECT_EQ(d.shown()[4].detail, QStringLiteral("XLS Formato EXCEL|*.XLS"));
    }
    EXPECT_TRUE(c.failures.isEmpty()) << c.failures.join('\n').toStdString();
    EXPECT_NE(dynamic_cast<plat::QtDialogs *>(&plat::dialogs()), nullptr); // uninstalled on destruction
}

TEST(ScriptedDialogs, UnscriptedDialogFailsWithItsTextAndGetsASafeAnswer)
{
    Collected c;
    plat::ScriptedDialogs d(c.handler());
    d.install();
    plat::Dialogs &ui = plat::dialogs();

    ui.error(QStringLiteral("Devi scegliere un cliente!"));
    // Asserted rather than expected, because the next line reads the first element and an empty
    // list has none.
    ASSERT_EQ(c.failures.size(), 1);
    EXPECT_TRUE(c.failures[0].contains(QStringLiteral("Devi scegliere un cliente!")));

    EXPECT_FALSE(ui.confirm(QStringLiteral("Eliminare il documento?")));
    EXPECT_EQ(ui.confirmCancel(QStringLiteral("Salvare?")), Answer::Cancel);
    EXPECT_FALSE(ui.systemYesNo(QStringLiteral("Ripristino Dati"), QStringLiteral("Vuoi procedere ?")));
    QString value = QStringLiteral("1");
    EXPECT_FALSE(ui.input(QStringLiteral("Pagamento"), QStringLiteral("Contanti"), value));
    // A refused input leaves the caller's text as it was, so code that ignores the return value
    // still holds the prefilled "1".
    EXPECT_EQ(value, QStringLiteral("1"));
    QString chosen;
    EXPECT_FALSE(ui.openFile({}, chosen));
    EXPECT_FALSE(ui.printDialog());
    // One failure for each call so far: error, confirm, confirmCancel, systemYesNo, input,
    // openFile and printDialog make 7. Index 3 is therefore systemYesNo, whose title must be in
    // the message.
    EXPECT_EQ(c.failures.size(), 7);
    EXPECT_TRUE(c.failures[3].contains(QStringLiteral("Ripristino Dati")));
}

TEST(ScriptedDialogs, DialogOfAnotherKindOrTextFailsAndLeavesTheStepForItsDialog)
{
    Collected c;
    plat::ScriptedDialogs d(c.handler());
    // Not installed here: the calls go straight to the object, so the matching is tested without
    // the global dialogs().
    d.expectConfirm(QStringLiteral("Verifica e Compatta"), true);

    // The first call is of the wrong kind, the second of the right kind with the wrong text. Both
    // fail, and neither may use up the waiting step.
    d.error(QStringLiteral("Operazione non riuscita!"));
    EXPECT_FALSE(d.confirm(QStringLiteral("Procedere con l'operazione di inizio anno?")));
    ASSERT_EQ(c.failures.size(), 2);
    EXPECT_TRUE(c.failures[0].contains(QStringLiteral("Operazione non riuscita!")));
    EXPECT_TRUE(c.failures[1].contains(QStringLiteral("inizio anno")));

    // The step is still there and answers true. The failure count stays at 2, which shows that the
    // match added none.
    EXPECT_TRUE(d.confirm(QStringLiteral("Verifica e Compatta tutti gli archivi in uso,\n\nContinuare?")));
    EXPECT_EQ(c.failures.size(), 2);
}

TEST(ScriptedDialogs, StepsNeverShownAreReported)
{
    Collected c;
    {
        plat::ScriptedDialogs d(c.handler());
        // No dialog follows, so the step is still waiting when the block ends and the destructor
        // reports it, naming the expected text.
        d.expectMessage(QStringLiteral("ERRORE creazione file"));
    }
    ASSERT_EQ(c.failures.size(), 1);
    EXPECT_TRUE(c.failures[0].contains(QStringLiteral("ERRORE creazione file")));
}

TEST(Dialogs, OldFiltersAndLineBreaks)
{
    // Each caption and pattern pair becomes one Qt filter. A pattern is kept as written, followed
    // by its lower and upper case forms without repeats: "*.bmp" gives two, "*.Gif" gives three.
    // File names are case sensitive on some systems, so both spellings are needed.
    EXPECT_EQ(plat::qtFilter(QStringLiteral("Logo in formato Bitmap|*.bmp|Logo in formato GIF|*.gif")),
              QStringLiteral("Logo in formato Bitmap (*.bmp *.BMP);;Logo in formato GIF (*.gif *.GIF)"));
    EXPECT_EQ(plat::qtFilter(QStringLiteral("ARCHIVIO VORTANO ZEST|*.QVK")),
              QStringLiteral("ARCHIVIO VORTANO ZEST (*.QVK *.qvk)"));
    EXPECT_EQ(plat::qtFilter(QStringLiteral("Immagini|*.bmp;*.Gif")),
              QStringLiteral("Immagini (*.bmp *.BMP *.Gif *.gif *.GIF)"));
    // A lone carriage return counts as a line break, while a CR LF pair makes one break, not two:
    // the four characters between a and b below become two line feeds.
    EXPECT_EQ(plat::displayText(QStringLiteral("Data documento non valida!\rusare il formato: GG/MM/AAAA")),
              QStringLiteral("Data documento non valida!\nusare il formato: GG/MM/AAAA"));
    EXPECT_EQ(plat::displayText(QStringLiteral("a\r\n\r\nb")), QStringLiteral("a\n\nb"));
}

namespace {

// Runs `inspect` on the message box once it is up and clicks the button captioned `click`.
struct BoxSeen {
    QString title;
    QString text;
    // Filled by appending, so a BoxSeen used for a second box must be reset first or it would
    // still list the buttons of the one before.
    QStringList buttons;
    QString defaultButton;
};

// Call it just before the blocking dialog call. `seen` is kept by reference and must live until
// the box closes. `click` must be the whole caption, ampersand included: the timer looks at one
// box only, so a caption that no button has would leave the box open and the caller waiting.
void answerNextBox(BoxSeen &seen, const QString &click)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen, click] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The timer may fire before the box is up, or while another kind of window is active; it
        // then tries again 10 ms later.
        if (!box)
            return;
        // Stopped before the click, so that a box opened as a result of the answer is not answered
        // too. The deletion is deferred because this handler is still running on the timer's own
        // signal.
        timer->stop();
        timer->deleteLater();
        seen.title = box->windowTitle();
        seen.text = box->text();
        for (QAbstractButton *b : box->buttons())
            seen.buttons << b->text();
        if (box->defaultButton())
            seen.defaultButton = box->defaultButton()->text();
        for (QAbstractButton *b : box->buttons())
            if (b->text() == click)
                b->click();
    });
    timer->start();
}

} // namespace

TEST(QtDialogs, MessageBoxesUseTheEnglishTitlesAndButtons)
{
    plat::QtDialogs ui;
    BoxSeen seen;

    answerNextBox(seen, QStringLiteral("&No"));
    EXPECT_FALSE(ui.confirm(QStringLiteral("Salvare i cambiamenti?")));
    EXPECT_EQ(seen.title, QStringLiteral("Confirm"));
    // Sorted so that the comparison does not depend on the order in which the box lists its
    // buttons. The ampersand sorts before letters, hence "&No", "&Yes", "Cancel".
    seen.buttons.sort();
    EXPECT_EQ(seen.buttons, (QStringList{"&No", "&Yes"}));
    EXPECT_EQ(seen.defaultButton, QStringLiteral("&Yes"));

    seen = {};
    answerNextBox(seen, QStringLiteral("OK"));
    ui.information(QStringLiteral("Data documento non valida!\rusare il formato: GG/MM/AAAA"));
    EXPECT_EQ(seen.title, QStringLiteral("Information"));
    // The carriage return reaches the box as a line feed, so the conversion is applied by the
    // dialog itself and callers can pass the old texts as they are.
    EXPECT_EQ(seen.text, QStringLiteral("Data documento non valida!\nusare il formato: GG/MM/AAAA"));
    EXPECT_EQ(seen.buttons, QStringList{"OK"});

    seen = {};
    answerNextBox(seen, QStringLiteral("&Yes"));
    EXPECT_TRUE(ui.systemYesNo(QStringLiteral("Ripristino Dati"), QStringLiteral("Vuoi procedere ?")));
    EXPECT_EQ(seen.title, QStringLiteral("Ripristino Dati"));
    // Unlike a plain confirm, whose default is "&Yes", this question starts on "&No".
    EXPECT_EQ(seen.defaultButton, QStringLiteral("&No"));

    seen = {};
    answerNextBox(seen, QStringLiteral("Cancel"));
    EXPECT_EQ(ui.confirmCancel(QStringLiteral("Salvare?")), Answer::Cancel);
    seen.buttons.sort();
    EXPECT_EQ(seen.buttons, (QStringList{"&No", "&Yes", "Cancel"}));
    EXPECT_EQ(seen.defaultButton, QStringLiteral("Cancel")) << "the way back";

    seen = {};
    answerNextBox(seen, QStringLiteral("OK"));
    ui.error(QStringLiteral("Devi scegliere un cliente!"));
    EXPECT_EQ(seen.title, QStringLiteral("Error"));
}

namespace {

} // namespace

// Every question, the owner's scanner reading "8000000100016" while it is open: digits and Enter
// 4 ms apart answer nothing, the question stays; the default button is the way back wherever the
// question can store or drop a document; an Enter pressed by hand afterwards still answers with
// the default button.
TEST(QtDialogs, AScannersBurstAnswersNoQuestion)
{
    plat::QtDialogs ui;
    struct Caso {
        const char *nome;
        std::function<Answer()> chiedi;
        // The caption expected on the default button, and below it the answer that an Enter
        // pressed by hand must give. The two must agree case by case.
        QString predefinito;
        Answer perInvio;
    };
    const std::vector<Caso> casi = {
        {"salvare", [&] { return ui.confirmCancel(QStringLiteral("Salvare i cambiamenti?")); },
         QStringLiteral("Cancel"), Answer::Cancel},
        {"eliminare",
         [&] {
             // The second argument chooses the default button. The yes or no result is turned into
             // an Answer so that all the cases share one function type.
             return ui.confirm(QStringLiteral("Eliminare la fattura N° 2?"), Answer::No) ? Answer::Yes
                                                                                         : Answer::No;
         },
         QStringLiteral("&No"), Answer::No},
        {"stampa", [&] { return ui.confirm(QStringLiteral("Stampa Completa?")) ? Answer::Yes : Answer::No; },
         QStringLiteral("&Yes"), Answer::Yes},
        {"sistema",
         [&] {
             return ui.systemYesNo(QStringLiteral("Ripristino Dati"), QStringLiteral("Vuoi procedere ?"))
                        ? Answer::Yes
                        : Answer::No;
         },
         QStringLiteral("&No"), Answer::No},
    };
    // The time stamp given to the simulated keys. It is carried from one case to the next and only
    // grows, so the keys of one question never seem to come before those of the last.
    ulong ora = 1000000;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QString predefinito;
        // Starts false, so a handler that never ran cannot pass for a question that stayed open.
        bool apertaDopoLaRaffica = false;
        bool fatto = false;
        auto *timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || fatto)
                return;
            fatto = true;
            timer->stop();
            timer->deleteLater();
            // Read before any key is sent, while the box is still as it was opened.
            predefinito = box->defaultButton() ? box->defaultButton()->text() : QString();
            ora = RafficaNelRiquadro(box, QStringLiteral("8000000100016"), ora);
            // Lets the effects of the burst, a closing box included, take place before visibility
            // is read.
            QCoreApplication::processEvents();
            apertaDopoLaRaffica = box->isVisible();
            ora += 2000; // the owner reads the question, then presses Enter
            TastoAlle(TastiDelRiquadro(box), Qt::Key_Return, QStringLiteral("\r"), ora);
            // Keeps the next case's burst well apart from this Enter.
            ora += 2000;
        });
        timer->start();
        // Blocks until the Enter sent by the timer closes the box; the checks below rely on what
        // the handler stored meanwhile.
        const Answer risposta = c.chiedi();
        EXPECT_TRUE(fatto);
        EXPECT_EQ(predefinito, c.predefinito);
        EXPECT_TRUE(apertaDopoLaRaffica) << "the scanner's Enter answered the question";
        EXPECT_EQ(risposta, c.perInvio);
    }
}

// Every kind of question the program asks, and what reaches it that is neither Enter, Esc, a click
// nor Alt with a letter: a scanner's burst that begins with a letter (a supplier's code, "N..." as
// the letter of "&No", "Y..." of "&Yes") and its Enter, 5 ms a key, and each letter of a button and
// the space pressed by hand. None answers: the question stays. Esc then answers the way back, and
// Alt with the letter of "&Yes" answers Yes.
TEST(QtDialogs, NoLetterAndNoKeyOfABurstAnswersAQuestion)
{
    plat::QtDialogs ui;
    struct Domanda {
        const char *nome;
        std::function<Answer()> chiedi;
        // Cancel where the question has such a button, otherwise No. This holds for the print
        // question too, although its default button is Yes.
        Answer perEsc;
    };
    const auto siNo = [](bool si) { return si ? Answer::Yes : Answer::No; };
    const std::vector<Domanda> domande = {
        {"salvare", [&] { return ui.confirmCancel(QStringLiteral("Salvare i cambiamenti?")); }, Answer::Cancel},
        {"eliminare",
         [&] { return siNo(ui.confirm(QStringLiteral("Eliminare il cliente selezionato?"), Answer::No)); },
         Answer::No},
        {"stampa", [&] { return siNo(ui.confirm(QStringLiteral("Stampa Completa?"))); }, Answer::No},
        {"sistema",
         [&] { return siNo(ui.systemYesNo(QStringLiteral("Ripristino Dati"), QStringLiteral("Vuoi procedere ?"))); },
         Answer::No},
    };
    struct Tasti {
        const char *nome;
        QString testo;
        bool raffica; // 5 ms a key, Enter last; else one key pressed by hand
    };
    const std::vector<Tasti> tasti = {
        {"raffica N", QStringLiteral("N8000000100"), true}, {"raffica Y", QStringLiteral("Y8000000100"), true},
        {"raffica n", QStringLiteral("n8000000100"), true}, {"N", QStringLiteral("N"), false},
        {"n", QStringLiteral("n"), false},                  {"Y", QStringLiteral("Y"), false},
        {"y", QStringLiteral("y"), false},                  {"spazio", QStringLiteral(" "), false},
    };
    ulong ora = 20000000;
    for (const Domanda &d : domande) {
        // Esc and Alt+Y both close the box, so each question is asked twice, with all the harmless
        // keys sent again before each ending.
        for (const bool conAlt : {false, true}) {
            SCOPED_TRACE(std::string(d.nome) + (conAlt ? ", Alt+Y" : ", Esc"));
            QStringList risposteDate;
            // A value that none of the expectations below accepts, so an answer that was never
            // stored shows up as a failure.
            Answer risposta = Answer::Ok;
            const auto sulla = [&](QMessageBox *box) {
                for (const Tasti &t : tasti) {
                    ora += 2000; // the owner looks at the question first
                    if (t.raffica) {
                        ora = RafficaNelRiquadro(box, t.testo, ora, 5);
                    } else {
                        // A key pressed by hand is a single character, so the first character of
                        // the text gives the key code.
                        TastoAlle(TastiDelRiquadro(box), TastoDi(t.testo[0]), t.testo, ora);
                    }
                    QCoreApplication::processEvents();
                    if (!box->isVisible()) {
                        // Records which keys closed the box and stops there, since the remaining
                        // ones would be sent to a closed question.
                        risposteDate << QLatin1String(t.nome);
                        return;
                    }
                }
                ora += 2000;
                if (conAlt)
                    QTest::keyClick(TastiDelRiquadro(box), Qt::Key_Y, Qt::AltModifier);
                else
                    TastoAlle(TastiDelRiquadro(box), Qt::Key_Escape, QString(), ora);
            };
            EXPECT_TRUE(SullaDomanda(sulla, [&] { risposta = d.chiedi(); }));
            EXPECT_TRUE(risposteDate.isEmpty()) << "answered by " << risposteDate.join(',').toStdString();
            // When a stray key has already answered, the result says nothing about Esc or Alt+Y,
            // and comparing it would only add a second, misleading failure.
            if (risposteDate.isEmpty()) {
                EXPECT_EQ(risposta, conAlt ? Answer::Yes : d.perEsc);
            }
        }
    }
}

// With Qt's Italian texts loaded the standard dialogs speak Italian, while the message boxes keep
// their English titles and buttons.
TEST(QtDialogs, StandardDialogsSpeakItalianMessageBoxesStayEnglish)
{
    std::unique_ptr<QTranslator> t(plat::installItalianQtTexts(nullptr));
    ASSERT_NE(t, nullptr) << "qtbase_it.qm (qt6-translations-l10n) not found";
    {
        QFileDialog dlg(nullptr, QStringLiteral("Salva"));
        // A native dialog would have no Qt labels and buttons to search. The dialog is only built,
        // never shown, as its texts can be read without that.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        QStringList testi;
        for (const QLabel *l : dlg.findChildren<QLabel *>())
            testi << l->text();
        for (const QAbstractButton *b : dlg.findChildren<QAbstractButton *>())
            testi << b->text();
        EXPECT_TRUE(testi.contains(QStringLiteral("Annulla"))) << testi.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(testi.contains(QStringLiteral("Cancel"))) << testi.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(testi.contains(QStringLiteral("Look in:")));
    }
    plat::QtDialogs ui;
    BoxSeen seen;
    // Asked while the Italian translator is still installed, otherwise the English captions would
    // prove nothing.
    answerNextBox(seen, QStringLiteral("&No"));
    EXPECT_FALSE(ui.confirm(QStringLiteral("Salvare i cambiamenti?")));
    EXPECT_EQ(seen.title, QStringLiteral("Confirm"));
    seen.buttons.sort();
    EXPECT_EQ(seen.buttons, (QStringList{"&No", "&Yes"}));
    // Taken out again so that the tests that follow do not run with Italian texts.
    QCoreApplication::removeTranslator(t.get());
}

// The save dialog shows its Italian column captions ("Dimensione" was cut) and the side bar's
// places whole.
TEST(QtDialogs, FileDialogCaptionsAreWhole)
{
    std::unique_ptr<QTranslator> t(plat::installItalianQtTexts(nullptr));
    ASSERT_NE(t, nullptr) << "qtbase_it.qm (qt6-translations-l10n) not found";
    plat::QtDialogs ui;
    QStringList titoli;
    // Tells that the tree view was found. Without it the column checks would be skipped in
    // silence.
    bool vista = false;
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &titoli, &vista] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        timer->stop();
        timer->deleteLater();
        // "treeView" and "sidebar" are the object names Qt gives these widgets inside its own file
        // dialog, so the lookups work only on the non-native one.
        if (auto *v = dlg->findChild<QTreeView *>(QStringLiteral("treeView"))) {
            vista = true;
            const QHeaderView *h = v->header();
            for (int c = 0; c < h->count(); ++c) {
                if (h->isSectionHidden(c))
                    continue;
                titoli << h->model()->headerData(c, Qt::Horizontal).toString();
                // The size hint is the room the whole caption needs, so a section at least that
                // wide does not cut it.
                EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c)) << titoli.last().toStdString();
            }
        }
        if (auto *lato = dlg->findChild<QListView *>(QStringLiteral("sidebar"))) {
            // The viewport is measured rather than the list itself, because the frame and a scroll
            // bar take room from the entries.
            EXPECT_GE(lato->viewport()->width(), lato->sizeHintForColumn(0));
        }
        // Closes the dialog as a cancel, which ends the blocking call below and makes it return
        // false.
        dlg->reject();
    });
    timer->start();
    plat::FileRequest r;
    r.title = QStringLiteral("Salva");
    r.initialFolder = QDir::tempPath();
    r.fileName = QStringLiteral("AR151226.QVK");
    QString scelto;
    EXPECT_FALSE(ui.saveFile(r, scelto));
    EXPECT_TRUE(vista);
    EXPECT_TRUE(titoli.contains(QStringLiteral("Nome"))) << titoli.join(QLatin1Char('|')).toStdString();
    // Qt's file model has four columns: name, size, type and date. All of them must be visible, so
    // none can pass the width check by being hidden.
    EXPECT_GE(titoli.size(), 4) << titoli.join(QLatin1Char('|')).toStdString();
    QCoreApplication::removeTranslator(t.get());
}
