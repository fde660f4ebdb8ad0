/*
 * Turns a message into MIME text and pipes it to an external command. Sending first checks that
 * the command can run, then composes the whole text, and starts a process only when composing
 * succeeded. Composing checks the addresses before it reads attachments and stops at the first
 * refusal. The helpers reduce headers and body to ASCII lines ending in a bare "\n". The one piece
 * of shared state, the default command, sits behind a mutex and is read when a Mail is built
 * without a command.
 */
#include "Mail.h"

#include "Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <mutex>

namespace plat {

namespace {

std::mutex g_lock;
QString g_command;

// Directories usually carry the execute bit too, so isFile() is needed beside isExecutable().
bool runnable(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isFile() && fi.isExecutable();
}

bool isPrintableAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Header words: one or more RFC 2047 encoded words, folded, each at most 75 characters.
QByteArray encodedWords(const QString &text)
{
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // A newline plus a space continues the header. Decoders drop the white space between
        // neighbouring encoded words, so the fold adds no blank to the text.
        if (!out.isEmpty())
            out += "\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one unit: each encoded word must decode on its own, and
        // half a pair has no UTF-8 form.
        qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray one = text.mid(i, n).toUtf8();
        if (chunk.size() + one.size() > 39) // 39 bytes -> 52 base64 characters, a line within 78
            flush();
        chunk += one;
        i += n - 1;
    }
    flush();
    return out;
}

QByteArray headerText(const QString &text)
{
    QString clean = text;
    for (QChar &c : clean)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' '); // a line break must never start a header of its own
    // ASCII text above 900 characters is encoded as well, because only encodedWords() folds; the
    // plain form stays on one line.
    if (isPrintableAscii(clean) && clean.size() <= 900)
        return clean.toLatin1();
    return encodedWords(clean);
}

// One address on one line, checked; its header form in `header`.
bool address(const QString &typed, const QString &which, QByteArray &header, QString &error)
{
    const QString a = typed.trimmed();
    for (QChar c : a) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char(',') || c == QLatin1Char(';')) {
            error = QStringLiteral("%1 deve essere un solo indirizzo e-mail (senza virgole, punti e virgola o a capo).")
                        .arg(which);
            return false;
        }
    }
    static const QRegularExpression bare(QStringLiteral("^[!-~]+@[!-~]+$"));
    static const QRegularExpression named(QStringLiteral("^(.*)<([^<>]*)>$"));
    QString name;
    QString addr = a;
    const QRegularExpressionMatch m = named.match(a);
    if (m.hasMatch()) {
        name = m.captured(1).trimmed();
        addr = m.captured(2).trimmed();
    }
    // The pattern `bare` accepts every visible ASCII character, including a second @, brackets and
    // quotes, so these are ruled out separately. What passes is pure ASCII, and toLatin1() below
    // loses nothing.
    if (!bare.match(addr).hasMatch() || addr.count(QLatin1Char('@')) != 1 || addr.contains(QLatin1Char('<')) ||
        addr.contains(QLatin1Char('>')) || addr.contains(QLatin1Char('"'))) {
        error = QStringLiteral("Indirizzo e-mail non valido: %1").arg(a);
        return false;
    }
    if (name.isEmpty()) {
        header = addr.toLatin1();
        return true;
    }
    // Inside quotes a quote or backslash would need escaping; names holding one take the encoded
    // form instead.
    if (isPrintableAscii(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\')))
        header = '"' + name.toLatin1() + "\" <" + addr.toLatin1() + '>';
    else
        header = encodedWords(name) + " <" + addr.toLatin1() + '>';
    return true;
}

QByteArray quotedPrintable(const QString &text)
{
    QString t = text;
    // The pair must go first, otherwise "\r\n" would become two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QList<QByteArray> lines = t.toUtf8().split('\n');
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (qsizetype li = 0; li < lines.size(); ++li) {
        const QByteArray &line = lines[li];
        QByteArray encoded;
        int width = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto b = static_cast<unsigned char>(line[i]);
            // A blank at the end of a line may be stripped on the way, so there it is written as
            // =20 or =09; elsewhere it stays as it is.
            const bool last = i + 1 == line.size();
            QByteArray piece;
            if ((b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !last))
                piece = QByteArray(1, static_cast<char>(b));
            else
                piece = QByteArray("=") + hex[b >> 4] + hex[b & 15];
            // Lines at most 76 characters, the soft break '=' included.
            if (width + piece.size() > (last ? 76 : 75)) {
                // An escape is never split, as its whole length is tested first. At width 73 a
                // three-character piece reaches 76: it fits as the last of the line, but otherwise
                // the break comes before it, leaving room for the '='.
                encoded += "=\n";
                width = 0;
            }
            encoded += piece;
            width += static_cast<int>(piece.size());
        }
        out += encoded;
        // Breaks go only between lines, so the text gains no final newline here.
        if (li + 1 < lines.size())
            out += '\n';
    }
    return out;
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + '\n';
    return out;
}

// name="..." or, for names that need it, name*=UTF-8''... (RFC 2231).
QByteArray fileParameter(const char *param, const QString &name)
{
    // A name such as "è.pdf" becomes name*=UTF-8''%C3%A8.pdf. Control characters are
    // percent-encoded too, so a file name cannot break the header line.
    if (isPrintableAscii(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\')))
        return QByteArray(param) + "=\"" + name.toLatin1() + '"';
    return QByteArray(param) + "*=UTF-8''" + name.toUtf8().toPercentEncoding();
}

} // namespace

Mail::Mail(QString command) : m_command(command.isEmpty() ? defaultCommand() : std::move(command)) {}

QString Mail::defaultCommand()
{
    {
        // The inner block releases the lock before the file system is searched.
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_command.isEmpty())
            return g_command;
    }
    // An MTA installed for the user may put its sendmail anywhere on the PATH; the usual system
    // places are tried after it, as they are often not on an ordinary user's PATH.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("sendmail"));
    if (!onPath.isEmpty() && runnable(onPath))
        return onPath;
    const QString candidates[] = {QStringLiteral("/usr/sbin/sendmail"), QStringLiteral("/usr/lib/sendmail")};
    for (const QString &c : candidates)
        if (runnable(c))
            return c;
    // Even a path that cannot run is returned, so that send() has a command to name in its error.
    return candidates[0];
}

void Mail::setDefaultCommand(const QString &command)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_command = command;
}

bool Mail::available() const
{
    return runnable(m_command);
}

QByteArray Mail::compose(const Message &message, QString *error)
{
    QString why;
    // An empty result is the sign of refusal; a composed message always has its fixed headers and
    // so is never empty.
    auto refuse = [&](const QString &e) {
        if (error)
            *error = e;
        return QByteArray();
    };
    if (message.to.trimmed().isEmpty())
        return refuse(QStringLiteral("Manca l'indirizzo del destinatario."));
    QByteArray to;
    if (!address(message.to, QStringLiteral("Il destinatario"), to, why))
        return refuse(why);
    QByteArray cc;
    if (!message.cc.trimmed().isEmpty() && !address(message.cc, QStringLiteral("La copia (CC)"), cc, why))
        return refuse(why);

    QByteArray parts;
    // "=_" cannot occur in the encoded contents: quoted-printable follows '=' with a hex digit or
    // a newline, and base64 has '=' only as final padding.
    const QByteArray boundary = "=_zest_" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    parts += "--" + boundary + "\n";
    parts += "Content-Type: text/plain; charset=UTF-8\n";
    parts += "Content-Transfer-Encoding: quoted-printable\n\n";
    // The newline before a boundary belongs to the boundary, so the reader does not see it as part
    // of the body.
    parts += quotedPrintable(message.body) + "\n";

    const QMimeDatabase mimes;
    for (const QString &path : message.attachments) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return refuse(QStringLiteral("Allegato non leggibile: %1").arg(path));
        const QByteArray data = f.readAll();
        const QString name = QFileInfo(path).fileName();
        // The type comes from the extension alone, as only the bare name is passed.
        const QString type = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
        parts += "--" + boundary + "\n";
        parts += "Content-Type: " + type.toLatin1() + ";\n " + fileParameter("name", name) + "\n";
        parts += "Content-Transfer-Encoding: base64\n";
        parts += "Content-Disposition: attachment;\n " + fileParameter("filename", name) + "\n\n";
        parts += base64Lines(data);
    }
    parts += "--" + boundary + "--\n";

    QByteArray out;
    out += "To: " + to + "\n";
    if (!cc.isEmpty())
        out += "Cc: " + cc + "\n";
    out += "Subject: " + headerText(message.subject) + "\n";
    out += "Date: " + Clock::now().toString(Qt::RFC2822Date).toLatin1() + "\n";
    out += "MIME-Version: 1.0\n";
    out += "Content-Type: multipart/mixed;\n boundary=\"" + boundary + "\"\n\n";
    out += "This is a multi-part message in MIME format.\n\n";
    out += parts;
    return out;
}

Mail::Result Mail::send(const Message &message) const
{
    Result r;
    if (!available()) {
        r.error = QStringLiteral("Servizio di posta non disponibile: manca il comando %1.").arg(m_command);
        return r;
    }
    const QByteArray text = compose(message, &r.error);
    if (text.isEmpty())
        return r;

    QProcess p;
    // No shell is involved. -t takes the recipients from the To and Cc headers, and -oi keeps a
    // line with a single dot from ending the message.
    p.start(m_command, {QStringLiteral("-t"), QStringLiteral("-oi")});
    if (!p.waitForStarted(10000)) {
        r.error = QStringLiteral("Invio della posta non riuscito: impossibile avviare il comando %1.")
                      .arg(m_command);
        return r;
    }
    p.write(text);
    // The command reads its input to the end; without this close it would go on waiting for more.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        // Gives the killed process up to five seconds to end before `p` is destroyed.
        p.waitForFinished(5000);
        r.error = QStringLiteral("Invio della posta non riuscito: il comando %1 non ha risposto.").arg(m_command);
        return r;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString detail = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().left(500);
        r.error = QStringLiteral("Invio della posta non riuscito (codice %1).").arg(p.exitCode()) +
                  (detail.isEmpty() ? QString() : QStringLiteral("\r") + detail);
        return r;
    }
    // Success means that the command exited with code 0, not that the message was delivered.
    r.ok = true;
    return r;
}

} // namespace plat
