// Plain value records behind the module's value classes point, rect, pointerInt and pointerDouble.
#pragma once

#include <QPoint>
#include <QRect>

namespace sb {

// point: Qt's point with the module's own arithmetic; no data of its own.
struct PyPoint : QPoint
{
    using QPoint::QPoint;
    PyPoint() = default;
    explicit PyPoint(const QPoint &p) : QPoint(p) {}
};

// rect: Qt's rectangle storing its corners in the layout's upward y direction; no data of its own.
struct PyRect : QRect
{
    PyRect() : QRect(0, 0, 1, 1) {}
    explicit PyRect(const QRect &r) : QRect(r) {}
};

// Out-parameter cell: the host writes through valuePointer (the record's first field). An owned cell is
// freed with the record; a borrowed one points at localValue, which lives exactly as long as the record.
template <class T>
struct PointerCell
{
    T *valuePointer = nullptr;
    bool ownsValue = false;
    T localValue{};

    PointerCell() : valuePointer(new T{}), ownsValue(true) {}
    static PointerCell *wrapping(T initial)
    {
        auto *cell = new PointerCell(Borrowed{});
        cell->localValue = initial;
        return cell;
    }
    ~PointerCell()
    {
        if (ownsValue)
            delete valuePointer;
    }
    PointerCell(const PointerCell &) = delete;
    PointerCell &operator=(const PointerCell &) = delete;

private:
    struct Borrowed {};
    explicit PointerCell(Borrowed) : valuePointer(&localValue), ownsValue(false) {}
};

using PyPointerInt = PointerCell<int>;
using PyPointerDouble = PointerCell<double>;

} // namespace sb
