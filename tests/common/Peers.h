#pragma once

// Independent programs the tests check our files against.

#include <QString>
#include <QStringList>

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

} // namespace peers
