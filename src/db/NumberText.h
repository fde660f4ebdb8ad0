#pragma once

// Numbers as dBASE stores them: right-aligned text in fixed columns. Parsing works on the record
// bytes without allocating; formatting never gives an exponent.

#include <QChar>
#include <QString>

#include <bit>
#include <cstdint>
#include <cstring>

namespace db::numtext {

constexpr int kBufferSize = 720; // any double in fixed notation with up to 255 decimals

// The digits from `p` to `end` (the sign taken off) that are not plain decimals of up to fifteen
// digits: read exactly.
bool tryParseRest(const char *p, const char *end, bool negative, double &value);

// Tells whether the text was a number (blank, "nan" and "inf" are not). In the header: a scan
// reads a number or two from every row.
inline bool tryParse(const char *text, int length, double &value)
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
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (const char *q = p; q < end; ++q) {
        const unsigned digit = unsigned(static_cast<unsigned char>(*q)) - '0';
        if (digit <= 9) {
            mantissa = mantissa * 10 + digit;
            ++digits;
            decimals += point;
        } else if (*q == '.' && !point) {
            point = true;
        } else {
            return tryParseRest(p, end, negative, value);
        }
    }
    if (digits == 0 || digits > 15)
        return tryParseRest(p, end, negative, value);
    const double v = decimals ? double(mantissa) / kPow10[decimals] : double(mantissa);
    value = negative ? -v : v;
    return true;
}

// Blank or unreadable text reads 0.
inline double parse(const char *text, int length)
{
    double v = 0;
    return tryParse(text, length, v) ? v : 0;
}

// `value` with `decimals` decimals (fewer when the column is too narrow for them), rounded half
// away from zero on its shortest decimal form. Returns the length written to `out`, or -1 when
// even the integer part does not fit in `width`.
int formatFixed(double value, int width, int decimals, char *out);

// Shortest text that reads back as `value`: plain digits for whole numbers, never an exponent.
QString shortest(double value, QChar decimalPoint);

} // namespace db::numtext
