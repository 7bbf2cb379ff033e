// Technologies: layers, purposes, constraints and via definitions of a library's "tech.db".
//
// A technology is read from the library's own tech.db or, for a library without one, from the
// library its data side file names under "techLibName" (oaTech::attach writes that name). Layers and
// via definitions made in memory are written by oaTech::save (through diZedeLib's technology writer).
#pragma once

#include <oakit/oaDesign.h>

#include <map>
#include <memory>
#include <vector>

namespace OpenAccess_4 {

class oaLayer;
class oaPhysicalLayer;
class oaPurpose;
class oaViaDef;

namespace oakit {
struct TechState;
}

class oaTech : public oaObject
{
public:
    oaType getType() const override { return oacTechType; }
    // The library's technology ('r' or 'a'); null when it has none.
    static oaTech *open(const oaLib *lib, oaChar mode = 'r');
    static oaTech *open(const oaScalarName &libName, oaChar mode = 'r');
    // local: only a tech.db of the library itself counts, not one of an attached library.
    static oaBoolean exists(const oaLib *lib, oaBoolean local = false);
    static oaBoolean exists(const oaScalarName &libName, oaBoolean local = false);
    // An empty technology for a library that has none (in memory until saved).
    static oaTech *create(const oaLib *lib);
    static oaTech *find(const oaLib *lib);
    // Makes lib take its technology from the library named techLib (written to lib's data.dm).
    static void attach(const oaLib *lib, const oaScalarName &techLib);
    static void attach(const oaScalarName &lib, const oaScalarName &techLib);

    void getLibName(oaScalarName &out) const;
    oaLib *getLib() const;
    oaChar getMode() const;
    void reopen(oaChar mode);
    // Writes the technology's tech.db: layers, purposes, via definitions and the units it was read
    // with. A failed save throws and leaves the file as it was.
    void save();
    void close();
    oaCollection<oaLayer> getLayers() const;
    oaCollection<oaPurpose> getPurposes() const;
    oaCollection<oaViaDef> getViaDefs() const;
    // Database units per user unit and the user unit of a view type; (1000, micron) by default.
    oaUInt4 getDBUPerUU(const oaViewType *viewType) const;
    oaUserUnitsType getUserUnits(const oaViewType *viewType) const;

    ~oaTech() override;
    oakit::TechState &state() const { return *d; }

    oaTech(); // made by the kit only

private:
    std::unique_ptr<oakit::TechState> d;
};

class oaTechObject : public oaObject
{
public:
    oaTech *getTech() const { return tech; }
    oaTech *tech = nullptr;
};

class oaLayer : public oaTechObject
{
public:
    static oaLayer *find(const oaTech *tech, oaLayerNum number);
    static oaLayer *find(const oaTech *tech, const oaString &name);
    oaLayerNum getNumber() const { return number; }
    void getName(oaString &out) const { out = name; }

    oaLayerNum number = 0;
    oaString name;
};

class oaPhysicalLayer : public oaLayer
{
public:
    oaType getType() const override { return oacPhysicalLayerType; }
    static oaPhysicalLayer *find(const oaTech *tech, oaLayerNum number);
    static oaPhysicalLayer *create(oaTech *tech, const oaString &name, oaLayerNum number,
                                   const oaMaterial &material = 0, oaUInt4 maskNumber = 0xFFFFFFFFu);
    oaMaterial getMaterial() const { return material; }
    oaPrefRoutingDir getPrefRoutingDir() const { return routingDir; }
    // 0xFFFFFFFF when the layer has none.
    oaUInt4 getMaskNumber() const { return maskNumber; }

    oaMaterial material;
    oaPrefRoutingDir routingDir;
    oaUInt4 maskNumber = 0xFFFFFFFFu;
    // Minimum width and spacing of the technology's rules, when it has them.
    bool hasMinWidth = false, hasMinSpacing = false;
    oaInt4 minWidth = 0, minSpacing = 0;
};

class oaPurpose : public oaTechObject
{
public:
    oaType getType() const override { return oacPurposeType; }
    static oaPurpose *find(const oaTech *tech, oaPurposeNum number);
    oaPurposeNum getNumber() const { return number; }
    void getName(oaString &out) const { out = name; }

    oaPurposeNum number = 0;
    oaString name;
};

// Constraint types by the kit's numbers: of group definitions the foundry rules, of layer
// constraint definitions the minimum width and spacing (the only ones this kit keeps).
enum oaConstraintGroupDefTypeEnum { oacFoundryRulesGroupDefType = 3 };
enum oaLayerConstraintDefTypeEnum { oacMinSpacingDefType = 8, oacMinWidthDefType = 19 };

class oaConstraintGroupDef
{
public:
    static oaConstraintGroupDef *get(int type);
    int type() const { return kind; }
    int kind = 0;
};

class oaLayerConstraintDef
{
public:
    static oaLayerConstraintDef *get(int type);
    int type() const { return kind; }
    int kind = 0;
};

class oaValue : public oaObject
{
};

class oaIntValue : public oaValue
{
public:
    oaType getType() const override { return oacIntValueType; }
    oaInt4 get() const { return value; }
    oaInt4 value = 0;
};

class oaConstraintGroup : public oaObject
{
public:
    oaType getType() const override { return oacConstraintGroupType; }
    static oaConstraintGroup *find(const oaConstraintGroupDef *def, const oaTech *tech);

    const oaTech *tech = nullptr;
    int defType = 0;
};

class oaLayerConstraint : public oaObject
{
public:
    oaType getType() const override { return oacLayerConstraintType; }
    static oaLayerConstraint *find(const oaConstraintGroup *group, oaLayerNum layer, const oaLayerConstraintDef *def,
                                   oaBoolean hard = false);
    oaValue *getValue() const { return const_cast<oaIntValue *>(&value); }

    oaIntValue value;
};

// The values of a standard via: enclosures and offsets as vectors, cut size, layer and counts.
class oaViaParam
{
public:
    oaVector getLayer1Enc() const { return layer1Enc; }
    oaVector getLayer2Enc() const { return layer2Enc; }
    oaVector getImplant1Enc() const { return implant1Enc; }
    oaVector getImplant2Enc() const { return implant2Enc; }
    oaVector getLayer1Offset() const { return layer1Offset; }
    oaVector getLayer2Offset() const { return layer2Offset; }
    oaVector getCutSpacing() const { return cutSpacing; }
    oaVector getOriginOffset() const { return originOffset; }
    oaDist getCutWidth() const { return cutWidth; }
    oaDist getCutHeight() const { return cutHeight; }
    oaLayerNum getCutLayer() const { return cutLayer; }
    oaUInt4 getCutColumns() const { return cutColumns; }
    oaUInt4 getCutRows() const { return cutRows; }

    void setLayer1Enc(const oaVector &v) { layer1Enc = v; }
    void setLayer2Enc(const oaVector &v) { layer2Enc = v; }
    void setImplant1Enc(const oaVector &v) { implant1Enc = v; }
    void setImplant2Enc(const oaVector &v) { implant2Enc = v; }
    void setLayer1Offset(const oaVector &v) { layer1Offset = v; }
    void setLayer2Offset(const oaVector &v) { layer2Offset = v; }
    void setCutSpacing(const oaVector &v) { cutSpacing = v; }
    void setOriginOffset(const oaVector &v) { originOffset = v; }
    void setCutWidth(oaDist v) { cutWidth = v; }
    void setCutHeight(oaDist v) { cutHeight = v; }
    void setCutLayer(oaLayerNum v) { cutLayer = v; }
    void setCutColumns(oaUInt4 v) { cutColumns = v; }
    void setCutRows(oaUInt4 v) { cutRows = v; }

    oaBoolean operator==(const oaViaParam &o) const;

private:
    oaVector layer1Enc, layer2Enc, implant1Enc, implant2Enc, layer1Offset, layer2Offset, cutSpacing, originOffset;
    oaDist cutWidth = 0, cutHeight = 0;
    oaLayerNum cutLayer = 0;
    oaUInt4 cutColumns = 1, cutRows = 1;
};

class oaViaDef : public oaTechObject
{
public:
    static oaViaDef *find(const oaTech *tech, const oaString &name);
    void getName(oaString &out) const { out = name; }
    oaLayer *getLayer1() const { return layer1; }
    oaLayer *getLayer2() const { return layer2; }

    oaString name;
    oaLayer *layer1 = nullptr;
    oaLayer *layer2 = nullptr;
    bool inFile = false; // in the technology's file: read from it, or made and saved since
};

class oaStdViaDef : public oaViaDef
{
public:
    oaType getType() const override { return oacStdViaDefType; }
    static oaStdViaDef *create(oaTech *tech, const oaString &name, oaLayer *layer1, oaLayer *layer2,
                               const oaViaParam &params, oaLayer *implant1 = nullptr, oaLayer *implant2 = nullptr);
    void getParams(oaViaParam &out) const { out = params; }

    oaViaParam params;
    oaLayer *implant1 = nullptr;
    oaLayer *implant2 = nullptr;
};

class oaCustomViaDef : public oaViaDef
{
public:
    oaType getType() const override { return oacCustomViaDefType; }
    static oaCustomViaDef *create(oaTech *tech, const oaString &name, const oaScalarName &lib,
                                  const oaScalarName &cell, const oaScalarName &view, oaLayer *layer1,
                                  oaLayer *layer2);
    void getLibName(oaScalarName &out) const { out = libName; }
    void getCellName(oaScalarName &out) const { out = cellName; }
    void getViewName(oaScalarName &out) const { out = viewName; }

    oaScalarName libName, cellName, viewName;
};

} // namespace OpenAccess_4
