// Member rows of element, one shape or cell reference of a host cell: kind, geometry and attributes,
// properties, selection, transformations and the Raith data record. Every object borrows its element;
// the point arrays and transformations it hands out are fresh and owned by Python.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// Declares element's rows: mostly methods bound to self, five static geometry helpers with no
// self, and three writable properties, in order on slots 717 to 793. Several names are overloaded
// as separate rows with their own slots. maximum, minimum and their Select forms either return a
// point, which crosses as a QPoint, or take a RawPtr<QPoint> that the host writes into. layerNum
// and datatype cross as qint16 through the Short tag. Each property holds a getter slot and the
// next slot for its setter, so select's pair 790 and 791 is followed by decodeRaithPxxData at 792.
template <> struct ClassMembers<kind::element> : BindingClass
{
    using S = QString;
    using Cell = Obj<kind::cell>;
    using PA = Obj<kind::pointArray>;
    using Strans = Obj<kind::strans>;
    // The untyped pointer of maximum, minimum and their Select forms: the host writes a point there.
    using PointOut = RawPtr<QPoint>;
    using I = IntCell;
    using D = DoubleCell;
    // The two Raith decoders reach the same host function type, bool (*)(void *, int *, double *,
    // double *, double *, int *, int *, int *). decodeRaithPxxData takes seven pointerInt or
    // pointerDouble records and hands the host their cells. decodeRaithPxxDataList takes no
    // arguments, passes zeroed cells of its own and returns a tuple of the bool and the seven
    // values, whose types match encodeRaithPxxData's seven arguments. The two-argument isCircle
    // overloads take OutRecord pointers, which accept None, a point's QPoint or a pointerInt or
    // pointerDouble record, never a host object's handle.
    static constexpr auto rows = sb::rows(
        method<void()>("clearMirrorx", 717),
        method<void()>("clearProperties", 718),
        method<Cell()>("depend", 719),
        method<void()>("deselectAll", 720),
        method<void()>("deleteSelect", 721),
        method<PyRect()>("getBoundingBox", 722),
        method<int()>("getCap", 723),
        method<int()>("getDatatype", 724),
        method<S()>("getName", 725),
        method<int()>("getNx", 726),
        method<int()>("getNy", 727),
        method<Owned<kind::pointArray>()>("getPoints", 728),
        method<Owned<kind::pointArray>()>("getSelectedPoints", 729),
        method<S(int)>("getPropertyString", 730),
        method<S(S)>("getPropertyString", 731),
        method<int()>("getPresentation", 732),
        method<Owned<kind::strans>()>("getTrans", 733),
        method<int()>("getWidth", 734),
        method<void()>("invertSelect", 735),
        method<bool()>("isBox", 736),
        method<bool()>("isCellref", 737),
        method<bool()>("isCellrefArray", 738),
        method<bool()>("isCircle", 739),
        method<bool(OutRecord, OutRecord)>("isCircle", 740),
        method<bool(OutRecord, OutRecord)>("isCircleList", 741),
        method<bool()>("isPath", 742),
        method<bool()>("isPolygon", 743),
        method<bool()>("isRaithMBMSPath", 744),
        method<bool()>("isText", 745),
        method<bool()>("isRectangle", 746),
        method<bool()>("isSquare", 747),
        method<bool()>("isShape", 748),
        method<PyPoint()>("maximum", 749),
        method<void(PointOut)>("maximum", 750),
        method<PyPoint()>("maximumSelect", 751),
        method<void(PointOut)>("maximumSelect", 752),
        method<PyPoint()>("minimum", 753),
        method<void(PointOut)>("minimum", 754),
        method<PyPoint()>("minimumSelect", 755),
        method<void(PointOut)>("minimumSelect", 756),
        method<bool(S, S)>("replaceText", 757),
        method<void(double)>("rotate", 758),
        method<void(double)>("scale", 759),
        method<void()>("selectAll", 760),
        method<void(int)>("selectDatatype", 761),
        method<void()>("selectVisible", 762),
        method<void(int)>("setCap", 763),
        method<void(Cell)>("setCellRef", 764),
        method<void(int)>("setDatatype", 765),
        method<void(int)>("setDatatypeSelect", 766),
        method<void()>("setMirrorx", 767),
        method<void(S)>("setName", 768),
        method<void(int)>("setNx", 769),
        method<void(int)>("setNy", 770),
        method<void(PA)>("setPoints", 771),
        method<void(int)>("setPresentation", 772),
        method<void(int, S)>("setPropertyString", 773),
        method<void(S, S)>("setPropertyString", 774),
        method<void(Strans)>("setTrans", 775),
        method<void(int)>("setWidth", 776),
        method<void()>("toggleMirrorx", 777),
        method<void(int, double, double, double, int, int, int)>("encodeRaithPxxData", 778),
        method<void(double)>("setRaithDosis", 779),
        method<double()>("getRaithDosis", 780),
        staticMethod<double(QPoint, QPoint, QPoint)>("angle", 781),
        staticMethod<double(QPoint, QPoint)>("angle", 782),
        staticMethod<double(QPoint, QPoint, QPoint)>("distance", 783),
        staticMethod<double(QPoint, QPoint)>("distance", 784),
        staticMethod<int(double)>("round", 785),
        property<Short>("layerNum", 786),
        property<Short>("datatype", 788),
        property<bool>("select", 790),
        method<bool(I, D, D, D, I, I, I)>("decodeRaithPxxData", 792),
        method<OutTuple<bool, int, double, double, double, int, int, int>()>("decodeRaithPxxDataList", 793));
    static constexpr bool complete = true;
};

} // namespace sb
