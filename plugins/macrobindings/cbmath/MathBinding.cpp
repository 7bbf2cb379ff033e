// cbmath: the C library's mathematical constants and functions. Domain and range errors are the C
// library's (NaN or infinity, errno).
#include "BindingTables.h"

#include <cmath>

namespace {

// The wrapped function is a template argument, so each instantiation is a plain function with a
// fixed address for function<> to take. The pointer type double(*)(double) also picks the double
// overload out of the overloaded std:: names such as std::sin.
template <double (*F)(double)>
double unary(double x)
{
    return F(x);
}

// This is the same for two-argument functions, which picks the double, double overload of atan2,
// pow, hypot, fmod, fmin and fmax.
template <double (*F)(double, double)>
double binary(double x, double y)
{
    return F(x, y);
}

// std::isnan, std::isinf and std::isfinite have several overloads. Each wrapper fixes the one
// signature, double to bool, whose address the table needs.
bool isnanWrap(double x) { return std::isnan(x); }
bool isinfWrap(double x) { return std::isinf(x); }
bool isfiniteWrap(double x) { return std::isfinite(x); }

} // namespace

const BindingTable &mathBinding()
{
    // The table is built on the first call and kept for the process. The constants are text macros
    // because constantMacro only carries an int64 value, which cannot hold these fractions.
    static const BindingTable table{
        {"math.h", "cmath"},
        {
            macro("M_E", "2.71828182845904523536"),
            macro("M_LOG2E", "1.44269504088896340736"),
            macro("M_LOG10E", "0.434294481903251827651"),
            macro("M_LN2", "0.693147180559945309417"),
            macro("M_LN10", "2.30258509299404568402"),
            macro("M_PI", "3.14159265358979323846"),
            macro("M_PI_2", "1.57079632679489661923"),
            macro("M_PI_4", "0.785398163397448309616"),
            macro("M_SQRT2", "1.41421356237309504880"),
            macro("M_SQRT1_2", "0.707106781186547524401"),
            function<unary<std::sin>>("sin"),
            function<unary<std::cos>>("cos"),
            function<unary<std::tan>>("tan"),
            function<unary<std::asin>>("asin"),
            function<unary<std::acos>>("acos"),
            function<unary<std::atan>>("atan"),
            function<binary<std::atan2>>("atan2"),
            function<unary<std::sinh>>("sinh"),
            function<unary<std::cosh>>("cosh"),
            function<unary<std::tanh>>("tanh"),
            function<unary<std::exp>>("exp"),
            function<unary<std::log>>("log"),
            function<unary<std::log10>>("log10"),
            function<binary<std::pow>>("pow"),
            function<unary<std::sqrt>>("sqrt"),
            function<binary<std::hypot>>("hypot"),
            function<unary<std::floor>>("floor"),
            function<unary<std::ceil>>("ceil"),
            function<unary<std::trunc>>("trunc"),
            function<unary<std::round>>("round"),
            function<unary<std::fabs>>("fabs"),
            function<binary<std::fmod>>("fmod"),
            function<binary<std::fmin>>("fmin"),
            function<binary<std::fmax>>("fmax"),
            function<isnanWrap>("isnan"),
            function<isinfWrap>("isinf"),
            function<isfiniteWrap>("isfinite"),
        }};
    // Every call returns the same static table.
    return table;
}
