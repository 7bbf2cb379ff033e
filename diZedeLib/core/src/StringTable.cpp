// The string table of a database file: names referred to by their byte offset.
#include <diZedeLib/OaError.h>
#include <diZedeLib/StringTable.h>

#include <algorithm>
#include <cstring>

namespace oa {

namespace {

bool isAscii(const char *data, qint64 size)
{
    quint64 bits = 0;
    qint64 i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        bits |= word;
    }
    for (; i < size; ++i)
        bits |= uchar(data[i]);
    return (bits & 0x8080808080808080ull) == 0;
}

// Calls text(start, end) for every non-empty run between NULs, in order.
template <class Text> void forEachText(const char *data, qint64 size, Text text)
{
    qint64 s = 0;
    while (s < size) {
        const void *nul = std::memchr(data + s, 0, size_t(size - s));
        const qint64 end = nul ? static_cast<const char *>(nul) - data : size;
        if (end > s)
            text(s, end);
        s = end + 1;
    }
}

// The length of the well-formed UTF-8 sequence (no overlong form, surrogate or value past
// U+10FFFF) of two to four bytes at p, its value in c; 0 when none starts at p.
int wellFormedSequence(const uchar *p, const uchar *end, char32_t &c)
{
    const uchar b = *p;
    int more = 0;
    uchar low = 0x80, high = 0xbf; // the range of the second byte
    if (b >= 0xc2 && b <= 0xdf) {
        more = 1;
        c = b & 0x1f;
    } else if (b >= 0xe0 && b <= 0xef) {
        more = 2;
        c = b & 0x0f;
        low = b == 0xe0 ? 0xa0 : 0x80;
        high = b == 0xed ? 0x9f : 0xbf;
    } else if (b >= 0xf0 && b <= 0xf4) {
        more = 3;
        c = b & 0x07;
        low = b == 0xf0 ? 0x90 : 0x80;
        high = b == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (end - p <= more || p[1] < low || p[1] > high)
        return 0;
    for (int k = 1; k <= more; ++k) {
        if ((p[k] & 0xc0) != 0x80)
            return 0;
        c = (c << 6) | (p[k] & 0x3f);
    }
    return more + 1;
}

// Decodes UTF-8 into the units QString::fromUtf8 gives: a byte-order mark at the start is dropped,
// and a byte that starts no well-formed sequence becomes one U+FFFD (real tables begin many texts
// with such bytes). out has room for one unit per byte and holds the bytes as Latin-1 gives them;
// returns the units of the text.
qsizetype decodeUtf8(const uchar *p, const uchar *end, char16_t *out)
{
    const uchar *const first = p;
    if (end - p >= 3 && p[0] == 0xef && p[1] == 0xbb && p[2] == 0xbf)
        p += 3;
    char16_t *o = out;
    while (p < end) {
        char32_t c = *p;
        if (c < 0x80 && o - out == p - first) {
            // Nothing before has moved the text: the ASCII run is in place already (out holds the
            // bytes as Latin-1 gives them), as after the usual ill-formed first bytes, one unit each.
            // Eight bytes at a time while they are all ASCII.
            do {
                quint64 word = 0x80;
                if (end - p >= 8)
                    std::memcpy(&word, p, 8);
                const qint64 step = (word & 0x8080808080808080ull) == 0 ? 8 : 1;
                p += step;
                o += step;
            } while (p < end && *p < 0x80);
            continue;
        }
        const int length = c < 0x80 ? 1 : wellFormedSequence(p, end, c);
        if (length == 0) {
            *o++ = QChar::ReplacementCharacter;
            ++p;
        } else if (c >= 0x10000) {
            *o++ = QChar::highSurrogate(c);
            *o++ = QChar::lowSurrogate(c);
            p += length;
        } else {
            *o++ = char16_t(c);
            p += length;
        }
    }
    return o - out;
}

} // namespace

QList<StringEntry> splitStringData(const char *data, qint64 size)
{
    QList<StringEntry> out;
    qsizetype count = 0;
    forEachText(data, size, [&](qint64, qint64) { ++count; });
    out.reserve(count);
    // The data is converted in one block, and each text is a view of that block, sharing it: a
    // table of thousands of names costs one allocation, not one per name. ASCII texts and the NULs
    // between them are there as Latin-1 gives them; any other text is decoded as UTF-8 in place,
    // into the room of its own bytes, and NUL-terminated there. A text that is changed later gets a
    // block of its own, as any shared QString does.
    QString all = QString::fromLatin1(data, qsizetype(size));
    // Taken while the block is not shared yet; each text writes only into its own bytes' room.
    char16_t *units = reinterpret_cast<char16_t *>(all.data());
    forEachText(data, size, [&](qint64 s, qint64 end) {
        qsizetype length = qsizetype(end - s);
        if (!isAscii(data + s, end - s)) {
            const auto *bytes = reinterpret_cast<const uchar *>(data);
            length = decodeUtf8(bytes + s, bytes + end, units + s);
            units[s + length] = 0; // at most at end: the text's NUL, or the block's own
        }
        QString::DataPointer text = all.data_ptr(); // one more reference to the block
        text.setBegin(text.data() + s);
        text.size = length;
        out.append({quint64(s), QString(std::move(text))});
    });
    return out;
}

namespace {

bool byOffset(const StringEntry &a, const StringEntry &b) { return a.offset < b.offset; }

// Units of a block of converted texts: most names are short, so one block holds hundreds.
constexpr qsizetype kConvertedRoom = 4096;

} // namespace

StringIndex::StringIndex(const QList<StringEntry> &strings) : m_entries(strings), m_split(true)
{
    if (!std::is_sorted(m_entries.cbegin(), m_entries.cend(), byOffset)) {
        m_byOffset = m_entries;
        std::stable_sort(m_byOffset.begin(), m_byOffset.end(), byOffset);
    }
}

StringIndex StringIndex::ofData(const QByteArray &image, qint64 at, qint64 size)
{
    StringIndex index;
    index.m_image = image;
    index.m_at = at;
    index.m_size = size;
    index.m_fromData = true;
    return index;
}

StringIndex::Converted &StringIndex::Converted::operator=(const Converted &other)
{
    if (this != &other)
        *this = Converted();
    return *this;
}

const StringEntry *StringIndex::textAt(quint64 offset) const
{
    // A text starts at the data's first byte or after a NUL, and is not empty.
    const char *data = m_image.constData() + m_at;
    if (offset >= quint64(m_size) || data[offset] == 0 || (offset > 0 && data[offset - 1] != 0))
        return nullptr;
    Converted &c = m_converted;
    const auto made = c.byOffset.constFind(offset);
    if (made != c.byOffset.cend())
        return &c.entries[size_t(*made)];
    const void *nul = std::memchr(data + offset, 0, size_t(quint64(m_size) - offset));
    const qint64 size = (nul ? static_cast<const char *>(nul) - data : m_size) - qint64(offset);
    // The text takes at most one unit per byte, and a NUL after it, as split texts have.
    if (c.left < size + 1) {
        c.left = std::max<qsizetype>(kConvertedRoom, qsizetype(size) + 1);
        c.room = QString(c.left, Qt::Uninitialized);
        c.free = reinterpret_cast<char16_t *>(c.room.data()); // taken while the block is not shared
    }
    const auto *bytes = reinterpret_cast<const uchar *>(data + offset);
    char16_t *units = c.free;
    std::copy(bytes, bytes + size, units); // as Latin-1 gives them
    const qsizetype length = isAscii(data + offset, size) ? qsizetype(size) : decodeUtf8(bytes, bytes + size, units);
    units[length] = 0;
    c.free += length + 1;
    c.left -= length + 1;
    QString::DataPointer view = c.room.data_ptr(); // one more reference to the block
    view.setBegin(units);
    view.size = length;
    c.entries.push_back({offset, QString(std::move(view))});
    c.byOffset.insert(offset, qsizetype(c.entries.size()) - 1);
    return &c.entries.back();
}

const StringEntry *StringIndex::first(quint64 offset) const
{
    if (m_fromData)
        return textAt(offset);
    const QList<StringEntry> &list = m_byOffset.isEmpty() ? m_entries : m_byOffset;
    const StringEntry *begin = list.constData();
    const StringEntry *end = begin + list.size();
    const StringEntry *it =
        std::lower_bound(begin, end, offset, [](const StringEntry &e, quint64 o) { return e.offset < o; });
    return it != end && it->offset == offset ? it : nullptr;
}

const StringEntry *StringIndex::last(quint64 offset) const
{
    if (m_fromData)
        return textAt(offset); // string data holds one text per offset
    const QList<StringEntry> &list = m_byOffset.isEmpty() ? m_entries : m_byOffset;
    const StringEntry *begin = list.constData();
    const StringEntry *it = std::upper_bound(begin, begin + list.size(), offset,
                                             [](quint64 o, const StringEntry &e) { return o < e.offset; });
    return it != begin && (it - 1)->offset == offset ? it - 1 : nullptr;
}

const QList<StringEntry> &StringIndex::entries() const
{
    if (!m_split) {
        m_entries = splitStringData(m_image.constData() + m_at, m_size);
        m_split = true;
    }
    return m_entries;
}

bool StringIndex::startsText(quint64 offset) const
{
    if (!m_fromData)
        return first(offset) != nullptr;
    return offset < quint64(m_size) && (offset == 0 || m_image.constData()[m_at + qint64(offset) - 1] == 0);
}

const StringEntry *StringIndex::firstOf(std::initializer_list<QLatin1String> names) const
{
    if (!m_fromData || m_split) {
        for (const StringEntry &e : entries())
            for (QLatin1String n : names)
                if (e.text == n)
                    return &e;
        return nullptr;
    }
    // Each name searched in the bytes as a whole text, also behind the byte-order mark the
    // conversion drops: the earliest found is the first.
    const QByteArrayView data(m_image.constData() + m_at, m_size);
    qint64 best = -1;
    const auto wholeTextAt = [&](const QByteArray &bytes) {
        for (qsizetype at = data.indexOf(bytes); at >= 0 && (best < 0 || at < best); at = data.indexOf(bytes, at + 1)) {
            const qsizetype end = at + bytes.size();
            if ((at == 0 || data[at - 1] == 0) && (end == data.size() || data[end] == 0)) {
                best = at;
                return;
            }
        }
    };
    for (QLatin1String n : names) {
        if (n.isEmpty())
            continue;
        const QByteArray name(n.data(), n.size());
        wholeTextAt(name);
        wholeTextAt("\xef\xbb\xbf" + name);
    }
    return best < 0 ? nullptr : textAt(quint64(best));
}

quint64 stringPageCount(quint64 capacity)
{
    // One slot per whole 128 KiB page plus one, so an exact multiple still gets the extra slot
    // (stored files: capacity 131,072 has 2 slots, 1,179,648 has 10).
    return capacity / quint64(kStringPageSize) + 1;
}

bool parseStringTable(ByteReader &reader, qint64 b, qint64 e, bool wide, StringTable &table)
{
    table.strings = StringIndex();
    reader.pos = b;
    auto word = [&]() -> quint64 { return wide ? reader.readU64Aligned() : reader.readU32(); };
    const quint64 capacity = word();
    if (capacity == 0) {
        table.stringDataSize = 0;
        return true;
    }
    const quint64 used = word();
    word(); // third word: not used
    const quint64 imageSize = quint64(reader.size());
    // The capacity is the room the table had, rounded up past its data (at most to twice it), so a
    // table that is most of a small file can claim more room than the whole file holds.
    if (used > capacity || capacity > 2 * imageSize)
        return false;
    // capacity is bounded by the image size, so the page count cannot overflow.
    const quint64 pages = stringPageCount(capacity);
    if (pages > 100000000u)
        return false;
    const qint64 pos = stringDataStart(reader.pos, capacity);
    if (pos < 0 || quint64(pos) + used > quint64(e) || quint64(pos) + used > imageSize)
        return false;
    reader.pos = pos;
    reader.readBytes(qint64(used)); // bounds checked: the texts are converted as they are looked up
    table.stringDataSize = used;
    table.strings = StringIndex::ofData(reader.image, pos, qint64(used));
    return true;
}

const FileTocEntry *stringTableEntry(const QList<FileTocEntry> &toc)
{
    const FileTocEntry *e = firstTocEntry(toc, id(SectionId::StringTbl));
    if (!e || e->empty)
        e = firstTocEntry(toc, id(SectionId::PreDM5StringTbl));
    return e && !e->empty ? e : nullptr;
}

void checkStringTable(ByteReader &reader, const DbHeader &header, bool bodyExpanded, StringTable &table,
                      QString &warning)
{
    const FileTocEntry *entry = stringTableEntry(header.toc);
    if (!entry)
        return;
    if (header.zFlags != 0 && !bodyExpanded) {
        warning = QStringLiteral("database is compressed (zFlags=0x%1); body inflation failed or was skipped")
                      .arg(header.zFlags, 0, 16);
        return;
    }
    const qint64 end = qint64(quint64(entry->offset) + entry->size);
    if (parseStringTable(reader, entry->offset, end, false, table)
        || parseStringTable(reader, entry->offset, end, true, table)) {
        table.stringTableParsed = true;
        return;
    }
    throw OaError(QStringLiteral("string table layout does not match (offset %1, size %2)")
                      .arg(entry->offset).arg(entry->size));
}

} // namespace oa
