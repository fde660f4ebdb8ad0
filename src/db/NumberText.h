#pragma once

// Numbers as dBASE stores them: right-aligned text in fixed columns. Parsing works on the record
// bytes without allocating; formatting never gives an exponent.

#include <QChar>
#include <QString>

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A number column of a row, read as parse() reads it. The usual cell, right-aligned plain decimals
// of up to fifteen digits ("   -12.500"), is told apart and its digits summed sixteen bytes at a
// time, without a branch per character; the same integer and the same division give the same value
// as the byte loop. Anything else goes to tryParse.
inline double parseCell(const char *row, int offset, int width)
{
#if defined(__SSE2__)
    if (width <= 16 && offset + width >= 16) {
        // The sixteen bytes that end where the cell ends; those before it read as blanks.
        const char *end = row + offset + width;
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(end - 16));
        const __m128i position = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m128i inCell = _mm_cmpgt_epi8(position, _mm_set1_epi8(char(15 - width)));
        v = _mm_or_si128(_mm_and_si128(inCell, v), _mm_andnot_si128(inCell, _mm_set1_epi8(' ')));
        const __m128i digitValue = _mm_sub_epi8(v, _mm_set1_epi8('0'));
        const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(digitValue, _mm_set1_epi8(9)), digitValue);
        const unsigned blanks = unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_setzero_si128()))));
        const unsigned digits = unsigned(_mm_movemask_epi8(digit));
        const unsigned point = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
        const unsigned minus = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('-'))));
        // Digits, when the cell is as below: what the blanks in front, the minus and the point leave.
        const int count = 16 - std::countr_one(blanks) - (minus != 0) - (point != 0);
        // Blanks only in front, a minus only right after them, one point at most, 1 to 15 digits,
        // nothing else.
        if ((blanks | digits | point | minus) == 0xFFFFu && (blanks & (blanks + 1)) == 0 &&
            (minus == 0 || minus == blanks + 1) && (point & (point - 1)) == 0 && count >= 1 && count <= 15) {
            const __m128i values = _mm_and_si128(digitValue, digit);
            unsigned __int128 x = (unsigned __int128)uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(values, values)))
                                      << 64 |
                                  uint64_t(_mm_cvtsi128_si64(values));
            int decimals = 0;
            if (point) {
                // The digits before the point move one place on, over it.
                const int at = std::countr_zero(point);
                const unsigned __int128 before = ((unsigned __int128)1 << (8 * at)) - 1;
                x = ((x & before) << 8) | (x & ~before);
                decimals = 15 - at;
            }
            // Eight digits in a word, the first in its lowest byte, to their value.
            const auto eight = [](uint64_t w) {
                w = (w * 10 + (w >> 8)) & 0x00FF00FF00FF00FFull;
                w = (w * 100 + (w >> 16)) & 0x0000FFFF0000FFFFull;
                return (w * 10000 + (w >> 32)) & 0xFFFFFFFFull;
            };
            const uint64_t mantissa = eight(uint64_t(x)) * 100000000ull + eight(uint64_t(x >> 64));
            static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            const double value = decimals ? double(mantissa) / kPow10[decimals] : double(mantissa);
            return minus ? -value : value;
        }
    }
#endif
    return parse(row + offset, width);
}

// `value` with `decimals` decimals (fewer when the column is too narrow for them), rounded half
// away from zero on its shortest decimal form. Returns the length written to `out`, or -1 when
// even the integer part does not fit in `width`.
int formatFixed(double value, int width, int decimals, char *out);

// Shortest text that reads back as `value`: plain digits for whole numbers, never an exponent.
QString shortest(double value, QChar decimalPoint);

} // namespace db::numtext
