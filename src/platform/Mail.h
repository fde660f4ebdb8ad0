#pragma once

// Mail through the system's sendmail command: a MIME message (one recipient, at most one copy,
// subject, UTF-8 text, attachments) piped to `sendmail -t -oi`. The program finds mail available
// when that command exists and can be run.
//
// Recipient and copy are outside input that ends up in the message headers: each must be one
// address on one line, so a comma, a semicolon or a line break is refused with a message.

#include <QString>
#include <QStringList>

namespace plat {

class Mail {
public:
    struct Message {
        QString to;              // one address ("a@b.it" or "Nome <a@b.it>")
        QString cc;              // one address, or blank for no copy
        QString subject;
        QString body;            // lines may end with "\r\n", "\r" or "\n"
        QStringList attachments; // files, sent under their own names
    };

    struct Result {
        bool ok = false;
        QString error; // Italian, for the user, when !ok
        explicit operator bool() const { return ok; }
    };

    // An empty command means defaultCommand().
    explicit Mail(QString command = {});

    // The command set with setDefaultCommand, else the first `sendmail` on the PATH, else the
    // first of /usr/sbin/sendmail and /usr/lib/sendmail that can be run (the first when none can).
    static QString defaultCommand();
    // For tests and installations with sendmail elsewhere; empty goes back to the search.
    static void setDefaultCommand(const QString &command);

    const QString &command() const { return m_command; }
    bool available() const;
    Result send(const Message &message) const;

    // The text handed to sendmail; empty, with `error` set, when the message is refused.
    static QByteArray compose(const Message &message, QString *error);

private:
    QString m_command;
};

} // namespace plat
