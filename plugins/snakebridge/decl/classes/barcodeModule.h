// Member rows of barcodeModule, the host's barcode tool.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// Declares barcodeModule's rows: eleven methods on slots 52 to 62, then two writable properties,
// data a QString and ratio a double, each holding a getter slot and the setter slot after it.
template <> struct ClassMembers<kind::barcodeModule> : BindingClass
{
    using S = QString;
    // Each property advances the slot by two: data uses 63 and 64 and ratio uses 65 and 66, so
    // booleanHandler starts at 67.
    static constexpr auto rows = sb::rows(
        method<void(S)>("addBarcode", 52),
        method<void(QPoint, QPoint)>("placeBarcode", 53),
        method<void()>("setCode39", 54),
        method<void()>("setCode39Mod43", 55),
        method<void()>("setCode128", 56),
        method<void()>("setCode128A", 57),
        method<void()>("setCode128B", 58),
        method<void()>("setCode128C", 59),
        method<void()>("setDatamatrix", 60),
        method<void()>("setQrCode", 61),
        method<void()>("setMicroQrCode", 62),
        property<S>("data", 63),
        property<double>("ratio", 65));
    static constexpr bool complete = true;
};

} // namespace sb
