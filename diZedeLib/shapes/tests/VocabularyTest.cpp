// Names of the stored enumerations and the boundary outline.
#include <diZedeLib/FormatVocabulary.h>
#include <diZedeLib/shapes/ShapeRecord.h>

#include <gtest/gtest.h>

using namespace oa;

// Each name function maps a stored code to its text, and codes past its rows give an empty text, a
// generic name or the number itself: hierFlatName(-2) gives "-2" and techValueTypeName(30) gives
// "valueSubType#30". 0x101 names as 1 does, and 0x108 names as the Rect code 8 does.
TEST(Vocabulary, NamesAndFallbacks)
{
    // Both sides are QString, so each literal converts, and an empty literal compares equal to an
    // empty name.
    struct Case {
        QString got, want;
    } cases[] = {
        {orientationName(0), ""},           {orientationName(1), "R270"},     {orientationName(7), "R90M"},
        {orientationName(8), ""},           {orientationName(0x101), "R270"}, {shapeKindName(10), "EvalText"},
        {shapeKindName(11), "Shape"},       {sigTypeName(10), "sigType"},     {termTypeName(7), "termType"},
        {netKindName(9), "net"},            {termKindName(9), "term"},        {instKindName(3), "vectorBit"},
        {instTermKindName(4), "instTerm"},  {boundaryKindName(1), "pr"},      {boundaryKindName(4), ""},
        {hierFlatName(-1), ""},             {hierFlatName(3), "3"},           {hierFlatName(-2), "-2"},
        {hierFlatName(2), "set"},           {valueTypeName(6), "time"},       {propKindName(13), ""},
        {paramKindName(12), "enum"},        {techValueTypeName(29), "intRangeArray2D"},
        {techValueTypeName(30), "valueSubType#30"},
        {shapeKindName(16), "Shape"},       {shapeKindName(0x108), "Rect"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want);
    // orientationCode matches the text exactly. Lower case and empty text both give 0, which
    // orientationName shows as empty.
    EXPECT_EQ(orientationCode(QStringLiteral("R90")), 3);
    EXPECT_EQ(orientationCode(QStringLiteral("r90")), 0);
    EXPECT_EQ(orientationCode(QString()), 0);
}

// The enums carry the stored codes: the names the report prints and the host's orientation texts
// come from the same rows.
TEST(Vocabulary, EnumsAreTheStoredCodes)
{
    // For the quarter turns, the stored codes and the printed names run opposite. Orientation::R90
    // prints as "R270", and the text "R90" gives the code of Orientation::R270.
    struct Case {
        QString got, want;
    } cases[] = {
        {instKindName(InstKind::Array), "array"},          {instKindName(InstKind::Scalar), "scalar"},
        {instKindName(InstKind::VectorBit), "vectorBit"},  {shapeKindName(ShapeKind::PathSeg), "PathSeg"},
        {shapeKindName(ShapeKind::PropDisplay), "Shape"},  {orientationName(code(Orientation::R90)), "R270"},
        {orientationName(code(Orientation::MX)), "M"},     {orientationName(code(Orientation::MXR90)), "R90M"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(orientationCode(QStringLiteral("R90")), code(Orientation::R270));
    EXPECT_EQ(code(InstKind::Scalar), 1);
    EXPECT_EQ(code(ViaKind::Custom), 1);
    EXPECT_EQ(code(ParamOwner::ViaHeader), 2);
    EXPECT_EQ(code(ShapeKind::InstAttrDisplay), 15);
    // Kinds 11 to 15 are the text displays, whose fields lie in their own sub-table. EvalText (10)
    // and 16 are not among them, and the quint8 overload takes a raw code.
    for (ShapeKind k : {ShapeKind::PropDisplay, ShapeKind::AttrDisplay, ShapeKind::TextOverride,
                        ShapeKind::InstPropDisplay, ShapeKind::InstAttrDisplay})
        EXPECT_TRUE(isTextDisplayKind(k)) << int(code(k));
    EXPECT_FALSE(isTextDisplayKind(ShapeKind::EvalText));
    EXPECT_FALSE(isTextDisplayKind(quint8(16)));
}

// Each value type names the sub-table member its values lie in; a parameter's values take the form
// of the property type of the same name.
TEST(Vocabulary, ValueTypesAndTheirMembers)
{
    // Each property value type names the member that holds its values. Its code also picks the
    // property kind's name.
    const struct {
        PropValueType type;
        quint64 member;
        const char *kind;
    } props[] = {
        {PropValueType::Int, member::Prop::IntValues, "IntProp"},
        {PropValueType::String, member::Prop::StringValues, "StringProp"},
        {PropValueType::App, member::Prop::AppValues, "AppProp"},
        {PropValueType::Hier, member::Prop::HierValues, "HierProp"},
        {PropValueType::Enum, member::Prop::EnumValues, "EnumProp"},
    };
    for (const auto &c : props) {
        EXPECT_EQ(valuesMember(c.type), c.member) << int(code(c.type));
        EXPECT_EQ(propKindName(code(c.type)), QLatin1String(c.kind));
    }
    // Each parameter type maps to its own member, but to the property type of the same name, which
    // sets the form of its values.
    const struct {
        ParamValueType type;
        quint64 member;
        PropValueType form;
    } params[] = {
        {ParamValueType::Int, member::Param::IntValues, PropValueType::Int},
        {ParamValueType::Float, member::Param::FloatValues, PropValueType::Float},
        {ParamValueType::String, member::Param::StringValues, PropValueType::String},
        {ParamValueType::Double, member::Param::DoubleValues, PropValueType::Double},
        {ParamValueType::Boolean, member::Param::BooleanValues, PropValueType::Boolean},
        {ParamValueType::Time, member::Param::TimeValues, PropValueType::Time},
    };
    for (const auto &c : params) {
        EXPECT_EQ(valuesMember(c.type), c.member) << int(code(c.type));
        EXPECT_EQ(propValueTypeOf(c.type), c.form) << int(code(c.type));
    }
    // Sizes of the two enumerations: the tables above cover only some of the 13 and 7 types.
    EXPECT_EQ(kPropValueTypeCount, 13);
    EXPECT_EQ(kParamValueTypeCount, 7);
}

// With the flag set and no points, the outline is the box's corners from the lower left, up,
// across and down. With the flag clear it is empty. Points that are given come back as they are,
// even only two.
TEST(Vocabulary, OutlineFromPointsOrBox)
{
    const Box box{0, 0, 10, 5};
    EXPECT_EQ(shapeOutlinePoints(box, true, {}, true), (QList<Point>{{0, 0}, {0, 5}, {10, 5}, {10, 0}}));
    EXPECT_TRUE(shapeOutlinePoints(box, false, {}, true).isEmpty());
    EXPECT_EQ(shapeOutlinePoints(box, true, {{1, 1}, {2, 2}}, true), (QList<Point>{{1, 1}, {2, 2}}));
}
