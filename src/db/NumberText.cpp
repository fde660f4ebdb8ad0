/*
 * Turns doubles into plain decimal text and back with std::to_chars and std::from_chars, which
 * ignore the locale. The header's tryParse hands tryParseRest what its fast path can't take, with
 * blanks and sign already removed. Both formatters start from the shortest digits that read back
 * as the same double; formatFixed then rounds those digits as text, while shortest only swaps the
 * point.
 */
#include "NumberText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace db::numtext {

bool tryParseRest(const char *p, const char *end, bool negative, double &value)
{
    // Parsed into a local, so `value` keeps its old content when the text is refused.
    double v = 0;
    const auto r = std::from_chars(p, end, v, std::chars_format::fixed);
    // from_chars also reads "nan" and "inf": no amount is either, and NaN would equal everything.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
        return false;
    value = negative ? -v : v;
    return true;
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
    // Each try rounds the full digits again, never an already rounded result: 123.449 in width 5
    // fails as 123.45, then gives 123.4, not 123.5.
    for (int dec = decimals; dec >= 0; --dec) {
        char d[kBufferSize + 2];
        const int keep = intLen + dec;
        for (int i = 0; i < keep; ++i)
            d[i] = i < n ? digits[i] : '0';
        // The carry may run into the spare leading zero: 9.96 to one decimal goes from 099 to 100,
        // written 10.0.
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
        // A value rounded to nothing loses its minus: -0.004 to two decimals gives 0.00.
        bool zero = true;
        for (int i = start; i < keep; ++i)
            if (d[i] != '0') {
                zero = false;
                break;
            }
        const int len = (negative && !zero ? 1 : 0) + (intLen - start) + (dec > 0 ? dec + 1 : 0);
        if (len > width)
            continue;
        // `out` is first written here, once the length fits, and gets no terminating zero.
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
    // to_chars keeps the sign of negative zero.
    if (out == QLatin1String("-0"))
        return QStringLiteral("0");
    if (decimalPoint != QLatin1Char('.'))
        out.replace(QLatin1Char('.'), decimalPoint);
    return out;
}

} // namespace db::numtext
