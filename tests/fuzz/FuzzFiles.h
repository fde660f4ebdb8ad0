#pragma once

// What the fuzz targets share: a scratch folder of their own, files written from the input (a
// .DBF, optionally followed by the marker below and its .DBT), and a reader of input bytes.

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace fuzz {

inline const QByteArray kMemoMarker("\n--DBT--\n");

// Removed when the run ends normally (a crash leaves it for a look).
inline QString makeScratch()
{
    char tmpl[] = "/tmp/zest-fuzz-XXXXXX";
    if (!mkdtemp(tmpl))
        std::abort();
    static QString folder;
    folder = QString::fromLocal8Bit(tmpl);
    std::atexit([] { QDir(folder).removeRecursively(); });
    return folder;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// `input` as `folder`/`name`.DBF and, after the marker, `name`.DBT (removed when there is none).
inline void writeTable(const QString &folder, const QString &name, const QByteArray &input)
{
    const qsizetype cut = input.indexOf(kMemoMarker);
    QFile::remove(folder + QLatin1Char('/') + name + QStringLiteral(".DBT"));
    writeFile(folder + QLatin1Char('/') + name + QStringLiteral(".DBF"), cut < 0 ? input : input.left(cut));
    if (cut >= 0)
        writeFile(folder + QLatin1Char('/') + name + QStringLiteral(".DBT"),
                  input.mid(cut + kMemoMarker.size()));
}

// The table file and its memo file as one seed.
inline QByteArray tableSeed(const QString &dbfPath, const QString &memoPath)
{
    QByteArray seed = readFile(dbfPath);
    if (!memoPath.isEmpty())
        seed += kMemoMarker + readFile(memoPath);
    return seed;
}

// Input bytes taken one value at a time; zeros once they run out.
class Bytes {
  public:
    Bytes(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool more() const { return m_pos < m_size; }
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    QByteArray bytes(size_t n)
    {
        n = std::min(n, m_size - m_pos);
        QByteArray out(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(n));
        m_pos += n;
        return out;
    }
    QString text() { return QString::fromUtf8(bytes(byte() % 24)); }
    QByteArray rest() { return bytes(m_size - m_pos); }
    // Any kind of value a screen or a bound parameter may hand over.
    QVariant value()
    {
        switch (byte() % 9) {
        case 0:
            return text();
        case 1:
            return qlonglong(int64_t((uint64_t(byte()) << 56 | uint64_t(byte()) << 8 | byte()) - 128));
        case 2: {
            double d = 0;
            const QByteArray raw = bytes(sizeof d);
            std::memcpy(&d, raw.constData(), size_t(raw.size()));
            return d;
        }
        case 3:
            return double(int(byte()) - 100) / 4;
        case 4:
            return bool(byte() & 1);
        case 5:
            return QDate(1900 + byte() * 2, 1 + byte() % 13, byte() % 33);
        case 6:
            return QVariant();
        case 7:
            return bytes(byte() % 16);
        default:
            return int(byte()) - 10;
        }
    }

  private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace fuzz
