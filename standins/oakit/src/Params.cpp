// Parameters, parameterised-cell evaluators, and the design of a standard via.
#include "DesignState.h"
#include "LibState.h"
#include "TechState.h"

#include <oakit/oaKitTesting.h>

namespace OpenAccess_4 {

using namespace oakit;

// Floats and doubles print to 6 significant digits, so this text serves display and evaluator
// input rather than telling values apart. Strings and other types fall to the default branch.
QString oaParam::valueText() const
{
    switch (ptype) {
    case oacIntParamType: return QString::number(ival);
    case oacFloatParamType: return QString::number(double(fval), 'g', 6);
    case oacDoubleParamType: return QString::number(dval, 'g', 6);
    case oacBooleanParamType: return bval ? QStringLiteral("true") : QStringLiteral("false");
    case oacTimeParamType: return QString::number(tval);
    // An application value is shown as its type, then ": ", then its bytes read as Latin-1.
    case oacAppParamType: return appType.text() + QStringLiteral(": ") + QString::fromLatin1(appBytes);
    default: return sval.text();
    }
}

oaBoolean oaParam::operator==(const oaParam &o) const
{
    // Name and type must both match before the values are compared.
    if (pname != o.pname || ptype != o.ptype)
        return false;
    switch (ptype) {
    case oacIntParamType: return ival == o.ival;
    case oacFloatParamType: return fval == o.fval;
    case oacDoubleParamType: return dval == o.dval;
    case oacBooleanParamType: return bval == o.bval;
    case oacTimeParamType: return tval == o.tval;
    case oacAppParamType: return appType == o.appType && appBytes == o.appBytes;
    default: return sval == o.sval;
    }
}

// Returns the position of the first parameter of that name, or -1 when there is none.
int oaParamArray::find(const oaString &name) const
{
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].name() == name)
            return int(i);
    return -1;
}

QByteArray oaParamArray::key() const
{
    // Fields are separated by 0x1f and parameters by 0x1e, in array order, so the same values in
    // another order give another key.
    QByteArray out;
    for (const oaParam &p : params) {
        out += p.name().bytes() + '\x1f' + QByteArray::number(int(p.getType())) + '\x1f';
        // The exact value, not its rounded text: two values that print alike are still two variants.
        switch (int(p.getType())) {
        // 9 significant digits for a float and 17 for a double are enough to tell any two
        // different values apart.
        case oacFloatParamType: out += QByteArray::number(double(p.getFloatVal()), 'g', 9); break;
        case oacDoubleParamType: out += QByteArray::number(p.getDoubleVal(), 'g', 17); break;
        default: out += p.valueText().toUtf8(); break;
        }
        out += '\x1e';
    }
    return out;
}

oaPcellLink *oaPcellLink::find(const oaString &evaluatorName)
{
    kitCall();
    const auto it = kit().evaluators.find(evaluatorName.bytes());
    return it == kit().evaluators.end() ? nullptr : it->second.get();
}

void oaPcellLink::registerEvaluator(const oaString &evaluatorName, Evaluator evaluator)
{
    // A null evaluator unregisters the name; otherwise a new link replaces whatever was registered
    // under it.
    if (!evaluator) {
        kit().evaluators.erase(evaluatorName.bytes());
        return;
    }
    auto link = std::make_unique<oaPcellLink>();
    link->name = evaluatorName;
    link->run = std::move(evaluator);
    kit().evaluators[evaluatorName.bytes()] = std::move(link);
}

} // namespace OpenAccess_4

namespace {

// Draws one rectangle of a test evaluator into the sub-master being evaluated.
void addEvaluatedRect(void *subMaster, unsigned layer, unsigned purpose, int left, int bottom, int right, int top)
{
    using namespace OpenAccess_4;
    // The sub-master arrives as an untyped pointer through the C interface and is drawn into on
    // its top block.
    oaRect::create(static_cast<oaDesign *>(subMaster)->getTopBlock(), oaLayerNum(layer), oaPurposeNum(purpose),
                   oaBox(left, bottom, right, top));
}

} // namespace

extern "C" void oaKitRegisterEvaluator(const char *evaluatorName, oaKitEvaluator evaluator)
{
    using namespace OpenAccess_4;
    // A null name is registered as the empty name.
    const oaString name(evaluatorName ? evaluatorName : "");
    if (!evaluator) {
        oaPcellLink::registerEvaluator(name, nullptr);
        return;
    }
    oaPcellLink::registerEvaluator(name, [evaluator](oaDesign *, oaDesign *sub, const oaParamArray &params) {
        // Parameters reach the C evaluator as "name=value" text lines, with values as valueText
        // prints them. Any nonzero return from the evaluator becomes a fail.
        QByteArray lines;
        for (oaUInt4 i = 0; i < params.getNumElements(); ++i)
            lines += params[i].name().bytes() + '=' + params[i].valueText().toUtf8() + '\n';
        if (evaluator(sub, lines.constData(), &addEvaluatedRect) != 0)
            oakit::fail(QStringLiteral("the evaluator could not draw the parameterised cell"));
    });
}

namespace OpenAccess_4 {

namespace {

// Grows the box by `by` on each side and moves it by shift, in 64-bit arithmetic clamped to the
// coordinate range. Box (0,0,10,10) grown by (2,1) and moved by (5,0) gives (3,-1,17,11).
oaBox grown(const oaBox &box, const oaVector &by, const oaVector &shift)
{
    const auto c = [](std::int64_t v) { return oaCoord(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    return oaBox(c(std::int64_t(box.left()) - by.x() + shift.x()), c(std::int64_t(box.bottom()) - by.y() + shift.y()),
                 c(std::int64_t(box.right()) + by.x() + shift.x()), c(std::int64_t(box.top()) + by.y() + shift.y()));
}

// The via's figures: its cut array centred on the origin offset, and each layer's enclosure of it.
void drawStdVia(oaBlock *block, const oaStdViaDef *def, const oaViaParam &p)
{
    constexpr oaPurposeNum kDrawing = 0xFFFFFFFFu;
    // A via with millions of cuts is not drawable; its count comes from a file.
    constexpr std::uint64_t kMaxCuts = 100000;
    // Zero columns or rows count as one. The 64-bit product of two 32-bit counts cannot overflow
    // before the limit check.
    const std::uint64_t cols = std::max<oaUInt4>(1, p.getCutColumns()), rows = std::max<oaUInt4>(1, p.getCutRows());
    if (cols * rows > kMaxCuts)
        fail(QStringLiteral("via definition %1: %2 x %3 cuts are too many to draw")
                 .arg(def->name.text())
                 .arg(cols)
                 .arg(rows));
    const std::int64_t w = p.getCutWidth(), h = p.getCutHeight();
    const std::int64_t sx = p.getCutSpacing().x(), sy = p.getCutSpacing().y();
    // The total width is the cuts plus the gaps between them: 3 columns of width 10 with spacing 5
    // give 3*10 + 2*5 = 40. Then x0 = offset - 20 centres the array on the origin offset.
    const std::int64_t width = std::int64_t(cols) * w + std::int64_t(cols - 1) * sx;
    const std::int64_t height = std::int64_t(rows) * h + std::int64_t(rows - 1) * sy;
    const std::int64_t x0 = p.getOriginOffset().x() - width / 2, y0 = p.getOriginOffset().y() - height / 2;
    const auto c = [](std::int64_t v) { return oaCoord(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    const oaBox cuts(c(x0), c(y0), c(x0 + width), c(y0 + height));
    if (def->layer1)
        oaRect::create(block, def->layer1->number, kDrawing, grown(cuts, p.getLayer1Enc(), p.getLayer1Offset()));
    if (def->layer2)
        oaRect::create(block, def->layer2->number, kDrawing, grown(cuts, p.getLayer2Enc(), p.getLayer2Offset()));
    // The implant enclosures are moved by the layer1 and layer2 offsets respectively.
    if (def->implant1)
        oaRect::create(block, def->implant1->number, kDrawing, grown(cuts, p.getImplant1Enc(), p.getLayer1Offset()));
    if (def->implant2)
        oaRect::create(block, def->implant2->number, kDrawing, grown(cuts, p.getImplant2Enc(), p.getLayer2Offset()));
    for (std::uint64_t i = 0; i < cols; ++i)
        for (std::uint64_t j = 0; j < rows; ++j) {
            // With the numbers above and a zero offset, x0 is -20, so cut column 1 starts at -20 +
            // 1 * (10 + 5) = -5.
            const std::int64_t x = x0 + std::int64_t(i) * (w + sx), y = y0 + std::int64_t(j) * (h + sy);
            oaRect::create(block, p.getCutLayer(), kDrawing, oaBox(c(x), c(y), c(x + w), c(y + h)));
        }
}

// Every via parameter goes into the key, so equal parameters reuse one design and any difference
// opens another.
QByteArray viaParamKey(const oaViaParam &p)
{
    QByteArray key;
    for (const oaVector &v : {p.getLayer1Enc(), p.getLayer2Enc(), p.getImplant1Enc(), p.getImplant2Enc(),
                              p.getLayer1Offset(), p.getLayer2Offset(), p.getCutSpacing(), p.getOriginOffset()})
        key += QByteArray::number(v.x()) + ',' + QByteArray::number(v.y()) + ';';
    for (oaUInt4 v : {p.getCutWidth(), p.getCutHeight(), p.getCutLayer(), p.getCutColumns(), p.getCutRows()})
        key += QByteArray::number(v) + ';';
    return key;
}

} // namespace

oaDesign *oaDesign::open(const oaStdViaDef *def, const oaViaParam &params)
{
    kitCall();
    if (!def || !def->isValid() || !def->tech)
        fail(QStringLiteral("a via design needs a valid standard via definition"));
    const TechState &t = def->tech->state();
    t.requireOpen();
    const QString libName = t.lib->state().name;
    // The key combines the library, the via definition's name, "via" and the parameters, so
    // registerDesign yields the existing design when the same via is opened again.
    oaDesign *design = registerDesign(keyOf(libName, def->name.text(), QStringLiteral("via"), viaParamKey(params)));
    DesignState &s = design->state();
    // A design that is already open only gains a count and is not drawn again.
    if (s.openCount > 0) {
        ++s.openCount;
        return design;
    }
    // A design object of this key that is not open is cleared before it is filled anew.
    s.drop(design);
    s.lib = t.lib;
    s.libName = libName;
    s.cellName = def->name.text();
    s.viewName = QStringLiteral("via");
    s.viewType = oaViewType::get(oaReservedViewType(0));
    s.inMemory = true;
    s.superMaster = s.subMaster = false;
    s.cellType = oaCellType(8);
    s.file.clear();
    // The design is in mode 'w' only while drawing and then returns to 'r', unmodified, so the
    // drawn via counts as its original content.
    s.mode = 'w';
    s.openCount = 1;
    try {
        drawStdVia(oaBlock::create(design), def, params);
    } catch (...) {
        // A drawing failure clears the design again before the error is rethrown.
        s.drop(design);
        throw;
    }
    s.mode = 'r';
    s.modified = false;
    return design;
}

} // namespace OpenAccess_4
