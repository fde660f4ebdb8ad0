#pragma once

// Independent programs the tests check our files against.

#include <QString>
#include <QStringList>

#include <map>

namespace peers {

struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Debian's Python, where python3-dbfread, python3-dbf and python3-stdnum live.
Result python(const QString &script, const QStringList &args = {}, const QByteArray &input = {});
// Any program; fails the calling test when it cannot start.
Result run(const QString &program, const QStringList &args, const QByteArray &input = {});
// The "key value" lines a checker prints after its first line ("OK"), as numbers: a document's
// number and what it holds.
std::map<int, int> NumberPairs(const QByteArray &out);

} // namespace peers
