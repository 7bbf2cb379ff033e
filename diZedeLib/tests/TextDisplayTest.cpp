// What a text display shows: the name of the terminal or net it names, else nothing.
#include <diZedeLib/TextDisplay.h>

#include <gtest/gtest.h>

#include <optional>

using namespace oa;

namespace {

ShapeRecord display(ShapeKind kind, qint32 object, qint16 type, qint16 attribute, qint8 format)
{
    ShapeRecord r;
    r.kind = kind;
    TextFields &f = r.editText();
    f.shownObject = object;
    f.shownObjectType = type;
    f.shownAttribute = attribute;
    f.displayFormat = format;
    return r;
}

} // namespace

TEST(TextDisplay, ShowsTheNamedObjectsNameOrNothing)
{
    TermRecord a, b, freed;
    a.id = 1;
    a.name = QStringLiteral("VBAT");
    b.id = 2;
    b.name = QStringLiteral("GND");
    freed.id = 3;
    freed.name = QStringLiteral("OLD");
    freed.active = 0;
    NetRecord n;
    n.id = 2;
    n.name = QStringLiteral("net7");
    const TextDisplayNames names({a, b, freed}, {n});
    const struct {
        ShapeRecord shape;
        std::optional<QString> shown;
    } cases[] = {
        {display(ShapeKind::AttrDisplay, 2, 14, 0, 1), QStringLiteral("GND")},  // a terminal's name
        {display(ShapeKind::AttrDisplay, 1, 14, 0, 1), QStringLiteral("VBAT")},
        {display(ShapeKind::AttrDisplay, 2, 12, 0, 1), QStringLiteral("net7")}, // a net's name
        {display(ShapeKind::AttrDisplay, 3, 14, 0, 1), std::nullopt},           // a freed terminal
        {display(ShapeKind::AttrDisplay, 9, 14, 0, 1), std::nullopt},           // no such terminal
        {display(ShapeKind::AttrDisplay, 0, 14, 0, 1), std::nullopt},           // no object
        {display(ShapeKind::AttrDisplay, 2, 14, 1, 1), std::nullopt},           // another attribute
        {display(ShapeKind::AttrDisplay, 2, 14, 0, 0), std::nullopt},           // another form of display
        {display(ShapeKind::AttrDisplay, 2, 18, 0, 1), std::nullopt},           // an object type not told
        {display(ShapeKind::PropDisplay, 2, 14, 0, 1), std::nullopt},           // a property display
        {display(ShapeKind::TextOverride, 2, 14, 0, 1), std::nullopt},
        {ShapeRecord(), std::nullopt},                      // no text fields at all
    };
    for (const auto &c : cases) {
        const TextFields &f = c.shape.textFields();
        EXPECT_EQ(names.shown(c.shape), c.shown)
            << int(c.shape.kind) << ' ' << f.shownObject << ' ' << f.shownObjectType << ' ' << f.shownAttribute;
    }
}
