// Signal sequences shared by the reading and the writing operations.
#include "CellSignals.h"

#include "oaPlugInMain.h"

using namespace OpenAccess_4;

void announceCellIdentity(oaPlugInMain *plugin, oaDesign *design)
{
    oaScalarName lib, cell, view;
    design->getLibName(lib);
    design->getCellName(cell);
    design->getViewName(view);
    emit plugin->addCellNumData(1, scalarNameText(lib));
    emit plugin->addCellNumData(3, scalarNameText(cell));
    emit plugin->addCellNumData(4, scalarNameText(view));
    // A design that is neither super- nor sub-master gets only the three name signals.
    if (!design->isSuperMaster() && !design->isSubMaster())
        return;
    oaParamArray params;
    design->getParams(params);
    for (oaUInt4 i = 0; i < params.getNumElements(); ++i) {
        const oaParam &p = params[i];
        const QString name = oaStringText(p.name());
        // One signal per parameter chosen by its type; a type not listed emits nothing.
        switch (int(p.getType())) {
        case oacIntParamType: emit plugin->addCellDataInt(name, p.getIntVal()); break;
        case oacFloatParamType: emit plugin->addCellDataFloat(name, p.getFloatVal()); break;
        case oacStringParamType: emit plugin->addCellData(name, oaStringText(p.stringVal())); break;
        case oacAppParamType: {
            oaString type;
            p.getAppType(type);
            // The app value is taken as Latin-1 text and sent after its type name, as "type:
            // value".
            emit plugin->addCellData(name, oaStringText(type) + QStringLiteral(": ") + QString::fromLatin1(p.getAppVal()));
            break;
        }
        // The double is narrowed to float for addCellDataFloat, so precision beyond float is lost.
        case oacDoubleParamType: emit plugin->addCellDataFloat(name, float(p.getDoubleVal())); break;
        case oacBooleanParamType:
            emit plugin->addCellData(name, p.getBooleanVal() ? QStringLiteral("true") : QStringLiteral("false"));
            break;
        default: break;
        }
    }
}

oaTransform placementTransform(oaPlugInMain *plugin, const QString &trans, const QPoint &pos)
{
    bool orthogonal = true;
    const int orient = parseOrientation(trans, &orthogonal);
    // parseOrientation clears orthogonal for a non-quarter-turn text; the report comes first, then
    // orientation 0 replaces the parsed one.
    if (!orthogonal)
        emit plugin->reportError(oaPlugInMain::tr("non orthogonal placing are not supported in OpenAccess"), 1,
                                 QString());
    return oaTransform(toOaPoint(pos), oaOrient(orthogonal ? orient : 0));
}
