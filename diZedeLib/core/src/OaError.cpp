// The one exception type of the database reading code.
#include <diZedeLib/OaError.h>

namespace oa {

OaError::OaError(const QString &message) : std::runtime_error(message.toUtf8().toStdString()) {}

QString OaError::message() const
{
    return QString::fromUtf8(what());
}

} // namespace oa
