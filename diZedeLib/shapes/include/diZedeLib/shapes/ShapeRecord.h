// Plain records of the shape step: shapes, layer-purpose header rows and layer header rows.
#pragma once

#include <diZedeLib/shapes/PointList.h>

#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>

namespace oa {

// A box (x1, y1, x2, y2); x2 < x1 or y2 < y1 means no box.
struct Box {
    qint32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool inverted() const { return x1 > x2 || y1 > y2; }
    friend bool operator==(const Box &a, const Box &b)
    {
        return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
    }
    friend bool operator!=(const Box &a, const Box &b) { return !(a == b); }
};

// The name of a text font code: "euroStyle", "gothic", ... "milSpec", else "unknown".
QString textFontName(quint32 code);

// What only a text shape has: its string, where it stands and how it is drawn.
struct TextFields : QSharedData {
    static constexpr quint8 kNoFont = 0xF;

    TextFields()
        : alignment(0), orientation(0), alignmentSet(false), overbar(false), visible(true), drafting(true),
          font(kNoFont)
    {
    }

    QString text;
    Point origin;
    qint32 height = 0;
    quint8 alignment : 4; // 0..8: column = alignment / 3 (left, centre, right), row = alignment % 3
    quint8 orientation : 3; // orientationName()
    bool alignmentSet : 1;
    bool overbar : 1;
    bool visible : 1;
    bool drafting : 1;
    quint8 font : 4; // textFontName(); kNoFont: none

    // The fields of a record that is no text.
    static const TextFields &none();
};

// One kept row of the Shape table with its decoded geometry. A large cell holds millions of these
// (56 bytes each): no padding falls between the fields, the points are one pointer, the
// association keeps the one value its kind has, the small fields share bytes, and what only texts
// have lies out of line (one pointer, null for every other shape, shared between copies).
//
// Read the text fields through their accessors (text(), origin(), ...: defaults on a shape without
// them); write them through editText(), which gives the record its own text fields first.
struct ShapeRecord {
    static constexpr quint8 kNoFont = TextFields::kNoFont;

    ShapeRecord() : pathStyle(0), assocKind(0), hasLpp(false), reservedPurpose(false), widthSet(false) {}

    Box box;
    qint32 row = -1; // Shape-table row (0-based)
    qint32 layer = 0;
    qint32 purpose = 0;
    qint32 assocValue = -1; // the value of assocKind
    qint32 width = 0;
    quint8 kind = 0; // shapeKindName(); PathSeg rows come out as Path
    quint8 beginExt = 0;
    quint8 endExt = 0;
    quint8 pathStyle : 3; // 0 truncate, 1 extend, 2 round, 3 variable, 4 custom
    quint8 assocKind : 2; // 1..3, 0 none
    bool hasLpp : 1;
    bool reservedPurpose : 1;
    bool widthSet : 1;
    PointList points; // outline, centre line or generated curve; empty for Rect, Dot and texts

    // The association's value when it is of that kind, else -1.
    qint32 assocValue1() const { return assocKind == 1 ? assocValue : -1; }
    qint32 assocValue2() const { return assocKind == 2 ? assocValue : -1; }
    qint32 assocValue3() const { return assocKind == 3 ? assocValue : -1; }

    // The text fields, TextFields::none() when the record has none.
    const TextFields &textFields() const { return m_text ? *m_text : TextFields::none(); }
    bool hasTextFields() const { return bool(m_text); }
    // The record's own text fields, made (with their defaults) when it had none.
    TextFields &editText();

    const QString &text() const { return textFields().text; }
    Point origin() const { return textFields().origin; }
    qint32 height() const { return textFields().height; }
    quint8 alignment() const { return textFields().alignment; }
    bool alignmentSet() const { return textFields().alignmentSet; }
    quint8 orientation() const { return textFields().orientation; }
    bool overbar() const { return textFields().overbar; }
    bool visible() const { return textFields().visible; }
    bool drafting() const { return textFields().drafting; }
    quint8 font() const { return textFields().font; }
    // "" when the record has no font.
    QString fontName() const { return font() == kNoFont ? QString() : textFontName(font()); }

private:
    QSharedDataPointer<TextFields> m_text;
};

inline TextFields &ShapeRecord::editText()
{
    if (!m_text)
        m_text.reset(new TextFields);
    return *m_text.data(); // a copy shared with another record is detached first
}

// One row of the layer-purpose header table.
struct LppRow {
    qint32 lppIndex = 0; // position + 1
    qint32 layer = 0;
    qint32 purpose = 0;
    qint32 layerHeaderIndex = -1;
    bool reservedPurpose = false;
};

// One row of the layer header table, values as stored.
struct LayerHeaderRow {
    qint32 index = 0;
    qint32 layerValue = 0;
    qint32 maskValue = 0;
};

} // namespace oa

// Records are moved as bytes when a list of them grows: a large cell's list is not rebuilt
// record by record.
Q_DECLARE_TYPEINFO(oa::PointList, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::ShapeRecord, Q_RELOCATABLE_TYPE);
static_assert(sizeof(oa::ShapeRecord) <= 56, "a decoded shape stays compact");
