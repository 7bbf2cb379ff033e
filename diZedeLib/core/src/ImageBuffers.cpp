// A few whole-file buffers kept for reuse, best fit first.
#include <diZedeLib/ImageBuffers.h>

#include <mutex>
#include <vector>

// Its poisoning does nothing outside an address-sanitized build (gcc's or clang's).
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(data, size) ((void)(data), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(data, size) ((void)(data), (void)(size))
#endif

namespace oa {

namespace {

// A large cell's image is decoded for long enough that its faults do not count; keeping it would
// hold its memory for nothing.
constexpr qsizetype kLargestKept = qsizetype(4) << 20;
constexpr qsizetype kKeptBytes = qsizetype(16) << 20;
constexpr size_t kKeptBuffers = 16;
constexpr qsizetype kSlack = qsizetype(64) << 10;

struct KeptBuffers {
    std::mutex mutex;
    std::vector<QByteArray> buffers;
    qsizetype bytes = 0;
};

// Never destroyed: a reader that a static object owns may give its image back during exit.
KeptBuffers &kept()
{
    static KeptBuffers *const buffers = new KeptBuffers;
    return *buffers;
}

} // namespace

QByteArray takeImageBuffer(qsizetype size)
{
    QByteArray buffer;
    if (size <= kLargestKept) {
        KeptBuffers &k = kept();
        const std::lock_guard<std::mutex> lock(k.mutex);
        // A reader may hold its image for long (a design kept open): a small file does not pin a
        // buffer many times its size.
        const qsizetype roomy = qMax(2 * size, size + kSlack);
        auto best = k.buffers.end();
        for (auto it = k.buffers.begin(); it != k.buffers.end(); ++it) {
            const qsizetype room = it->capacity();
            if (room >= size && room <= roomy && (best == k.buffers.end() || room < best->capacity()))
                best = it;
        }
        if (best != k.buffers.end()) {
            buffer = std::move(*best);
            k.buffers.erase(best);
            k.bytes -= buffer.capacity();
        }
    }
    if (buffer.isNull())
        return QByteArray(size, Qt::Uninitialized);
    // A pointer kept into an image past its reader's life reads another file's bytes now; under the
    // address sanitizer a kept buffer's bytes stay poisoned, so such a read is still reported.
    ASAN_UNPOISON_MEMORY_REGION(buffer.constData(), size_t(buffer.size()));
    buffer.resize(size);
    return buffer;
}

void keepImageBuffer(QByteArray &&buffer)
{
    QByteArray released = std::move(buffer);
    // A shared image (a caller's, or one a decoded list still holds) is not ours to reuse.
    if (!released.isDetached() || released.capacity() > kLargestKept)
        return;
    KeptBuffers &k = kept();
    const std::lock_guard<std::mutex> lock(k.mutex);
    if (k.buffers.size() >= kKeptBuffers || k.bytes + released.capacity() > kKeptBytes)
        return;
    ASAN_POISON_MEMORY_REGION(released.constData(), size_t(released.size()));
    k.bytes += released.capacity();
    k.buffers.push_back(std::move(released));
}

} // namespace oa
