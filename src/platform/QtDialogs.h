#pragma once

// The program's dialogs: Qt dialogs with the class library's English titles and buttons
// ("Error", "Information", "Warning", "Confirm"; "OK", "&Yes", "&No", "Cancel").

#include "Dialogs.h"

#include <memory>

class QPrinter;
class QObject;
class QTranslator;

namespace plat {

// Qt's own Italian texts for its standard dialogs (file, printer, colour), from the system's Qt
// translations; the message boxes above keep their English titles and buttons. The translator is
// installed and owned by `owner`; null when the translations are not installed.
QTranslator *installItalianQtTexts(QObject *owner);

class QtDialogs : public Dialogs {
public:
    QtDialogs();
    ~QtDialogs() override;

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
    QPrinter &printer();
    bool askPrinter(const QString &title);

    std::unique_ptr<QPrinter> m_printer;
};

} // namespace plat
