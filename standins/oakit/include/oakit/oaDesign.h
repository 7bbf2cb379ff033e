// Designs and their top blocks: figures, instances, nets, terminals, pins, vias and boundaries.
//
// A design opened from a file keeps the database reader's decoded rows and its objects stand on
// them: nothing is copied out of a row. Objects created in a design keep rows of their own. Saving
// writes the whole design through the database writer. Closing the last open of a design frees its
// objects (and so drops unsaved changes); a destroyed object stays allocated until then, so a
// pointer to it only answers isValid() == false.
#pragma once

#include <oakit/oaLib.h>
#include <oakit/oaParam.h>

#include <memory>
#include <vector>

namespace oa {
struct ShapeRecord;
struct InstRecord;
struct ViaRecord;
} // namespace oa

namespace OpenAccess_4 {

class oaBlock;
class oaDesign;
class oaInst;
class oaInstTerm;
class oaNet;
class oaPin;
class oaPinFig;
class oaShape;
class oaTech;
class oaTerm;
class oaVia;
class oaBoundary;
class oaGroup;
class oaViaDef;
class oaStdViaDef;
class oaCustomViaDef;
class oaViaParam;
class oaVectorInst;

namespace oakit {
struct DesignState;
struct BlockState;
} // namespace oakit

OAKIT_ENUM_TRAITS(oaCellType, 0, "none", "block", "blockRing", "cover", "pad", "core", "corner", "softMacro", "via");

class oaDesign : public oaObject
{
public:
    oaType getType() const override { return oacDesignType; }

    // Opens an existing design for reading ('r'), appending ('a') or rewriting from empty ('w').
    // Throws when the library is not open, a name cannot name a directory, or the design does not
    // exist (for 'r' and 'a'). A design that is open already is returned again (one more close is
    // then needed); asking for a higher mode raises its mode, 'w' empties it.
    static oaDesign *open(const oaScalarName &lib, const oaScalarName &cell, const oaScalarName &view, oaChar mode);
    // The same, creating the cell view with that view type when it does not exist ('w' or 'a').
    static oaDesign *open(const oaScalarName &lib, const oaScalarName &cell, const oaScalarName &view,
                          const oaViewType *viewType, oaChar mode);
    // The sub-master of a parameterised cell evaluated with these parameters (read-only). Throws
    // when the design is not a super-master or its evaluator is not installed.
    static oaDesign *open(const oaScalarName &lib, const oaScalarName &cell, const oaScalarName &view,
                          const oaParamArray &params);
    // The design of a standard via with these parameters: its cut array and enclosures (read-only).
    static oaDesign *open(const oaStdViaDef *def, const oaViaParam &params);
    static oaDesign *find(const oaScalarName &lib, const oaScalarName &cell, const oaScalarName &view);
    // True when the library is open and the view holds a design file (or the design is open).
    static oaBoolean exists(const oaScalarName &lib, const oaScalarName &cell, const oaScalarName &view);

    void save();
    void close();
    void purge();
    oaBoolean isModified() const;
    oaChar getMode() const;
    oaBoolean isOpen() const;

    oaBlock *getTopBlock() const;
    oaTech *getTech() const;
    oaLib *getLib() const;
    void getLibName(oaScalarName &out) const;
    void getCellName(oaScalarName &out) const;
    void getViewName(oaScalarName &out) const;
    void getLibName(const oaNameSpace &ns, oaString &out) const;
    void getCellName(const oaNameSpace &ns, oaString &out) const;
    void getViewName(const oaNameSpace &ns, oaString &out) const;
    oaViewType *getViewType() const;
    oaCellType getCellType() const;
    oaBoolean isSuperMaster() const;
    oaBoolean isSubMaster() const;
    void getPcellEvaluatorName(oaString &out) const;
    // The parameters: a super-master's defaults, a sub-master's evaluated values.
    void getParams(oaParamArray &out, oaBoolean defaults = true) const;
    oaCollection<oaGroup> getGroups(oaUInt4 filter = 0) const;

    ~oaDesign() override;
    oakit::DesignState &state() const { return *d; }

    oaDesign(); // made by the kit only

private:
    std::unique_ptr<oakit::DesignState> d;
};

class oaBlockObject : public oaObject
{
public:
    oaBlock *getBlock() const { return block; }
    oaDesign *getDesign() const;

    oaBlock *block = nullptr;
};

class oaBlock : public oaObject
{
public:
    oaType getType() const override { return oacBlockType; }
    static oaBlock *create(oaDesign *design, oaBoolean visibleToModule = true);

    oaDesign *getDesign() const { return design; }
    // Iteration filters are accepted and passed over: this kit keeps no implicit objects, so every
    // filter gives every object of the kind.
    oaCollection<oaShape> getShapes() const;
    oaCollection<oaInst> getInsts(oaUInt4 filter = 0) const;
    oaCollection<oaNet> getNets(oaUInt4 filter = 0) const;
    oaCollection<oaTerm> getTerms(oaUInt4 filter = 0) const;
    oaCollection<oaPin> getPins() const;
    oaCollection<oaVia> getVias() const;
    oaCollection<oaBoundary> getBoundaries() const;
    // The stored box of a design read unchanged, else the union of the figures' boxes.
    void getBBox(oaBox &out) const;
    oaUInt4 getDBUPerUU() const;
    oaUserUnitsType getUserUnits() const;

    ~oaBlock() override;
    oakit::BlockState &state() const { return *d; }
    oaDesign *design = nullptr;

    oaBlock(); // made by the kit only

private:
    std::unique_ptr<oakit::BlockState> d;
};

class oaFig : public oaBlockObject
{
public:
    virtual void getBBox(oaBox &out) const = 0;
    // Removes the figure from its block (and from its net and pin).
    void destroy();
};

class oaConnFig : public oaFig
{
public:
    oaBoolean hasNet() const;
    oaNet *getNet() const;
    void addToNet(oaNet *net);
    void removeFromNet();

    oaNet *net = nullptr;
};

class oaPinFig : public oaConnFig
{
public:
    oaBoolean hasPin() const;
    oaPin *getPin() const;
    void addToPin(oaPin *pin);
    void removeFromPin();

    oaPin *pin = nullptr;
};

// Every shape stands on one decoded or created row.
class oaShape : public oaPinFig
{
public:
    oaType getType() const override;
    void getBBox(oaBox &out) const override;
    oaLayerNum getLayerNum() const;
    oaPurposeNum getPurposeNum() const;

    const oa::ShapeRecord &record() const { return *rec; }
    const oa::ShapeRecord *rec = nullptr;
};

class oaRect : public oaShape
{
public:
    static oaRect *create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaBox &box);
};

class oaPolygon : public oaShape
{
public:
    static oaPolygon *create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaPointArray &points);
    void getPoints(oaPointArray &out) const;
    oaUInt4 getNumPoints() const;
};

class oaLine : public oaShape
{
public:
    static oaLine *create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaPointArray &points);
    void getPoints(oaPointArray &out) const;
};

class oaPath : public oaShape
{
public:
    static oaPath *create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, oaDist width,
                          const oaPointArray &points, const oaPathStyle &style = oaPathStyle(0),
                          oaDist beginExt = 0, oaDist endExt = 0);
    void getPoints(oaPointArray &out) const;
    oaDist getWidth() const;
    oaPathStyle getStyle() const;
    oaDist getBeginExt() const;
    oaDist getEndExt() const;
    // The outline: each segment widened by half the width, ends as the style says.
    void convertToPolygon(oaPointArray &out) const;
};

class oaSegStyle
{
public:
    oaSegStyle(oaDist widthIn = 0, const oaEndStyle &beginIn = oaEndStyle(0), const oaEndStyle &endIn = oaEndStyle(0))
        : w(widthIn), b(beginIn), e(endIn)
    {
    }
    oaDist getWidth() const { return w; }
    oaEndStyle getBeginStyle() const { return b; }
    oaEndStyle getEndStyle() const { return e; }

private:
    oaDist w;
    oaEndStyle b, e;
};

// A single straight path segment (this kit reads stored segments as two-point paths).
class oaPathSeg : public oaShape
{
public:
    static oaPathSeg *create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaPoint &begin,
                             const oaPoint &end, const oaSegStyle &style);
    void getPoints(oaPoint &begin, oaPoint &end) const;
    void getStyle(oaSegStyle &out) const { out = style; }
    void getBoundary(oaPointArray &out) const;

    oaSegStyle style;
};

class oaDot : public oaShape
{
public:
    static oaDot *create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaPoint &location,
                         oaDist width = 0, oaDist height = 0);
    void getLocation(oaPoint &out) const;
    oaDist getWidth() const;
    oaDist getHeight() const;
};

class oaEllipse : public oaShape
{
public:
    static oaEllipse *create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaBox &box);
    void convertToPolygon(oaPointArray &out, oaUInt4 numSegments = 32) const;
};

class oaArc : public oaShape
{
public:
    static oaArc *create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaBox &ellipseBox,
                         oaDouble startAngle, oaDouble stopAngle);
    void getEllipseBBox(oaBox &out) const;
    oaDouble getStartAngle() const { return startAngle; }
    oaDouble getStopAngle() const { return stopAngle; }
    // numSegments + 1 points from the start to the stop angle.
    void getPoints(oaPointArray &out, oaUInt4 numSegments = 16) const;

    oaDouble startAngle = 0.0;
    oaDouble stopAngle = 0.0;
};

class oaDonut : public oaShape
{
public:
    static oaDonut *create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaPoint &center,
                           oaDist radius, oaDist holeRadius);
    void getCenter(oaPoint &out) const;
    oaDist getRadius() const;
    oaDist getHoleRadius() const { return holeRadius; }
    void convertToPolygon(oaPointArray &out, oaUInt4 numSegments = 20) const;

    oaDist holeRadius = 0;
};

class oaText : public oaShape
{
public:
    static oaText *create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaString &text,
                          const oaPoint &origin, const oaTextAlign &align, const oaOrient &orient, const oaFont &font,
                          oaDist height, oaBoolean overbar = false, oaBoolean visible = true,
                          oaBoolean drafting = true);
    void getText(oaString &out) const;
    void getOrigin(oaPoint &out) const;
    oaDist getHeight() const;
    oaTextAlign getAlignment() const;
    oaOrient getOrient() const;
    oaFont getFont() const;
    oaBoolean hasOverbar() const;
    oaBoolean isVisible() const;
    oaBoolean isDrafting() const;
};

class oaEvalText : public oaText
{
public:
    static oaEvalText *create(oaBlock *block, oaLayerNum layer, oaPurposeNum purpose, const oaString &text,
                              const oaPoint &origin, const oaTextAlign &align, const oaOrient &orient,
                              const oaFont &font, oaDist height, const oaString &evaluator = oaString(),
                              oaBoolean overbar = false, oaBoolean visible = true, oaBoolean drafting = true);
    void getEvaluatorName(oaString &out) const { out = evaluator; }

    oaString evaluator;
};

// Texts that display something else: an attribute or a property of an object.
class oaTextDisplay : public oaShape
{
public:
    // The text shown.
    void getText(oaString &out) const;
    void getOrigin(oaPoint &out) const;
    oaDist getHeight() const;
    oaTextAlign getAlignment() const;
    oaOrient getOrient() const;
    oaFont getFont() const;
    oaBoolean isVisible() const;
    oaTextDisplayFormat getFormat() const { return format; }

    oaTextDisplayFormat format;
};

// Attribute 0 is the displayed object's name.
class oaAttrDisplay : public oaTextDisplay
{
public:
    oaType getType() const override { return oacAttrDisplayType; }
    static oaAttrDisplay *create(oaObject *object, int attribute, oaLayerNum layer, oaPurposeNum purpose,
                                 const oaPoint &origin, const oaTextAlign &align, const oaOrient &orient,
                                 const oaFont &font, oaDist height, const oaTextDisplayFormat &format,
                                 oaBoolean overbar = false, oaBoolean visible = true, oaBoolean drafting = true);
    oaObject *getObject() const { return object; }
    int getAttribute() const { return attribute; }

    oaObject *object = nullptr;
    int attribute = 0;
};

// Shows a property: its name, its value or "name=value", as the format says.
class oaPropDisplay : public oaTextDisplay
{
public:
    oaType getType() const override { return oacPropDisplayType; }
    static oaPropDisplay *create(oaProp *prop, oaLayerNum layer, oaPurposeNum purpose, const oaPoint &origin,
                                 const oaTextAlign &align, const oaOrient &orient, const oaFont &font, oaDist height,
                                 const oaTextDisplayFormat &format, oaBoolean overbar = false,
                                 oaBoolean visible = true, oaBoolean drafting = true);
    oaProp *getProp() const { return prop; }

    oaProp *prop = nullptr;
};

// Shows, for one instance, a text display of its master (the master's text at another place).
class oaTextOverride : public oaTextDisplay
{
public:
    oaType getType() const override { return oacTextOverrideType; }
    static oaTextOverride *create(oaInst *inst, oaTextDisplay *masterDisplay, oaLayerNum layer, oaPurposeNum purpose,
                                  const oaPoint &origin, const oaTextAlign &align, const oaOrient &orient,
                                  const oaFont &font, oaDist height, oaBoolean overbar = false,
                                  oaBoolean visible = true, oaBoolean drafting = true);
    oaInst *getInst() const { return inst; }
    oaTextDisplay *getTextDisplay() const { return masterDisplay; }

    oaInst *inst = nullptr;
    oaTextDisplay *masterDisplay = nullptr;
};

// Shows a property of an instance.
class oaInstPropDisplay : public oaTextDisplay
{
public:
    oaType getType() const override { return oacInstPropDisplayType; }
    static oaInstPropDisplay *create(oaInst *inst, oaProp *prop, oaLayerNum layer, oaPurposeNum purpose,
                                     const oaPoint &origin, const oaTextAlign &align, const oaOrient &orient,
                                     const oaFont &font, oaDist height, const oaTextDisplayFormat &format,
                                     oaBoolean overbar = false, oaBoolean visible = true, oaBoolean drafting = true);
    oaInst *getInst() const { return inst; }
    oaProp *getProp() const { return prop; }

    oaInst *inst = nullptr;
    oaProp *prop = nullptr;
};

// Shows an attribute of an instance's master; attribute 0 is the master's cell name.
class oaInstAttrDisplay : public oaTextDisplay
{
public:
    oaType getType() const override { return oacInstAttrDisplayType; }
    static oaInstAttrDisplay *create(oaInst *inst, int attribute, oaLayerNum layer, oaPurposeNum purpose,
                                     const oaPoint &origin, const oaTextAlign &align, const oaOrient &orient,
                                     const oaFont &font, oaDist height, const oaTextDisplayFormat &format,
                                     oaBoolean overbar = false, oaBoolean visible = true, oaBoolean drafting = true);
    oaInst *getInst() const { return inst; }
    int getAttribute() const { return attribute; }

    oaInst *inst = nullptr;
    int attribute = 0;
};

// Instances and vias: placements of a master.
class oaRef : public oaFig
{
public:
    void getBBox(oaBox &out) const override;
    void getOrigin(oaPoint &out) const { out = origin; }
    oaOrient getOrient() const { return orient; }
    void getTransform(oaTransform &out) const { out = oaTransform(origin, orient); }
    // The master design, opened for reading when needed (and then left open); null when it
    // cannot be opened.
    oaDesign *getMaster() const;

    oaPoint origin;
    oaOrient orient;
    mutable oaDesign *master = nullptr;
};

class oaInst : public oaRef
{
public:
    static oaInst *find(const oaBlock *block, const oaSimpleName &name);
    void getName(oaSimpleName &out) const;
    void getName(oaName &out) const;
    void getName(const oaNameSpace &ns, oaString &out) const;
    void getLibName(oaScalarName &out) const { out = libName; }
    void getCellName(oaScalarName &out) const { out = cellName; }
    void getViewName(oaScalarName &out) const { out = viewName; }
    void getLibName(const oaNameSpace &ns, oaString &out) const;
    void getCellName(const oaNameSpace &ns, oaString &out) const;
    void getViewName(const oaNameSpace &ns, oaString &out) const;
    void getParams(oaParamArray &out) const { out = params ? *params : oaParamArray(); }
    oaCollection<oaInstTerm> getInstTerms(oaUInt4 filter = 0) const;
    oaUInt4 getNumBits() const;

    oaName name;
    oaScalarName libName, cellName, viewName;
    // Instances of one variant of a parameterised master share its parameters.
    std::shared_ptr<const oaParamArray> params;
    bool hasParams = false;
    const oa::InstRecord *rec = nullptr; // the decoded row of an instance read from a file
    std::vector<oaInstTerm *> instTerms;
};

class oaScalarInst : public oaInst
{
public:
    oaType getType() const override { return oacScalarInstType; }
    // Unnamed: the kit names the instance "I__<n>".
    static oaScalarInst *create(oaBlock *block, const oaScalarName &lib, const oaScalarName &cell,
                                const oaScalarName &view, const oaTransform &transform,
                                const oaParamArray *params = nullptr, const oaBlockDomainVisibility &visibility = 0,
                                const oaPlacementStatus &status = 0);
    static oaScalarInst *create(oaBlock *block, const oaScalarName &lib, const oaScalarName &cell,
                                const oaScalarName &view, const oaScalarName &name, const oaTransform &transform,
                                const oaParamArray *params = nullptr, const oaBlockDomainVisibility &visibility = 0,
                                const oaPlacementStatus &status = 0);
};

class oaArrayInst : public oaInst
{
public:
    oaType getType() const override { return oacArrayInstType; }
    static oaArrayInst *create(oaBlock *block, const oaScalarName &lib, const oaScalarName &cell,
                               const oaScalarName &view, const oaTransform &transform, oaCoord dx, oaCoord dy,
                               oaUInt4 numRows, oaUInt4 numCols, const oaParamArray *params = nullptr,
                               const oaPlacementStatus &status = 0);
    static oaArrayInst *create(oaBlock *block, const oaScalarName &lib, const oaScalarName &cell,
                               const oaScalarName &view, const oaScalarName &name, const oaTransform &transform,
                               oaCoord dx, oaCoord dy, oaUInt4 numRows, oaUInt4 numCols,
                               const oaParamArray *params = nullptr, const oaPlacementStatus &status = 0);
    oaCoord getDX() const { return dx; }
    oaCoord getDY() const { return dy; }
    oaUInt4 getNumRows() const { return rows; }
    oaUInt4 getNumCols() const { return cols; }

    oaCoord dx = 0, dy = 0;
    oaUInt4 rows = 1, cols = 1;
};

class oaVectorInst : public oaInst
{
public:
    oaType getType() const override { return oacVectorInstType; }
    static oaVectorInst *create(oaBlock *block, const oaScalarName &lib, const oaScalarName &cell,
                                const oaScalarName &view, const oaScalarName &baseName, oaUInt4 start,
                                oaUInt4 stop, const oaTransform &transform, const oaParamArray *params = nullptr,
                                const oaBlockDomainVisibility &visibility = 0, const oaPlacementStatus &status = 0);
    oaUInt4 getStart() const { return start; }
    oaUInt4 getStop() const { return stop; }

    oaUInt4 start = 0, stop = 0;
};

class oaVectorInstBit : public oaInst
{
public:
    oaType getType() const override { return oacVectorInstBitType; }
    static oaVectorInstBit *create(oaBlock *block, const oaScalarName &lib, const oaScalarName &cell,
                                   const oaScalarName &view, const oaScalarName &baseName, oaUInt4 bit,
                                   const oaTransform &transform, const oaParamArray *params = nullptr,
                                   const oaBlockDomainVisibility &visibility = 0,
                                   const oaPlacementStatus &status = 0);
    oaUInt4 getBitIndex() const { return bit; }

    oaUInt4 bit = 0;
};

// The vector instances that share one base name.
class oaVectorInstDef : public oaBlockObject
{
public:
    oaType getType() const override { return oacVectorInstDefType; }
    static oaVectorInstDef *find(const oaBlock *block, const oaScalarName &baseName);
    void getName(oaScalarName &out) const { out = name; }
    oaCollection<oaVectorInst> getVectorInsts() const;

    oaScalarName name;
    std::vector<oaVectorInst *> insts;
};

class oaInstTerm : public oaBlockObject
{
public:
    oaType getType() const override { return oacInstTermType; }
    // Connects the instance's terminal of that name (or that terminal of its master) to net.
    static oaInstTerm *create(oaNet *net, oaInst *inst, const oaName &termName,
                              const oaBlockDomainVisibility &visibility = 0);
    static oaInstTerm *create(oaNet *net, oaInst *inst, oaTerm *term, const oaBlockDomainVisibility &visibility = 0);
    oaNet *getNet(oaBoolean preferred = false) const;
    oaInst *getInst() const { return inst; }
    void getTermName(oaName &out) const { out = termName; }
    void getTermName(const oaNameSpace &ns, oaString &out) const;
    oaUInt4 getNumBits() const { return termName.getNumBits(); }
    void destroy();

    oaNet *net = nullptr;
    oaInst *inst = nullptr;
    oaName termName;
    qint32 masterTermPosition = -1; // the terminal's position in the master's list, when known
};

class oaNet : public oaBlockObject
{
public:
    static oaNet *create(oaBlock *block, const oaName &name, const oaSigType &sigType = 0, oaBoolean isGlobal = false,
                         const oaBlockDomainVisibility &visibility = 0);
    static oaNet *find(const oaBlock *block, const oaName &name);
    oaType getType() const override;
    void getName(oaName &out) const { out = name; }
    void getName(const oaNameSpace &ns, oaString &out) const;
    oaUInt4 getNumBits() const { return name.getNumBits(); }
    oaCollection<oaTerm> getTerms(oaUInt4 filter = 0) const;
    oaCollection<oaInstTerm> getInstTerms(oaUInt4 filter = 0) const;
    oaBoolean isGlobal() const { return global; }
    void setGlobal(oaBoolean on);
    oaSigType getSigType() const { return sigType; }
    void setSigType(const oaSigType &type);
    // The one-bit nets a multi-bit net stands for, in bit order (made on first use).
    oaCollection<oaNet> getSingleBitMembers();
    // Bit i of the net (0 the first); a one-bit net has only bit 0. Null past the last bit.
    oaNet *getBit(oaUInt4 bit);
    void destroy();

    oaName name;
    oaSigType sigType;
    bool global = false;
    std::vector<oaTerm *> terms;
    std::vector<oaInstTerm *> instTerms;
    std::vector<oaNet *> bits;
    qint32 recordId = -1; // the decoded row's id of a net read from a file
};

class oaScalarNet : public oaNet
{
};

class oaBusNetBit : public oaNet
{
public:
    static oaBusNetBit *create(oaBlock *block, const oaScalarName &baseName, oaUInt4 bit, const oaSigType &sigType = 0,
                               oaBoolean isGlobal = false, const oaBlockDomainVisibility &visibility = 0);
};

class oaBusNet : public oaNet
{
};

class oaBundleNet : public oaNet
{
public:
    static oaBundleNet *create(oaBlock *block, const oaBundleName &name, const oaSigType &sigType = 0,
                               oaBoolean isGlobal = false, const oaBlockDomainVisibility &visibility = 0);
    // A bundle of one member names that member: the net found may be a bus or a scalar net.
    static oaNet *find(const oaBlock *block, const oaBundleName &name);
};

class oaTerm : public oaBlockObject
{
public:
    static oaTerm *create(oaNet *net, const oaName &name, const oaTermType &termType = 2,
                          const oaBlockDomainVisibility &visibility = 0);
    static oaTerm *find(const oaBlock *block, const oaName &name);
    oaType getType() const override;
    void getName(oaName &out) const { out = name; }
    void getName(const oaNameSpace &ns, oaString &out) const;
    oaNet *getNet(oaBoolean preferred = false) const;
    oaCollection<oaPin> getPins() const;
    oaTermType getTermType() const { return termType; }
    void setTermType(const oaTermType &type);
    oaUInt4 getNumBits() const { return name.getNumBits(); }
    // Removes the terminal with its pins.
    void destroy();

    oaName name;
    oaTermType termType;
    oaNet *net = nullptr;
    std::vector<oaPin *> pins;
};

class oaScalarTerm : public oaTerm
{
};

class oaBusTermBit : public oaTerm
{
public:
    static oaBusTermBit *create(oaNet *net, const oaScalarName &baseName, oaUInt4 bit, const oaTermType &termType = 2,
                                const oaBlockDomainVisibility &visibility = 0);
};

class oaBusTerm : public oaTerm
{
};

class oaBundleTerm : public oaTerm
{
public:
    static oaBundleTerm *create(oaNet *net, const oaBundleName &name, const oaTermType &termType = 2,
                                const oaBlockDomainVisibility &visibility = 0);
    // A bundle of one member names that member: the terminal found may be a bus or a scalar terminal.
    static oaTerm *find(const oaBlock *block, const oaBundleName &name);
};

class oaPin : public oaBlockObject
{
public:
    oaType getType() const override { return oacPinType; }
    // Unnamed pins are named "P__<n>" by the kit.
    static oaPin *create(oaTerm *term, oaUInt4 accessDir = 0);
    static oaPin *create(oaTerm *term, const oaString &name, oaUInt4 accessDir = 0);
    static oaPin *find(const oaTerm *term, const oaString &name);
    void getName(oaString &out) const { out = name; }
    oaTerm *getTerm() const { return term; }
    oaCollection<oaPinFig> getFigs() const;
    // Removes the pin; its figures stay as plain figures.
    void destroy();

    oaString name;
    oaTerm *term = nullptr;
    std::vector<oaPinFig *> figs;
};

class oaVia : public oaRef
{
public:
    oaViaDef *getViaDef() const;
    void getViaDefName(oaString &out) const { out = viaDefName; }

    oaString viaDefName;
    oaViaDef *def = nullptr;           // bound when known
    const oa::ViaRecord *rec = nullptr; // the decoded row of a via read from a file
};

class oaCustomViaHeader : public oaObject
{
public:
    oaType getType() const override { return oacCustomViaHeaderType; }
    void getLibName(oaScalarName &out) const { out = libName; }
    void getCellName(oaScalarName &out) const { out = cellName; }
    void getViewName(oaScalarName &out) const { out = viewName; }

    oaScalarName libName, cellName, viewName;
};

class oaStdVia : public oaVia
{
public:
    oaType getType() const override { return oacStdViaType; }
    static oaStdVia *create(oaBlock *block, oaStdViaDef *def, const oaTransform &transform,
                            const oaViaParam *params = nullptr);
    // The via's own values where it sets them, the definition's otherwise.
    void getViaParams(oaViaParam &out) const;

    oaStdVia();
    ~oaStdVia() override;
    std::unique_ptr<oaViaParam> ownParams; // values given when the via was made
};

class oaCustomVia : public oaVia
{
public:
    oaType getType() const override { return oacCustomViaType; }
    static oaCustomVia *create(oaBlock *block, oaCustomViaDef *def, const oaTransform &transform,
                               const oaParamArray *params = nullptr);
    oaCustomViaHeader *getHeader() const { return const_cast<oaCustomViaHeader *>(&header); }
    void getParams(oaParamArray &out) const { out = params; }

    oaCustomViaHeader header;
    oaParamArray params;
};

class oaBoundary : public oaFig
{
public:
    void getBBox(oaBox &out) const override;
    void getPoints(oaPointArray &out) const { out = points; }
#if defined(OAKIT_ALL_RELEASES) || (defined(OA_KIT_RELEASE) && OA_KIT_RELEASE == 2204)
    void setEdges(const oaPointArray &edges, const oaString *name);
#endif
#if defined(OAKIT_ALL_RELEASES) || (defined(OA_KIT_RELEASE) && OA_KIT_RELEASE != 2204)
    void setEdges(const oaPointArray &edges);
#endif

    oaPointArray points;
};

class oaPRBoundary : public oaBoundary
{
public:
    oaType getType() const override { return oacPRBoundaryType; }
    static oaPRBoundary *find(const oaBlock *block);
#if defined(OAKIT_ALL_RELEASES) || (defined(OA_KIT_RELEASE) && OA_KIT_RELEASE == 2204)
    static oaPRBoundary *create(oaBlock *block, const oaPointArray &edges, const oaString *name);
#endif
#if defined(OAKIT_ALL_RELEASES) || (defined(OA_KIT_RELEASE) && OA_KIT_RELEASE != 2204)
    static oaPRBoundary *create(oaBlock *block, const oaPointArray &edges);
#endif
};

// Boundaries of other kinds, as files keep them.
class oaOtherBoundary : public oaBoundary
{
public:
    oaType getType() const override { return kind; }
    oaTypeEnum kind = oacAreaBoundaryType;
};

class oaGroup : public oaObject
{
public:
    oaType getType() const override { return oacGroupType; }
    void getName(oaString &out) const { out = name; }
    // The name of the group's definition (its type).
    void getGroupDefName(oaString &out) const { out = defName; }

    oaString name;
    oaString defName;
};

} // namespace OpenAccess_4
