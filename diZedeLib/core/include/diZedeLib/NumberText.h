// Decimal text of a number as the reports and parameter lists show it.
#pragma once

#include <QString>

namespace oa {

// QString::number(value, 'g', precision), for precision 1 to 15. A value whose shortest exact form
// has at most precision digits (parameter values mostly: 0.5, 2.25e-06, 120) is written from that
// form; the others take Qt's arbitrary-precision path, which costs thousands of instructions each.
QString numberText(double value, int precision);

} // namespace oa
