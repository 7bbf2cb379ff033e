// Every bound function through its trampoline against a direct C library call on a table of values,
// and the behaviour the tables fix beyond the C library (argument rules, classes, fields, macros).
#include "BindingFixture.h"

#include <QTemporaryDir>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdbool.h>
#include <limits>
#include <thread>

using namespace macrohost;

namespace {

// Adds helpers for classes over BindingTest's registry: building objects, calling methods by name
// and reading tm fields.
class ResultTest : public BindingTest
{
protected:
    // A new object of a registered class through its constructor (nth), owned by the registry.
    void *construct(const std::string &className, std::vector<MacroValue> args = {}, int nth = 0)
    {
        // An unknown class throws invalid_argument, and a missing constructor index throws
        // out_of_range from at(). Success must be a single owned Object of that class, which the
        // caller later releases.
        const Registration *c = registry().classNamed(className);
        if (!c)
            throw std::invalid_argument("no class " + className);
        const CallResult r = registry().call(*registry().constructors(c->classId).at(nth), std::move(args));
        expectClean(className, r);
        EXPECT_EQ(r.only().op, ReturnOp::Object);
        EXPECT_EQ(r.only().classId, c->classId);
        EXPECT_EQ(r.only().owned, 1);
        return r.only().pointer;
    }

    // nth picks among methods of one name: for fields, 0 is the getter and 1 the setter, as the tm
    // and Counter tests use it. self is passed as the object the method works on.
    CallResult callMethod(const std::string &className, const std::string &name, void *self,
                          std::vector<MacroValue> args, int nth = 0)
    {
        const Registration *c = registry().classNamed(className);
        const Registration *m = c ? registry().method(c->classId, name, nth) : nullptr;
        if (!m)
            throw std::invalid_argument("no method " + name);
        return registry().call(*m, std::move(args), self);
    }

    // Reads one int field of a tm object through its getter and checks that the call finished
    // without faults.
    int getField(void *object, const char *field)
    {
        const CallResult r = callMethod("tm", field, object, {}, 0);
        expectClean(field, r);
        return static_cast<int>(r.only().integer);
    }
};

// Byte equality tells -0.0 from 0.0 and a finite result from a rounded neighbour. Any NaN matches
// any NaN, whatever its sign or payload.
bool sameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Covers signed zeros, both infinities, a quiet NaN, the smallest subnormal, values near where exp
// leaves the double range (±710) and huge magnitudes.
const double mathValues[] = {-1e300, -710, -10, -2.5, -1, -0.5, -0.0, 0.0, 0.25, 0.5, 1, 2, 3.75, 10, 710, 1e300,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min()};

TEST_F(ResultTest, MathFunctionsEqualTheCLibrary)
{
    using U = double (*)(double);
    using B = double (*)(double, double);
    // Lambdas pick the double overload of each std function, since taking the address of an
    // overloaded std function by name is ambiguous.
    const std::pair<const char *, U> unary[] = {
        {"sin", [](double x) { return std::sin(x); }},     {"cos", [](double x) { return std::cos(x); }},
        {"tan", [](double x) { return std::tan(x); }},     {"asin", [](double x) { return std::asin(x); }},
        {"acos", [](double x) { return std::acos(x); }},   {"atan", [](double x) { return std::atan(x); }},
        {"sinh", [](double x) { return std::sinh(x); }},   {"cosh", [](double x) { return std::cosh(x); }},
        {"tanh", [](double x) { return std::tanh(x); }},   {"exp", [](double x) { return std::exp(x); }},
        {"log", [](double x) { return std::log(x); }},     {"log10", [](double x) { return std::log10(x); }},
        {"sqrt", [](double x) { return std::sqrt(x); }},   {"floor", [](double x) { return std::floor(x); }},
        {"ceil", [](double x) { return std::ceil(x); }},   {"trunc", [](double x) { return std::trunc(x); }},
        {"round", [](double x) { return std::round(x); }}, {"fabs", [](double x) { return std::fabs(x); }},
    };
    const std::pair<const char *, B> binary[] = {
        {"atan2", [](double y, double x) { return std::atan2(y, x); }},
        {"pow", [](double x, double y) { return std::pow(x, y); }},
        {"hypot", [](double x, double y) { return std::hypot(x, y); }},
        {"fmod", [](double x, double y) { return std::fmod(x, y); }},
        {"fmin", [](double x, double y) { return std::fmin(x, y); }},
        {"fmax", [](double x, double y) { return std::fmax(x, y); }},
    };
    // Eighteen unary functions over 20 values, then six binary ones over all 400 pairs. Each bound
    // result must match the direct call bit for bit.
    for (const auto &[name, f] : unary)
        for (double x : mathValues)
            EXPECT_TRUE(sameDouble(real(name, {D(x)}), f(x))) << name << "(" << x << ")";
    for (const auto &[name, f] : binary)
        for (double x : mathValues)
            for (double y : mathValues)
                EXPECT_TRUE(sameDouble(real(name, {D(x), D(y)}), f(x, y))) << name << "(" << x << ", " << y << ")";
    // The classification results are compared as 0 or 1, so the bound result must be exactly one
    // for true.
    for (double x : mathValues) {
        EXPECT_EQ(integer("isnan", {D(x)}), std::isnan(x) ? 1 : 0) << x;
        EXPECT_EQ(integer("isinf", {D(x)}), std::isinf(x) ? 1 : 0) << x;
        EXPECT_EQ(integer("isfinite", {D(x)}), std::isfinite(x) ? 1 : 0) << x;
    }
    // isnan returns a Bool operation rather than an integer one.
    EXPECT_EQ(call("isnan", {D(1)}).only().op, ReturnOp::Bool);
}

TEST_F(ResultTest, MathEdgeCases)
{
    // A negative argument gives NaN rather than a fault, and isnan recognises it when fed back in.
    EXPECT_TRUE(std::isnan(real("sqrt", {D(-1)})));
    EXPECT_EQ(integer("isnan", {D(real("sqrt", {D(-1)}))}), 1);
    // atan2 takes y first: atan2(1, 0) is a quarter turn.
    EXPECT_EQ(real("atan2", {D(1), D(0)}), std::strtod(registry().macro("M_PI_2")->text.c_str(), nullptr));
    EXPECT_EQ(integer("isfinite", {D(std::numeric_limits<double>::infinity())}), 0);
    EXPECT_EQ(integer("isinf", {D(-std::numeric_limits<double>::infinity())}), 1);
}

// Each macro is registered as text. Parsed with strtod, it must give exactly the header constant,
// to the last bit.
TEST_F(ResultTest, MathMacroTextsAreTheConstants)
{
    const std::pair<const char *, double> constants[] = {
        {"M_E", M_E},     {"M_LOG2E", M_LOG2E}, {"M_LOG10E", M_LOG10E}, {"M_LN2", M_LN2},     {"M_LN10", M_LN10},
        {"M_PI", M_PI},   {"M_PI_2", M_PI_2},   {"M_PI_4", M_PI_4},     {"M_SQRT2", M_SQRT2}, {"M_SQRT1_2", M_SQRT1_2},
    };
    for (const auto &[name, value] : constants)
        EXPECT_EQ(std::strtod(registry().macro(name)->text.c_str(), nullptr), value) << name;
}

TEST_F(ResultTest, CtypeFunctionsFollowTheArgumentRule)
{
    using F = int (*)(int);
    const std::pair<const char *, F> classifications[] = {
        {"isalnum", ::isalnum}, {"isalpha", ::isalpha}, {"iscntrl", ::iscntrl}, {"isdigit", ::isdigit},
        {"isgraph", ::isgraph}, {"islower", ::islower}, {"isprint", ::isprint}, {"ispunct", ::ispunct},
        {"isspace", ::isspace}, {"isupper", ::isupper}, {"isxdigit", ::isxdigit},
    };
    const std::pair<const char *, F> conversions[] = {{"tolower", ::tolower}, {"toupper", ::toupper}};
    // Extremes far outside the byte range, plus every value from -300 to 700, cover both sides of
    // 0..255 and EOF.
    const int extremes[] = {INT_MIN, INT_MIN + 1, -129, -128, -2, INT_MAX, INT_MAX - 255, 1 << 20};
    std::vector<int> args(extremes, extremes + std::size(extremes));
    for (int c = -300; c <= 700; ++c)
        args.push_back(c);
    // A non-negative c is reduced to its low byte, so 353 (256 + 97) acts as 97. EOF stays EOF,
    // and every other negative is marked INT_MIN: classifications then give 0 and conversions
    // return c unchanged without reaching the C function.
    for (int c : args) {
        // Only EOF and 0..255 are valid arguments of the C functions.
        const int valid = c >= 0 ? (c & 0xff) : c == EOF ? EOF : INT_MIN;
        for (const auto &[name, f] : classifications)
            EXPECT_EQ(integer(name, {I(c)}), valid != INT_MIN ? f(valid) : 0) << name << "(" << c << ")";
        for (const auto &[name, f] : conversions)
            EXPECT_EQ(integer(name, {I(c)}), valid != INT_MIN ? f(valid) : c) << name << "(" << c << ")";
    }
    // 353 reduces to 97 ('a'), so toupper gives 65 ('A'). Likewise 304 reduces to 48 ('0'), which
    // is a digit.
    EXPECT_EQ(integer("toupper", {I(256 + 97)}), 65);
    EXPECT_NE(integer("isdigit", {I(256 + 48)}), 0);
    EXPECT_EQ(integer("isalpha", {I(-1)}), 0);
    EXPECT_EQ(integer("tolower", {I(EOF)}), EOF);
}

// strtol is compared with strtoll. The bound function therefore works in 64 bits, and for every
// base, including the invalid 1, 37 and -1, it must give whatever strtoll gives.
TEST_F(ResultTest, StdlibConversionsEqualTheCLibrary)
{
    const char *texts[] = {"0",  "42",   "-17", "  12abc", "ff",  "0x1f", "9999999999", "-9999999999",
                           "abc", "",    "1e5", "3.75",    "-2.5e-3", "077", "99999999999999999999", "+8"};
    for (const char *t : texts) {
        EXPECT_EQ(integer("atoi", {T(t)}), std::atoi(t)) << t;
        EXPECT_TRUE(sameDouble(real("atof", {T(t)}), std::atof(t))) << t;
        for (int base : {0, 2, 8, 10, 16, 36, 1, 37, -1})
            EXPECT_EQ(integer("strtol", {T(t), I(base)}), std::strtoll(t, nullptr, base)) << t << " base " << base;
    }
    EXPECT_EQ(integer("strtol", {T("ff"), I(16)}), 255);
    EXPECT_EQ(integer("strtol", {T("12abc"), I(10)}), 12);
    // 8589934592 (2^33) comes back whole, so the result is not narrowed to 32 bits.
    EXPECT_EQ(integer("strtol", {T("8589934592"), I(10)}), 8589934592LL);
    // A missing text converts as if it were empty, giving 0.0.
    EXPECT_EQ(real("atof", {MacroValue::missing()}), 0.0);
}

// abs(INT_MIN) gives INT_MIN back, a value the C function does not define; the same holds for
// labs(INT64_MIN).
TEST_F(ResultTest, AbsoluteValuesKeepTheSmallestValue)
{
    for (int v : {0, 1, -1, 5, -5, INT_MAX, -INT_MAX})
        EXPECT_EQ(integer("abs", {I(v)}), std::abs(v)) << v;
    EXPECT_EQ(integer("abs", {I(INT_MIN)}), INT_MIN);
    for (std::int64_t v : {std::int64_t(0), std::int64_t(-7), INT64_MAX, -INT64_MAX, std::int64_t(INT_MIN)})
        EXPECT_EQ(integer("labs", {I(v)}), std::llabs(v)) << v;
    EXPECT_EQ(integer("labs", {I(INT64_MIN)}), INT64_MIN);
    // labs reports an Int64 operation, the width its values above need.
    EXPECT_EQ(call("labs", {I(-3)}).only().op, ReturnOp::Int64);
}

// ra and rb mirror a and b through direct C calls. After each bound call the whole 32 bytes are
// compared, so stray writes outside the range are caught too.
TEST_F(ResultTest, MemoryBlockFunctionsEqualTheCLibrary)
{
    unsigned char a[32], b[32], ra[32], rb[32];
    for (int i = 0; i < 32; ++i) {
        a[i] = ra[i] = static_cast<unsigned char>(i * 7);
        b[i] = rb[i] = static_cast<unsigned char>(255 - i);
    }
    // The block functions return their destination pointer, as in C.
    EXPECT_EQ(pointer("memcpy", {P(a), P(b), I(10)}), a);
    std::memcpy(ra, rb, 10);
    EXPECT_EQ(std::memcmp(a, ra, 32), 0);
    EXPECT_EQ(pointer("memmove", {P(a + 3), P(a), I(20)}), a + 3);
    std::memmove(ra + 3, ra, 20);
    EXPECT_EQ(std::memcmp(a, ra, 32), 0);
    // Overlapping memcpy copies as memmove does.
    EXPECT_EQ(pointer("memcpy", {P(a), P(a + 5), I(20)}), a);
    std::memmove(ra, ra + 5, 20);
    EXPECT_EQ(std::memcmp(a, ra, 32), 0);
    // 0x1ab goes in as the fill value. The direct memset gets the same int, so both store its
    // unsigned-char conversion.
    EXPECT_EQ(pointer("memset", {P(a + 1), I(0x1ab), I(7)}), a + 1);
    std::memset(ra + 1, 0x1ab, 7);
    EXPECT_EQ(std::memcmp(a, ra, 32), 0);
    // The exact memcmp value must match, not just its sign.
    for (int n : {1, 5, 16, 32})
        EXPECT_EQ(integer("memcmp", {P(a), P(b), I(n)}), std::memcmp(a, b, n)) << n;
    EXPECT_EQ(integer("memcmp", {P(a), P(ra), I(32)}), 0);
}

// Two files go through the same sequence of operations. Each result is recorded as text, and the
// two lists are compared once at the end, so a mismatch shows the whole sequence.
TEST_F(ResultTest, StreamFunctionsEqualTheCLibrary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string boundPath = dir.filePath("bound.txt").toStdString();
    const std::string directPath = dir.filePath("direct.txt").toStdString();

    // The same session twice: through the trampolines and straight on the C library.
    std::vector<std::string> bound, direct;
    FILE *s = static_cast<FILE *>(pointer("fopen", {T(boundPath), T("w+")}));
    ASSERT_TRUE(s);
    FILE *d = std::fopen(directPath.c_str(), "w+");
    ASSERT_TRUE(d);
    char buf[16] = "abcdefghij";
    char got[16] = {};
    char ref[16] = {};
    auto note = [](std::vector<std::string> &v, std::int64_t x) { v.push_back(std::to_string(x)); };

    note(bound, integer("fputs", {T("hello\n"), P(s)}));           note(direct, std::fputs("hello\n", d));
    note(bound, integer("fputc", {I('x'), P(s)}));                 note(direct, std::fputc('x', d));
    // 0x1ff is written as its unsigned-char value, the byte 0xff that the final contents check
    // expects.
    note(bound, integer("fputc", {I(0x1ff), P(s)}));               note(direct, std::fputc(0x1ff, d));
    // 2 × 5 = 10 bytes of buf. After this the file holds 6 + 1 + 1 + 10 = 18 bytes, the value
    // ftell then reports.
    note(bound, integer("fwrite", {P(buf), I(2), I(5), P(s)}));    note(direct, std::fwrite(buf, 2, 5, d));
    note(bound, integer("fflush", {P(s)}));                        note(direct, std::fflush(d));
    note(bound, integer("ftell", {P(s)}));                         note(direct, std::ftell(d));
    note(bound, integer("fseek", {P(s), I(0), I(SEEK_SET)}));      note(direct, std::fseek(d, 0, SEEK_SET));
    // The bound fgets asks for 100 and the direct one for 16. The first line, "hello\n", fits
    // both, so the texts match.
    bound.push_back(text("fgets", {P(s), I(100)}));
    direct.push_back(std::fgets(ref, sizeof ref, d) ? ref : "");
    note(bound, integer("fgetc", {P(s)}));                         note(direct, std::fgetc(d));
    // After "hello\n" and 'x', 11 bytes remain, so both calls return 3 complete items of 3. Bytes
    // 11 to 14 are zero in both buffers.
    note(bound, integer("fread", {P(got), I(3), I(5), P(s)}));     note(direct, std::fread(ref, 3, 5, d));
    bound.push_back(std::string(got, 15));                         direct.push_back(std::string(ref, 15));
    note(bound, integer("fgetc", {P(s)}));                         note(direct, std::fgetc(d));
    // Only whether feof is non-zero is compared, since C fixes just that it is non-zero.
    note(bound, integer("feof", {P(s)}) != 0);                     note(direct, std::feof(d) != 0);
    note(bound, integer("ferror", {P(s)}));                        note(direct, std::ferror(d));
    // At end of file the bound fgets gives the empty text.
    bound.push_back(text("fgets", {P(s), I(100)}));                direct.push_back("");
    // Three bytes back from the end of the 18-byte file, so ftell then gives 15.
    note(bound, integer("fseek", {P(s), I(-3), I(SEEK_END)}));     note(direct, std::fseek(d, -3, SEEK_END));
    note(bound, integer("ftell", {P(s)}));                         note(direct, std::ftell(d));
    // An invalid whence fails the same way on both sides.
    note(bound, integer("fseek", {P(s), I(1), I(12345)}));         note(direct, std::fseek(d, 1, 12345));
    EXPECT_EQ(call("rewind", {P(s)}).only().op, ReturnOp::Void);   std::rewind(d);
    note(bound, integer("ftell", {P(s)}));                         note(direct, std::ftell(d));
    note(bound, integer("fclose", {P(s)}));                        note(direct, std::fclose(d));
    EXPECT_EQ(bound, direct);

    FILE *check = std::fopen(boundPath.c_str(), "rb");
    ASSERT_TRUE(check);
    char contents[64] = {};
    const std::size_t n = std::fread(contents, 1, sizeof contents, check);
    std::fclose(check);
    EXPECT_EQ(std::string(contents, n), std::string("hello\nx\xff") + "abcdefghij");
}

// The file holds three 300-character lines, an empty line and a line of 1,100,000 characters.
TEST_F(ResultTest, FgetsLineLimits)
{
    FILE *f = std::tmpfile();
    ASSERT_TRUE(f);
    const std::string longLine(300, 'a');
    const std::string hugeLine(1100000, 'b');
    std::fputs((longLine + "\n" + longLine + "\n" + longLine + "\n\n" + hugeLine + "\n").c_str(), f);
    std::rewind(f);
    // Sizes below 2 read up to 255 characters.
    EXPECT_EQ(text("fgets", {P(f), I(0)}), std::string(255, 'a'));
    // -5 also reads up to 255, but only 45 characters of the first line are left, plus its
    // newline: 46.
    EXPECT_EQ(text("fgets", {P(f), I(-5)}).size(), 45u + 1);
    EXPECT_EQ(text("fgets", {P(f), I(1)}), std::string(255, 'a'));
    // A size of 2 reads one character, as C fgets does with room for it and the terminator.
    EXPECT_EQ(text("fgets", {P(f), I(2)}), "a");
    // The 1-sized call took 255 characters of the second line, and this one reads the remaining 44
    // plus its newline.
    EXPECT_EQ(text("fgets", {P(f), I(1000)}), std::string(44, 'a') + "\n");
    EXPECT_EQ(text("fgets", {P(f), I(1000)}), longLine + "\n");
    EXPECT_EQ(text("fgets", {P(f), I(1000)}), "\n");
    // The limit is capped at 1 MiB: at most 1,048,575 characters.
    EXPECT_EQ(text("fgets", {P(f), I(5000000)}).size(), 1048575u);
    // The capped read left 1,100,000 − 1,048,575 characters, which now come back with the newline.
    EXPECT_EQ(text("fgets", {P(f), I(5000000)}), std::string(1100000 - 1048575, 'b') + "\n");
    // At end of file fgets gives the empty text.
    EXPECT_EQ(text("fgets", {P(f), I(10)}), "");
    std::fclose(f);
}

TEST_F(ResultTest, StreamFixedCasesThatStillCallTheCLibrary)
{
    FILE *f = std::tmpfile();
    ASSERT_TRUE(f);
    // A missing text is written as the empty text.
    EXPECT_EQ(integer("fputs", {MacroValue::missing(), P(f)}), std::fputs("", f));
    // Writing the empty text adds nothing, so the position stays 0.
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);
    std::fflush(stdout);
    EXPECT_EQ(integer("puts", {MacroValue::missing()}), std::puts(""));
}

// set_errno and get_errno work on the C library errno of the calling thread.
TEST_F(ResultTest, ErrnoIsTheCallingThreadsAndSharedWithTheCLibrary)
{
    EXPECT_EQ(call("set_errno", {I(0)}).only().op, ReturnOp::Void);
    EXPECT_EQ(integer("get_errno", {}), 0);
    call("set_errno", {I(EDOM)});
    EXPECT_EQ(errno, EDOM);
    // A change to errno in another thread does not reach this thread's value.
    std::thread([] { errno = EIO; }).join();
    EXPECT_EQ(integer("get_errno", {}), EDOM);
    int other = -1;
    // A value set through the binding on another thread is read back on that thread and leaves
    // this thread's EDOM untouched.
    std::thread([&] {
        call("set_errno", {I(EPIPE)});
        other = static_cast<int>(integer("get_errno", {}));
    }).join();
    EXPECT_EQ(other, EPIPE);
    EXPECT_EQ(integer("get_errno", {}), EDOM);

    // A failed fopen through the binding sets errno, and get_errno reads that value. The ENOENT
    // macro text must equal the header's ENOENT.
    EXPECT_EQ(pointer("fopen", {T("/nonexistent-folder/none.txt"), T("r")}), nullptr);
    EXPECT_EQ(integer("get_errno", {}), std::stoi(registry().macro("ENOENT")->text));
    EXPECT_EQ(integer("get_errno", {}), ENOENT);
}

TEST_F(ResultTest, TmObjectsFieldsAndConversions)
{
    // The constructed tm is all zero bytes, and every field getter reads 0.
    void *object = construct("tm");
    std::tm *tm = static_cast<std::tm *>(object);
    const std::tm zero{};
    EXPECT_EQ(std::memcmp(tm, &zero, sizeof zero), 0);
    for (const char *field : {"tm_sec", "tm_min", "tm_hour", "tm_mday", "tm_mon", "tm_year", "tm_wday", "tm_yday",
                              "tm_isdst"})
        EXPECT_EQ(getField(object, field), 0) << field;

    // gmtime and localtime fill the object as the reentrant C functions do.
    const std::int64_t when = 1700000000;
    const std::time_t t = when;
    std::tm ref{};
    // The bound gmtime returns 0 on success. Only the bytes up to and including tm_isdst are
    // compared, leaving out any members the platform adds after it.
    EXPECT_EQ(integer("gmtime", {I(when), P(object)}), 0);
    gmtime_r(&t, &ref);
    EXPECT_EQ(std::memcmp(tm, &ref, offsetof(std::tm, tm_isdst) + sizeof(int)), 0);
    // tm_year counts years from 1900, so 123 means 2023.
    EXPECT_EQ(getField(object, "tm_year"), 123);
    EXPECT_EQ(getField(object, "tm_yday"), ref.tm_yday);
    EXPECT_EQ(integer("localtime", {I(when), P(object)}), 0);
    localtime_r(&t, &ref);
    EXPECT_EQ(std::memcmp(tm, &ref, offsetof(std::tm, tm_isdst) + sizeof(int)), 0);
    const std::time_t far = INT64_MAX;
    // INT64_MAX seconds is beyond what gmtime_r can represent. The bound call must give -1 exactly
    // when the direct call fails.
    EXPECT_EQ(integer("gmtime", {I(far), P(object)}), gmtime_r(&far, &ref) ? 0 : -1);

    // mktime normalises the object in place: 32 January is 1 February.
    const std::pair<const char *, int> settings[] = {{"tm_year", 124}, {"tm_mon", 0}, {"tm_mday", 32},
                                                     {"tm_hour", 12},  {"tm_min", 0}, {"tm_sec", 0},
                                                     {"tm_isdst", -1}};
    // The setters (nth 1) return Void. tm_isdst -1 leaves the daylight-saving decision to mktime.
    for (const auto &[field, value] : settings) {
        const CallResult r = callMethod("tm", field, object, {I(value)}, 1);
        expectClean(field, r);
        EXPECT_EQ(r.only().op, ReturnOp::Void);
    }
    // The copy is taken before the bound mktime, so the direct call starts from the same
    // unnormalised fields.
    std::tm copy = *tm;
    const std::int64_t made = integer("mktime", {P(object)});
    EXPECT_EQ(made, std::mktime(&copy));
    // tm_mon counts from 0, so 1 with tm_mday 1 is 1 February, the normalised form of 32 January.
    EXPECT_EQ(getField(object, "tm_mon"), 1);
    EXPECT_EQ(getField(object, "tm_mday"), 1);

    char out[256];
    // The empty format gives n = 0 and so the empty text.
    for (const char *format : {"%Y-%m-%d %H:%M:%S", "%a %b %j %Z", "", "%%"}) {
        const std::size_t n = std::strftime(out, sizeof out, format, tm);
        EXPECT_EQ(text("strftime", {T(format), P(object)}), std::string(out, n)) << format;
    }
    // A text that does not fit the 256-byte buffer gives the empty text.
    EXPECT_EQ(text("strftime", {T(std::string(300, 'x')), P(object)}), "");
    // 255 characters plus the terminator fill the 256-byte buffer exactly. The 300-character
    // format does not fit, so C's strftime returns 0 and the binding gives the empty text.
    EXPECT_EQ(text("strftime", {T(std::string(255, 'x')), P(object)}), std::string(255, 'x'));
    EXPECT_EQ(text("asctime", {P(object)}), std::string(asctime_r(tm, out)));
    // The field is written straight through the std::tm pointer. asctime then gives the empty text
    // for a year it cannot format.
    tm->tm_year = INT_MAX;
    EXPECT_EQ(text("asctime", {P(object)}), "");
    registry().release(object);
}

TEST_F(ResultTest, ClockAndCalendarTime)
{
    const std::time_t before = std::time(nullptr);
    const std::int64_t now = integer("time", {});
    // The bound time lies between two direct readings, and its operation is Int64.
    EXPECT_GE(now, before);
    EXPECT_LE(now, std::time(nullptr));
    EXPECT_EQ(call("time", {}).only().op, ReturnOp::Int64);
    const std::clock_t c0 = std::clock();
    const std::int64_t c = integer("clock", {});
    EXPECT_GE(c, c0);
    // difftime subtracts its second argument from its first: 10 − 3 = 7. The next check uses ±2^40
    // to show the arguments are not narrowed to 32 bits.
    EXPECT_EQ(real("difftime", {I(10), I(3)}), 7.0);
    // Beyond 32 bits both ways.
    EXPECT_EQ(real("difftime", {I(1LL << 40), I(-(1LL << 40))}), std::difftime(1LL << 40, -(1LL << 40)));
    EXPECT_EQ(std::stoll(registry().macro("CLOCKS_PER_SEC")->text), static_cast<long long>(CLOCKS_PER_SEC));
}

// With a null self, each call must end cleanly instead of touching an object.
TEST_F(ResultTest, MethodsAndFieldsWithoutAnObject)
{
    const Registration *tm = registry().classNamed("tm");
    const Registration *counter = registry().classNamed("Counter");
    ASSERT_TRUE(tm && counter);
    // Methods and getters end with returnVoid and read nothing; a field setter ends without a return.
    const std::pair<const Registration *, const char *> methods[] = {
        {counter, "get"}, {counter, "set"}, {counter, "n_"}, {tm, "tm_mday"}};
    for (const auto &[cls, name] : methods) {
        const Registration *m = registry().method(cls->classId, name);
        ASSERT_TRUE(m);
        // Each method receives 7 for every parameter it declares, so a method that read an
        // argument would show up in argumentsRead.
        std::vector<MacroValue> args(m->parameters.size(), I(7));
        const CallResult r = registry().call(*m, args, nullptr);
        expectClean(name, r);
        EXPECT_EQ(r.only().op, ReturnOp::Void) << name;
        EXPECT_TRUE(r.argumentsRead.empty()) << name;
    }
    // Field setters with no object ask for one and return nothing: no return, no argument read and
    // no fault.
    for (const Registration *cls : {counter, tm}) {
        const Registration *setter = registry().method(cls->classId, cls == tm ? "tm_sec" : "n_", 1);
        ASSERT_TRUE(setter);
        const CallResult r = registry().call(*setter, {I(7)}, nullptr);
        EXPECT_TRUE(r.askedForObject);
        EXPECT_TRUE(r.returns.empty());
        EXPECT_TRUE(r.argumentsRead.empty());
        EXPECT_TRUE(r.faults.empty());
    }
}

TEST_F(ResultTest, ExampleFunctionAndCounter)
{
    EXPECT_EQ(integer("plus", {I(2), I(3)}), 5);
    // plus wraps in two's complement: INT_MAX + 1 gives INT_MIN, and INT_MIN − 1 gives INT_MAX.
    EXPECT_EQ(integer("plus", {I(INT_MAX), I(1)}), INT_MIN);
    EXPECT_EQ(integer("plus", {I(INT_MIN), I(-1)}), INT_MAX);

    // The argument-free constructor starts the Counter at 0. get and the n_ getter read the same
    // value, and set and the n_ setter (nth 1) both change it.
    void *zero = construct("Counter");
    auto get = [&](void *o, const char *name) {
        const CallResult r = callMethod("Counter", name, o, {});
        expectClean(name, r);
        return r.only().integer;
    };
    EXPECT_EQ(get(zero, "get"), 0);
    EXPECT_EQ(get(zero, "n_"), 0);
    expectClean("set", callMethod("Counter", "set", zero, {I(7)}));
    EXPECT_EQ(get(zero, "get"), 7);
    EXPECT_EQ(get(zero, "n_"), 7);
    expectClean("n_", callMethod("Counter", "n_", zero, {I(-4)}, 1));
    EXPECT_EQ(get(zero, "get"), -4);

    // The second constructor (nth 1) takes the starting value and builds a separate object.
    void *fortyTwo = construct("Counter", {I(42)}, 1);
    EXPECT_EQ(get(fortyTwo, "n_"), 42);
    EXPECT_NE(fortyTwo, zero);
    // Both objects are owned by the registry, so each release succeeds.
    EXPECT_TRUE(registry().release(zero));
    EXPECT_TRUE(registry().release(fortyTwo));
}

// Reads a macro text of the forms N, -N and (-N-1) as the interpreter's integer arithmetic would.
bool evaluate(const std::string &text, long long *value, unsigned long long *unsignedValue)
{
    unsigned long long magnitude = 0;
    char tail = 0;
    // The "(-N-1)" form: %c must capture the closing parenthesis. For "(-2147483647-1)", magnitude
    // is 2147483647 and the value is −2147483648.
    if (std::sscanf(text.c_str(), "(-%llu-1%c", &magnitude, &tail) == 2 && tail == ')' &&
        magnitude <= static_cast<unsigned long long>(LLONG_MAX)) {
        *value = -static_cast<long long>(magnitude) - 1;
        return true;
    }
    // A plain negative literal is accepted only when its magnitude fits the signed range;
    // otherwise evaluate returns false.
    if (text[0] == '-') {
        // The negation of a literal that fits the signed range only.
        magnitude = std::strtoull(text.c_str() + 1, nullptr, 10);
        if (magnitude > static_cast<unsigned long long>(LLONG_MAX))
            return false;
        *value = -static_cast<long long>(magnitude);
        return true;
    }
    *unsignedValue = std::strtoull(text.c_str(), nullptr, 10);
    *value = static_cast<long long>(*unsignedValue);
    // A plain literal sets the unsigned result, and the signed result is its cast. Only the
    // unsigned result is checked for values above LLONG_MAX.
    return true;
}

// Signed limits, NULL and the stdbool marker are read through evaluate and must equal the header
// values. The unsigned maxima are checked through the unsigned result.
TEST_F(ResultTest, StdintMacrosEvaluateToTheHeaderValues)
{
    const std::pair<const char *, long long> signedLimits[] = {
        {"INT8_MIN", INT8_MIN},   {"INT8_MAX", INT8_MAX},   {"INT16_MIN", INT16_MIN}, {"INT16_MAX", INT16_MAX},
        {"INT32_MIN", INT32_MIN}, {"INT32_MAX", INT32_MAX}, {"INT64_MIN", INT64_MIN}, {"INT64_MAX", INT64_MAX},
        {"NULL", 0},              {"__bool_true_false_are_defined", __bool_true_false_are_defined},
    };
    const std::pair<const char *, unsigned long long> unsignedLimits[] = {
        {"UINT8_MAX", UINT8_MAX}, {"UINT16_MAX", UINT16_MAX}, {"UINT32_MAX", UINT32_MAX},
        {"UINT64_MAX", UINT64_MAX}, {"SIZE_MAX", SIZE_MAX},
    };
    for (const auto &[name, want] : signedLimits) {
        long long v = 0;
        unsigned long long u = 0;
        ASSERT_TRUE(registry().macro(name)) << name;
        EXPECT_TRUE(evaluate(registry().macro(name)->text, &v, &u)) << name << " overflows";
        EXPECT_EQ(v, want) << name;
    }
    for (const auto &[name, want] : unsignedLimits) {
        long long v = 0;
        unsigned long long u = 0;
        EXPECT_TRUE(evaluate(registry().macro(name)->text, &v, &u)) << name;
        EXPECT_EQ(u, want) << name;
    }
    // INT32_MIN is spelled in the (-N-1) form. SIZE_MAX has the same text as UINT64_MAX, and bool,
    // true and false are not registered as macros.
    EXPECT_EQ(registry().macro("INT32_MIN")->text, "(-2147483647-1)");
    EXPECT_EQ(registry().macro("SIZE_MAX")->text, registry().macro("UINT64_MAX")->text);
    for (const char *absent : {"bool", "true", "false"})
        EXPECT_FALSE(registry().macro(absent)) << absent;
}

} // namespace
