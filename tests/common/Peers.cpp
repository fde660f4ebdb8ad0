/*
 * Runs outside programs for the tests and collects what they print. The mail and Python helpers
 * both end in one blocking process call that feeds the input, waits and gathers the exit code and
 * both outputs. Checkers' lines can then be turned into a number map.
 */
#include "Peers.h"
#include "MailPeer.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace peers {

Result run(const QString &program, const QStringList &args, const QByteArray &input)
{
    Result r;
    QProcess p;
    p.start(program, args);
    // The failure is recorded without stopping the test, so the caller goes on with exit code -1
    // and empty outputs.
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return r;
    }
    if (!input.isEmpty())
        p.write(input);
    // Sends end of input even when nothing was written; a child reading to the end would otherwise
    // keep waiting.
    p.closeWriteChannel();
    p.waitForFinished(300000);
    // A crash gives -1, the same as a program that never started.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

Result python(const QString &script, const QStringList &args, const QByteArray &input)
{
    return run(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args, input);
}

Result readMail(const QString &file)
{
    return python(QStringLiteral(R"(
import sys, json, base64, email
from email import policy
m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=policy.default)
print(json.dumps({
    'to': str(m['To']), 'cc': m['Cc'] and str(m['Cc']), 'bcc': m['Bcc'] and str(m['Bcc']),
    'subject': str(m['Subject']),
    'body': m.get_body(('plain',)).get_content(),
    'files': [[a.get_filename(), base64.b64encode(a.get_content()).decode()] for a in m.iter_attachments()],
    'defects': [str(d) for p in m.walk() for d in p.defects],
}))
)"),
                  {file});
}

std::map<int, int> NumberPairs(const QByteArray &out)
{
    std::map<int, int> pairs;
    // The final newline leaves an empty piece, which the two-word check drops: "OK\n12 3\n" gives
    // {12: 3}. A repeated key keeps its last value.
    for (const QByteArray &l : out.split('\n').mid(1)) {
        const QList<QByteArray> w = l.split(' ');
        if (w.size() == 2)
            pairs[w[0].toInt()] = w[1].toInt();
    }
    return pairs;
}

} // namespace peers
