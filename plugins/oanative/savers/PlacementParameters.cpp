// What a layout save stores for the host's placement parameters: a parameterised master's values,
// and the via a placement of a via master stands for.
#include "savers/PlacementParameters.h"

#include "loaders/PcellNames.h"

#include <diZedeLib/OaDbReader.h>

#include <QtCore/QObject>

#include <algorithm>
#include <exception>
#include <type_traits>

namespace oanative {

namespace {

// The writer's value type of a type name the loader gives (its codes are the writer's types).
oa::ParamValueType typeOfName(const QString &type)
{
    // Compares the loader's name for each of the four non-string types with type; a name matching
    // none of them, an empty one included, gives String, so App and Time never come out of here.
    for (const oa::ParamValueType t : {oa::ParamValueType::Int, oa::ParamValueType::Float,
                                       oa::ParamValueType::Double, oa::ParamValueType::Boolean})
        if (paramTypeName(oa::code(t)) == type)
            return t;
    return oa::ParamValueType::String;
}

// Takes the value at the first index of key in names; a name whose index lies past the end of
// values counts as absent. Example: names {"w","l"}, values {"2"}: "l" is at 1, values has size 1,
// so found is false and the result is empty.
QString valueOf(const QStringList &names, const QStringList &values, const QString &key, bool *found = nullptr)
{
    const qsizetype at = names.indexOf(key);
    const bool there = at >= 0 && at < values.size();
    if (found)
        *found = there;
    return there ? values.at(at) : QString();
}

} // namespace

oa::WriteParamRecord typedParameter(const QString &name, oa::ParamValueType type, const QString &text)
{
    oa::WriteParamRecord p;
    p.name = name;
    p.valueType = type;
    // Starts true so that the cases that do not parse a number never take the fallback below.
    bool ok = true;
    switch (type) {
    case oa::ParamValueType::Int: p.intValue = text.trimmed().toInt(&ok); break;
    case oa::ParamValueType::Float: p.floatValue = text.trimmed().toFloat(&ok); break;
    case oa::ParamValueType::Double: p.doubleValue = text.trimmed().toDouble(&ok); break;
    case oa::ParamValueType::Boolean:
        // Never fails: the text counts as true only when paramDefaultText of it is exactly "true".
        p.boolValue = paramDefaultText(oa::code(type), text) == QLatin1String("true");
        break;
    case oa::ParamValueType::String:
    case oa::ParamValueType::App:
    case oa::ParamValueType::Time: p.stringValue = text; break;
    }
    // A number that does not parse, such as "3u" for Int, gives a fresh record keeping only the
    // name and the raw text, with WriteParamRecord's own default value type.
    if (!ok) {
        p = oa::WriteParamRecord();
        p.name = name;
        p.stringValue = text;
    }
    return p;
}

PlacementParameters::Master PlacementParameters::readMaster(const QString &masterFile)
{
    Master m;
    if (masterFile.isEmpty()) {
        m.problem = QObject::tr("no design file of the master is found");
        return m;
    }
    oa::OaDbReader reader;
    try {
        if (!reader.open(masterFile)) {
            m.problem = QStringLiteral("%1: %2").arg(masterFile, reader.lastError());
            return m;
        }
        // Only the masters whose variants the loader hands to the host carry parameters.
        if (!isPcellEvaluatorName(reader.pcellSource()))
            return m;
        // p.types and p.values are read with value(i), so a list shorter than p.names gives an
        // empty type (hence String) and an empty default.
        const PcellParameters p = readPcellParameters(masterFile, &reader, &m.problem);
        for (qsizetype i = 0; i < p.names.size(); ++i)
            m.defaults.append(Default{p.names.at(i), typeOfName(p.types.value(i)), p.values.value(i)});
    } catch (const std::exception &e) {
        // A partly filled list is dropped, so a master that throws is treated as one with no
        // defaults and a problem.
        m.defaults.clear();
        m.problem = QStringLiteral("%1: %2").arg(masterFile, QString::fromUtf8(e.what()));
    }
    return m;
}

QList<oa::WriteParamRecord> PlacementParameters::of(LoaderOwner *owner, const QString &lib, const QString &cell,
                                                    const QString &view, const QString &masterFile,
                                                    const QStringList &names, const QStringList &values)
{
    if (names.isEmpty())
        return {};
    const QString master = lib + QLatin1Char('/') + cell + QLatin1Char('/') + view;
    auto known = masters.constFind(master);
    if (known == masters.constEnd()) {
        // Each lib/cell/view is read, and its problem reported, once until masters is cleared.
        known = masters.insert(master, readMaster(masterFile));
        if (!known->problem.isEmpty())
            reportUnreadableParameters(owner, master, known->problem);
    }
    // With a problem but no defaults, the host's pairs are still stored, all as strings, by the
    // second loop.
    if (known->defaults.isEmpty() && known->problem.isEmpty())
        return {};
    QList<oa::WriteParamRecord> out;
    QStringList taken;
    // The master's parameters come first, in the master's order and with its types; the host's
    // value replaces the default only when given.
    for (const Default &d : known->defaults) {
        bool given = false;
        const QString value = valueOf(names, values, d.name, &given);
        out.append(typedParameter(d.name, d.type, given ? value : d.value));
        taken << d.name;
    }
    // Then the host's other names, as strings and in the host's order; empty names, repeats and
    // names without a value are skipped.
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
        if (!names.at(i).isEmpty() && !taken.contains(names.at(i))) {
            out.append(typedParameter(names.at(i), oa::ParamValueType::String, values.at(i)));
            taken << names.at(i);
        }
    return out;
}

std::optional<oa::WriteViaRecord> viaOfParameters(const QString &lib, const QString &cell, const QString &view,
                                                  const QStringList &names, const QStringList &values)
{
    const QString type = valueOf(names, values, QStringLiteral("oaType"));
    bool named = false;
    const QString definition = valueOf(names, values, QStringLiteral("oaViaDefName"), &named);
    const bool standard = type == QLatin1String("oaStdVia");
    // Only oaStdVia or oaCustomVia with an oaViaDefName entry that is present and non-empty makes
    // a via; otherwise saveVia treats the placement as an instance.
    if ((!standard && type != QLatin1String("oaCustomVia")) || !named || definition.isEmpty())
        return std::nullopt;
    oa::WriteViaRecord via;
    via.viaDefName = definition;
    // A custom via refers to its master by lib/cell/view and carries no parameter words.
    if (!standard) {
        via.custom = true;
        via.libName = lib;
        via.cellName = cell;
        via.viewName = view;
        return via;
    }
    // Each value the entries give is the via's own (its bit of the mask cleared); the others stay
    // with the definition.
    oa::StdViaParams params;
    // Takes an "x/y" entry: "10/20" sets 10 and 20 and clears the bit; "10" or "a/20" leaves the
    // definition's values and the bit.
    const auto pair = [&](const char *key, qint32 (&out)[2], quint32 bit) {
        bool given = false;
        const QStringList parts = valueOf(names, values, QLatin1String(key), &given).split(QLatin1Char('/'));
        bool okX = false, okY = false;
        if (!given || parts.size() != 2)
            return;
        const qint32 x = parts.at(0).trimmed().toInt(&okX), y = parts.at(1).trimmed().toInt(&okY);
        if (okX && okY) {
            out[0] = x;
            out[1] = y;
            params.overrideMask &= ~bit;
        }
    };
    // Parsed as unsigned, then converted to the field's type; text such as "-1" fails toUInt and
    // stays with the definition.
    const auto number = [&](const char *key, auto &out, quint32 bit) {
        bool given = false, ok = false;
        const quint32 v = valueOf(names, values, QLatin1String(key), &given).trimmed().toUInt(&ok);
        if (given && ok) {
            out = std::remove_reference_t<decltype(out)>(v);
            params.overrideMask &= ~bit;
        }
    };
    pair("layer1Enc", params.layer1Enc, oa::kOverrideLayer1Enc);
    pair("layer2Enc", params.layer2Enc, oa::kOverrideLayer2Enc);
    pair("implant1Enc", params.implant1Enc, oa::kOverrideImplant1Enc);
    pair("implant2Enc", params.implant2Enc, oa::kOverrideImplant2Enc);
    pair("layer1Offset", params.layer1Offset, oa::kOverrideLayer1Offset);
    pair("layer2Offset", params.layer2Offset, oa::kOverrideLayer2Offset);
    pair("cutSpacing", params.cutSpacing, oa::kOverrideCutSpacing);
    pair("originOffset", params.originOffset, oa::kOverrideOriginOffset);
    number("cutWidth", params.cutWidth, oa::kOverrideCutWidth);
    number("cutHeight", params.cutHeight, oa::kOverrideCutHeight);
    number("cutLayer", params.cutLayer, oa::kOverrideCutLayer);
    number("cutColumns", params.cutColumns, oa::kOverrideCutColumns);
    number("cutRows", params.cutRows, oa::kOverrideCutRows);
    // The words are copied even when no entry was given, and hasParams is set either way.
    quint32 words[oa::StdViaParams::kWords];
    params.toWords(words);
    via.hasParams = true;
    std::copy(std::begin(words), std::end(words), via.params.begin());
    return via;
}

std::optional<std::pair<qint32, qint32>> stdViaLayersOfParameters(const QStringList &names, const QStringList &values)
{
    bool ok1 = false, ok2 = false;
    // A missing entry gives an empty string, which fails toInt, so both layers must be present and
    // numeric.
    const qint32 layer1 = valueOf(names, values, QStringLiteral("layer1")).trimmed().toInt(&ok1);
    const qint32 layer2 = valueOf(names, values, QStringLiteral("layer2")).trimmed().toInt(&ok2);
    if (!ok1 || !ok2)
        return std::nullopt;
    return std::make_pair(layer1, layer2);
}

} // namespace oanative
