// What a text display (shape kinds 11..15) shows, told from the objects of its design.
#pragma once

#include <diZedeLib/shapes/ShapeRecord.h>
#include <diZedeLib/tables/TableRecords.h>

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace oa {

// The names a display may show, by the 1-based rows it names them by.
class TextDisplayNames {
public:
    TextDisplayNames(const QList<TermRecord> &terms, const QList<NetRecord> &nets);

    // The text the display shows; absent when it cannot be told (an object, attribute or form of
    // display this reader does not know, or an object the design does not hold).
    std::optional<QString> shown(const ShapeRecord &display) const;

private:
    QHash<quint32, QString> m_terms, m_nets;
};

class OaDbReader;

// The names the displays of reader's shapes may show: its terminals, and its nets when a display
// names one (a layout's load need not read its nets otherwise).
TextDisplayNames textDisplayNames(OaDbReader &reader);

} // namespace oa
