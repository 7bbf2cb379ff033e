// Names in the native name space.
#include "KitFixture.h"

using namespace kittest;

namespace {

// One parsed name's expectations: its type, its bit count, and the text of its first and last bit.
struct NameCase
{
    const char *text;
    oaNameTypeEnum type;
    oaUInt4 bits;
    const char *firstBit;
    const char *lastBit;
};

// The cases cover ranges counting up and down, a stride (0:3:2 gives bits 0 and 2, so 2 bits), and
// a repeat (2*A[0:3:2],B gives 2×2+1=5 bits). They also cover texts such as "[0]" and "a[b]",
// which do not parse as vectors and stay scalars.
const NameCase kNames[] = {
    {"a", oacScalarNameType, 1, "a", "a"},
    {"data[3]", oacVectorBitNameType, 1, "data[3]", "data[3]"},
    {"d[0:7]", oacVectorNameType, 8, "d[0]", "d[7]"},
    {"d[7:0]", oacVectorNameType, 8, "d[7]", "d[0]"},
    {"A[0:3:2]", oacVectorNameType, 2, "A[0]", "A[2]"},
    {"2*A[0:3:2],B", oacBundleNameType, 5, "A[0]", "B"},
    {"x,y[1]", oacBundleNameType, 2, "x", "y[1]"},
    {"[0]", oacScalarNameType, 1, "[0]", "[0]"},
    {"a[b]", oacScalarNameType, 1, "a[b]", "a[b]"},
};

} // namespace

TEST(KitNames, ParseCountAndSplitIntoBits)
{
    for (const NameCase &c : kNames) {
        const oaName n(ns, c.text);
        EXPECT_EQ(n.getType(), c.type) << c.text;
        EXPECT_EQ(n.getNumBits(), c.bits) << c.text;
        EXPECT_EQ(n.getBit(0).text(), QByteArray(c.firstBit)) << c.text;
        // bits - 1 is the last index; every case has at least one bit, so this never wraps.
        EXPECT_EQ(n.getBit(c.bits - 1).text(), QByteArray(c.lastBit)) << c.text;
        // Asking for one past the last bit gives an empty name rather than failing.
        EXPECT_EQ(n.getBit(c.bits).getType(), oacEmptyNameType) << c.text;
        oaString back;
        n.get(ns, back);
        // Writing the name back must give the exact input text, so forms such as d[7:0] are kept
        // as written.
        EXPECT_EQ(back.bytes(), QByteArray(c.text)) << "round trip of " << c.text;
    }
}

TEST(KitNames, BuiltNamesWriteTheNativeForm)
{
    oaBundleName bundle;
    // The repeat count 2 becomes the "2*" prefix and doubles the vector's two bits.
    bundle.append(oaName(oaVectorName(ns, "A", 0, 3, 2)), 2);
    bundle.append(oaName(name("B")));
    EXPECT_EQ(oaName(bundle).text(), QByteArray("2*A[0:3:2],B"));
    EXPECT_EQ(bundle.getNumBits(), 5u);
    EXPECT_EQ(oaName(oaVectorBitName(ns, "D", 3)).text(), QByteArray("D[3]"));
    // A scalar stays a scalar even when its text looks like a bit.
    EXPECT_EQ(oaName(name("D[3]")).getType(), oacScalarNameType);
    // Latin-1 bytes that are not UTF-8 are read as Latin-1.
    EXPECT_EQ(oaScalarName(ns, "caf\xe9").kitText(), QString::fromUtf8("caf\xc3\xa9"));
    // Text that is already valid UTF-8 is kept as it is, so both spellings give the same string.
    EXPECT_EQ(oaScalarName(ns, "caf\xc3\xa9").kitText(), QString::fromUtf8("caf\xc3\xa9"));
}
