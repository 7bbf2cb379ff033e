// What a text display shows: the name of the terminal or net it names.
#include <diZedeLib/TextDisplay.h>

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/Vocabulary.h>

#include <algorithm>

namespace oa {

namespace {

constexpr qint16 kNameAttribute = 0;
constexpr qint8 kValueFormat = 1; // the value alone, as the attribute displays of real files show it

} // namespace

TextDisplayNames::TextDisplayNames(const QList<TermRecord> &terms, const QList<NetRecord> &nets)
{
    for (const TermRecord &t : terms)
        if (t.active && !t.name.isEmpty())
            m_terms.insert(t.id, t.name);
    for (const NetRecord &n : nets)
        if (!n.name.isEmpty())
            m_nets.insert(n.id, n.name);
}

std::optional<QString> TextDisplayNames::shown(const ShapeRecord &s) const
{
    const TextFields &f = s.textFields();
    if (s.kind != ShapeKind::AttrDisplay || f.shownAttribute != kNameAttribute || f.displayFormat != kValueFormat
        || f.shownObject <= 0)
        return std::nullopt;
    const QHash<quint32, QString> *names = f.shownObjectType == qint16(code(DesignCode::Term)) ? &m_terms
                                         : f.shownObjectType == qint16(code(DesignCode::Net))  ? &m_nets
                                                                                               : nullptr;
    if (!names)
        return std::nullopt;
    const auto it = names->constFind(quint32(f.shownObject));
    if (it == names->cend())
        return std::nullopt;
    return *it;
}

TextDisplayNames textDisplayNames(OaDbReader &reader)
{
    // Most cells hold no display: their terminals and nets are not hashed.
    bool namesTerm = false, namesNet = false;
    for (const ShapeRecord &s : reader.shapes()) {
        if (!isTextDisplayKind(s.kind))
            continue;
        namesTerm |= s.textFields().shownObjectType == qint16(code(DesignCode::Term));
        namesNet |= s.textFields().shownObjectType == qint16(code(DesignCode::Net));
    }
    return TextDisplayNames(namesTerm ? reader.terms() : QList<TermRecord>(),
                            namesNet ? reader.nets() : QList<NetRecord>());
}

} // namespace oa
