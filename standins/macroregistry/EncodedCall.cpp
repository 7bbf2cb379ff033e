// Decoding a byte string into one call frame and running it against a private pool of memory.
#include "EncodedCall.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

namespace macrohost {

namespace {

// 255 times 255 is 65025, under 65536, so any size and count that fit the bounded range cover at
// most one block.
constexpr std::size_t poolBlockSize = 1 << 16; // > 255 * 255, the largest size times count
// In C++, % keeps the sign of the left operand: 1000 gives 232 and -1000 gives -232, so bounded
// values lie in -255..255.
constexpr int boundedInt = 256;

// Reads the bytes in order; past the end every byte is 0.
class ByteCursor
{
public:
    ByteCursor(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    // m_pos never passes m_size, so reads past the end return 0 and leave the cursor where it is.
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    template <class T>
    T value()
    {
        // Reads sizeof(T) bytes and copies them in host byte order. On a little-endian machine the
        // bytes 01 02 read as a uint16_t give 513. A short input is padded with zeros.
        unsigned char bytes[sizeof(T)] = {};
        for (auto &b : bytes)
            b = byte();
        T v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }

    // A length byte, then as many bytes as it says and the input still has.
    std::string text()
    {
        // For example, a length byte of 5 with only 3 bytes left gives a 3-byte string and leaves
        // the cursor at the end.
        const std::size_t wanted = byte();
        const std::size_t at = std::min(m_pos, m_size);
        const std::size_t length = std::min(wanted, m_size - at);
        m_pos = at + length;
        return length ? std::string(reinterpret_cast<const char *>(m_data) + at, length) : std::string();
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Which parameters of the stream functions are streams: the registry's type codes do not say.
bool isStreamParameter(const Registration &callee, std::size_t index)
{
    static const std::set<std::string> streamFirst{"fclose", "fgets", "fgetc", "feof",  "ferror",
                                                   "fflush", "rewind", "fseek", "ftell"};
    static const std::set<std::string> streamLast{"fputs", "fputc", "fread", "fwrite"};
    // Only functions are matched by name, so a method named fclose never gets the stream.
    if (callee.kind != RegistrationKind::Function)
        return false;
    if (index == 0 && streamFirst.count(callee.name))
        return true;
    return index + 1 == callee.parameters.size() && streamLast.count(callee.name);
}

bool notRun(const Registration &callee)
{
    return callee.kind == RegistrationKind::Function && (callee.name == "fopen" || callee.name == "puts");
}

struct Pool
{
    std::vector<unsigned char> a = std::vector<unsigned char>(poolBlockSize);
    std::vector<unsigned char> b = std::vector<unsigned char>(poolBlockSize);
    std::vector<unsigned char> streamBuffer = std::vector<unsigned char>(poolBlockSize);
    // The stream writes only into streamBuffer, so stream functions never reach a real file. The
    // destructor closes it unless runEncodedCall has cleared the pointer.
    FILE *stream = fmemopen(streamBuffer.data(), streamBuffer.size(), "w+");

    ~Pool()
    {
        if (stream)
            std::fclose(stream);
    }
};

MacroValue decodeArgument(ByteCursor &in, const Registration &callee, std::size_t index, bool bounded, Pool &pool,
                          bool *passesStream)
{
    // Every argument consumes a control byte. Low bits 7 make the argument missing and 6 make its
    // read throw. Any other value gives a present argument decoded by the parameter's type code.
    const std::uint8_t control = in.byte();
    if ((control & 7) == 7)
        return MacroValue::missing();
    if ((control & 7) == 6)
        return MacroValue::throwing();
    switch (callee.parameters[index]) {
    case MacroInt: {
        const auto v = in.value<std::int32_t>();
        // Only MacroInt values are bounded. Int64 and double values pass through whole.
        return MacroValue::ofInt(bounded ? v % boundedInt : v);
    }
    case MacroInt64: return MacroValue::ofInt(in.value<std::int64_t>());
    case MacroDouble: return MacroValue::ofDouble(in.value<double>());
    case MacroText: return MacroValue::ofText(in.text());
    case MacroPointer:
    case MacroConstPointer:
        break;
    // Any other type code gives a missing value after consuming only the control byte.
    default: return MacroValue::missing();
    }
    // Pointer parameters read a second byte. For a stream parameter, odd gives the memory stream
    // and even gives null. Otherwise choice % 3 picks null, block a or block b; for example, 4
    // picks block a.
    const std::uint8_t choice = in.byte();
    if (isStreamParameter(callee, index)) {
        *passesStream = *passesStream || (choice & 1);
        return MacroValue::ofPointer(choice & 1 ? pool.stream : nullptr);
    }
    switch (choice % 3) {
    case 1: return MacroValue::ofPointer(pool.a.data());
    case 2: return MacroValue::ofPointer(pool.b.data());
    default: return MacroValue::ofPointer(nullptr);
    }
}

} // namespace

EncodedCallOutcome runEncodedCall(MacroRegistryStandin &registry, const std::uint8_t *data, std::size_t size)
{
    EncodedCallOutcome outcome;
    std::vector<const Registration *> callees;
    for (const Registration &r : registry.registrations())
        if (r.trampoline)
            callees.push_back(&r);
    if (callees.empty())
        return outcome;

    ByteCursor in(data, size);
    // Only registrations with a trampoline are candidates, so macros and classes are never chosen.
    // For example, with 10 candidates, bytes that read as 23 pick index 3.
    const Registration &callee = *callees[in.value<std::uint16_t>() % callees.size()];
    outcome.callee = callee.describe();
    // The flag byte is read even for callees that are not run. Its bit 0 later gives a method
    // block a as its object; otherwise self is null.
    const std::uint8_t flags = in.byte();
    if (notRun(callee))
        return outcome;

    Pool pool;
    bool bounded = false;
    // Bounding covers the whole call: one pointer parameter anywhere bounds every int argument of
    // it.
    for (MacroTypeCode code : callee.parameters)
        bounded = bounded || code == MacroPointer || code == MacroConstPointer;
    std::vector<MacroValue> args;
    bool passesStream = false;
    for (std::size_t i = 0; i < callee.parameters.size(); ++i)
        args.push_back(decodeArgument(in, callee, i, bounded, pool, &passesStream));
    void *self = callee.kind == RegistrationKind::Method && (flags & 1) ? pool.a.data() : nullptr;

    // registry.call catches whatever the trampoline throws, so ran is set even when the call ended
    // in an exception.
    outcome.result = registry.call(callee, std::move(args), self);
    outcome.ran = true;
    // fclose frees the stream whatever it answers.
    if (passesStream && callee.name == "fclose")
        pool.stream = nullptr;
    // Every object the registry owns is freed here before the pool goes away, including any left
    // from earlier calls on the same registry.
    registry.releaseAll();
    return outcome;
}

} // namespace macrohost
