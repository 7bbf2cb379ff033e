// Parameter entries, host cell names and digests, parameter merging and the parameter list text.
#include "pcell/PcellParams.h"

#include "kit/Conversions.h"

#include <oaLibraries/ListText.h>

#include <QtCore/QCryptographicHash>

using namespace OpenAccess_4;
using OaLibFs::escapeListText;

// Turns kit parameters and cell identities into ParamEntry lists, names host cells from them and
// writes host values back into kit parameter arrays. designParamEntries and paramArrayEntries
// start each list with the library, cell and view under codes 1, 3 and 4, then add every parameter
// that entryOfParam converts. hostCellName builds a name from those codes and appends a
// parameterHash digest of the text-keyed entries. applyHostParams merges host name/value lists
// into a default array by name, and paramListText writes a parameterised design's parameters as
// the host's tagged list text.
ParamEntry::ParamEntry(int keyCode, const QString &t) : kind(IntegerKey), value(TextValue), code(keyCode), text(t) {}

ParamEntry::ParamEntry(const QString &keyName) : kind(TextKey), name(keyName) {}

QString ParamEntry::keyText() const
{
    if (kind == IntegerKey)
        return QString::number(code);
    if (kind == TextKey)
        return name;
    return QString();
}

int ParamEntry::intValue() const { return value == IntegerValue ? integer : -1; }

QString ParamEntry::valueText() const
{
    switch (value) {
    case TextValue: return text;
    case IntegerValue: return QString::number(integer);
    case FloatValue: {
        QString s;
        s.setNum(real, 'g', 6);
        return s;
    }
    default: return QStringLiteral(" ");
    }
}

void ParamEntry::setInt(int v)
{
    // The text is cleared so a former text value does not linger; value alone decides which stored
    // field valueText reads.
    text.clear();
    integer = v;
    value = IntegerValue;
}

void ParamEntry::setFloat(float v)
{
    text.clear();
    real = v;
    value = FloatValue;
}

void ParamEntry::setText(const QString &t)
{
    text = t;
    value = TextValue;
}

std::optional<ParamEntry> entryOfParam(const oaParam &param)
{
    // The entry is keyed by the parameter's name, so it counts toward the digest in parameterHash.
    ParamEntry entry(oaStringText(param.name()));
    switch (int(param.getType())) {
    case oacIntParamType: entry.setInt(param.getIntVal()); break;
    case oacFloatParamType: entry.setFloat(param.getFloatVal()); break;
    case oacStringParamType: entry.setText(oaStringText(param.stringVal())); break;
    case oacAppParamType: {
        oaString type;
        param.getAppType(type);
        // Each byte of the value is one character.
        entry.setText(oaStringText(type) + QStringLiteral(": ") + QString::fromLatin1(param.getAppVal()));
        break;
    }
    // Doubles are narrowed to float, so valueText shows them with 6 significant digits, like
    // floats.
    case oacDoubleParamType: entry.setFloat(float(param.getDoubleVal())); break;
    case oacBooleanParamType:
        entry.setText(param.getBooleanVal() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    // Any other type yields no entry, and appendParams leaves it out of the list.
    default: return std::nullopt;
    }
    return entry;
}

namespace {

void appendParams(ParamEntryList &entries, const oaParamArray &params)
{
    for (oaUInt4 i = 0; i < params.getNumElements(); ++i)
        if (std::optional<ParamEntry> e = entryOfParam(params[i]))
            entries.append(*e);
}

} // namespace

ParamEntryList designParamEntries(oaDesign *design, const QStringList &pairs)
{
    ParamEntryList entries;
    oaScalarName lib, cell, view;
    design->getLibName(lib);
    design->getCellName(cell);
    design->getViewName(view);
    entries.append(ParamEntry(1, scalarNameText(lib)));
    entries.append(ParamEntry(3, scalarNameText(cell)));
    entries.append(ParamEntry(4, scalarNameText(view)));
    // Only super- and sub-masters have parameters to add; a plain design gives just the three
    // identity entries plus the pairs.
    if (design->isSuperMaster() || design->isSubMaster()) {
        oaParamArray params;
        design->getParams(params);
        appendParams(entries, params);
    }
    // Pairs are read two at a time as name, value; an odd last name has no value and is dropped,
    // so 5 items give 2 entries.
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        ParamEntry pair(pairs.at(i));
        pair.setText(pairs.at(i + 1));
        entries.append(pair);
    }
    return entries;
}

ParamEntryList paramArrayEntries(const oaScalarName &lib, const oaScalarName &cell, const oaScalarName &view,
                                 const oaParamArray &params)
{
    ParamEntryList entries{ParamEntry(1, scalarNameText(lib)), ParamEntry(3, scalarNameText(cell)),
                           ParamEntry(4, scalarNameText(view))};
    appendParams(entries, params);
    return entries;
}

QString parameterHash(const ParamEntryList &entries)
{
    QByteArray bytes;
    for (const ParamEntry &e : entries) {
        // Integer-keyed entries (the library, cell and view) are skipped, so the digest depends
        // only on parameters and pairs, in list order.
        if (e.keyKind() != ParamEntry::TextKey)
            continue;
        // For example, width 2 and a text layer m1 give the bytes width=2;layer=m1; before
        // hashing.
        bytes += (e.keyText() + QLatin1Char('=')).toLatin1();
        bytes += (e.valueText() + QLatin1Char(';')).toLatin1();
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString hostCellName(const ParamEntryList &entries, const QString &currentLibrary)
{
    QString lib, cell, view;
    bool hasParams = false;
    for (const ParamEntry &e : entries) {
        if (e.keyKind() == ParamEntry::TextKey) {
            hasParams = true;
            continue;
        }
        // Codes other than 1, 3 and 4 are ignored, and a repeated code keeps its last value.
        switch (e.keyCode()) {
        case 1: lib = e.valueText(); break;
        case 3: cell = e.valueText(); break;
        case 4: view = e.valueText(); break;
        default: break;
        }
    }
    // For example, cell nmos, view symbol and library tech, with current library work and one
    // parameter, give nmos_symbol~tech~ followed by the digest. nmos in view layout in the current
    // library with no parameters gives just nmos.
    QString name = cell;
    if (!view.isEmpty() && view != QLatin1String("layout"))
        name += QLatin1Char('_') + view;
    if (!lib.isEmpty() && lib != currentLibrary)
        name += QLatin1Char('~') + lib;
    if (hasParams)
        name += QLatin1Char('~') + parameterHash(entries);
    return name;
}

oaParamArray applyHostParams(const oaParamArray &defaults, const QStringList &names, const QStringList &values)
{
    oaParamArray result;
    for (oaUInt4 d = 0; d < defaults.getNumElements(); ++d) {
        const oaParam &param = defaults[d];
        // With no host names, every default is copied unchanged.
        if (names.isEmpty()) {
            result.append(param);
            continue;
        }
        const QString name = oaStringText(param.name());
        bool matched = false;
        // Every position holding the name appends its own copy, so a name listed twice appends the
        // parameter twice; a missing value reads as empty text.
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names.at(i) != name)
                continue;
            matched = true;
            const QString v = values.value(i);
            oaParam p = param;
            switch (int(param.getType())) {
            case oacIntParamType: p.setIntVal(v.toInt()); break;
            case oacFloatParamType: p.setFloatVal(v.toFloat()); break;
            case oacStringParamType: p.setStringVal(toOaValue(v)); break;
            case oacDoubleParamType: p.setDoubleVal(v.toDouble()); break;
            // A boolean is true only for the exact text true; a number that does not parse reads
            // as 0.
            case oacBooleanParamType: p.setBooleanVal(v == QLatin1String("true")); break;
            // App and other types keep their default value but are still appended.
            default: break;
            }
            result.append(p);
        }
        if (!matched)
            result.append(param);
    }
    return result;
}

QString paramListText(oaDesign *design)
{
    if (!design->isSuperMaster() && !design->isSubMaster())
        return QString();
    oaParamArray params;
    design->getParams(params);
    QString text;
    const auto number = [](double v) {
        QString s;
        s.setNum(v, 'g', 6);
        return s;
    };
    // The loop runs from the last parameter down to the first, so the text lists the parameters in
    // reverse order.
    for (oaUInt4 i = params.getNumElements(); i-- > 0;) {
        const oaParam &p = params[i];
        const QString n = escapeListText(oaStringText(p.name()));
        switch (int(p.getType())) {
        case oacIntParamType: text += QStringLiteral("<int %1 %2 >\n").arg(n, QString::number(p.getIntVal())); break;
        // Floats and doubles are both written with the double tag and 6 significant digits.
        case oacFloatParamType: text += QStringLiteral("<double %1 %2 >\n").arg(n, number(p.getFloatVal())); break;
        case oacStringParamType:
            text += QStringLiteral("<string %1 %2 >\n").arg(n, escapeListText(oaStringText(p.stringVal())));
            break;
        case oacAppParamType: {
            oaString type;
            p.getAppType(type);
            text += QStringLiteral("<string ") + n + QLatin1Char(' ') + oaStringText(type) + QLatin1Char(':')
                  + QString::fromLatin1(p.getAppVal()) + QStringLiteral(" >\n");
            break;
        }
        case oacDoubleParamType: text += QStringLiteral("<double %1 %2 >\n").arg(n, number(p.getDoubleVal())); break;
        case oacBooleanParamType:
            // A boolean is written as a list with its current value first and the other value
            // after it.
            text += p.getBooleanVal() ? QStringLiteral("<list %1 true false >\n").arg(n)
                                      : QStringLiteral("<list %1 false true >\n").arg(n);
            break;
        default: break;
        }
    }
    return text;
}
