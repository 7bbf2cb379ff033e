// cbctype: character classification and case conversion. Only EOF or a value 0..255 reaches the C
// library, whose tables are indexed by the argument.
#include "BindingTables.h"

#include <cctype>
#include <cstdio>

namespace {

// An argument of 0 or more is reduced to its low 8 bits; EOF passes on; any other negative value
// gives no character class (a classification) or comes back unchanged (a conversion).
template <int (*F)(int), bool Conversion>
int characterCall(int c)
{
    if (c >= 0)
        return F(c & 0xff);
    if (c == EOF)
        return F(EOF);
    return Conversion ? c : 0;
}

template <int (*F)(int)>
constexpr auto classify = characterCall<F, false>;
template <int (*F)(int)>
constexpr auto convert = characterCall<F, true>;

} // namespace

const BindingTable &ctypeBinding()
{
    static const BindingTable table{
        {"ctype.h", "cctype"},
        {
            function<classify<::isalnum>>("isalnum"),
            function<classify<::isalpha>>("isalpha"),
            function<classify<::iscntrl>>("iscntrl"),
            function<classify<::isdigit>>("isdigit"),
            function<classify<::isgraph>>("isgraph"),
            function<classify<::islower>>("islower"),
            function<classify<::isprint>>("isprint"),
            function<classify<::ispunct>>("ispunct"),
            function<classify<::isspace>>("isspace"),
            function<classify<::isupper>>("isupper"),
            function<classify<::isxdigit>>("isxdigit"),
            function<convert<::tolower>>("tolower"),
            function<convert<::toupper>>("toupper"),
        }};
    return table;
}
