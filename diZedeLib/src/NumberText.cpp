// Decimal text of a number as the reports and parameter lists show it.
#include <diZedeLib/NumberText.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace oa {

QString numberText(double value, int precision)
{
    if (value == 0)
        return QStringLiteral("0"); // negative zero too, as Qt writes it
    if (std::isfinite(value) && precision >= 1 && precision <= 15) {
        // With at most precision digits in the shortest form, rounding to precision digits gives
        // that form: a double's spacing is far below half a step of 15 digits, so no tie can arise
        // where printf's rounding and Qt's would differ.
        char text[64];
        const std::to_chars_result shortest = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
        const char *exponent = static_cast<const char *>(std::memchr(text, 'e', size_t(shortest.ptr - text)));
        int digits = 0;
        for (const char *c = text; c < exponent; ++c)
            digits += *c >= '0' && *c <= '9';
        if (digits <= precision) {
            const std::to_chars_result r =
                std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
            return QString::fromLatin1(text, r.ptr - text);
        }
    }
    return QString::number(value, 'g', precision);
}

} // namespace oa
