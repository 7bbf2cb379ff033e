// Type tags of member signatures and the host types they cross the function table as.
#pragma once

#include "PyValues.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace sb {

// Where a member's signature names a tag instead of a plain type (int, double, bool, QString,
// QStringList, QPoint, QRect, QColor, PyPoint, PyRect), the tag says how the value crosses.
template <int K> struct Obj {};        // host object of kind K; as a result a borrowed handle or None
template <int K> struct ObjOrNone {};  // argument: like Obj, but None passes a null pointer
template <int K> struct Owned {};      // result: a fresh host object owned by Python (kind K's deleter);
                                       // written to a property: an object of K holding a host object
struct UInt32 {};                      // argument: unsigned 32-bit integer (negative values refused)
struct Short {};                       // 16-bit signed integer both ways
struct IntCell {};                     // pointerInt argument: the host gets the cell's int*
struct DoubleCell {};                  // pointerDouble argument: the host gets the cell's double*
template <class... Accepted> struct RawPtr {}; // untyped pointer: None or a record of an Accepted class
struct SelfResult {};                  // result: the object itself; the host function returns nothing
// Result of a member without arguments whose host function writes T values through pointers it gets
// after self: the member passes zeroed cells of its own and gives the tuple (result, values...).
template <class R, class... T> struct OutTuple {};

// An untyped out-parameter whose use the host decides: None, a point's QPoint or a pointerInt or
// pointerDouble record; never a host object's handle, whose pointer and deleter a write would replace.
using OutRecord = RawPtr<QPoint, PyPointerInt, PyPointerDouble>;

template <class T> struct Host { using type = T; };
template <int K> struct Host<Obj<K>> { using type = void *; };
template <int K> struct Host<ObjOrNone<K>> { using type = void *; };
template <int K> struct Host<Owned<K>> { using type = void *; };
template <> struct Host<PyPoint> { using type = QPoint; };
template <> struct Host<PyRect> { using type = QRect; };
template <> struct Host<UInt32> { using type = quint32; };
template <> struct Host<Short> { using type = qint16; };
template <> struct Host<IntCell> { using type = int *; };
template <> struct Host<DoubleCell> { using type = double *; };
template <class... A> struct Host<RawPtr<A...>> { using type = void *; };
template <> struct Host<SelfResult> { using type = void; };

template <class T> using HostT = typename Host<T>::type;

// Signatures of the fixed slots outside the class runs that no member row declares.
using RunBeginFn = void (*)(qint64, qint64, qint64);
using RunEndFn = void (*)();
using RunFileNameFn = void (*)(QString);
using RunFinishedFn = void (*)();
using PointLengthFn = double (*)(QPoint);
using PointDistanceToFn = double (*)(QPoint, QPoint);
using PointDistanceToLineFn = double (*)(QPoint, QPoint, QPoint);
using PointManhattanFn = int (*)(QPoint, QPoint);
using DeleterFn = void (*)(void *);

} // namespace sb
