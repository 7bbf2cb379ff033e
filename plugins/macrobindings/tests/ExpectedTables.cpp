// The expected registrations of the nine binding plug-ins.
#include "ExpectedTables.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace {

// Formats the platform's value in decimal, so constant("EOF", EOF) gives "macro EOF -1" where EOF
// is -1 and the expected line follows the headers rather than a fixed number.
std::string constant(const char *name, long long value) { return std::string("macro ") + name + " " + std::to_string(value); }

// Gives one line per name, in the given order, all with one signature in describe() form: the
// result code, then the parameter codes in parentheses.
std::vector<std::string> functions(const std::vector<const char *> &names, const std::string &signature)
{
    std::vector<std::string> lines;
    for (const char *n : names)
        lines.push_back(std::string("function ") + n + " " + signature);
    return lines;
}

// Appends in order, so the order of the append calls is the order of the expected lines.
void append(std::vector<std::string> &to, const std::vector<std::string> &lines)
{
    to.insert(to.end(), lines.begin(), lines.end());
}

// EOF and the SEEK_ values come from <cstdio>, while FILE and NULL are fixed texts. In "function
// fwrite 2(7,2,2,6)" the data block is a pointer to constant data (code 7) and the stream is a
// plain pointer (code 6).
ExpectedBinding stdio()
{
    return {"cbstdio",
            {"stdio.h", "cstdio"},
            {"macro FILE void", constant("EOF", EOF), "macro NULL 0", constant("SEEK_SET", SEEK_SET),
             constant("SEEK_CUR", SEEK_CUR), constant("SEEK_END", SEEK_END), "function fopen 6(5,5)",
             "function fclose 2(6)", "function fputs 2(5,6)", "function fgets 5(6,2)", "function fread 2(6,2,2,6)",
             "function fwrite 2(7,2,2,6)", "function fgetc 2(6)", "function fputc 2(2,6)", "function feof 2(6)",
             "function ferror 2(6)", "function fflush 2(6)", "function rewind 0(6)", "function fseek 2(6,3,2)",
             "function ftell 3(6)", "function puts 2(5)"}};
}

ExpectedBinding math()
{
    // The M_ values are literal texts, not read from the platform, so they match only a plug-in
    // that registers exactly these digits.
    ExpectedBinding b{"cbmath",
                      {"math.h", "cmath"},
                      {"macro M_E 2.71828182845904523536", "macro M_LOG2E 1.44269504088896340736",
                       "macro M_LOG10E 0.434294481903251827651", "macro M_LN2 0.693147180559945309417",
                       "macro M_LN10 2.30258509299404568402", "macro M_PI 3.14159265358979323846",
                       "macro M_PI_2 1.57079632679489661923", "macro M_PI_4 0.785398163397448309616",
                       "macro M_SQRT2 1.41421356237309504880", "macro M_SQRT1_2 0.707106781186547524401"}};
    // One- and two-parameter functions alternate here, so merging the groups would change the
    // expected order.
    append(b.registrations, functions({"sin", "cos", "tan", "asin", "acos", "atan"}, "4(4)"));
    append(b.registrations, functions({"atan2"}, "4(4,4)"));
    append(b.registrations, functions({"sinh", "cosh", "tanh", "exp", "log", "log10"}, "4(4)"));
    append(b.registrations, functions({"pow"}, "4(4,4)"));
    append(b.registrations, functions({"sqrt"}, "4(4)"));
    append(b.registrations, functions({"hypot"}, "4(4,4)"));
    append(b.registrations, functions({"floor", "ceil", "trunc", "round", "fabs"}, "4(4)"));
    append(b.registrations, functions({"fmod", "fmin", "fmax"}, "4(4,4)"));
    append(b.registrations, functions({"isnan", "isinf", "isfinite"}, "1(4)"));
    return b;
}

ExpectedBinding time()
{
    // The class line carries sizeof(std::tm) on this platform, which differs between C libraries.
    ExpectedBinding b{"cbtime",
                      {"time.h", "ctime"},
                      {constant("CLOCKS_PER_SEC", CLOCKS_PER_SEC), "macro time_t long long",
                       "class tm " + std::to_string(sizeof(std::tm)), "constructor tm ()"}};
    // Each of the nine fields gives a getter "2()" followed by its setter "0(2)". localtime,
    // gmtime, mktime, strftime and asctime take the tm as code 7 because tm is a registered class.
    for (const char *field : {"tm_sec", "tm_min", "tm_hour", "tm_mday", "tm_mon", "tm_year", "tm_wday", "tm_yday",
                              "tm_isdst"}) {
        b.registrations.push_back(std::string("method tm ") + field + " 2()");
        b.registrations.push_back(std::string("method tm ") + field + " 0(2)");
    }
    append(b.registrations,
           {"function time 3()", "function difftime 4(3,3)", "function clock 3()", "function localtime 2(3,7)",
            "function gmtime 2(3,7)", "function mktime 3(7)", "function strftime 5(5,7)", "function asctime 5(7)"});
    return b;
}

ExpectedBinding ctype()
{
    return {"cbctype",
            {"ctype.h", "cctype"},
            functions({"isalnum", "isalpha", "iscntrl", "isdigit", "isgraph", "islower", "isprint", "ispunct",
                       "isspace", "isupper", "isxdigit", "tolower", "toupper"},
                      "2(2)")};
}

// The destinations of memcpy, memmove and memset are code 6, while their sources and memcmp's
// blocks are code 7, as pointers to constant data are.
ExpectedBinding cstring()
{
    return {"cbcstring",
            {"string.h", "cstring"},
            {"function memcpy 6(6,7,2)", "function memmove 6(6,7,2)", "function memset 6(6,2,2)",
             "function memcmp 2(7,7,2)"}};
}

ExpectedBinding dummy()
{
    // Counter has size 4 and two constructors, one taking no argument and one taking one, and n_
    // appears as a getter and setter pair like the tm fields.
    return {"cbdummy",
            {"dummybind.h"},
            {"function plus 2(2,2)", "class Counter 4", "constructor Counter ()", "constructor Counter (2)",
             "method Counter get 2()", "method Counter set 0(2)", "method Counter n_ 2()",
             "method Counter n_ 0(2)"}};
}

ExpectedBinding stdlib()
{
    return {"cbstdlib",
            {"stdlib.h", "cstdlib"},
            {"function atoi 2(5)", "function atof 4(5)", "function strtol 3(5,2)", "function abs 2(2)",
             "function labs 3(3)"}};
}

ExpectedBinding errnos()
{
    // The errno numbers differ between platforms, so each is taken from <cerrno>.
    return {"cberrno",
            {"errno.h", "cerrno"},
            {"function get_errno 2()", "function set_errno 0(2)", constant("EDOM", EDOM), constant("EILSEQ", EILSEQ),
             constant("ERANGE", ERANGE), constant("EINVAL", EINVAL), constant("ENOENT", ENOENT),
             constant("ENOMEM", ENOMEM), constant("EACCES", EACCES), constant("EEXIST", EEXIST),
             constant("EIO", EIO), constant("EBUSY", EBUSY), constant("EAGAIN", EAGAIN), constant("EPIPE", EPIPE)}};
}

// The texts are compared with this platform's values separately (they are fixed texts).
ExpectedBinding stdint()
{
    return {"cbstdint",
            {"stdint.h", "stddef.h", "stdbool.h"},
            {"macro INT8_MIN -128", "macro INT8_MAX 127", "macro UINT8_MAX 255", "macro INT16_MIN -32768",
             "macro INT16_MAX 32767", "macro UINT16_MAX 65535", "macro INT32_MIN (-2147483647-1)",
             "macro INT32_MAX 2147483647", "macro UINT32_MAX 4294967295",
             "macro INT64_MIN (-9223372036854775807-1)", "macro INT64_MAX 9223372036854775807",
             "macro UINT64_MAX 18446744073709551615", "macro SIZE_MAX 18446744073709551615", "macro NULL 0",
             "macro __bool_true_false_are_defined 1"}};
}

} // namespace

// Built once on first use and kept for the life of the process, with the nine tables in this
// order.
const std::vector<ExpectedBinding> &expectedBindings()
{
    static const std::vector<ExpectedBinding> all{stdio(),   math(),   time(),   ctype(), cstring(),
                                                  dummy(),   stdlib(), errnos(), stdint()};
    return all;
}

// Searches linearly by plug-in name; a name without a table throws instead of returning an empty
// expectation.
const ExpectedBinding &expectedBinding(const std::string &plugin)
{
    for (const ExpectedBinding &b : expectedBindings())
        if (b.plugin == plugin)
            return b;
    throw std::invalid_argument("no expected table for " + plugin);
}
