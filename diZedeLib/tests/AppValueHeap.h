// The heap of a side file's one application value, as the tool leaves it when the value was replaced
// or removed: the old bytes stay where they were and the heap's third word counts them as freed.
#pragma once

#include <QByteArray>

#include <cstring>

namespace oatest {

// Where the heap stands in a side file our writer wrote with one application value of heapBytes
// bytes (the offset of its header: capacity, bytes in use, bytes freed), -1 when it is not found.
inline qsizetype appValueHeapAt(const QByteArray &file, quint32 heapBytes)
{
    quint32 capacity = 64;
    while (capacity < heapBytes)
        capacity *= 2;
    const quint32 header[3] = {capacity, heapBytes, 0};
    return file.lastIndexOf(QByteArray(reinterpret_cast<const char *>(header), sizeof header));
}

// The file with its one application value made the length bytes at offset `at` of the heap's
// heapBytes bytes, and freed bytes counted as freed: the form a replacement (the old text before the
// new) or a removal (a later value's bytes after the one kept) leaves. The offset and the length
// keep the element widths the writer gave them; empty when they do not fit or the heap is not found.
inline QByteArray withAppValueInHeap(QByteArray file, quint32 heapBytes, quint32 at, quint32 length, quint32 freed)
{
    const qsizetype heap = appValueHeapAt(file, heapBytes);
    if (heap < 20)
        return QByteArray();
    // One value: the offsets' width and element, then the lengths' width and element, each a word.
    const auto element = [&](qsizetype widthAt, quint32 value) {
        quint32 width = 0;
        std::memcpy(&width, file.constData() + widthAt, sizeof width);
        if (width < 1 || width > 4 || (width < 4 && value >> (8 * width)))
            return false;
        std::memcpy(file.data() + widthAt + 4, &value, width);
        return true;
    };
    if (!element(heap - 16, at + 1) || !element(heap - 8, length + 1))
        return QByteArray();
    std::memcpy(file.data() + heap + 8, &freed, sizeof freed);
    return file;
}

} // namespace oatest
