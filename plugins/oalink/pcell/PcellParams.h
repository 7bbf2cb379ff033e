// Parameter entries of cells (identity and parameter values), the host's cell names made from them,
// host parameter lists merged into kit parameter arrays, and the host's parameter list text.
#pragma once

#include <oakit/oaKit.h>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One tagged key/value record: an identity code (1 library, 3 cell, 4 view) with its text, or a
// parameter (or via pair) name with its value.
class ParamEntry
{
public:
    enum KeyKind { IntegerKey = 1, TextKey = 2 };
    enum ValueKind { NoValue = 0, IntegerValue = 1, TextValue = 2, FloatValue = 3 };

    ParamEntry(int code, const QString &text);
    explicit ParamEntry(const QString &name);

    // The key as text: the code in decimal, or the name.
    QString keyText() const;
    // The integer value, -1 when the value is not an integer.
    int intValue() const;
    // The float value (0 when the value is not a float).
    float floatValue() const { return value == FloatValue ? real : 0.0f; }
    // The value as text: as it is, in decimal, 'g' with 6 digits for a float, " " for none.
    QString valueText() const;
    void setInt(int v);
    void setFloat(float v);
    void setText(const QString &t);

    int keyKind() const { return kind; }
    int valueKind() const { return value; }
    int keyCode() const { return code; }

private:
    int kind;
    int value = NoValue;
    int code = 0;
    QString name;
    int integer = 0;
    float real = 0;
    QString text;
};

using ParamEntryList = QList<ParamEntry>;

// A kit parameter as an entry (integer, float, text), or none for types the host does not take.
std::optional<ParamEntry> entryOfParam(const OpenAccess_4::oaParam &param);

ParamEntryList designParamEntries(OpenAccess_4::oaDesign *design, const QStringList &pairs);
ParamEntryList paramArrayEntries(const OpenAccess_4::oaScalarName &lib, const OpenAccess_4::oaScalarName &cell,
                                 const OpenAccess_4::oaScalarName &view, const OpenAccess_4::oaParamArray &params);
// cell, "_" + view unless the view is "layout", "~" + library unless it is currentLibrary, and
// "~" + the parameter digest when the entries hold any parameter.
QString hostCellName(const ParamEntryList &entries, const QString &currentLibrary);
// MD5 (32 lower-case hex digits) of "key=value;" over the entries with a text key.
QString parameterHash(const ParamEntryList &entries);
// The defaults with every parameter named in names given the value at the same place in values.
OpenAccess_4::oaParamArray applyHostParams(const OpenAccess_4::oaParamArray &defaults, const QStringList &names,
                                           const QStringList &values);
// The host's tagged text of a parameterised design's parameters, last parameter first.
QString paramListText(OpenAccess_4::oaDesign *design);
