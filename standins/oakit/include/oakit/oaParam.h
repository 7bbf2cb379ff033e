// Parameters of parameterised cells, instances and vias, and the evaluators of parameterised cells.
#pragma once

#include <oakit/oaBase.h>

#include <functional>
#include <vector>

namespace OpenAccess_4 {

enum oaParamTypeEnum {
    oacIntParamType = 0,
    oacFloatParamType = 1,
    oacStringParamType = 2,
    oacAppParamType = 3,
    oacDoubleParamType = 4,
    oacBooleanParamType = 5,
    oacTimeParamType = 6,
};

class oaParam
{
public:
    oaParam() = default;
    oaParam(const oaString &name, oaInt4 value) : pname(name), ptype(oacIntParamType), ival(value) {}
    oaParam(const oaString &name, oaDouble value) : pname(name), ptype(oacDoubleParamType), dval(value) {}
    oaParam(const oaString &name, const oaString &value) : pname(name), ptype(oacStringParamType), sval(value) {}

    void getName(oaString &out) const { out = pname; }
    const oaString &name() const { return pname; }
    oaParamType getType() const { return oaParamType(ptype); }

    oaInt4 getIntVal() const { return ival; }
    oaFloat getFloatVal() const { return fval; }
    void getStringVal(oaString &out) const { out = sval; }
    const oaString &stringVal() const { return sval; }
    oaDouble getDoubleVal() const { return dval; }
    oaBoolean getBooleanVal() const { return bval; }
    oaUInt4 getTimeVal() const { return tval; }
    void getAppType(oaString &out) const { out = appType; }
    const QByteArray &getAppVal() const { return appBytes; }

    void setName(const oaString &name) { pname = name; }
    void setIntVal(oaInt4 v) { ptype = oacIntParamType, ival = v; }
    void setFloatVal(oaFloat v) { ptype = oacFloatParamType, fval = v; }
    void setStringVal(const oaString &v) { ptype = oacStringParamType, sval = v; }
    void setDoubleVal(oaDouble v) { ptype = oacDoubleParamType, dval = v; }
    void setBooleanVal(oaBoolean v) { ptype = oacBooleanParamType, bval = v; }
    void setTimeVal(oaUInt4 v) { ptype = oacTimeParamType, tval = v; }
    void setAppVal(const oaString &type, const QByteArray &bytes) { ptype = oacAppParamType, appType = type, appBytes = bytes; }

    // The value as text: decimal numbers ('g' with 6 digits for float and double), "true"/"false",
    // strings unchanged, an application value as its type, ": " and its bytes.
    QString valueText() const;
    oaBoolean operator==(const oaParam &o) const;

private:
    oaString pname;
    int ptype = oacIntParamType;
    oaInt4 ival = 0;
    oaFloat fval = 0;
    oaDouble dval = 0;
    oaBoolean bval = false;
    oaUInt4 tval = 0;
    oaString sval;
    oaString appType;
    QByteArray appBytes;
};

class oaParamArray
{
public:
    oaParamArray() = default;
    oaUInt4 getNumElements() const { return oaUInt4(params.size()); }
    const oaParam &operator[](oaUInt4 i) const { return params[i]; }
    oaParam &operator[](oaUInt4 i) { return params[i]; }
    void append(const oaParam &param) { params.push_back(param); }
    void setNumElements(oaUInt4 n) { params.resize(n); }
    // The index of the parameter of that name, else -1 (kit extension for lookups).
    int find(const oaString &name) const;
    oaBoolean operator==(const oaParamArray &o) const { return params == o.params; }
    // A stable text of names, types and values: equal arrays give equal keys.
    QByteArray key() const;

private:
    std::vector<oaParam> params;
};

class oaDesign;

// The evaluators of parameterised cells this kit can run. None is installed by default: a
// super-master whose evaluator is not registered cannot be evaluated.
class oaPcellLink
{
public:
    // Fills an evaluated sub-master (an empty design in write mode with its top block) from the
    // super-master and the parameters. A throw makes the sub-master open fail.
    using Evaluator = std::function<void(oaDesign *superMaster, oaDesign *subMaster, const oaParamArray &params)>;

    static oaPcellLink *find(const oaString &evaluatorName);
    // Kit extension: installs or (with an empty evaluator) removes an evaluator under a name.
    static void registerEvaluator(const oaString &evaluatorName, Evaluator evaluator);

    void getName(oaString &out) const { out = name; }
    const Evaluator &evaluator() const { return run; }

    oaString name;
    Evaluator run;
};

} // namespace OpenAccess_4
