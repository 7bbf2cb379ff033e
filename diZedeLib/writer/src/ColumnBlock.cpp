// Lays out one object-table block: lead word, member directory, members 1 to 4, then the columns.
#include <diZedeLib/writer/ColumnBlock.h>

namespace oa {

namespace {

// One directory row: the member id, its offset counted from the block's lead word, and its length
// in bytes.
struct MemberEntry {
    quint64 id;
    quint64 pos;
    quint64 size;
};

// Counts the directory rows: four fixed members, then per column one row plus one per part, or two
// with a tail, else one; recordColumn appends exactly these, e.g. a plain, a tailed and a
// three-part column give 4 + 1 + 2 + 4 = 11.
quint32 memberCountOf(const QList<BlockColumn> &columns)
{
    quint32 n = 4;
    for (const BlockColumn &c : columns) {
        if (!c.partIds.isEmpty())
            n += 1 + quint32(c.partIds.size());
        else if (c.tailId != 0)
            n += 2;
        else
            n += 1;
    }
    return n;
}

// Records the column and its tail or parts. Parts are measured back from the end of what the
// emitter wrote (not from the padded end), so padding never shifts them.
void recordColumn(const BlockColumn &c, quint64 start, quint64 rawEnd, quint64 paddedEnd,
                  QList<MemberEntry> &entries)
{
    // Parts take the last bytes the emitter wrote, the column keeps the rest: raw 20 with parts 8
    // and 4 gives own 8, then parts at 8 and 16. Each part is clipped at rawEnd, so the zero
    // padding after it belongs to no member.
    if (!c.partIds.isEmpty()) {
        quint64 sum = 0;
        for (int i = 0; i < c.partIds.size(); ++i)
            sum += i < c.partSizes.size() ? c.partSizes[i] : 0;
        const quint64 raw = rawEnd - start;
        // A part list longer than the column cannot be honoured: the column keeps all its bytes.
        const quint64 own = sum <= raw ? raw - sum : raw;
        entries.append({c.dataID, start, own});
        quint64 at = start + own;
        for (int i = 0; i < c.partIds.size(); ++i) {
            const quint64 sz = i < c.partSizes.size() ? c.partSizes[i] : 0;
            const quint64 clipped = at + sz <= rawEnd ? sz : (at < rawEnd ? rawEnd - at : 0);
            entries.append({c.partIds[i], at, clipped});
            at += clipped;
        }
        return;
    }
    // Without parts the padded length counts, and the tail is capped at it: len 300 with tailSize
    // 292 leaves 8 bytes of data.
    const quint64 len = paddedEnd - start;
    if (c.tailId != 0) {
        const quint64 tail = c.tailSize <= len ? c.tailSize : len;
        entries.append({c.dataID, start, len - tail});
        entries.append({c.tailId, start + len - tail, tail});
        return;
    }
    entries.append({c.dataID, start, len});
}

} // namespace

// Smallest power of two from 8 on that holds rows, e.g. 9 gives 16 and 1000 gives 1024; past 2^31
// rows the 64-bit loop reaches 2^32 and the result saturates.
quint32 computedRowCapacity(quint32 rows)
{
    if (rows <= 8)
        return 8;
    quint64 cap = 8;
    while (cap < rows)
        cap <<= 1;
    return cap > 0xFFFFFFFFull ? 0xFFFFFFFFu : quint32(cap);
}

void writeColumnBlock(ByteWriter &w, const BlockLayout &layout, const QList<BlockColumn> &columns)
{
    // Offsets in the directory count from the block's lead word; alignment from where it stands.
    const qsizetype blockStart = w.size();
    // Zero bytes follow the lead word until the 64-bit header word stands at a multiple of 8,
    // counted with the block's phase.
    w.u32(4);
    while ((layout.phase + w.size()) % 8)
        w.u8(0);
    const qsizetype headerPos = w.size();
    // Patched below with the length from the lead word to the end of the directory.
    w.u64(0);

    const quint32 count = memberCountOf(columns);
    const quint32 capacity = layout.memberCapacity ? layout.memberCapacity : count;
    w.u32(capacity);
    w.u32(count);
    const qsizetype arraysPos = w.size();
    // Three arrays of count 64-bit words, ids, then positions, then sizes; spare capacity adds 24
    // bytes per free slot, less 4.
    w.zeros(qsizetype(24) * count);
    if (capacity > count)
        w.zeros(qsizetype(24) * (capacity - count) - 4);
    w.patchU64(headerPos, quint64(w.size() - blockStart));

    QList<MemberEntry> entries;
    entries.reserve(count);
    const quint32 rowCap = layout.rowCapacity ? layout.rowCapacity : computedRowCapacity(layout.rows);
    // Members 1 to 4 are single words: 0, the row capacity, the row count, 0.
    const quint32 fixedMembers[4] = {0, rowCap, layout.rows, 0};
    for (int i = 0; i < 4; ++i) {
        entries.append({quint64(i + 1), quint64(w.size() - blockStart), 4});
        w.u32(fixedMembers[i]);
    }
    for (const BlockColumn &c : columns) {
        const quint64 start = quint64(w.size() - blockStart);
        if (c.emitter)
            c.emitter(w);
        const quint64 rawEnd = quint64(w.size() - blockStart);
        // rawEnd is taken before padding to 4, so parts measured back from it do not move.
        w.padTo(4);
        recordColumn(c, start, rawEnd, quint64(w.size() - blockStart), entries);
    }

    // With offsetsAfterLead, positions count from just past the 4-byte lead word; entries past
    // count are never written.
    const quint64 shift = layout.offsetsAfterLead ? 4 : 0;
    for (int i = 0; i < entries.size() && quint32(i) < count; ++i) {
        w.patchU64(arraysPos + 8 * i, entries[i].id);
        w.patchU64(arraysPos + 8 * (qsizetype(count) + i), entries[i].pos - shift);
        w.patchU64(arraysPos + 8 * (2 * qsizetype(count) + i), entries[i].size);
    }
}

QByteArray writeColumnBlock(const BlockLayout &layout, const QList<BlockColumn> &columns)
{
    ByteWriter w;
    writeColumnBlock(w, layout, columns);
    return w.take();
}

QByteArray writeColumnBlock(quint32 rows, const QList<BlockColumn> &columns, quint32 memberCapacity,
                            quint32 rowCapacity, quint32 phase, bool offsetsAfterLead)
{
    // The phase is taken mod 8.
    return writeColumnBlock(BlockLayout{rows, memberCapacity, rowCapacity, phase & 7u, offsetsAfterLead}, columns);
}

BlockColumn fixedColumn(quint64 dataID, const QByteArray &bytes)
{
    // bytes is captured by value, so the emitter does not depend on the caller's array staying
    // alive.
    return emitterColumn(dataID, [bytes](ByteWriter &w) { w.bytes(bytes); });
}

BlockColumn emitterColumn(quint64 dataID, ColumnEmitter emitter)
{
    BlockColumn c;
    c.dataID = dataID;
    c.emitter = std::move(emitter);
    return c;
}

BlockColumn tailColumn(quint64 dataID, ColumnEmitter emitter, quint64 tailId, quint64 tailSize)
{
    BlockColumn c = emitterColumn(dataID, std::move(emitter));
    c.tailId = tailId;
    c.tailSize = tailSize;
    return c;
}

BlockColumn partsColumn(quint64 dataID, ColumnEmitter emitter, QList<quint64> partIds, QList<quint64> partSizes)
{
    BlockColumn c = emitterColumn(dataID, std::move(emitter));
    c.partIds = std::move(partIds);
    c.partSizes = std::move(partSizes);
    return c;
}

} // namespace oa
