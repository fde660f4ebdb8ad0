// Windows-1252, the code page of the shop's tables (the euro sign is 0x80).
#include "Dbf.h"

#include <array>

namespace db {

namespace {
// 0x80..0x9F; 0 marks the five bytes the code page leaves undefined (kept as the C1 control).
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};
} // namespace

QString fromCodepage(const char *bytes, int length)
{
    // Without bytes 0x80-0x9F the code page is Latin-1, which Qt converts fastest.
    bool latin1 = true;
    for (int i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80 && b < 0xA0) {
            latin1 = false;
            break;
        }
    }
    if (latin1)
        return QString::fromLatin1(bytes, length);
    QString out(length, Qt::Uninitialized);
    QChar *p = out.data();
    for (int i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0)
            p[i] = QChar(kHigh[b - 0x80]);
        else
            p[i] = QChar(b);
    }
    return out;
}

namespace {
// The byte for one UTF-16 unit; -1 when the code page has none.
int byteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] == 0))
        return c;
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] != 0 && kHigh[k] == c)
            return 0x80 + k;
    return -1;
}
} // namespace

QByteArray toCodepage(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *p = out.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const int b = byteFor(c);
        if (b < 0 && QChar::isHighSurrogate(c) && i + 1 < text.size())
            ++i; // one '?' for the whole pair
        p[n++] = static_cast<char>(b < 0 ? '?' : b);
    }
    out.truncate(n);
    return out;
}

QString outsideCodepage(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (byteFor(c) >= 0)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size())
            return text.mid(i, 2);
        return text.mid(i, 1);
    }
    return {};
}

} // namespace db
