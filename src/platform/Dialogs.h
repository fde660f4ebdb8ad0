#pragma once

// Every message box, input box, password box, file dialog and printer dialog of the program
// goes through this one interface. The program uses the Qt dialogs (QtDialogs); tests install
// a ScriptedDialogs that answers from a script, so no test ever waits for a user.
//
// Texts may hold "\r" (or "\r\n") line breaks, as the Italian messages are written; they are
// shown as line breaks.

#include <QString>
#include <QStringList>

namespace plat {

enum class DialogKind {
    Error,         // error icon, "Error", OK
    Information,   // information icon, "Information", OK
    Warning,       // warning icon, "Warning", OK
    Confirm,       // question icon, "Confirm", &Yes / &No
    ConfirmCancel, // question icon, "Confirm", &Yes / &No / Cancel
    Message,       // plain box titled with the application title, OK
    SystemYesNo,   // the system's Yes/No box with its own title, No the default button
    Input,         // caption, prompt, editable text; OK / Cancel
    Password,      // caption, masked entry; OK / Cancel
    OpenFile,
    SaveFile,
    Print,         // the print dialog: which printer
    PrinterSetup,  // the printer set-up dialog
};

enum class Answer { Ok, Cancel, Yes, No };

QString kindName(DialogKind kind);

// What an open or save dialog starts from. `filter` is in the old form
// "Descr|*.ext|Descr2|*.ext2" (several patterns of one entry separated by ';').
struct FileRequest {
    QString title;         // empty: "Open" / "Save As"
    QString filter;
    QString initialFolder; // empty: the current folder
    QString fileName;      // proposed name, bare or with a folder
};

class Dialogs {
public:
    virtual ~Dialogs();

    virtual void error(const QString &text) = 0;
    virtual void information(const QString &text) = 0;
    virtual void warning(const QString &text) = 0;
    // True for Yes. A question that can drop what the owner made (a deletion) has No, the way
    // back, as its default button.
    virtual bool confirm(const QString &text, Answer predefinita = Answer::Yes) = 0;
    // Yes, No or Cancel; Cancel, the way back, is the default button.
    virtual Answer confirmCancel(const QString &text) = 0;
    virtual void message(const QString &text) = 0;         // the plain box
    virtual bool systemYesNo(const QString &title, const QString &text) = 0;

    // `value` holds the text shown at first and, on OK, the text entered. False on Cancel.
    virtual bool input(const QString &caption, const QString &prompt, QString &value) = 0;
    virtual bool password(const QString &caption, QString &value) = 0;

    // On OK `chosen` is the full path picked. False on Cancel.
    virtual bool openFile(const FileRequest &request, QString &chosen) = 0;
    virtual bool saveFile(const FileRequest &request, QString &chosen) = 0;

    // True on OK. The printer picked stays in printerName() (and outputFileName() when the
    // user asked for a file) for the printing layer.
    virtual bool printDialog() = 0;
    virtual bool printerSetup() = 0;

    QString printerName() const { return m_printerName; }
    QString outputFileName() const { return m_outputFileName; }
    void setPrinterChoice(const QString &printerName, const QString &outputFileName = {});

private:
    QString m_printerName;
    QString m_outputFileName;
};

// The dialogs in use: the one installed with setDialogs, else the program's Qt dialogs.
Dialogs &dialogs();
// Installs `d` (not owned); nullptr goes back to the Qt dialogs. Returns the one installed before
// (nullptr when it was the default).
Dialogs *setDialogs(Dialogs *d);

// "Descr|*.ext|Descr2|*.a;*.b" -> "Descr (*.ext *.EXT);;Descr2 (*.a *.A *.b *.B)".
// Both cases of each pattern are listed, since names on Linux keep their case.
QString qtFilter(const QString &oldFilter);
// "\r\n" and lone "\r" become "\n".
QString displayText(const QString &text);

} // namespace plat
