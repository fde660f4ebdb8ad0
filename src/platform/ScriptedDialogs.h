#pragma once

// Dialogs for tests: answers come from a script written before the action, every dialog shown
// is recorded, and a dialog the script does not expect is reported through the failure handler
// (tests pass one that calls ADD_FAILURE) and answered safely: Cancel, No, nothing chosen.
//
//     plat::ScriptedDialogs d([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
//     d.install();
//     d.expectConfirm(QStringLiteral("Salvare"), true).expectInformation();
//     ... run the action ...
//     EXPECT_EQ(d.pending(), 0);

#include "Dialogs.h"

#include <deque>
#include <functional>
#include <vector>

namespace plat {

class ScriptedDialogs : public Dialogs {
public:
    using FailureHandler = std::function<void(const QString &message)>;

    // One expected dialog. `match`, when not empty, must occur in the dialog's text or title.
    // `text` is what an input, password or file dialog returns (or the printer picked).
    struct Step {
        DialogKind kind;
        QString match;
        Answer answer = Answer::Ok;
        QString text;
        bool invio = false; // answered as Enter answers it: with the dialog's default button
    };

    // One dialog as it was shown. For input boxes `title` is the caption and `text` the prompt;
    // for file dialogs `text` is the proposed name and `detail` the filter.
    struct Shown {
        DialogKind kind;
        QString title;
        QString text;
        QString detail;
        Answer predefinita = Answer::Ok; // the default button, what Enter would answer
    };

    // Without a handler failures are printed as warnings.
    explicit ScriptedDialogs(FailureHandler onFailure = {});
    // Uninstalls itself and reports the steps never reached.
    ~ScriptedDialogs() override;

    void setFailureHandler(FailureHandler onFailure);

    // Makes this the dialogs of the program until it is destroyed.
    void install();

    ScriptedDialogs &expect(DialogKind kind, const QString &match = {}, Answer answer = Answer::Ok,
                            const QString &text = {});
    ScriptedDialogs &expectError(const QString &match = {});
    ScriptedDialogs &expectInformation(const QString &match = {});
    ScriptedDialogs &expectWarning(const QString &match = {});
    ScriptedDialogs &expectMessage(const QString &match = {});
    ScriptedDialogs &expectConfirm(const QString &match, bool yes);
    ScriptedDialogs &expectSystemYesNo(const QString &match, bool yes);
    ScriptedDialogs &expectInput(const QString &match, const QString &answer); // OK with this text
    ScriptedDialogs &expectPassword(const QString &match, const QString &answer);
    ScriptedDialogs &expectCancel(DialogKind kind, const QString &match = {}); // any dialog left by Cancel
    ScriptedDialogs &expectEnter(DialogKind kind, const QString &match = {}); // answered by its default
    ScriptedDialogs &expectOpenFile(const QString &chosenPath);
    ScriptedDialogs &expectSaveFile(const QString &chosenPath);
    ScriptedDialogs &expectPrint(bool ok, const QString &printerName = {});

    int pending() const { return static_cast<int>(m_steps.size()); }
    // Reports every step never reached through the failure handler and drops them.
    void checkAllUsed();
    void clear() { m_steps.clear(); }

    const std::vector<Shown> &shown() const { return m_shown; }
    // Called as each dialog comes up, before it is answered: what the screens look like then.
    void setObserver(std::function<void(const Shown &)> observer) { m_observer = std::move(observer); }
    QStringList texts() const; // the text of every dialog shown, in order

    void error(const QString &text) override;
    void information(const QString &text) override;
    void warning(const QString &text) override;
    bool confirm(const QString &text, Answer predefinita = Answer::Yes) override;
    Answer confirmCancel(const QString &text) override;
    void message(const QString &text) override;
    bool systemYesNo(const QString &title, const QString &text) override;
    bool input(const QString &caption, const QString &prompt, QString &value) override;
    bool password(const QString &caption, QString &value) override;
    bool openFile(const FileRequest &request, QString &chosen) override;
    bool saveFile(const FileRequest &request, QString &chosen) override;
    bool printDialog() override;
    bool printerSetup() override;

private:
    // Records the dialog and takes the next step when it fits; nullptr (after reporting) when not.
    const Step *take(DialogKind kind, const QString &title, const QString &text, const QString &detail = {},
                     Answer predefinita = Answer::Ok);
    void fail(const QString &message);

    FailureHandler m_onFailure;
    std::function<void(const Shown &)> m_observer;
    std::deque<Step> m_steps;
    Step m_current{DialogKind::Error, {}, Answer::Ok, {}};
    std::vector<Shown> m_shown;
    bool m_installed = false;
    Dialogs *m_previous = nullptr;
};

} // namespace plat
