// The short-form path of numberText writes what Qt writes, digit for digit.
#include <diZedeLib/NumberText.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using oa::numberText;

TEST(NumberText, WritesWhatQtWrites)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Short forms (the fast path) on both sides of where %g turns scientific, exact ties at the last
    // digit (where printf rounds to even and Qt away from zero), negative zero, the ends of the range
    // (subnormals, whose short form has fewer digits than their rounding), values past the precision.
    const double values[] = {0.0, -0.0, 1, -1, 0.5, 120, 2.25e-6, 0.1, 0.3, 1e6, 1e12, 1e15, 1e16, 1e21, 1e-4,
                             1e-5, 0.00012345, 123456789012.0, 1234567890123.0, 1234567890123.5, 27601.5625,
                             -762.953125, 5e-324, 1.7976931348623157e308, inf, -inf, std::nan(""), 1.0 / 3,
                             100000, 123456, 12345678, 0.000123, -0.0001, -1e-5, 9.5, -1234.5, 1e100, 1e-100,
                             2.2250738585072014e-308, 1e-310};
    for (double v : values) {
        for (int precision : {1, 6, 8, 12, 15, 17})
            EXPECT_EQ(numberText(v, precision), QString::number(v, 'g', precision)) << v << " " << precision;
    }
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const quint64 bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        const double decimal = double(qint64(random() % 2000001) - 1000000) * std::pow(10.0, int(random() % 40) - 20);
        const double binary = std::ldexp(double(random() % 100000), int(random() % 80) - 40);
        for (double v : {any, decimal, binary}) {
            EXPECT_EQ(numberText(v, 12), QString::number(v, 'g', 12)) << v;
            EXPECT_EQ(numberText(double(float(v)), 8), QString::number(double(float(v)), 'g', 8)) << v;
        }
    }
}
