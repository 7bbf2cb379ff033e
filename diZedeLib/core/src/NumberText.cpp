// Decimal text of a number as the reports and parameter lists show it.
#include <diZedeLib/NumberText.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace oa {

namespace {

// The form printf's %g gives a number whose shortest digits are digits (at most its precision,
// which rules scientific notation out below the exponent precision) and whose decimal exponent is
// exponent: trailing zeros are already gone from the shortest digits, as %g drops them.
qsizetype writeGeneral(char *out, bool negative, const char *digits, int count, int exponent)
{
    char *o = out;
    if (negative)
        *o++ = '-';
    if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i)
            *o++ = i < count ? digits[i] : '0';
        if (count > exponent + 1) {
            *o++ = '.';
            std::memcpy(o, digits + exponent + 1, size_t(count - exponent - 1));
            o += count - exponent - 1;
        }
    } else {
        *o++ = '0';
        *o++ = '.';
        for (int i = 1; i < -exponent; ++i)
            *o++ = '0';
        std::memcpy(o, digits, size_t(count));
        o += count;
    }
    return o - out;
}

} // namespace

QString numberText(double value, int precision)
{
    if (value == 0)
        return QStringLiteral("0"); // negative zero too, as Qt writes it
    if (std::isnormal(value) && precision >= 1 && precision <= 15) {
        // With at most precision digits in the shortest form, rounding to precision digits gives
        // that form: a normal double's spacing is far below half a step of 15 digits (a subnormal's
        // is not), so no tie can arise where printf's rounding and Qt's would differ.
        char text[64];
        const std::to_chars_result shortest = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
        const char *exponentAt = static_cast<const char *>(std::memchr(text, 'e', size_t(shortest.ptr - text)));
        char digits[32];
        int count = 0;
        for (const char *c = text; c < exponentAt; ++c) {
            if (*c >= '0' && *c <= '9')
                digits[count++] = *c;
        }
        if (count <= precision) {
            int exponent = 0;
            std::from_chars(exponentAt + 2, shortest.ptr, exponent);
            if (exponentAt[1] == '-')
                exponent = -exponent;
            // %g writes scientific notation (as the shortest form stands) outside these exponents.
            if (exponent < -4 || exponent >= precision)
                return QString::fromLatin1(text, shortest.ptr - text);
            char out[64];
            return QString::fromLatin1(out, writeGeneral(out, value < 0, digits, count, exponent));
        }
    }
    return QString::number(value, 'g', precision);
}

} // namespace oa
