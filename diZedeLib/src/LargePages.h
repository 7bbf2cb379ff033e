// A hint for big lists the decoder fills from start to end.
#pragma once

#include <QtGlobal>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace oa {

// A big output list is written once from start to end; with small pages that is one page fault
// per 4 KiB, which dominates the fill on some machines. Large pages are a hint the kernel may ignore.
inline void adviseLargePages(const void *data, qint64 bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr qint64 kWorthIt = 8 << 20;
    if (bytes < kWorthIt)
        return;
    const qint64 page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return;
    const quintptr begin = (quintptr(data) + page - 1) & ~quintptr(page - 1);
    const quintptr end = (quintptr(data) + quintptr(bytes)) & ~quintptr(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

} // namespace oa
