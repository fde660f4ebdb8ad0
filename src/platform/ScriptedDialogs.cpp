/*
 * Answers dialogs from a queue of steps without showing anything. The expect methods append steps;
 * each dialog method hands what it would show to take(), which records it, compares it with the
 * front step and returns that step or null. The method then turns the step into its own result,
 * with null treated as a refusal. Steps are used strictly in the order they were written, and
 * install() must be called before the program's dialogs come here.
 */
#include "ScriptedDialogs.h"

#include <QDebug>

namespace plat {

ScriptedDialogs::ScriptedDialogs(FailureHandler onFailure) : m_onFailure(std::move(onFailure)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    // The previous dialogs return only if this object is still the current one; others installed
    // on top of it stay in place.
    if (m_installed && &dialogs() == this)
        setDialogs(m_previous);
    checkAllUsed();
}

void ScriptedDialogs::setFailureHandler(FailureHandler onFailure)
{
    m_onFailure = std::move(onFailure);
}

void ScriptedDialogs::install()
{
    // A second call must do nothing: it would store this object as its own predecessor, and the
    // destructor would put it back.
    if (m_installed)
        return;
    m_previous = setDialogs(this);
    m_installed = true;
}

ScriptedDialogs &ScriptedDialogs::expect(DialogKind kind, const QString &match, Answer answer, const QString &text)
{
    m_steps.push_back(Step{kind, match, answer, text});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectError(const QString &match)
{
    return expect(DialogKind::Error, match);
}

ScriptedDialogs &ScriptedDialogs::expectInformation(const QString &match)
{
    return expect(DialogKind::Information, match);
}

ScriptedDialogs &ScriptedDialogs::expectWarning(const QString &match)
{
    return expect(DialogKind::Warning, match);
}

ScriptedDialogs &ScriptedDialogs::expectMessage(const QString &match)
{
    return expect(DialogKind::Message, match);
}

ScriptedDialogs &ScriptedDialogs::expectConfirm(const QString &match, bool yes)
{
    return expect(DialogKind::Confirm, match, yes ? Answer::Yes : Answer::No);
}

ScriptedDialogs &ScriptedDialogs::expectSystemYesNo(const QString &match, bool yes)
{
    return expect(DialogKind::SystemYesNo, match, yes ? Answer::Yes : Answer::No);
}

ScriptedDialogs &ScriptedDialogs::expectInput(const QString &match, const QString &answer)
{
    return expect(DialogKind::Input, match, Answer::Ok, answer);
}

ScriptedDialogs &ScriptedDialogs::expectPassword(const QString &match, const QString &answer)
{
    return expect(DialogKind::Password, match, Answer::Ok, answer);
}

ScriptedDialogs &ScriptedDialogs::expectCancel(DialogKind kind, const QString &match)
{
    return expect(kind, match, Answer::Cancel);
}

// The default button is known only when the dialog comes up, so the step is just flagged here and
// take() fills in the answer.
ScriptedDialogs &ScriptedDialogs::expectEnter(DialogKind kind, const QString &match)
{
    expect(kind, match);
    m_steps.back().invio = true;
    return *this;
}

// With no match text, the next dialog fits whenever it is an open-file one, whatever its title or
// proposed name.
ScriptedDialogs &ScriptedDialogs::expectOpenFile(const QString &chosenPath)
{
    return expect(DialogKind::OpenFile, {}, Answer::Ok, chosenPath);
}

ScriptedDialogs &ScriptedDialogs::expectSaveFile(const QString &chosenPath)
{
    return expect(DialogKind::SaveFile, {}, Answer::Ok, chosenPath);
}

// Serves printDialog() only; printerSetup() has a kind of its own and needs expect(). The printer
// name counts only when `ok` is true.
ScriptedDialogs &ScriptedDialogs::expectPrint(bool ok, const QString &printerName)
{
    return expect(DialogKind::Print, {}, ok ? Answer::Ok : Answer::Cancel, printerName);
}

void ScriptedDialogs::checkAllUsed()
{
    for (const Step &s : m_steps)
        fail(QStringLiteral("scripted %1 dialog%2 was never shown")
                 .arg(kindName(s.kind), s.match.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(s.match)));
    // Emptied so that the destructor, which checks again, does not report the same steps twice.
    m_steps.clear();
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        out << s.text;
    return out;
}

void ScriptedDialogs::fail(const QString &message)
{
    if (m_onFailure)
        m_onFailure(message);
    else
        qWarning().noquote() << "ScriptedDialogs:" << message;
}

// The dialog is recorded first, so shown() also lists those that were unscripted or did not fit.
const ScriptedDialogs::Step *ScriptedDialogs::take(DialogKind kind, const QString &title, const QString &text,
                                                   const QString &detail, Answer predefinita)
{
    m_shown.push_back(Shown{kind, title, text, detail, predefinita});
    // Runs before the script is consulted: a dialog shown by the observer takes the front step
    // ahead of this one. The copy is needed because that dialog appends to m_shown, which may move
    // its elements.
    if (m_observer) {
        const Shown visto = m_shown.back(); // the observer may show another dialog
        m_observer(visto);
    }
    const QString what = QStringLiteral("%1 dialog \"%2\"%3")
                             .arg(kindName(kind), text,
                                  title.isEmpty() ? QString() : QStringLiteral(" titled \"%1\"").arg(title));
    if (m_steps.empty()) {
        fail(QStringLiteral("unscripted ") + what);
        return nullptr;
    }
    const Step &next = m_steps.front();
    // The match is a case-sensitive part of the text or title: "Salvare" fits "Salvare le
    // modifiche?". An empty one fits any dialog of the right kind.
    const bool fits = next.kind == kind &&
                      (next.match.isEmpty() || text.contains(next.match) || title.contains(next.match));
    if (!fits) {
        fail(QStringLiteral("expected %1 dialog%2, got %3")
                 .arg(kindName(next.kind),
                      next.match.isEmpty() ? QString() : QStringLiteral(" matching \"%1\"").arg(next.match), what));
        return nullptr; // the step stays for the dialog it was meant for
    }
    // Copied before the pop, which destroys the element `next` refers to. The returned pointer is
    // to this member, so it holds only until the next step is taken.
    m_current = next;
    m_steps.pop_front();
    // A confirm() with No as its default is thus answered No. Kinds that pass no default get Ok.
    if (m_current.invio)
        m_current.answer = predefinita;
    return &m_current;
}

void ScriptedDialogs::error(const QString &text)
{
    take(DialogKind::Error, QStringLiteral("Error"), text);
}

void ScriptedDialogs::information(const QString &text)
{
    take(DialogKind::Information, QStringLiteral("Information"), text);
}

void ScriptedDialogs::warning(const QString &text)
{
    take(DialogKind::Warning, QStringLiteral("Warning"), text);
}

// The default is reduced to Yes or No just as the Qt dialogs do it, so a step answered by Enter
// gives what the real box would.
bool ScriptedDialogs::confirm(const QString &text, Answer predefinita)
{
    const Step *s = take(DialogKind::Confirm, QStringLiteral("Confirm"), text, {},
                         predefinita == Answer::No ? Answer::No : Answer::Yes);
    return s && s->answer == Answer::Yes;
}

Answer ScriptedDialogs::confirmCancel(const QString &text)
{
    const Step *s = take(DialogKind::ConfirmCancel, QStringLiteral("Confirm"), text, {}, Answer::Cancel);
    if (!s)
        return Answer::Cancel;
    // A step written with plain expect() carries Ok, a button this dialog lacks; it counts as
    // Cancel.
    return s->answer == Answer::Yes || s->answer == Answer::No ? s->answer : Answer::Cancel;
}

void ScriptedDialogs::message(const QString &text)
{
    take(DialogKind::Message, {}, text);
}

bool ScriptedDialogs::systemYesNo(const QString &title, const QString &text)
{
    const Step *s = take(DialogKind::SystemYesNo, title, text, {}, Answer::No);
    return s && s->answer == Answer::Yes;
}

bool ScriptedDialogs::input(const QString &caption, const QString &prompt, QString &value)
{
    // The value offered to the user is recorded as the detail before the scripted text replaces
    // it.
    const Step *s = take(DialogKind::Input, caption, prompt, value);
    if (!s || s->answer != Answer::Ok)
        return false;
    value = s->text;
    return true;
}

bool ScriptedDialogs::password(const QString &caption, QString &value)
{
    // The password passed in is not recorded, and a step's match can only be found in the caption.
    const Step *s = take(DialogKind::Password, caption, QString());
    if (!s || s->answer != Answer::Ok)
        return false;
    value = s->text;
    return true;
}

bool ScriptedDialogs::openFile(const FileRequest &request, QString &chosen)
{
    // The proposed name and the filter are recorded; the initial folder is not.
    const Step *s = take(DialogKind::OpenFile, request.title, request.fileName, request.filter);
    if (!s || s->answer != Answer::Ok)
        return false;
    chosen = s->text;
    return true;
}

bool ScriptedDialogs::saveFile(const FileRequest &request, QString &chosen)
{
    const Step *s = take(DialogKind::SaveFile, request.title, request.fileName, request.filter);
    if (!s || s->answer != Answer::Ok)
        return false;
    chosen = s->text;
    return true;
}

bool ScriptedDialogs::printDialog()
{
    // Title and text are empty here, so only a step without a match can fit.
    const Step *s = take(DialogKind::Print, {}, {});
    if (!s || s->answer != Answer::Ok)
        return false;
    // Without a name in the step the dialog is accepted and the printer choice stays as it was.
    if (!s->text.isEmpty())
        setPrinterChoice(s->text);
    return true;
}

bool ScriptedDialogs::printerSetup()
{
    const Step *s = take(DialogKind::PrinterSetup, {}, {});
    if (!s || s->answer != Answer::Ok)
        return false;
    if (!s->text.isEmpty())
        setPrinterChoice(s->text);
    return true;
}

} // namespace plat
