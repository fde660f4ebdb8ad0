#pragma once

// The e-mail form: the one dialog through which the program sends mail. It carries the pages of
// a sales document, a deferred invoice or a purchase order as page images, or a backup archive,
// and hands the message to the system's mail command.

#include <QDialog>
#include <QImage>
#include <QStringList>

#include <functional>
#include <vector>

class QDate;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QToolButton;

class TFSend : public QDialog {
    Q_OBJECT
  public:
    explicit TFSend(QWidget *parent = nullptr);
    ~TFSend() override;

    // What the mail carries: 0 the sales document being edited, 1 the deferred invoice, 3 the
    // purchase order (their pages, drawn on activation), 4 the files the caller put in Attach.
    int Modo = 0;

    // Receives each page image of a document, in order.
    using PaginaPronta = std::function<void(const QImage &page)>;
    // Draws every page of the open document of a mode and returns the document's number, which
    // names the files ("D" + number + "_" + page + ".bmp", "O" for a purchase order). Throws
    // when a page cannot be drawn. Set by the preview; unset, the document modes cannot send.
    static std::function<qint64(int modo, const PaginaPronta &pagina)> DisegnaPagine;

    // Fills the form as its callers do: the recipient, the subject and the message text, made of
    // `primeRighe`, the lines of "SendText.txt" of the program folder and the company lines
    // Ragione and Ragion2. False, after the error box, when "SendText.txt" cannot be read.
    bool Prepara(int modo, const QString &destinatario, const QString &oggetto,
                 const QStringList &primeRighe);
    // The archives menu's "Invia": the backup archive at `archivio` attached, no recipient, the
    // subject "ARCHIVIO DEL " + today; shows the form. False when "SendText.txt" is missing.
    bool InviaArchivio(const QString &archivio);
    // The editors' "Invia": the pages of the open document of `modo` (0, 1 or 3), the recipient
    // `destinatario` (the customer's or supplier's e-mail), the text opened by "Spett.le " +
    // `nome`; shows the form.
    bool InviaDocumento(int modo, const QString &destinatario, const QString &oggetto, const QString &nome);
    // The subject of a document: title + " N. " + number + " DEL " + date as dd/mm/yyyy.
    static QString Oggetto(const QString &titolo, const QString &numero, const QDate &data);

    // Activation: the sender, the copy emptied and, for the document modes, the pages drawn.
    // False, after the error box, when the pages could not all be drawn (nothing can be sent).
    bool FormActivate();
    void BSendClick();    // Invia
    void BtnCloseClick(); // Annulla
    int exec() override;  // activates first; a failed activation does not show the form

    // The subject and the message text are sent as at most this many characters.
    static constexpr int MaxTesto = 255;

    QLineEdit *email = nullptr;          // Mittente (shown only)
    QLineEdit *edest = nullptr;          // Destinatario
    QLineEdit *ecc = nullptr;            // CC
    QLineEdit *MessageSubject = nullptr; // OGGETTO
    QPlainTextEdit *MessageText = nullptr;
    QListWidget *Attach = nullptr; // Allegati: files, or the names of the drawn pages
    QToolButton *BSend = nullptr;
    QToolButton *btnclose = nullptr;

  private:
    void Email1AfterSendMail();

    // Drawn pages, kept as monochrome bitmaps until a send writes them into a private folder.
    std::vector<QByteArray> m_pagine;
};

extern TFSend *FSend;
