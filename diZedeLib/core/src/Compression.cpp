// Expansion of zlib-compressed database bodies (whole database and per member) in memory.
#include <diZedeLib/Compression.h>
#include <diZedeLib/OaError.h>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <numeric>

namespace oa {

// True when uncompressed is more than kZlibMaxRatio times compressed. When that product could pass
// INT64_MAX the claim is let through rather than overflow the multiply.
bool exceedsZlibRatio(quint64 uncompressed, quint64 compressed)
{
    if (compressed > quint64(INT64_MAX) / quint64(kZlibMaxRatio))
        return false;
    return uncompressed > compressed * quint64(kZlibMaxRatio);
}

// A chunk header is two u64 words in file byte order: the uncompressed size, then the compressed
// size. Returns false, leaving both outputs untouched, when the 16 bytes are not all inside the
// image.
bool readChunkHeader(const QByteArray &image, qint64 offset, bool swapped, quint64 &uncompressedSize,
                     quint64 &compressedSize)
{
    const ByteView file(image, swapped);
    if (!file.contains(offset, 16))
        return false;
    uncompressedSize = file.u64At(offset);
    compressedSize = file.u64At(offset + 8);
    return true;
}

// Decompresses z bytes at src straight onto the end of out; on failure out keeps its old size.
static int inflateOnto(QByteArray &out, const char *src, quint64 z, quint64 u)
{
    const qint64 old = out.size();
    out.resize(old + qint64(u));
    // uncompress takes the room as an in/out value and on return holds the number of bytes it
    // wrote.
    uLongf produced = uLongf(u);
    int rc = uncompress(reinterpret_cast<Bytef *>(out.data() + old), &produced,
                        reinterpret_cast<const Bytef *>(src), uLong(z));
    // A stream that decodes cleanly to another length than the header claimed still fails. Z_OK +
    // 1000 keeps that case apart from zlib's own codes.
    if (rc == Z_OK && produced != uLongf(u))
        rc = Z_OK + 1000; // marker: good stream, wrong length
    if (rc != Z_OK)
        out.resize(old);
    return rc;
}

// Decodes the run of chunks that starts at the first 8-aligned position at or after start,
// appending each one to body. The run ends at a header that does not fit the image or has
// compressed size 0. Each chunk must fit, stay within the ratio and the remaining maxBytes, and
// decode to exactly its stated size. E.g. a chunk at 0x100 with z = 0x35 puts the next header at
// align8(0x100 + 16 + 0x35) = 0x148.
bool inflateChunks(const QByteArray &image, qint64 start, bool swapped, QByteArray &body, QString &error,
                   qint64 maxBytes)
{
    body.clear();
    const ByteView file(image, swapped);
    if (!file.contains(start, 1)) {
        error = QStringLiteral("compressed body start out of range");
        return false;
    }
    qint64 c = align8(start);
    quint64 u = 0, z = 0;
    while (readChunkHeader(image, c, swapped, u, z)) {
        if (z == 0)
            break;
        // Keeps u within INT_MAX, so the qint64(u) conversions and the resize in inflateOnto stay
        // in range.
        if (u > quint64(INT_MAX)) {
            error = QStringLiteral("compressed chunk uncompressed size too large");
            return false;
        }
        if (!file.contains(c + 16, extentOf(z))) {
            error = QStringLiteral("truncated zlib chunk at offset %1").arg(c);
            return false;
        }
        if (exceedsZlibRatio(u, z)) {
            error = QStringLiteral("compressed chunk at offset %1 claims %2 bytes from %3 (beyond zlib's ratio)")
                        .arg(c).arg(u).arg(z);
            return false;
        }
        // Written as a subtraction so that body.size() + u cannot overflow.
        if (qint64(u) > maxBytes - body.size()) {
            error = QStringLiteral("expanded database exceeds %1 bytes").arg(maxBytes);
            return false;
        }
        const int rc = inflateOnto(body, file.bytesAt(c + 16, qint64(z)), z, u);
        if (rc != Z_OK) {
            // The wrong-length marker is reported as zerr=0.
            error = QStringLiteral("zlib uncompress failed at offset %1 (zerr=%2)").arg(c).arg(rc == Z_OK + 1000 ? 0 : rc);
            body.clear();
            return false;
        }
        c = align8(c + 16 + qint64(z));
    }
    // A start whose first header is missing or has z = 0 decodes nothing and fails here.
    if (body.isEmpty()) {
        error = QStringLiteral("no compressed chunks decoded");
        return false;
    }
    return true;
}

// Keeps the image bytes before the header section's end H+S and replaces everything after it with
// the inflated chunks. The header section is the first raw TOC entry with the Header id, a present
// offset and a non-zero size. Every failure returns before the image is touched, so a failed call
// leaves it unchanged.
bool expandWholeDatabase(QByteArray &image, bool swapped, quint32 zFlags, QString &error, qint64 maxBytes)
{
    if (zFlags == 0) {
        error = QStringLiteral("database is not compressed");
        return false;
    }
    // Scheme 1 is the whole-database form; expandPerMember accepts scheme 0.
    if (compressionScheme(zFlags) != 1) {
        error = QStringLiteral("not a whole-database compressed file");
        return false;
    }
    RawToc raw;
    try {
        ByteReader reader(image, swapped);
        readRawToc(reader, raw);
    } catch (const OaError &e) {
        error = e.message();
        return false;
    }
    if (raw.capacity == 0) {
        error = QStringLiteral("missing file TOC");
        return false;
    }
    qint64 h = -1;
    quint64 s = 0;
    bool found = false;
    for (quint32 i = 0; i < raw.count && !found; ++i) {
        if (raw.ids[i] == id(SectionId::Header) && raw.offsets[i] != kNotPresent && raw.sizes[i] != 0) {
            h = qint64(raw.offsets[i]);
            s = raw.sizes[i];
            found = true;
        }
    }
    if (!found) {
        error = QStringLiteral("missing database header section");
        return false;
    }
    // An end beyond the image (or beyond 64 bits) is reported as an out-of-range body start.
    const qint64 end = ByteView(image).contains(h, extentOf(s)) ? h + qint64(s) : -1;
    QByteArray body;
    if (!inflateChunks(image, end, swapped, body, error, maxBytes))
        return false;
    // The inflated body lands exactly at H+S, which is where parseToc places the body sections of
    // a whole-database compressed file.
    image.truncate(end);
    image.append(body);
    return true;
}

// Checks that the flags name per-member compression, then expands the sections in place.
bool expandPerMember(QByteArray &image, bool swapped, quint32 zFlags, QList<FileTocEntry> &toc, QString &error,
                     qint64 maxBytes)
{
    if (zFlags == 0) {
        error = QStringLiteral("database is not compressed");
        return false;
    }
    if (compressionScheme(zFlags) != 0) {
        error = QStringLiteral("not a per-member compressed file");
        return false;
    }
    return expandMemberSections(image, swapped, toc, error, maxBytes);
}

// Rules out entries that are empty, lie in the header body or are under 24 bytes, as well as the
// listed header and bookkeeping ids. Any other id may hold chunks.
static bool mayHoldChunks(const FileTocEntry &e)
{
    if (e.empty || e.inHeaderBody || e.size < 24)
        return false;
    switch (e.dataID) {
    case id(SectionId::Header): case id(SectionId::Flags): case id(SectionId::TimeStamp):
    case id(SectionId::LastSavedTime): case id(SectionId::DataTblMap): case id(SectionId::CreateTime):
    case id(SectionId::DataModelRev): case id(SectionId::SoftwareBuildInfo):
    case id(SectionId::DataTblMapDM4FixedTbls): case id(SectionId::EODMarker): case id(SectionId::ZFlags):
    case id(SectionId::SegmentedSchemaRev): case kHeaderTrailerTable:
        return false;
    default:
        return true;
    }
}

// Builds a new image in which each candidate section is inflated, then moves every TOC offset by
// the growth of the sections that ended at or before it. A section is skipped when it starts
// before the end of the last one taken or when none of its bytes decode; a skipped section keeps
// its stored size. One MemberBudget is shared by all sections. When nothing decodes, the image,
// offsets and sizes are all left unchanged.
bool expandMemberSections(QByteArray &image, bool swapped, QList<FileTocEntry> &toc, QString &error,
                          qint64 maxBytes)
{
    QList<qsizetype> order;
    for (qsizetype i = 0; i < toc.size(); ++i)
        if (mayHoldChunks(toc[i]))
            order.append(i);
    // stable_sort keeps TOC order between equal offsets, so of two entries sharing an offset the
    // first listed is expanded. The second then starts before copied and is skipped.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return quint64(toc[a].offset) < quint64(toc[b].offset); });

    // Build the new image in one pass: stored gaps and expanded sections in offset order.
    // A section overlapping one already expanded is left alone (its bytes were rewritten).
    struct Shift { qint64 oldEnd; qint64 delta; };
    QList<Shift> shifts;
    QByteArray out;
    qint64 copied = 0;
    MemberBudget budget;
    budget.output = maxBytes;
    // At most four times the image size plus 1 MiB of compressed bytes may go on chunks that pass
    // the checks but then fail to inflate.
    budget.probes = 4 * image.size() + (qint64(1) << 20);
    const ByteView file(image, swapped);
    for (qsizetype i : order) {
        FileTocEntry &e = toc[i];
        // The size check keeps qint64(e.size) non-negative; an offset before copied overlaps a
        // section already expanded.
        if (e.size > quint64(INT64_MAX) || e.offset < copied)
            continue;
        QByteArray section;
        if (!expandSectionChunks(image, e.offset, qint64(e.size), swapped, section, budget))
            continue;
        // The section lies inside the image (expandSectionChunks checked it), after what was copied.
        out.append(file.bytesAt(copied, e.offset - copied), e.offset - copied);
        out.append(section);
        copied = e.offset + qint64(e.size);
        // Records the section's old end and its growth. Old ends ascend because sections are taken
        // in offset order without overlap.
        shifts.append({copied, section.size() - qint64(e.size)});
        e.size = quint64(section.size());
    }
    if (shifts.isEmpty()) {
        error = QStringLiteral("no per-member sections decompressed");
        return false;
    }
    // Copies the tail after the last expanded section as stored.
    out.append(file.bytesAt(copied, image.size() - copied), image.size() - copied);
    image = out;

    // Entries at or beyond a section's old end move by its growth (ends are ascending).
    QList<qint64> prefix(shifts.size() + 1, 0);
    // prefix[k] is the total growth of the first k sections.
    for (qsizetype k = 0; k < shifts.size(); ++k)
        prefix[k + 1] = prefix[k] + shifts[k].delta;
    for (FileTocEntry &e : toc) {
        if (e.empty)
            continue;
        // upper_bound finds the first shift whose old end is past the offset, so an entry gains
        // the growth of every section that ended at or before it. E.g. with shifts {0x200, +0x300}
        // and {0x500, +0x100}, an entry at 0x200 moves to 0x500 and one at 0x600 moves to 0xA00.
        auto it = std::upper_bound(shifts.begin(), shifts.end(), e.offset,
                                   [](qint64 off, const Shift &s) { return off < s.oldEnd; });
        // An expanded section's own entry lies before its old end, so it moves only by the
        // sections before it; the unsigned add wraps instead of overflowing.
        e.offset = qint64(quint64(e.offset) + quint64(prefix[it - shifts.begin()]));
    }
    error.clear();
    return true;
}

// Walks a..a+b over 8-aligned header positions, putting each chunk that decodes into x as its
// inflated bytes and every other byte into x as stored. segments records each chunk and each run
// of stored bytes as a source offset (relative to a) and length plus a target offset in x and
// length, for remapColumnOffsets. Returns false, with out empty, when no chunk decodes.
bool expandSectionChunks(const QByteArray &image, qint64 a, qint64 b, bool swapped, QByteArray &out,
                         MemberBudget &budget)
{
    out.clear();
    const ByteView file(image, swapped);
    if (b <= 0 || !file.contains(a, b))
        return false;
    const qint64 e = a + b;
    QByteArray x;
    x.reserve(b + 4096);
    QList<ExpansionSegment> segments;
    qint64 rawStart = -1;
    qint64 p = a;
    bool anyChunk = false;
    while (p < e) {
        const qint64 h = align8(p);
        // Fewer than 16 bytes remain from the aligned position, too few for a header, so the rest
        // is kept as stored.
        if (h + 16 > e) {
            x.append(file.bytesAt(p, e - p), e - p);
            if (rawStart < 0)
                rawStart = p;
            p = e;
            break;
        }
        if (p < h) {
            x.append(file.bytesAt(p, h - p), h - p);
            if (rawStart < 0)
                rawStart = p;
        }
        quint64 u = 0, z = 0;
        const qint64 before = x.size();
        // A candidate needs non-zero sizes, a payload whose aligned end is still inside the
        // section, a first payload byte of 0x78, a size within INT_MAX and the ratio, and room in
        // both the output and probe budgets.
        const bool looksLikeChunk = readChunkHeader(image, h, swapped, u, z) && z != 0 && u != 0
            && z <= quint64(e - h - 16) && file.tryU8(h + 16) == 0x78 && align8(h + 16 + qint64(z)) <= e
            && u <= quint64(INT_MAX) && !exceedsZlibRatio(u, z) && qint64(u) <= budget.output
            && qint64(z) <= budget.probes;
        if (looksLikeChunk && inflateOnto(x, file.bytesAt(h + 16, qint64(z)), z, u) == Z_OK) {
            if (rawStart >= 0) {
                // Closes the pending stored run before the chunk. The run ends at h in the source
                // and at before in x, and both lengths are equal because its bytes were copied
                // unchanged.
                segments.append({rawStart - a, h - rawStart, before - (h - rawStart), h - rawStart});
                rawStart = -1;
            }
            const qint64 next = align8(h + 16 + qint64(z));
            segments.append({h - a, next - h, before, qint64(u)});
            budget.output -= qint64(u);
            anyChunk = true;
            p = next;
        } else {
            // Only a candidate that passed the checks and then failed to inflate costs probe
            // budget; inflateOnto has already restored x's size.
            if (looksLikeChunk)
                budget.probes -= qint64(z);
            // Copies the single byte at h and goes on from h+1. The next pass copies the bytes up
            // to the next aligned position and tries a header there.
            x.append(char(file.u8At(h)));
            if (rawStart < 0)
                rawStart = h;
            p = h + 1;
        }
    }
    // Closes a stored run that reaches the section's end.
    if (rawStart >= 0)
        segments.append({rawStart - a, p - rawStart, x.size() - (p - rawStart), p - rawStart});
    if (!anyChunk)
        return false;
    // Column offsets inside the section point at source positions and must be moved to the
    // expanded layout.
    remapColumnOffsets(x, segments, swapped);
    out = x;
    return true;
}

// Block header position c for a probe value L, or -1.
static qint64 probeBlockHeader(const ByteView &x, quint32 l)
{
    if (l == 0)
        return -1;
    // A block header is taken at align8(l) only when its 16 bytes fit, the u32 at +8 is non-zero,
    // the u32 at +12 lies between 1 and 100000, and 24 bytes per counted column follow it.
    const qint64 c = align8(qint64(l));
    if (!x.contains(c, 16))
        return -1;
    const quint32 rows = x.u32At(c + 8);
    const quint32 n = x.u32At(c + 12);
    if (rows == 0 || n < 1 || n > 100000)
        return -1;
    return x.contains(c + 16, 24 * qint64(n)) ? c : -1;
}

// New position of stored section offset h, or h itself when no segment places it.
static qint64 mapOffset(const QList<ExpansionSegment> &segs, qint64 h)
{
    // Segments are in source order and do not overlap: binary search both rules.
    auto after = std::lower_bound(segs.begin(), segs.end(), h,
                                  [](const ExpansionSegment &s, qint64 v) { return s.sourceOffset < v; });
    // Inside a stored run, whose two lengths are equal, the offset keeps its distance from the
    // run's start. E.g. source 0x40 in a run from 0x30 that lands at 0x58 maps to 0x68.
    if (after != segs.begin()) {
        const ExpansionSegment &s = *(after - 1);
        if (s.sourceLength == s.targetLength && h < s.sourceOffset + s.sourceLength) {
            const qint64 v = h - s.sourceOffset + s.targetOffset;
            return v < 0 ? h : v;
        }
    }
    // An offset at a segment's start, or one inside a chunk, takes the target start of the first
    // segment starting at or after it. With no such segment, or a negative target, h is kept.
    if (after == segs.end() || after->targetOffset < 0)
        return h;
    return after->targetOffset;
}

// Finds a block header in the expanded section: first at the aligned value of its first u32, then
// at 4, 8, 12 and 16. It rewrites the header's n u64 offsets at +16+8n and n u64 sizes at +16+16n.
// Mapped offsets are taken in sorted order, and each size becomes the distance to the next mapped
// offset or to the end of x. Columns whose offset and size are both 0 are left as 0.
void remapColumnOffsets(QByteArray &x, const QList<ExpansionSegment> &segments, bool swapped)
{
    if (segments.isEmpty() || x.size() < 24)
        return;
    const ByteView view(x, swapped);
    qint64 c = probeBlockHeader(view, view.u32At(0));
    for (quint32 l : {4u, 8u, 12u, 16u}) {
        if (c >= 0)
            break;
        c = probeBlockHeader(view, l);
    }
    if (c < 0)
        return;
    const qint64 n = view.u32At(c + 12);
    const qint64 offPos = c + 16 + 8 * n;
    const qint64 sizePos = c + 16 + 16 * n;
    QList<qint64> offs(n), sizes(n), newOffs(n, -1);
    QList<bool> mapped(n, false);
    for (qint64 j = 0; j < n; ++j) {
        offs[j] = qint64(view.u64At(offPos + 8 * j));
        sizes[j] = qint64(view.u64At(sizePos + 8 * j));
    }
    QList<qint64> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qint64 a, qint64 b) { return offs[a] < offs[b]; });
    for (qint64 j : order) {
        if (offs[j] == 0 && sizes[j] == 0)
            continue;
        newOffs[j] = mapOffset(segments, offs[j]);
        mapped[j] = true;
    }
    for (qint64 k = 0; k < n; ++k) {
        const qint64 j = order[k];
        if (!mapped[j])
            continue;
        const bool nextMapped = k + 1 < n && mapped[order[k + 1]];
        const qint64 end = nextMapped ? newOffs[order[k + 1]] : x.size();
        offs[j] = newOffs[j];
        // A next offset below this one gives size 0 rather than a negative size.
        sizes[j] = std::max<qint64>(0, end - newOffs[j]);
    }
    char *base = x.data();
    for (qint64 j = 0; j < n; ++j) {
        storeU64(base + offPos + 8 * j, quint64(offs[j]), swapped);
        storeU64(base + sizePos + 8 * j, quint64(sizes[j]), swapped);
    }
}

} // namespace oa
