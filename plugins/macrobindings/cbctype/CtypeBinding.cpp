// cbctype: character classification and case conversion. Only EOF or a value 0..255 reaches the C
// library, whose tables are indexed by the argument.
#include "BindingTables.h"

#include <cctype>
#include <cstdio>

namespace {

// An argument of 0 or more is reduced to its low 8 bits; EOF passes on; any other negative value
// gives the answer for no character class.
template <int (*F)(int)>
int classify(int c)
{
    if (c >= 0)
        return F(c & 0xff);
    return c == EOF ? F(EOF) : 0;
}

// As classify; another negative value comes back unchanged.
template <int (*F)(int)>
int convert(int c)
{
    if (c >= 0)
        return F(c & 0xff);
    return c == EOF ? F(EOF) : c;
}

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
