// What a text display shows: the name of the terminal or net it names.
#include <diZedeLib/TextDisplay.h>

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/Vocabulary.h>

#include <algorithm>

namespace oa {

namespace {

// Shapes of any other kind are ignored by shown(), whatever their text fields hold.
constexpr quint8 kAttributeDisplay = 12;
constexpr qint16 kNameAttribute = 0;
constexpr qint8 kValueFormat = 1; // the value alone, as the attribute displays of real files show it

} // namespace

// Terms go into the lookup only when active and named, nets only when named; if two rows share an
// id, the later one wins, since QHash::insert replaces the value.
TextDisplayNames::TextDisplayNames(const QList<TermRecord> &terms, const QList<NetRecord> &nets)
{
    for (const TermRecord &t : terms)
        if (t.active && !t.name.isEmpty())
            m_terms.insert(t.id, t.name);
    for (const NetRecord &n : nets)
        if (!n.name.isEmpty())
            m_nets.insert(n.id, n.name);
}

// A name comes back only for an attribute display that shows attribute 0 in value format 1 of a
// positive object id. The shown object's type then picks the term or the net lookup; any other
// type, or an id missing from that lookup, gives nullopt.
std::optional<QString> TextDisplayNames::shown(const ShapeRecord &s) const
{
    const TextFields &f = s.textFields();
    if (s.kind != kAttributeDisplay || f.shownAttribute != kNameAttribute || f.displayFormat != kValueFormat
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
    const QList<ShapeRecord> &shapes = reader.shapes();
    // The net list is read only when some text display names a net; otherwise an empty list is
    // passed, so every net lookup then gives nullopt.
    const bool namesNet = std::any_of(shapes.cbegin(), shapes.cend(), [](const ShapeRecord &s) {
        return isTextDisplayKind(s.kind) && s.textFields().shownObjectType == qint16(code(DesignCode::Net));
    });
    return TextDisplayNames(reader.terms(), namesNet ? reader.nets() : QList<NetRecord>());
}

} // namespace oa
