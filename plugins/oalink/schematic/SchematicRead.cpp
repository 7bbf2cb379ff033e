// What the schematic, symbol, component and netlist reads share.
#include "schematic/SchematicRead.h"

#include "kit/Conversions.h"

using namespace OpenAccess_4;

namespace oalink {

QString propName(const oaProp *prop)
{
    oaString name;
    prop->getName(name);
    return oaStringText(name);
}

QString propValueText(const oaProp *prop)
{
    oaString value;
    prop->getValue(value);
    // An application value is bytes, one character each: the host's texts ("PlandrelData",
    // "cdfData") are written as Latin-1 and real files' values read the same way.
    if (prop->getType() == oacAppPropType)
        return QString::fromLatin1(value.bytes());
    return oaStringText(value);
}

QPolygon closedOutline(const oaPointArray &points)
{
    QPolygon outline = toQPolygon(points);
    if (!outline.isEmpty())
        outline << outline.first();
    return outline;
}

oaVectorInst *vectorInstOf(oaInst *inst, oaBlock *top, const QString &baseName)
{
    if (int(inst->getType()) == oacVectorInstType)
        return static_cast<oaVectorInst *>(inst);
    oaVectorInstDef *def = oaVectorInstDef::find(top, oaScalarName(nativeNS(), baseName.toUtf8().constData()));
    if (!def)
        return nullptr;
    oaIter<oaVectorInst> it(def->getVectorInsts());
    return it.getNext();
}

oaDesign *openWithDefaults(DesignOpens &designs, oaDesign *superMaster, const oaScalarName &lib,
                           const oaScalarName &cell, const oaScalarName &view)
{
    oaParamArray defaults;
    superMaster->getParams(defaults, true);
    designs.close(superMaster);
    return designs.openSubMaster(lib, cell, view, defaults);
}

} // namespace oalink
