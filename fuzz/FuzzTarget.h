// What every fuzz target source uses: the entry macro, input splitting and the property check.
#pragma once

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// PLANDREL_FUZZ_TARGET(name) { ... } defines fuzzEntry_<name>, the function that takes one input
// (data, size): libFuzzer's entry calls it in the fuzz program, and the replay test runs it over every
// kept input of fuzz/<name>/.
#define PLANDREL_FUZZ_TARGET(name) extern "C" int fuzzEntry_##name(const uint8_t *data, size_t size)

// A property the code under test promises: when it fails, the input is a finding like a crash.
#define FUZZ_CHECK(condition)                                                                            \
    do {                                                                                                 \
        if (!(condition))                                                                                \
            fuzzing::fail(#condition, __FILE__, __LINE__);                                               \
    } while (false)

namespace fuzzing {

[[noreturn]] inline void fail(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: fuzz property failed: %s\n", file, line, condition);
    std::abort();
}

// The input as bytes (a deep copy: the code under test may keep it).
inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input cut at every separator into at most maxParts parts (the last one keeps the rest,
// separators included); missing parts are empty, so there are always maxParts.
inline QList<QByteArray> splitInput(const uint8_t *data, size_t size, char separator, int maxParts)
{
    QList<QByteArray> parts;
    const char *p = reinterpret_cast<const char *>(data);
    const char *end = p + size;
    while (p != end && parts.size() + 1 < maxParts) {
        const char *cut = static_cast<const char *>(std::memchr(p, separator, size_t(end - p)));
        if (!cut)
            break;
        parts.append(QByteArray(p, qsizetype(cut - p)));
        p = cut + 1;
    }
    parts.append(QByteArray(p, qsizetype(end - p)));
    while (parts.size() < maxParts)
        parts.append(QByteArray());
    return parts;
}

// Reads fields off the front of an input, little-endian; past the end every read gives zeros.
class InputCursor {
public:
    InputCursor(const uint8_t *data, size_t size) : m_pos(data), m_end(data + size) {}
    quint8 u8() { return m_pos != m_end ? *m_pos++ : 0; }
    quint16 u16()
    {
        const quint8 low = u8();
        return quint16(low | u8() << 8);
    }
    // At most n bytes.
    QByteArray bytes(size_t n)
    {
        n = std::min(n, size_t(m_end - m_pos));
        const QByteArray out(reinterpret_cast<const char *>(m_pos), qsizetype(n));
        m_pos += n;
        return out;
    }
    QByteArray rest() { return bytes(size_t(m_end - m_pos)); }
    // The bytes up to the next stop byte (which is consumed) or the end.
    QByteArray until(char stop)
    {
        const void *at = std::memchr(m_pos, stop, size_t(m_end - m_pos));
        const size_t n = at ? size_t(static_cast<const uint8_t *>(at) - m_pos) : size_t(m_end - m_pos);
        const QByteArray out = bytes(n);
        if (m_pos != m_end)
            ++m_pos;
        return out;
    }
    bool atEnd() const { return m_pos == m_end; }

private:
    const uint8_t *m_pos;
    const uint8_t *m_end;
};

} // namespace fuzzing
