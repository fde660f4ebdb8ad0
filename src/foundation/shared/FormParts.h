#pragma once

// The pieces the archive forms build alike: the title band over the "top.BMP" strip, the
// text-only tool buttons and the body panel over "bkgd.BMP".

#include <QString>

#include <initializer_list>

class QEvent;
class QLabel;
class QLayout;
class QToolButton;
class QWidget;

// The style-sheet background of a picture of the program folder ("top.BMP", "bkgd.BMP");
// nothing when the file is not there.
QString SfondoImmagine(const QString &file);

// The 40-pixel band "Image1": the title in white bold over "top.BMP".
QLabel *headerBand(const QString &title, QWidget *parent);

// A tool button showing only its text.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &text);

// One button of a row: the member that keeps it, its object name, caption and tooltip.
struct PulsanteRiga {
    QToolButton *&dove;
    const char *nome;
    QString testo;
    QString suggerimento = {};
};
// Makes the buttons on `parent` in the order given (the Tab order) and adds them to `riga`.
void PulsantiInRiga(QWidget *parent, QLayout *riga, std::initializer_list<PulsanteRiga> pulsanti);

// A panel named `name` with "bkgd.BMP" as its own background (its children keep theirs).
QWidget *backgroundPicture(const QString &name, QWidget *parent);

// The frame of the Agente, Fornitore and Cliente cards: the band, a bar with Salva (`salvaName`)
// and Annulla ("RxSpeedButton3"), and the "Image2" body under them, which is returned.
QWidget *cardFrame(QWidget *card, const QString &title, const char *salvaName, QToolButton *&salva,
                   QToolButton *&annulla);

// Tab and Shift+Tab go round the controls of an embedded form instead of leaving it for the main
// window's buttons: true when the focus was moved back to the form's first (or last) control.
bool TabStaysInside(QWidget *form, bool next);

// A Return or Enter key press: on a card it moves to the next field.
bool enterPressed(const QEvent *event);

// The forms that show the strip as a picture: "Image1" holding "top.BMP" 48 pixels high (empty
// when the file is not there), and the bold 14-point title set beside it.
QLabel *headerPicture(QWidget *parent);
// The same strip stretched across the whole width of the form, holding the row (`row`) of the
// title and the tools, the title in white over the picture.
QLabel *headerStrip(QWidget *parent, class QHBoxLayout *&row);
QLabel *titleLabel(const QString &text, QWidget *parent);
