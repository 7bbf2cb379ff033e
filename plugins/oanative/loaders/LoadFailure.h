// How the loaders end a load: they throw the message text, which the plug-in object reports.
#pragma once

#include <QtCore/QString>

namespace oanative {

// A failure that ends a load; `text` is shown to the user as the cause (already translated).
struct LoadFailure
{
    QString text;
};

[[noreturn]] inline void failLoad(const QString &text) { throw LoadFailure{text}; }

} // namespace oanative
