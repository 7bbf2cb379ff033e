// The one exception type of the database reading code.
#pragma once

#include <QString>

#include <stdexcept>

namespace oa {

// A read or decode failure. Keeps the message as UTF-8; what() returns it.
class OaError : public std::runtime_error {
public:
    explicit OaError(const QString &message);
    // The message back as a Qt string (decoded from UTF-8).
    QString message() const;
};

} // namespace oa
