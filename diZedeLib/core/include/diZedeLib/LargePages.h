// Hints for big buffers that are filled once from start to end (a file's image, a decoded list, a
// written table): fresh memory otherwise costs a page fault every 4 KiB, which on some machines is
// most of the time spent reading or writing a large cell. Hints only: a system without them, or
// one that ignores them, gets the same bytes.
#pragma once

#include <QtGlobal>

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace oa {

// Asks the system to back the whole huge pages inside a buffer of several megabytes with huge
// pages; call it before the buffer is first written.
inline void adviseLargePages(const void *data, qint64 bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    if (bytes < qint64(kHugePage))
        return;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes)) & ~(kHugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

// Makes the pages of a buffer of several megabytes that is about to be written in one call, instead
// of one fault each as it is first touched. Only for bytes that will surely be written.
inline void prefaultPages(void *data, qint64 bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr std::uintptr_t kPage = 4096;
    if (bytes < qint64(2) << 20)
        return;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes)) & ~(kPage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE); // older systems: no effect
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

} // namespace oa
