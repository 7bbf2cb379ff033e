// Plain records of the shape step: shapes, layer-purpose header rows and layer header rows.
#pragma once

#include <diZedeLib/Vocabulary.h>
#include <diZedeLib/shapes/PointList.h>

#include <QAtomicInt>
#include <QList>
#include <QString>

#include <utility>

namespace oa {

// True for the shape kinds that show another object's attribute rather than a string of their own:
// text displays, the DISPLAY rows of the kinds' table.
constexpr bool isTextDisplayKind(ShapeKind kind)
{
    switch (kind) {
#define X(code, name) \
    case ShapeKind::name: return false;
#define DISPLAY(code, name) \
    case ShapeKind::name: return true;
#include <diZedeLib/vocabulary/ShapeKinds.def>
#undef X
    }
    return false;
}
constexpr bool isTextDisplayKind(quint8 kind) { return isTextDisplayKind(ShapeKind(kind)); }

// The name of a text font code: "euroStyle", "gothic", ... "milSpec", else "unknown".
QString textFontName(quint32 code);

// What only a text shape has: its string, where it stands and how it is drawn.
struct TextFields {
    static constexpr quint8 kNoFont = 0xF;

    TextFields()
        : alignment(0), orientation(0), alignmentSet(false), overbar(false), visible(true), drafting(true),
          font(kNoFont)
    {
    }

    // The flags byte as texts and text displays store it: bit 0 overbar, 1 visible, 2 drafting.
    void setStoredFlags(quint8 flags)
    {
        overbar = flags & 1;
        visible = flags & 2;
        drafting = flags & 4;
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

    // A text display keeps no string: it shows an attribute of another object, which
    // the reader names by its table's type code and its 1-based row (0: none), and by the
    // attribute's code (-1: none). format: 0 the name, 1 the value, 2 both; -1 when not stored.
    // In this order they fill the room after the flags: a text takes 8 bytes more, not 16.
    qint8 displayFormat = -1;
    qint16 shownObjectType = -1;
    qint16 shownAttribute = -1;
    qint32 shownObject = 0;

    // The fields of a record that is no text.
    static const TextFields &none();
};

// Text fields of many records in one allocation: the number of handles pointing in and of slots
// made, then the slots.
struct TextFieldsBlock {
    QAtomicInt ref;
    qint32 made = 0;
};

// One text's fields in a block, and the block.
struct TextFieldsSlot : TextFields {
    TextFieldsBlock *block;
};

// A record's handle on its text fields: one pointer, null for a shape without them. The fields lie
// in a block shared by many records (a decoded list's texts are one allocation, not one each); the
// block goes with the last handle pointing into it. Copies share; edit() gives this handle fields
// of its own first unless no other handle points into its block.
class TextFieldsRef {
public:
    TextFieldsRef() noexcept = default;
    TextFieldsRef(const TextFieldsRef &o) noexcept : m_slot(o.m_slot) { retain(); }
    TextFieldsRef(TextFieldsRef &&o) noexcept : m_slot(std::exchange(o.m_slot, nullptr)) {}
    TextFieldsRef &operator=(TextFieldsRef o) noexcept
    {
        std::swap(m_slot, o.m_slot);
        return *this;
    }
    ~TextFieldsRef() { release(); }

    explicit operator bool() const { return m_slot != nullptr; }
    const TextFields *get() const { return m_slot; }
    TextFields &edit();

private:
    friend class TextFieldsPool;
    using Slot = TextFieldsSlot;
    void retain() const noexcept
    {
        if (m_slot)
            m_slot->block->ref.ref();
    }
    void release() noexcept
    {
        if (m_slot && !m_slot->block->ref.deref())
            freeBlock(m_slot->block);
    }
    static void freeBlock(TextFieldsBlock *block) noexcept;

    Slot *m_slot = nullptr;
};

// Hands out text fields from blocks of many, for a decoder that makes many texts at once: the first
// block holds the expected number, later ones a share of it.
class TextFieldsPool {
public:
    explicit TextFieldsPool(qsizetype expected = 0) : m_expected(expected) {}
    TextFieldsPool(const TextFieldsPool &) = delete;
    TextFieldsPool &operator=(const TextFieldsPool &) = delete;
    ~TextFieldsPool() { reset(); }

    // Lets go of the current block (its fields stay with the handles pointing into it); the next
    // block holds expected fields.
    void reset(qsizetype expected = 0);
    // Points into new fields with their defaults: no other handle sees them yet.
    TextFields &take(TextFieldsRef &into);

private:
    TextFieldsSlot *m_next = nullptr, *m_end = nullptr; // free slots of the current block
    TextFieldsBlock *m_block = nullptr; // the current block; the pool holds one reference to it
    qsizetype m_expected;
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
    ShapeKind kind = ShapeKind::Arc; // PathSeg rows come out as Path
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
    const TextFields &textFields() const { return m_text ? *m_text.get() : TextFields::none(); }
    bool hasTextFields() const { return bool(m_text); }
    // The record's own text fields, made (with their defaults) when it had none.
    TextFields &editText() { return m_text.edit(); }
    // The same, new ones taken from pool when the record had none.
    TextFields &editText(TextFieldsPool &pool) { return m_text ? m_text.edit() : pool.take(m_text); }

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
    TextFieldsRef m_text;
};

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
Q_DECLARE_TYPEINFO(oa::TextFieldsRef, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::ShapeRecord, Q_RELOCATABLE_TYPE);
static_assert(sizeof(oa::ShapeRecord) <= 56, "a decoded shape stays compact");
