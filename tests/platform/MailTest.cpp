// Mail handed to a capturing sendmail and read back with Python's email package.
#include "platform/Mail.h"

#include "FileBytes.h"
#include "MailPeer.h"
#include "Peers.h"
#include "TempFolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A sendmail that keeps its arguments and the message it was given.
QString fakeSendmail(const TempFolder &dir)
{
    // The script finds its own folder through $0, so args and message land beside it in the test's
    // temporary folder, where the tests read them back.
    const QString path = dir.file(QStringLiteral("sendmail"));
    writeAll(path, "#!/bin/sh\n"
                   "echo \"$@\" > \"$(dirname \"$0\")/args\"\n"
                   "cat > \"$(dirname \"$0\")/message\"\n");
    // Without the execute bit the command counts as unavailable, as the not-executable case
    // further down shows.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

TEST(Mail, MessageReachesSendmailAndReadsBackUnchanged)
{
    TempFolder dir;
    const QString command = fakeSendmail(dir);
    QByteArray page;
    // 3000 bytes run through the 256 byte values eleven times (2816 bytes) and then 0 to 183 once
    // more, so NUL, CR, LF and bytes above 127 all have to survive the encoding.
    for (int i = 0; i < 3000; ++i)
        page += static_cast<char>(i % 256);
    writeAll(dir.file(QStringLiteral("D2026100012_1.bmp")), page);
    // The text is 23 bytes long, so the length 24 takes in the literal's closing NUL. The
    // comparison further down uses the same length, and the two must change together.
    writeAll(dir.file(QStringLiteral("Città €.QVK")), QByteArray("PK\x03\x04 archive bytes\r\n.\r\n", 24));

    plat::Mail::Message m;
    m.to = QStringLiteral("cliente@esempio.it");
    // The blanks around the address are deliberate: the header read back is expected without them.
    m.cc = QStringLiteral("  Ufficio Vendite <ufficio@negozio.it>  ");
    m.subject = QStringLiteral("FATTURA N. 12 DEL 14/12/2026 – consegna a Città, più € di quanto previsto l'anno scorso");
    // Each line is a case an encoder can spoil: a line of one blank, trailing blanks, a lone dot,
    // a leading "From ", a literal equals sign and a tab, a line too long to send whole, and an
    // end without a line break.
    const QString body = QStringLiteral("Spett.le Caffè Città S.r.l.\n \n"
                                        "Alleghiamo alla presente il documento in oggetto.   \n"
                                        ".\n"
                                        "From the shop: = segno di uguale, tabulazione\tfine\n"
                                        "Una riga molto lunga che supera i settantasei caratteri e deve essere spezzata "
                                        "in più righe dal codice quoted-printable senza perdere nulla: àèéìòù €€€.\n"
                                        "Con l'occasione, porgiamo distinti saluti.");
    m.body = body;
    m.attachments = {dir.file(QStringLiteral("D2026100012_1.bmp")), dir.file(QStringLiteral("Città €.QVK"))};

    plat::Mail mail(command);
    ASSERT_TRUE(mail.available());
    const plat::Mail::Result r = mail.send(m);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // With -t sendmail takes the recipients from the headers, and with -oi a line holding only a
    // dot does not end the message. The line break comes from echo.
    EXPECT_EQ(readAll(dir.file(QStringLiteral("args"))), QByteArray("-t -oi\n"));

    const peers::Result py = peers::readMail(dir.file(QStringLiteral("message")));
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(py.out).object();
    EXPECT_EQ(o[QStringLiteral("to")].toString(), QStringLiteral("cliente@esempio.it"));
    EXPECT_EQ(o[QStringLiteral("cc")].toString(), QStringLiteral("Ufficio Vendite <ufficio@negozio.it>"));
    EXPECT_EQ(o[QStringLiteral("subject")].toString(), m.subject);
    // A key absent from the object would be undefined, not null, so this passes only if the reader
    // reports bcc explicitly as null.
    EXPECT_TRUE(o[QStringLiteral("bcc")].isNull());
    EXPECT_EQ(o[QStringLiteral("body")].toString().toStdString(), body.toStdString());
    const QJsonArray files = o[QStringLiteral("files")].toArray();
    ASSERT_EQ(files.size(), 2);
    // Each entry is a pair of file name and content, the content in base64 because JSON strings
    // cannot carry raw bytes.
    EXPECT_EQ(files[0].toArray()[0].toString(), QStringLiteral("D2026100012_1.bmp"));
    EXPECT_EQ(QByteArray::fromBase64(files[0].toArray()[1].toString().toLatin1()), page);
    EXPECT_EQ(files[1].toArray()[0].toString(), QStringLiteral("Città €.QVK"));
    EXPECT_EQ(QByteArray::fromBase64(files[1].toArray()[1].toString().toLatin1()),
              QByteArray("PK\x03\x04 archive bytes\r\n.\r\n", 24));
    EXPECT_TRUE(o[QStringLiteral("defects")].toArray().isEmpty()) << py.out.toStdString();

    // Every line of what went to sendmail stays within the 78 characters mail readers expect.
    for (const QByteArray &line : readAll(dir.file(QStringLiteral("message"))).split('\n'))
        EXPECT_LE(line.size(), 78) << line.toStdString();
}

TEST(Mail, MoreThanOneAddressOrALineBreakIsRefused)
{
    TempFolder dir;
    plat::Mail mail(fakeSendmail(dir));
    // Three kinds of line break, two separators, no @ at all, two of them, and text after a
    // bracketed address. Each is tried as recipient and as copy, sixteen sends in all.
    const char *const bad[] = {"a@b.it\r\nBcc: x@y.it", "a@b.it\nBcc: x@y.it", "a@b.it, c@d.it", "a@b.it;c@d.it",
                               "a@b.it\rBcc: x@y.it", "nessuno", "a@b@c.it", "<a@b.it> x@y.it"};
    for (const char *address : bad) {
        for (bool asCopy : {false, true}) {
            SCOPED_TRACE(std::string(address) + (asCopy ? " (copy)" : " (recipient)"));
            plat::Mail::Message m;
            m.to = asCopy ? QStringLiteral("cliente@esempio.it") : QString::fromUtf8(address);
            m.cc = asCopy ? QString::fromUtf8(address) : QString();
            m.subject = QStringLiteral("Prova\r\nBcc: z@y.it");
            const plat::Mail::Result r = mail.send(m);
            EXPECT_FALSE(r.ok);
            EXPECT_FALSE(r.error.isEmpty());
            // The folder is shared by all the rounds, so one message that got through would fail
            // the later ones as well.
            EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("message"))));
        }
    }

    // A line break in the subject cannot start a header of its own.
    plat::Mail::Message m;
    m.to = QStringLiteral("cliente@esempio.it");
    m.cc = QStringLiteral("   ");
    m.subject = QStringLiteral("Prova\r\nBcc: z@y.it");
    QString error;
    // compose builds the text without running the command, and the same subject passes here, so a
    // broken subject alone is no ground for refusal.
    const QByteArray text = plat::Mail::compose(m, &error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();
    // CR and LF each become one blank, hence the two blanks before "Bcc:", which stays part of the
    // subject.
    EXPECT_TRUE(text.contains("\nSubject: Prova  Bcc: z@y.it\n"));
    EXPECT_FALSE(text.contains("\nBcc:"));
    // A copy address of blanks alone counts as none and gives no header.
    EXPECT_FALSE(text.contains("\nCc:"));
}

TEST(Mail, WithoutTheCommandMailIsUnavailable)
{
    TempFolder dir;
    plat::Mail mail(dir.file(QStringLiteral("no-sendmail")));
    EXPECT_FALSE(mail.available());
    plat::Mail::Message m;
    m.to = QStringLiteral("cliente@esempio.it");
    const plat::Mail::Result r = mail.send(m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("no-sendmail")));

    writeAll(dir.file(QStringLiteral("not-executable")), "#!/bin/sh\n");
    EXPECT_FALSE(plat::Mail(dir.file(QStringLiteral("not-executable"))).available());

    // The default command is shared by the whole process, and a Mail built without arguments uses
    // it.
    plat::Mail::setDefaultCommand(fakeSendmail(dir));
    EXPECT_TRUE(plat::Mail().available());
    // Cleared again so that later tests do not pick up this folder's script.
    plat::Mail::setDefaultCommand({});
}

TEST(Mail, SendmailRefusalIsReported)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("sendmail"));
    // The script reads its input to the end before failing, so the sender can finish writing and
    // the refusal comes from the exit status and the error output.
    writeAll(path, "#!/bin/sh\ncat > /dev/null\necho 'recipient rejected' >&2\nexit 75\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    plat::Mail::Message m;
    m.to = QStringLiteral("cliente@esempio.it");
    // The attachment does not exist, so the first send must fail naming it; with the list cleared,
    // the second gets as far as the script.
    m.attachments = {dir.file(QStringLiteral("missing.bmp"))};
    plat::Mail mail(path);
    plat::Mail::Result r = mail.send(m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("missing.bmp")));
    m.attachments.clear();
    r = mail.send(m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("recipient rejected"))) << r.error.toStdString();
}

// A sendmail that an MTA put somewhere on the PATH (not /usr/sbin or /usr/lib) is found and used.
TEST(Mail, SendmailIsFoundOnThePath)
{
    TempFolder dir;
    const QString sendmail = fakeSendmail(dir);
    const QByteArray oldPath = qgetenv("PATH");
    QString folder = dir.path();
    folder.chop(1);
    // The folder goes first to win over an installed sendmail, and the old value stays because the
    // script itself needs dirname and cat.
    qputenv("PATH", QFile::encodeName(folder) + ':' + oldPath);
    // An empty default makes the lookup search again, so it must follow the change of PATH.
    plat::Mail::setDefaultCommand({});
    const QString found = plat::Mail::defaultCommand();
    plat::Mail mail;
    plat::Mail::Message m;
    m.to = QStringLiteral("cliente@esempio.it");
    m.subject = QStringLiteral("Prova");
    const plat::Mail::Result r = mail.send(m);
    // PATH is restored before the checks, since a failing ASSERT leaves the test at once.
    qputenv("PATH", oldPath);
    EXPECT_EQ(found, sendmail);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("message"))));
}
