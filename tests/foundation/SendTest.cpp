// The e-mail form handing its message to a capturing stand-in for sendmail, read back with
// Python's email parser.

#include "foundation/printing/Send.h"
#include "FileBytes.h"
#include "MailPeer.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "app/Archivio.h"
#include "platform/Clock.h"
#include "platform/ImageCanvas.h"
#include "platform/Mail.h"
#include "platform/Pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

namespace {

// One sent message as the mail parser saw it. names and files are filled in the same loop, so
// names[i] and files[i] belong to the same attachment.
struct Sent {
    QString to, cc, subject, body;
    QStringList names;
    std::vector<QByteArray> files;
    // Tells a message without a copy line apart from one whose copy line is empty; both leave cc
    // empty.
    bool hasCc = false;
};

// Puts the form between two ends the test controls: the company data and SendText.txt going in,
// and a shell script in place of sendmail taking the message out. TMPDIR points into the test's
// folder, so the temporary files of a hand-over can be listed too.
class SendTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        setConfig({{"RAGIONE", "Ferramenta Rossi"},
                   {"RAGION2", "di Mario Rossi & C. s.n.c."},
                   {"EMAIL", "info@ferramentarossi.it"}});
        makeConfig();
        FSend = new TFSend;
        // "SendText.txt" as the shop keeps it: Windows-1252 with CR LF.
        writeAll(dir.file(QStringLiteral("SendText.txt")),
                 "Gentile Cliente,\r\nin allegato trasmettiamo quanto indicato in oggetto, cos\xEC come "
                 "concordato.\r\n"
                 "Cordiali saluti.\r\n");
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("mailbox")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("tmp")));
        const QString sendmail = dir.file(QStringLiteral("mailbox/sendmail"));
        // Keeps its arguments, the message, and what the temporary folder held during the hand-over.
        writeAll(sendmail, "#!/bin/sh\n"
                           "d=\"$(dirname \"$0\")\"\n"
                           "echo \"$@\" > \"$d/args\"\n"
                           "(cd \"$TMPDIR\" && find . -type f | sort) > \"$d/listing\"\n"
                           "cat > \"$d/message\"\n");
        // The script is started as a program, so the owner needs the execute bit. setPermissions
        // replaces the whole set, hence read and write are named as well.
        QFile::setPermissions(sendmail, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        plat::Mail::setDefaultCommand(sendmail);
        // Null when TMPDIR was not set at all, which TearDown tells apart from a set but empty
        // value.
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir.file(QStringLiteral("tmp")).toLocal8Bit());
    }
    // Undoes what outlives the fixture: the environment, the mail command and the static page
    // renderer. Tests give the renderer lambdas holding references to their own local pages, so
    // one left in place would point at dead objects in the next test.
    void TearDown() override
    {
        if (m_oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
        plat::Mail::setDefaultCommand({});
        TFSend::DisegnaPagine = nullptr;
        delete FSend;
        FSend = nullptr;
        StartupFixture::TearDown();
    }

    QString mailbox(const QString &name) const { return dir.file(QStringLiteral("mailbox/") + name); }
    // True once any send in the test has reached the script. Nothing deletes the message
    // afterwards, so it can prove that nothing was sent only while no earlier send in the same
    // test succeeded.
    bool sent() const { return QFile::exists(mailbox(QStringLiteral("message"))); }

    // Parses the latest message, since the script overwrites its file on each run. The checks in
    // here are EXPECT because a function returning a value cannot use ASSERT; when the parser
    // fails, the result simply comes back with empty fields.
    Sent readBack()
    {
        const peers::Result py = peers::readMail(mailbox(QStringLiteral("message")));
        EXPECT_EQ(py.exitCode, 0) << py.err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(py.out).object();
        // The parser's defects list must be empty, so a message it could read but found malformed
        // fails in every test that reads one back.
        EXPECT_TRUE(o[QStringLiteral("defects")].toArray().isEmpty()) << py.out.toStdString();
        Sent s;
        s.to = o[QStringLiteral("to")].toString();
        // The reader has to write an explicit null for "no copy": a key missing from the JSON
        // would be Undefined, which isNull() does not accept, and would count as a copy line.
        s.hasCc = !o[QStringLiteral("cc")].isNull();
        s.cc = o[QStringLiteral("cc")].toString();
        s.subject = o[QStringLiteral("subject")].toString();
        s.body = o[QStringLiteral("body")].toString();
        // Each entry is a pair, the file name and then the content in base64, which carries binary
        // attachments through JSON unchanged.
        for (const QJsonValue &f : o[QStringLiteral("files")].toArray()) {
            s.names << f.toArray()[0].toString();
            s.files.push_back(QByteArray::fromBase64(f.toArray()[1].toString().toLatin1()));
        }
        return s;
    }

    // A document of `pages` pages, each with its number written on it.
    static std::vector<QImage> drawPages(int pages)
    {
        std::vector<QImage> out;
        plat::ImageCanvas canvas;
        // Set before the first drawing call so that no finished page is missed. copy() makes a
        // deep copy, so the kept pictures do not depend on what the canvas does with its image
        // later.
        canvas.onPageFinished = [&out](const QImage &page, int) { out.push_back(page.copy()); };
        for (int p = 1; p <= pages; ++p) {
            // The canvas starts with page 1 open and finish() closes the last one, so three pages
            // take two newPage() calls.
            if (p > 1)
                canvas.newPage();
            canvas.setFontSize(40);
            // The text and its height both change with the page, so two pages swapped or sent
            // twice would show in the byte comparison.
            canvas.textOut(100, 100 * p, QStringLiteral("Pagina %1").arg(p));
            canvas.roundRect(0, 0, 776, 1150, 5, 5);
        }
        canvas.finish();
        return out;
    }

    QByteArray m_oldTmp;
};

} // namespace

// Runs the whole path from the menu button to the parsed message. The form is shown from inside
// click(), so the part of the user has to be played by a timer that fires while click() is still
// running.
TEST_F(SendTest, BackupArchiveReachesSendmailEndToEnd)
{
    // The fixed day decides two expected values: the archive name AR141226.QVK (day, month,
    // two-digit year) and the date 14/12/2026 in the subject.
    const plat::Clock::Fixed clock(QDateTime(QDate(2026, 12, 14), QTime(18, 30)));
    // The archives menu's "Invia" makes today's backup and hands it to the form.
    TFArchivio menu;
    const QString path = dir.file(QStringLiteral("archivio/AR141226.QVK"));
    TFSend::DisegnaPagine = [](int, const TFSend::PaginaPronta &) -> qint64 {
        ADD_FAILURE() << "a backup draws no pages";
        return 0;
    };

    dialogs.expectInformation(QStringLiteral("la posta è stata inviata!"));
    QString shownSender;
    QStringList shownAttach;
    // Acts once the form is on screen (activation passes the message queue before that).
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, FSend, [&] {
        if (!FSend->isVisible())
            return;
        // Stopped before anything is clicked, so the handler cannot start a second time if sending
        // lets events run.
        user.stop();
        shownSender = FSend->email->text();
        for (int i = 0; i < FSend->Attach->count(); ++i)
            shownAttach << FSend->Attach->item(i)->text();
        FSend->edest->setText(QStringLiteral("commercialista@studio.it"));
        FSend->ecc->setText(QStringLiteral("Mario Rossi <mario@ferramentarossi.it>"));
        FSend->BSend->click();
        EXPECT_TRUE(FSend->isVisible()); // the form stays open after sending
        FSend->btnclose->click();
    });
    // Must be started before the click below, which returns after the handler has closed the form.
    // An interval of 0 fires on each pass of the event loop, until the form is visible.
    user.start(0);
    menu.RxSpeedButton14->click();
    EXPECT_FALSE(FSend->isVisible());
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(FSend->Modo, 4);
    EXPECT_EQ(shownSender, QStringLiteral("info@ferramentarossi.it"));
    EXPECT_EQ(shownAttach, QStringList{path});

    ASSERT_TRUE(sent());
    // -t makes sendmail take the recipients from the message headers, so no address appears here;
    // -oi keeps a line holding a single dot from ending the message. The line break comes from the
    // script's echo.
    EXPECT_EQ(readAll(mailbox(QStringLiteral("args"))), QByteArray("-t -oi\n"));
    const Sent s = readBack();
    EXPECT_EQ(s.to, QStringLiteral("commercialista@studio.it"));
    EXPECT_EQ(s.cc, QStringLiteral("Mario Rossi <mario@ferramentarossi.it>"));
    EXPECT_EQ(s.subject, QStringLiteral("ARCHIVIO DEL 14/12/2026"));
    // Three parts joined: a line with one space where a document has its addressee, the lines of
    // SendText.txt, and the two company names from the configuration.
    EXPECT_EQ(s.body.toStdString(),
              " \nGentile Cliente,\nin allegato trasmettiamo quanto indicato in oggetto, così come "
              "concordato.\nCordiali saluti.\nFerramenta Rossi\ndi Mario Rossi & C. s.n.c.");
    ASSERT_EQ(s.names, QStringList{QStringLiteral("AR141226.QVK")});
    // The attachment must match the archive on disk byte for byte; unzip then confirms that the
    // .QVK file is a sound zip.
    EXPECT_EQ(s.files[0], readAll(path));
    EXPECT_EQ(peers::run(QStringLiteral("unzip"), {QStringLiteral("-tq"), path}).exitCode, 0);
}

TEST_F(SendTest, BlankRecipientDoesNothingAndBlankCopySendsNoCopy)
{
    ASSERT_TRUE(FSend->Prepara(4, QStringLiteral("   "), QStringLiteral("Prova"), {QStringLiteral(" ")}));
    ASSERT_TRUE(FSend->FormActivate());
    FSend->BSendClick();
    EXPECT_FALSE(sent());
    // A blank recipient is passed over silently: neither an error nor the "sent" message appears.
    EXPECT_TRUE(dialogs.shown().empty());

    FSend->edest->setText(QStringLiteral("cliente@esempio.it"));
    FSend->ecc->setText(QStringLiteral("    "));
    dialogs.expectInformation(QStringLiteral("inviata"));
    FSend->BSendClick();
    ASSERT_TRUE(sent());
    const Sent s = readBack();
    EXPECT_EQ(s.to, QStringLiteral("cliente@esempio.it"));
    // Four spaces in the copy field must leave the header out altogether, not produce an empty
    // one.
    EXPECT_FALSE(s.hasCc);
    EXPECT_TRUE(s.names.isEmpty());
}

TEST_F(SendTest, SubjectAndTextAreCutTo255Characters)
{
    ASSERT_TRUE(FSend->Prepara(4, QStringLiteral("cliente@esempio.it"), QString(), {}));
    ASSERT_TRUE(FSend->FormActivate());
    // Two different halves show which end is cut: the 255 characters kept are 150 "a" and the
    // first 105 "b".
    const QString text = QString(150, QLatin1Char('a')) + QString(150, QLatin1Char('b'));
    FSend->MessageText->setPlainText(text);
    FSend->MessageSubject->setText(QString(300, QLatin1Char('s')));
    dialogs.expectInformation();
    FSend->BSendClick();
    const Sent s = readBack();
    EXPECT_EQ(s.body, text.left(255));
    EXPECT_EQ(s.subject, QString(255, QLatin1Char('s')));

    // A line break counts as the two characters the old mail interface saw.
    FSend->MessageText->setPlainText(QString(250, QLatin1Char('a')) + QStringLiteral("\n") +
                                     QString(10, QLatin1Char('b')));
    dialogs.expectInformation();
    FSend->BSendClick();
    // 250 letters and 2 for the break make 252, which leaves room for 3 of the 10 "b".
    EXPECT_EQ(readBack().body, QString(250, QLatin1Char('a')) + QStringLiteral("\nbbb"));
}

TEST_F(SendTest, DocumentPagesGoAsMonochromeBitmapsFromAPrivateFolder)
{
    const std::vector<QImage> pages = drawPages(3);
    // Stands for the document printing code: it hands over the pages one by one and returns the
    // number 15, the one seen in the attachment names D15_1.bmp and O15_1.bmp.
    TFSend::DisegnaPagine = [&pages](int modo, const TFSend::PaginaPronta &pagina) -> qint64 {
        EXPECT_TRUE(modo == 0 || modo == 3);
        for (const QImage &p : pages)
            pagina(p);
        return 15;
    };
    dialogs.expectInformation(QStringLiteral("inviata"));
    ASSERT_TRUE(
        FSend->Prepara(0, QStringLiteral("cliente@esempio.it"),
                       TFSend::Oggetto(QStringLiteral("FATTURA"), QStringLiteral("15"), QDate(2026, 12, 14)),
                       {QStringLiteral("Spett.le Caffè Bianchi"), QStringLiteral(" ")}));
    ASSERT_TRUE(FSend->FormActivate());
    QStringList names;
    for (int i = 0; i < FSend->Attach->count(); ++i)
        names << FSend->Attach->item(i)->text();
    const QStringList expected{QStringLiteral("D15_1.bmp"), QStringLiteral("D15_2.bmp"),
                               QStringLiteral("D15_3.bmp")};
    EXPECT_EQ(names, expected);
    FSend->BSendClick();

    const Sent s = readBack();
    EXPECT_EQ(s.subject, QStringLiteral("FATTURA N. 15 DEL 14/12/2026"));
    EXPECT_TRUE(s.body.startsWith(QStringLiteral("Spett.le Caffè Bianchi\n \nGentile Cliente,")));
    ASSERT_EQ(s.names, expected);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(s.files[size_t(i)], plat::Pictures::monochromeBmp(pages[size_t(i)]));
        const QString copy = mailbox(QStringLiteral("copy.bmp"));
        writeAll(copy, s.files[size_t(i)]);
        // A reader independent of the program confirms the format: 776 by 1150 pixels, the size of
        // the frame drawn by drawPages(), at 1 bit per pixel.
        const peers::Result id = peers::run(QStringLiteral("identify"),
                                            {QStringLiteral("-format"), QStringLiteral("%w %h %z"), copy});
        EXPECT_EQ(id.out, QByteArray("776 1150 1"));
        EXPECT_TRUE(s.files[size_t(i)].startsWith("BM"));
    }

    // During the hand-over the pages were in a folder of their own under the temporary folder;
    // afterwards nothing is left there or in the program folder.
    const QList<QByteArray> listing = readAll(mailbox(QStringLiteral("listing"))).trimmed().split('\n');
    ASSERT_EQ(listing.size(), 3);
    // The script sorts its listing, so page 1 comes first. The folder name has a part that changes
    // from run to run, so just its start and end are compared.
    EXPECT_TRUE(listing[0].startsWith("./zest-mail-") && listing[0].endsWith("/D15_1.bmp"))
        << listing[0].toStdString();
    EXPECT_TRUE(
        QDir(dir.file(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.bmp")}, QDir::Files).isEmpty());

    // A purchase order's pages are named with "O"; the same pages can be sent again.
    FSend->Modo = 3;
    // Activating again rebuilds the list: the count below is 3, not 6, and the names take the new
    // mode's letter.
    ASSERT_TRUE(FSend->FormActivate());
    ASSERT_EQ(FSend->Attach->count(), 3);
    EXPECT_EQ(FSend->Attach->item(0)->text(), QStringLiteral("O15_1.bmp"));
    dialogs.expectInformation();
    FSend->BSendClick();
    // Sends again without a new activation, so the pages must still be available after the first
    // send.
    dialogs.expectInformation();
    FSend->BSendClick();
    EXPECT_EQ(readBack().names.size(), 3);
}

TEST_F(SendTest, PagesThatCannotAllBeDrawnAreNotSent)
{
    ASSERT_TRUE(FSend->Prepara(0, QStringLiteral("cliente@esempio.it"), QStringLiteral("FATTURA"), {}));
    // No page renderer yet.
    dialogs.expectError(QStringLiteral("pagine del documento"));
    EXPECT_FALSE(FSend->FormActivate());

    const std::vector<QImage> pages = drawPages(2);
    TFSend::DisegnaPagine = [&pages](int, const TFSend::PaginaPronta &pagina) -> qint64 {
        // One page gets through before the failure. It must not stay in the list, or an incomplete
        // document could be sent.
        pagina(pages[0]);
        throw std::runtime_error("riga illeggibile");
    };
    dialogs.expectError(QStringLiteral("riga illeggibile"));
    EXPECT_FALSE(FSend->FormActivate());
    EXPECT_EQ(FSend->Attach->count(), 0);
    // exec() activates the form once more, so the same error is due a second time; the form then
    // rejects itself with nobody there to close it.
    dialogs.expectError(QStringLiteral("riga illeggibile"));
    EXPECT_EQ(FSend->exec(), QDialog::Rejected);
    EXPECT_FALSE(FSend->isVisible());
    EXPECT_FALSE(sent());
}

TEST_F(SendTest, RefusalOfTheMailCommandIsShownAndTheCursorComesBack)
{
    const QString sendmail = mailbox(QStringLiteral("sendmail"));
    // Reads the whole message before failing, so the form meets the refusal itself and not a
    // broken pipe. The text on stderr is what the user must see.
    writeAll(sendmail, "#!/bin/sh\ncat > /dev/null\necho 'relay non raggiungibile' >&2\nexit 75\n");
    QFile::setPermissions(sendmail, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(FSend->Prepara(4, QStringLiteral("cliente@esempio.it"), QStringLiteral("Prova"), {}));
    ASSERT_TRUE(FSend->FormActivate());
    dialogs.expectError(QStringLiteral("relay non raggiungibile"));
    FSend->BSendClick();
    // Null means that no override cursor is left on the application's stack after the failed send.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Two addresses in the recipient are refused before anything is sent.
    writeAll(sendmail, "#!/bin/sh\ncat > \"$(dirname \"$0\")/message\"\n");
    FSend->edest->setText(QStringLiteral("a@b.it\r\nBcc: spia@altrove.it"));
    dialogs.expectError(QStringLiteral("indirizzo"));
    FSend->BSendClick();
    // Speaks for this attempt alone: the refusing script threw its input away, while the one now
    // in place would have written the message file.
    EXPECT_FALSE(sent());
}

TEST_F(SendTest, MissingSendTextStopsTheCaller)
{
    QFile::remove(dir.file(QStringLiteral("SendText.txt")));
    dialogs.expectError(QStringLiteral("SendText.txt"));
    // The archive named here was never made in this test, yet the error expected is about
    // SendText.txt, and the caller gets false without the form being shown.
    EXPECT_FALSE(FSend->InviaArchivio(dir.file(QStringLiteral("archivio/AR141226.QVK"))));
    EXPECT_FALSE(FSend->isVisible());
}
