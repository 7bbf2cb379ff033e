// The command name table.
#include "SemProtocol.h"

#include <cstring>
#include <iterator>

namespace sem {

namespace {
// Expanded from the same list as the enum, so each command's value is its index here.
constexpr const char *Names[] = {
#define SEM_TEXT(name) #name,
    SEM_COMMAND_NAMES(SEM_TEXT)
#undef SEM_TEXT
};
} // namespace

const char *commandName(Command command)
{
    return Names[int(command)];
}

std::optional<Command> commandFromName(QByteArrayView name)
{
    for (std::size_t i = 0; i < std::size(Names); ++i) {
        // The whole views are compared, so a name matches only exactly, with no extra bytes.
        if (name == QByteArrayView(Names[i]))
            return Command(i);
    }
    return std::nullopt;
}

} // namespace sem
