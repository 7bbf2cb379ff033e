// The parameters of a parameterised cell, for the host to offer.
#include "layout/LayoutRead.h"

#include "kit/KitFailures.h"
#include "release/ReleaseForms.h"

using namespace OpenAccess_4;
using namespace oalink;

namespace {

// Six significant digits: 1234567.0 gives "1.23457e+06" and 0.5 gives "0.5".
QString numberText(double v) { return QString().setNum(v, 'g', 6); }

// The host's type name and default text of a kit parameter.
std::pair<QString, QString> hostParamType(const oaParam &p)
{
    // A boolean is offered as a two-item list whose first item is its default, so true gives "true
    // false". Any other type is "unsupported" with an empty default.
    switch (int(p.getType())) {
    case oacIntParamType: return {QStringLiteral("int"), QString::number(p.getIntVal())};
    case oacFloatParamType: return {QStringLiteral("double"), numberText(p.getFloatVal())};
    case oacStringParamType: return {QStringLiteral("string"), oaStringText(p.stringVal())};
    case oacDoubleParamType: return {QStringLiteral("double"), numberText(p.getDoubleVal())};
    case oacBooleanParamType:
        return {QStringLiteral("list"), p.getBooleanVal() ? QStringLiteral("true false") : QStringLiteral("false true")};
    default: return {QStringLiteral("unsupported"), QString()};
    }
}

} // namespace

// Appends each parameter's name, host type and default text to the three lists at the same index.
// A cell that does not open, or is not parameterised, leaves the lists as they were and reports
// nothing.
void oaPlugInMain::getPcellParameters(QString lib, QString cell, QString view, QStringList &names,
                                      QStringList &types, QStringList &defaults)
{
    Failure failure;
    const bool done = runCaught(
        [&] {
            initOpenAccess();
            currentLibraryName = lib;
            const oaScalarName libName = toOaScalarName(lib), cellName = toOaScalarName(cell),
                               viewName = toOaScalarName(view);
            oaLib::find(libName);
            DesignOpens designs;
            oaParamArray params;
            {
                // The guard is scoped so that the design is closed again before the parameters are
                // listed.
                PcellObserverGuard guard;
                oaDesign *design = designs.open(libName, cellName, viewName);
                if (!design || !design->isSuperMaster())
                    return;
                design->getParams(params, true);
                designs.close(design);
            }
            trace("parametric cell load parameter\n");
            for (oaUInt4 i = 0; i < params.getNumElements(); ++i) {
                const auto [type, value] = hostParamType(params[i]);
                names << oaStringText(params[i].name());
                types << type;
                defaults << value;
            }
            // The cell evaluated once with its defaults (when the kit can): an evaluator that
            // fails on them is the host's to know.
            PcellObserverGuard guard;
            oaDesign *design = designs.open(libName, cellName, viewName);
            // When the cell opens and its evaluator is present, it is reopened as a sub-master
            // evaluated with the defaults. When the cell does not open at all, the sub-master is
            // still tried. When the evaluator is missing, evaluation is skipped without error.
            if (design && !evaluatorMissing(design)) {
                designs.close(design);
                design = designs.openSubMaster(libName, cellName, viewName, params);
            } else if (!design) {
                design = designs.openSubMaster(libName, cellName, viewName, params);
            }
            if (!design)
                throw tr("can not create parametric cell");
        },
        &failure);
    // A failure reaches the host as two errors: "Aborted." at severity 0, then the failure's
    // message at severity 1.
    if (!done) {
        emit reportError(tr("Aborted."), 0, QString());
        emit reportError(failure.message, 1, QString());
    }
}
