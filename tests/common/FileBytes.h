#pragma once

// A whole file's bytes, written or read in one go.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <map>

#include <gtest/gtest.h>

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// `text` as UTF-16 with its byte-order mark, as editors on other systems save it.
inline QByteArray utf16ConMarca(const QString &text, bool littleEndian)
{
    QByteArray b = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (const QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        b.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return b;
}

// Empty when the file cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes of the files of a folder, by name.
using Snapshot = std::map<QString, QByteArray>;

// Which files differ, rather than their bytes.
inline ::testing::AssertionResult same(const Snapshot &a, const Snapshot &b)
{
    QStringList differ;
    for (const auto &[name, bytes] : a)
        if (!b.count(name) || b.at(name) != bytes)
            differ << name;
    for (const auto &[name, bytes] : b)
        if (!a.count(name))
            differ << name;
    if (differ.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "files differ: " << differ.join(QLatin1Char(' ')).toStdString();
}
