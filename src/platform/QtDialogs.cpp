/*
 * Shows the program's dialogs as modal Qt widgets and turns what the user did into an Answer, or
 * into a bool and a filled reference. Message boxes and questions go through box(), typed text
 * through askText() and file names through fileDialog(); each builds its dialog on the stack, runs
 * it and reads the result before it goes. References passed in for a result change only when the
 * dialog was accepted. The printer is the one thing kept between calls: both print dialogs work on
 * the same QPrinter, and an accepted choice is handed on through setPrinterChoice().
 */
#include "QtDialogs.h"

#include "Tasti.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace plat {

namespace {

// Null when no window of the program is active; the dialog then simply has no parent.
QWidget *parentWindow()
{
    return QApplication::activeWindow();
}

// The & marks the shortcut letter, so Alt+Y and Alt+N answer a question.
QString buttonText(Answer a)
{
    switch (a) {
    case Answer::Ok: return QStringLiteral("OK");
    case Answer::Cancel: return QStringLiteral("Cancel");
    case Answer::Yes: return QStringLiteral("&Yes");
    case Answer::No: return QStringLiteral("&No");
    }
    return {};
}

// The role, not the order of the list given to box(), decides where the desktop style places a
// button.
QMessageBox::ButtonRole buttonRole(Answer a)
{
    switch (a) {
    case Answer::Ok: return QMessageBox::AcceptRole;
    case Answer::Cancel: return QMessageBox::RejectRole;
    case Answer::Yes: return QMessageBox::YesRole;
    case Answer::No: return QMessageBox::NoRole;
    }
    return QMessageBox::AcceptRole;
}

// A modal message box with the given buttons; closing it by the window gives `escape`. A question
// (more than one button) takes no key of a burst: a scanner's digits and Enter answer nothing.
Answer box(QMessageBox::Icon icon, const QString &title, const QString &text, std::vector<Answer> buttons,
           Answer defaultButton, Answer escape)
{
    // Starts without standard buttons: Qt would translate their captions once the Italian texts
    // are installed.
    QMessageBox mb(icon, title, displayText(text), QMessageBox::NoButton, parentWindow());
    // The buttons belong to `mb`; this list only maps the clicked one back to its Answer.
    std::vector<std::pair<QAbstractButton *, Answer>> made;
    for (Answer a : buttons) {
        QPushButton *b = mb.addButton(buttonText(a), buttonRole(a));
        made.emplace_back(b, a);
        if (a == defaultButton)
            mb.setDefaultButton(b);
        if (a == escape)
            mb.setEscapeButton(b);
    }
    // Built only for a question, and declared after `mb` so that it is destroyed before the box it
    // works on.
    std::optional<DomandaAperta> domanda;
    if (buttons.size() > 1)
        domanda.emplace(&mb);
    mb.exec();
    for (const auto &[button, answer] : made)
        if (mb.clickedButton() == button)
            return answer;
    return escape;
}

// Qt writes paths with forward slashes on every platform: C:\Dati\a.txt becomes C:/Dati/a.txt.
QString slashes(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// Qt's own file dialog keeps the widths made for its English texts: the Italian "Dimensione" and
// the side bar's "Computer" would be cut. Nothing to do where the desktop shows its own dialog.
void wholeCaptions(QFileDialog &dlg)
{
    // Both views are looked up by the object names Qt gives them inside its dialog; when a name is
    // not found, that part keeps its width.
    if (auto *view = dlg.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *h = view->header();
        // Columns are only widened: one of 80 with a hint of 110 becomes 110, one of 200 stays at
        // 200.
        for (int c = 0; c < h->count(); ++c)
            h->resizeSection(c, std::max(h->sectionSize(c), h->sectionSizeHint(c)));
    }
    // Widest entry, the frame on both sides and 4 pixels to spare: 120 with a frame of 1 gives
    // 126.
    if (auto *side = dlg.findChild<QListView *>(QStringLiteral("sidebar")))
        side->setMinimumWidth(side->sizeHintForColumn(0) + 2 * side->frameWidth() + 4);
}

bool fileDialog(const FileRequest &request, bool save, QString &chosen)
{
    const QString title = !request.title.isEmpty() ? request.title
                          : save                   ? QStringLiteral("Save As")
                                                   : QStringLiteral("Open");
    QFileDialog dlg(parentWindow(), title, slashes(request.initialFolder));
    // qtFilter() gives one string with the filters joined by ;; while the dialog takes a list.
    // Without a filter the dialog keeps its own default.
    if (!request.filter.isEmpty())
        dlg.setNameFilters(qtFilter(request.filter).split(QStringLiteral(";;")));
    // Saving accepts a name that does not exist yet, opening only a file that does. A true result
    // from a save does not tell whether the file is already there.
    if (save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setOption(QFileDialog::DontConfirmOverwrite); // the old dialogs overwrote without asking
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
    }
    if (!request.fileName.isEmpty())
        dlg.selectFile(slashes(request.fileName));
    wholeCaptions(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    chosen = dlg.selectedFiles().constFirst();
    return true;
}

// The one-line text dialog behind input() and password(): on OK the typed text goes into `value`.
bool askText(const QString &caption, const QString &label, QLineEdit::EchoMode echo, QString &value)
{
    // Built by hand and not with QInputDialog::getText(), which offers no way to set the button
    // captions.
    QInputDialog dlg(parentWindow());
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setTextEchoMode(echo);
    dlg.setWindowTitle(caption);
    dlg.setLabelText(label);
    // What `value` holds on entry is the text first shown, for a password too, where it appears
    // masked.
    dlg.setTextValue(value);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Cancel"));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = dlg.textValue();
    return true;
}

} // namespace

QtDialogs::QtDialogs() = default;
// Defined here because the header only declares QPrinter, and the unique_ptr needs the whole type
// to delete it.
QtDialogs::~QtDialogs() = default;

void QtDialogs::error(const QString &text)
{
    box(QMessageBox::Critical, QStringLiteral("Error"), text, {Answer::Ok}, Answer::Ok, Answer::Ok);
}

void QtDialogs::information(const QString &text)
{
    box(QMessageBox::Information, QStringLiteral("Information"), text, {Answer::Ok}, Answer::Ok, Answer::Ok);
}

void QtDialogs::warning(const QString &text)
{
    box(QMessageBox::Warning, QStringLiteral("Warning"), text, {Answer::Ok}, Answer::Ok, Answer::Ok);
}

// Anything but No makes Yes the default button, even Cancel, which this box does not have. Closing
// the box counts as No.
bool QtDialogs::confirm(const QString &text, Answer predefinita)
{
    return box(QMessageBox::Question, QStringLiteral("Confirm"), text, {Answer::Yes, Answer::No},
               predefinita == Answer::No ? Answer::No : Answer::Yes, Answer::No) == Answer::Yes;
}

// Both Enter on the untouched box and closing it give Cancel, so neither Yes nor No is assumed.
Answer QtDialogs::confirmCancel(const QString &text)
{
    return box(QMessageBox::Question, QStringLiteral("Confirm"), text,
               {Answer::Yes, Answer::No, Answer::Cancel}, Answer::Cancel, Answer::Cancel);
}

void QtDialogs::message(const QString &text)
{
    box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, {Answer::Ok}, Answer::Ok,
        Answer::Ok);
}

bool QtDialogs::systemYesNo(const QString &title, const QString &text)
{
    return box(QMessageBox::Question, title, text, {Answer::Yes, Answer::No}, Answer::No, Answer::No) ==
           Answer::Yes;
}

bool QtDialogs::input(const QString &caption, const QString &prompt, QString &value)
{
    return askText(caption, displayText(prompt), QLineEdit::Normal, value);
}

bool QtDialogs::password(const QString &caption, QString &value)
{
    return askText(caption, QStringLiteral("Password"), QLineEdit::Password, value);
}

bool QtDialogs::openFile(const FileRequest &request, QString &chosen)
{
    return fileDialog(request, false, chosen);
}

bool QtDialogs::saveFile(const FileRequest &request, QString &chosen)
{
    return fileDialog(request, true, chosen);
}

// Made on first use. The name chosen earlier is applied only then; afterwards the QPrinter carries
// the choice itself.
QPrinter &QtDialogs::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!printerName().isEmpty())
            m_printer->setPrinterName(printerName());
    }
    return *m_printer;
}

// The dialog writes the user's choice into the shared printer, so it is read back from there. The
// output file name goes along for printing to a file.
bool QtDialogs::askPrinter(const QString &title)
{
    QPrintDialog dlg(&printer(), parentWindow());
    dlg.setWindowTitle(title);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    setPrinterChoice(printer().printerName(), printer().outputFileName());
    return true;
}

bool QtDialogs::printDialog()
{
    return askPrinter(QStringLiteral("Print"));
}

bool QtDialogs::printerSetup()
{
    return askPrinter(QStringLiteral("Print Setup"));
}

QTranslator *installItalianQtTexts(QObject *owner)
{
    auto *t = new QTranslator(owner);
    if (!t->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(t)) {
        // Deleting it also takes it off the children of `owner`, so a failed call leaves nothing
        // behind.
        delete t;
        return nullptr;
    }
    return t;
}

} // namespace plat
