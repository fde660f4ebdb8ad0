#include "NumberText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace db::numtext {

bool tryParse(const char *text, int length, double &value)
{
    const char *p = text;
    const char *end = text + length;
    // Numbers are right-aligned: skip the leading blanks eight bytes at a time. A byte is a blank
    // (' ' or 0) exactly when it is 0 once bit 5 is cleared.
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        word &= 0xDFDFDFDFDFDFDFDFull;
        if (word != 0) {
            const uint64_t nonBlank =
                (((word & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | word) & 0x8080808080808080ull;
            if constexpr (std::endian::native == std::endian::little)
                p += std::countr_zero(nonBlank) / 8;
            else
                p += std::countl_zero(nonBlank) / 8;
            break;
        }
        p += 8;
    }
    while (p < end && (*p == ' ' || *p == '\0'))
        ++p;
    while (end > p && (end[-1] == ' ' || end[-1] == '\0'))
        --end;
    if (p == end)
        return false;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
        while (p < end && *p == ' ')
            ++p;
    }
    if (p == end || *p == '-' || *p == '+')
        return false;
    // Plain decimals of up to fifteen digits, by far the usual case: the digits as an integer
    // divided by an exact power of ten is the correctly rounded value.
    {
        static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        uint64_t mantissa = 0;
        int digits = 0, decimals = 0;
        bool point = false, plain = true;
        for (const char *q = p; q < end; ++q) {
            if (*q >= '0' && *q <= '9') {
                mantissa = mantissa * 10 + uint64_t(*q - '0');
                ++digits;
                decimals += point;
            } else if (*q == '.' && !point) {
                point = true;
            } else {
                plain = false;
                break;
            }
        }
        if (plain && digits > 0 && digits <= 15) {
            const double v = decimals ? double(mantissa) / kPow10[decimals] : double(mantissa);
            value = negative ? -v : v;
            return true;
        }
    }
    double v = 0;
    const auto r = std::from_chars(p, end, v, std::chars_format::fixed);
    // from_chars also reads "nan" and "inf": no amount is either, and NaN would equal everything.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
        return false;
    value = negative ? -v : v;
    return true;
}

double parse(const char *text, int length)
{
    double v = 0;
    if (!tryParse(text, length, v))
        return 0;
    return v;
}

int formatFixed(double value, int width, int decimals, char *out)
{
    if (!std::isfinite(value) || width < 1)
        return -1;
    if (decimals < 0)
        decimals = 0;
    char s[kBufferSize];
    const auto r = std::to_chars(s, s + sizeof s, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return -1;
    const char *p = s;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    // Digits without the point; `intLen` of them before it.
    char digits[kBufferSize + 2];
    int n = 1;
    digits[0] = '0'; // room for a carry
    int intLen = 1;
    for (; p < r.ptr && *p != '.'; ++p)
        digits[n++] = *p;
    intLen = n;
    if (p < r.ptr && *p == '.')
        ++p;
    for (; p < r.ptr; ++p)
        digits[n++] = *p;
    for (int dec = decimals; dec >= 0; --dec) {
        char d[kBufferSize + 2];
        const int keep = intLen + dec;
        for (int i = 0; i < keep; ++i)
            d[i] = i < n ? digits[i] : '0';
        if (keep < n && digits[keep] >= '5') {
            int i = keep - 1;
            while (i >= 0) {
                if (d[i] == '9') {
                    d[i] = '0';
                    --i;
                } else {
                    ++d[i];
                    break;
                }
            }
        }
        // Leading zeros of the integer part, leaving one.
        int start = 0;
        while (start < intLen - 1 && d[start] == '0')
            ++start;
        bool zero = true;
        for (int i = start; i < keep; ++i)
            if (d[i] != '0') {
                zero = false;
                break;
            }
        const int len = (negative && !zero ? 1 : 0) + (intLen - start) + (dec > 0 ? dec + 1 : 0);
        if (len > width)
            continue;
        int o = 0;
        if (negative && !zero)
            out[o++] = '-';
        for (int i = start; i < intLen; ++i)
            out[o++] = d[i];
        if (dec > 0) {
            out[o++] = '.';
            for (int i = intLen; i < keep; ++i)
                out[o++] = d[i];
        }
        return o;
    }
    return -1;
}

QString shortest(double value, QChar decimalPoint)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    char s[kBufferSize];
    const auto r = std::to_chars(s, s + sizeof s, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return QStringLiteral("0");
    QString out = QString::fromLatin1(s, r.ptr - s);
    if (out == QLatin1String("-0"))
        return QStringLiteral("0");
    if (decimalPoint != QLatin1Char('.'))
        out.replace(QLatin1Char('.'), decimalPoint);
    return out;
}

} // namespace db::numtext
