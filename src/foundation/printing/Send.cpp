/*
 * Fills the mail form, draws the pages of a document and hands the message to the mail command.
 * InviaArchivio and InviaDocumento call Prepara first and then exec, which runs FormActivate
 * before the dialog shows. Prepara empties Attach and m_pagine, so the archive is added after it;
 * FormActivate fills both in the document modes. An Attach item with an index under PaginaRole
 * stands for bytes in m_pagine, one without it is a file path, and BSendClick tells them apart
 * that way.
 */
#include "foundation/printing/Send.h"

#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/FormParts.h"
#include "db/Dbf.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Mail.h"
#include "platform/Pictures.h"
#include "platform/Tasti.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>
#include <stdexcept>

TFSend *FSend = nullptr;

std::function<qint64(int, const TFSend::PaginaPronta &)> TFSend::DisegnaPagine;

namespace {

// The item of a drawn page keeps its index among the drawn pages here.
constexpr int PaginaRole = Qt::UserRole + 1;

const QString TestoIniziale = QStringLiteral("\n\nAlleghiamo alla presente il documento in oggetto.\n"
                                             "Con l'occasione, porgiamo distinti saluti.\n\n");

// "SendText.txt" of the program folder, whatever the case of its name on disk.
QString sendTextPath()
{
    const QString name = QStringLiteral("SendText.txt");
    const QDir folder(PathProgramma);
    // The exact spelling is tried first, so it wins when the folder also holds a name that differs
    // only in case.
    const QStringList found = folder.entryList({name}, QDir::Files | QDir::CaseSensitive);
    if (!found.isEmpty())
        return folder.filePath(found.first());
    for (const QString &f : folder.entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(f);
    // Without a match the plain path is still returned: opening it fails, and Prepara can name the
    // file in its error box.
    return folder.filePath(name);
}

// The text as the old mail interface took it: lines ended by CR LF, cut to its first characters.
QString cut(const QString &text)
{
    QString t = text;
    // Pairs already ended by CR LF are reduced to LF first; otherwise the next replacement would
    // turn them into CR CR LF.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The cut comes after the line ends have grown, so each break counts as two characters: 250
    // letters with 10 breaks make 270, and the last 15 are lost.
    return t.left(TFSend::MaxTesto);
}

} // namespace

TFSend::TFSend(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FSend"));
    setWindowTitle(QStringLiteral("Invio fattura"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(529, 522);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(headerBand(QStringLiteral("E - MAIL"), this));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    BSend = toolButton(this, "BSend", QStringLiteral("Invia"));
    btnclose = toolButton(this, "btnclose", QStringLiteral("Annulla"));
    bar->addWidget(BSend);
    bar->addWidget(btnclose);
    bar->addStretch();
    outer->addLayout(bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 12);
    auto *form = new QFormLayout;
    auto edit = [this, form](const char *name, const QString &label) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        form->addRow(label, e);
        return e;
    };
    email = edit("email", QStringLiteral("Mittente"));
    edest = edit("edest", QStringLiteral("Destinatario"));
    ecc = edit("ecc", QStringLiteral("CC"));
    MessageSubject = edit("MessageSubject", QStringLiteral("OGGETTO"));
    body->addLayout(form);

    MessageText = new QPlainTextEdit(this);
    MessageText->setObjectName(QStringLiteral("MessageText"));
    MessageText->setTabChangesFocus(true); // Tab leaves it, as it leaves every memo
    MessageText->setPlainText(TestoIniziale);
    body->addWidget(MessageText, 1);

    body->addWidget(new QLabel(QStringLiteral("Allegati:"), this));
    Attach = new QListWidget(this);
    Attach->setObjectName(QStringLiteral("Attach"));
    Attach->setMaximumHeight(90);
    body->addWidget(Attach);
    outer->addLayout(body, 1);

    connect(BSend, &QToolButton::clicked, this, &TFSend::BSendClick);
    connect(btnclose, &QToolButton::clicked, this, &TFSend::BtnCloseClick);
    plat::InstallaTasti(this, {btnclose, nullptr, nullptr, {}});
}

TFSend::~TFSend()
{
    // Another form may have taken the global pointer meanwhile; only the form it points to clears
    // it.
    if (FSend == this)
        FSend = nullptr;
}

QString TFSend::Oggetto(const QString &titolo, const QString &numero, const QDate &data)
{
    return titolo + QStringLiteral(" N. ") + numero + QStringLiteral(" DEL ") +
           data.toString(QStringLiteral("dd/MM/yyyy"));
}

bool TFSend::Prepara(int modo, const QString &destinatario, const QString &oggetto,
                     const QStringList &primeRighe)
{
    // The file is read before any field is touched, so a failure leaves the form, its mode and its
    // attachments as they were.
    const QString path = sendTextPath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        plat::dialogs().error(
            QStringLiteral("Impossibile aprire il file %1.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    const QByteArray bytes = file.readAll();
    QString testo = db::fromCodepage(bytes.constData(), static_cast<int>(bytes.size()));
    // CR LF goes before the lone CR; in the other order each line end would become two.
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    testo.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // One closing line break is dropped because the join below puts its own break before the
    // company lines.
    if (testo.endsWith(QLatin1Char('\n')))
        testo.chop(1);

    QStringList righe = primeRighe;
    righe << testo;
    if (FConfig)
        righe << FConfig->Ragione << FConfig->Ragion2;
    Modo = modo;
    edest->setText(destinatario);
    MessageSubject->setText(oggetto);
    MessageText->setPlainText(righe.join(QLatin1Char('\n')));
    Attach->clear();
    // The list items hold indexes into m_pagine, so the two are emptied together.
    m_pagine.clear();
    return true;
}

bool TFSend::InviaArchivio(const QString &archivio)
{
    const QString oggetto =
        QStringLiteral("ARCHIVIO DEL ") + plat::Clock::today().toString(QStringLiteral("dd/MM/yyyy"));
    if (!Prepara(4, QString(), oggetto, {QStringLiteral(" ")}))
        return false;
    Attach->addItem(archivio);
    exec();
    // True says only that the text could be prepared; whether the mail was sent or the form
    // cancelled is not reported.
    return true;
}

bool TFSend::InviaDocumento(int modo, const QString &destinatario, const QString &oggetto,
                            const QString &nome)
{
    if (!Prepara(modo, destinatario, oggetto, {QStringLiteral("Spett.le ") + nome, QStringLiteral(" ")}))
        return false;
    exec();
    return true;
}

bool TFSend::FormActivate()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(); // the caller's window repaints
    email->setText(FConfig ? FConfig->Email : QString());
    ecc->clear();
    // Attachments put in by the caller must survive activation, so mode 4 leaves before the list
    // is cleared.
    if (Modo >= 4)
        return true;

    Attach->clear();
    m_pagine.clear();
    if (!DisegnaPagine) {
        plat::dialogs().error(QStringLiteral("Le pagine del documento non possono essere preparate."));
        return false;
    }
    qint64 numero = 0;
    try {
        const plat::BusyCursor busy;
        numero = DisegnaPagine(Modo, [this](const QImage &page) {
            const QByteArray bmp = plat::Pictures::monochromeBmp(page);
            // The exception leaves the drawing function and reaches the catch below, so one page
            // that cannot be converted gives up the whole document.
            if (bmp.isEmpty())
                throw std::runtime_error("pagina non convertibile in bitmap");
            m_pagine.push_back(bmp);
        });
    } catch (const std::exception &e) {
        // Pages collected before the failure are dropped, so no partial document stays behind.
        m_pagine.clear();
        plat::dialogs().error(QStringLiteral("Le pagine del documento non possono essere preparate: ") +
                              QString::fromUtf8(e.what()));
        return false;
    }
    // The names the recipient sees.
    const QString prefisso = Modo == 3 ? QStringLiteral("O") : QStringLiteral("D");
    for (size_t i = 0; i < m_pagine.size(); ++i) {
        // Pages are counted from 1 in the name but from 0 in the item's data: number 12 with two
        // pages gives D12_1.bmp and D12_2.bmp, indexes 0 and 1.
        auto *item = new QListWidgetItem(prefisso + QString::number(numero) + QLatin1Char('_') +
                                         QString::number(i + 1) + QStringLiteral(".bmp"));
        item->setData(PaginaRole, static_cast<int>(i));
        Attach->addItem(item);
    }
    return true;
}

int TFSend::exec()
{
    if (!FormActivate())
        return QDialog::Rejected;
    return QDialog::exec();
}

void TFSend::BSendClick()
{
    // Without a recipient the click does nothing and shows no message.
    if (edest->text().trimmed().isEmpty())
        return;

    // Declared outside the block so that the busy cursor and the temporary folder are gone before
    // a message box opens.
    plat::Mail::Result sent;
    {
        const plat::BusyCursor busy;
        plat::Mail::Message m;
        m.to = edest->text();
        m.cc = ecc->text().trimmed().isEmpty() ? QString() : ecc->text();
        m.subject = MessageSubject->text().left(MaxTesto);
        m.body = cut(MessageText->toPlainText());

        // Drawn pages go into a private folder that is removed as soon as the mail is handed over.
        std::unique_ptr<QTemporaryDir> folder;
        for (int i = 0; i < Attach->count(); ++i) {
            const QListWidgetItem *item = Attach->item(i);
            const QVariant pagina = item->data(PaginaRole);
            // No index means a file of the caller: the item's text is its full path and the file
            // is attached where it lies.
            if (!pagina.isValid()) {
                m.attachments << item->text();
                continue;
            }
            // The folder is made at the first drawn page and shared by the others; a mail with
            // only an archive makes none.
            if (!folder) {
                folder =
                    std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zest-mail-XXXXXX"));
                if (!folder->isValid()) {
                    sent.error = QStringLiteral("Impossibile creare la cartella temporanea degli allegati.");
                    break;
                }
            }
            const QByteArray &bmp = m_pagine.at(static_cast<size_t>(pagina.toInt()));
            const QString path = folder->filePath(item->text());
            QFile f(path);
            // The flush forces buffered bytes out, so a full disk shows up here and not when the
            // file is closed.
            if (!f.open(QIODevice::WriteOnly) || f.write(bmp) != bmp.size() || !f.flush()) {
                sent.error = QStringLiteral("Impossibile scrivere l'allegato %1.").arg(item->text());
                break;
            }
            m.attachments << path;
        }
        // A single attachment that could not be written stops the mail, so it never leaves with
        // pages missing.
        if (sent.error.isEmpty())
            sent = plat::Mail().send(m);
    }
    // Neither outcome closes the form: after a failure the user can correct the fields and try
    // again.
    if (sent.ok)
        Email1AfterSendMail();
    else
        plat::dialogs().error(sent.error);
}

void TFSend::Email1AfterSendMail()
{
    plat::dialogs().information(QStringLiteral("la posta è stata inviata!"));
}

void TFSend::BtnCloseClick()
{
    reject();
}
