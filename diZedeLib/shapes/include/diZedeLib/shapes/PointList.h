// The points of one decoded shape, held in one pointer-sized handle.
#pragma once

#include <diZedeLib/Geometry.h>

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

namespace oa {

// Most shapes of a large cell are rectangles without points: an empty list is one null pointer,
// and a list with points is one allocation holding its size, its capacity and the points. Copies
// are deep; the handle may be moved as bytes.
class PointList {
public:
    // An empty list holds no block, so making one allocates nothing.
    PointList() noexcept = default;
    PointList(std::initializer_list<Point> points) { assign(points.begin(), qsizetype(points.size())); }
    PointList(const QList<Point> &points) { assign(points.constData(), points.size()); }
    PointList(const Point *points, qsizetype n) { assign(points, n); }
    PointList(const PointList &o) { assign(o.constData(), o.size()); }
    // Takes over the block and leaves o as an empty list with a null handle.
    PointList(PointList &&o) noexcept : m_block(o.m_block) { o.m_block = nullptr; }
    // The block comes from realloc, so it goes back with free in one call; the points are not
    // destroyed one by one.
    ~PointList() { std::free(m_block); }

    PointList &operator=(const PointList &o)
    {
        if (this != &o)
            assign(o.constData(), o.size());
        return *this;
    }
    // A swap: o takes this list's old block and frees it when o is destroyed.
    PointList &operator=(PointList &&o) noexcept
    {
        std::swap(m_block, o.m_block);
        return *this;
    }
    PointList &operator=(const QList<Point> &points)
    {
        assign(points.constData(), points.size());
        return *this;
    }
    PointList &operator=(std::initializer_list<Point> points)
    {
        assign(points.begin(), qsizetype(points.size()));
        return *this;
    }

    // Size and capacity live in the block's header; a null handle reads as 0.
    qsizetype size() const { return m_block ? m_block->size : 0; }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return isEmpty(); }

    const Point *constData() const { return m_block ? m_block->points() : nullptr; }
    const Point *data() const { return constData(); }
    // Null for an empty list, so begin() and end() are both null and iteration runs zero times.
    Point *data() { return m_block ? m_block->points() : nullptr; }
    const Point *begin() const { return constData(); }
    const Point *end() const { return constData() + size(); }
    const Point *cbegin() const { return begin(); }
    const Point *cend() const { return end(); }
    Point *begin() { return data(); }
    Point *end() { return data() + size(); }

    // Unchecked: i must lie in 0..size()-1, which an empty list never satisfies.
    const Point &operator[](qsizetype i) const { return m_block->points()[i]; }
    Point &operator[](qsizetype i) { return m_block->points()[i]; }
    const Point &at(qsizetype i) const { return m_block->points()[i]; }
    const Point &first() const { return at(0); }
    const Point &last() const { return at(size() - 1); }
    const Point &constFirst() const { return first(); }
    const Point &constLast() const { return last(); }
    // Checked access: an index outside the list yields a default Point instead.
    Point value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : Point(); }

    // Only grows: a smaller n keeps the current room.
    void reserve(qsizetype n)
    {
        if (n > capacity())
            regrow(n);
    }
    void append(const Point &p)
    {
        // Room doubles, starting at 4: appends to an empty list allocate 4, then 8, then 16 slots.
        if (size() == capacity())
            regrow(std::max<qsizetype>(4, 2 * capacity()));
        m_block->points()[m_block->size++] = p;
    }
    void push_back(const Point &p) { append(p); }
    // New points are (0, 0); a shorter list keeps its room, so a list refilled many times
    // allocates once.
    void resize(qsizetype n)
    {
        // For example, size 3 and capacity 4 with n = 6 regrows to 6, then fills slots 3..5 with
        // Point(); n = 0 on an empty list allocates nothing and returns here.
        reserve(n);
        if (!m_block)
            return;
        if (n > m_block->size)
            std::fill(m_block->points() + m_block->size, m_block->points() + n, Point());
        // n fits qint32 here: reserve has made the capacity at least n, and regrow refuses
        // anything above INT32_MAX.
        m_block->size = qint32(n);
    }
    // n points whose values the caller writes through the pointer before reading them; a shorter
    // resize afterwards keeps the first ones.
    Point *resizeForOverwrite(qsizetype n)
    {
        reserve(n);
        if (!m_block)
            return nullptr;
        // Points past the old size hold whatever bytes realloc left; nothing initialises them.
        m_block->size = qint32(n);
        return m_block->points();
    }
    void clear()
    {
        // Unlike resize(0), which keeps the block, this gives its memory back.
        std::free(m_block);
        m_block = nullptr;
    }

    QList<Point> toList() const { return QList<Point>(begin(), end()); }
    operator QList<Point>() const { return toList(); }

    friend bool operator==(const PointList &a, const PointList &b)
    {
        // Sizes are compared first, so std::equal never reads past the end of b.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator!=(const PointList &a, const PointList &b) { return !(a == b); }
    friend bool operator==(const PointList &a, const QList<Point> &b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.cbegin());
    }
    friend bool operator==(const QList<Point> &a, const PointList &b) { return b == a; }
    friend bool operator!=(const PointList &a, const QList<Point> &b) { return !(a == b); }
    friend bool operator!=(const QList<Point> &a, const PointList &b) { return !(b == a); }

private:
    // The points follow the header in the same allocation.
    struct Block {
        qint32 size;
        qint32 capacity;
        // The points start right after the header; the static_assert below keeps them aligned.
        Point *points() { return reinterpret_cast<Point *>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(Point) == 0, "points follow the header aligned");
    static size_t bytesFor(qsizetype n) { return sizeof(Block) + sizeof(Point) * size_t(n); }

    qsizetype capacity() const { return m_block ? m_block->capacity : 0; }
    void regrow(qsizetype n)
    {
        // size and capacity are qint32, so larger requests fail as an allocation would.
        if (n > qsizetype(INT32_MAX))
            throw std::bad_alloc();
        const qint32 kept = qint32(size());
        // realloc keeps the existing header and points; when it fails, the old block stays valid
        // and unchanged.
        void *grown = std::realloc(m_block, bytesFor(n));
        if (!grown)
            throw std::bad_alloc();
        m_block = static_cast<Block *>(grown);
        // Set again because realloc from a null handle returns an uninitialised header.
        m_block->size = kept;
        m_block->capacity = qint32(n);
    }
    void assign(const Point *points, qsizetype n)
    {
        if (n == 0) {
            clear();
            return;
        }
        // Freeing first means realloc does not copy old points that are about to be overwritten.
        if (n > capacity()) {
            clear();
            regrow(n);
        }
        // memmove rather than memcpy, so the source and destination may overlap.
        std::memmove(m_block->points(), points, sizeof(Point) * size_t(n));
        m_block->size = qint32(n);
    }

    Block *m_block = nullptr;
};

} // namespace oa
