// The sales editor's documents by mail: mailed to a capturing stand-in for sendmail read back with
// Python's email parser, the attached pages read by an independent text recognizer.

#include "MailPeer.h"
#include "Peers.h"
#include "StampaDocumentoFixture.h"
#include "foundation/shared/Routines.h"
#include "platform/Pictures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

namespace {

// What an independent reader makes of a page image: Tesseract with its Italian data, on the page
// enlarged three times as a person would zoom in (one thread, so that the reading is repeatable).
QString leggiPagina(const QString &bmp)
{
    const QString grande = bmp + QStringLiteral(".png");
    const peers::Result ingrandita = peers::run(
        QStringLiteral("convert"), {bmp, QStringLiteral("-resize"), QStringLiteral("300%"), grande});
    if (ingrandita.exitCode != 0)
        return {};
    qputenv("OMP_THREAD_LIMIT", "1");
    const peers::Result letto = peers::run(
        QStringLiteral("tesseract"), {grande, QStringLiteral("stdout"), QStringLiteral("-l"),
                                      QStringLiteral("ita"), QStringLiteral("--psm"), QStringLiteral("6")});
    qunsetenv("OMP_THREAD_LIMIT");
    EXPECT_EQ(letto.exitCode, 0) << letto.err.toStdString();
    return QString::fromUtf8(letto.out);
}

} // namespace

TEST_F(StampaDocumentoTest, InvoiceMailedFromTheEditorCarriesItsPagesAsMonochromeBitmaps)
{
    FSend = new TFSend;
    FPaint = new TFPaint;
    ASSERT_NO_FATAL_FAILURE(sendmailCheTrattiene(dir, "In allegato il documento.\r\n"));

    documento(0, 60);
    std::vector<QByteArray> attese;
    // The pages as the preview draws them for mail, while the document is still open.
    const InvioDalModulo invio([&] {
        for (const QImage &pagina : pagineDisegnate(true))
            attese.push_back(plat::Pictures::monochromeBmp(pagina));
    });
    const QStringList &allegati = invio.allegati;
    dialogs.expectInformation(QStringLiteral("la posta è stata inviata!"));
    page->BInviaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(page->isHidden()); // saved when the form returned
    EXPECT_EQ(allegati, (QStringList{QStringLiteral("D1_1.bmp"), QStringLiteral("D1_2.bmp"),
                                     QStringLiteral("D1_3.bmp")}));
    ASSERT_EQ(attese.size(), 3u);
    // Nothing left in the program folder.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.bmp")}, QDir::Files).isEmpty());

    const peers::Result py = peers::readMail(dir.file(QStringLiteral("mailbox/message")));
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(py.out).object();
    EXPECT_EQ(o["to"].toString(), QStringLiteral("acquisti@rossimario.it"));
    EXPECT_EQ(o["subject"].toString(), QStringLiteral("FATTURA IMMEDIATA N. 1 DEL 10/03/2026"));
    EXPECT_EQ(
        o["body"].toString().toStdString(),
        "Spett.le ROSSI MARIO\n \nIn allegato il documento.\nFerramenta Rossi\ndi Mario Rossi & C. s.n.c.");
    const QJsonArray files = o["files"].toArray();
    ASSERT_EQ(files.size(), 3);
    QStringList letti;
    for (int i = 0; i < 3; ++i) {
        const QString nome = files[i].toArray()[0].toString();
        const QByteArray bytes = QByteArray::fromBase64(files[i].toArray()[1].toString().toLatin1());
        EXPECT_EQ(nome, QStringLiteral("D1_%1.bmp").arg(i + 1));
        EXPECT_TRUE(bytes == attese[size_t(i)]) << nome.toStdString();
        const QString copia = dir.file(nome);
        writeAll(copia, bytes);
        const peers::Result id = peers::run(
            QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h %z"), copia});
        EXPECT_EQ(QString::fromUtf8(id.out).trimmed(), QStringLiteral("BMP3 776 1150 1"))
            << id.err.toStdString();
        letti << leggiPagina(copia);
    }

    // The recipient reads the figures as the preview shows them: decimal commas stay commas and
    // small captions keep their letters. Each line's price is 1,50 times its number.
    const QString prima = letti.value(0);
    for (int riga = 1; riga <= 10; ++riga) {
        const QString prezzo = FormatNumero(1.5 * riga, 2, false);
        EXPECT_TRUE(prima.contains(
            QRegularExpression(QStringLiteral("(^|\\s)%1(\\s|$)").arg(QRegularExpression::escape(prezzo)))))
            << prezzo.toStdString() << "\n"
            << prima.toStdString();
    }
    EXPECT_FALSE(prima.contains(QRegularExpression(QStringLiteral("(^|\\s)\\d+\\.\\d\\d(\\s|$)"))))
        << prima.toStdString();
    const QString ultima = letti.value(2);
    for (const char *didascalia : {"IMPONIBILE", "IMPOSTA"})
        EXPECT_TRUE(ultima.contains(QLatin1String(didascalia))) << didascalia << "\n" << ultima.toStdString();
}
