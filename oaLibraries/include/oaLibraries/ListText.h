// The host's parameter-list text: the escapes of one word, shared by both OpenAccess plug-ins.
#pragma once

#include <QString>

namespace OaLibFs {

// The host's escapes for a list word; an empty word becomes "&nbsp;".
QString escapeListText(const QString &text);

} // namespace OaLibFs
