// The name table's entries and the texts of their names.
#include <diZedeLib/NameTable.h>

#include <diZedeLib/Vocabulary.h>

#include <QStringList>

#include <algorithm>

namespace oa {

namespace {

// Member 0x102 starts with five words (capacity, bytes used, three zero words); the records follow.
constexpr qint64 kRecordsHeader = 20;
// How deep bundles may stand inside bundles, and how many members one name may visit in all: a
// damaged record naming itself, or bundles of bundles, must not cost more than a large real name.
constexpr int kMaxBundleDepth = 8;
constexpr int kMaxVisitedMembers = 4096;

// The bytes [start, end) of the member's column, clipped to the table; absent without the member.
std::optional<std::pair<qint64, qint64>> memberBytes(const TableView &t, quint64 member)
{
    const qint64 start = t.column(member);
    if (start < 0)
        return std::nullopt;
    const quint64 room = quint64(std::max<qint64>(0, t.end() - start));
    return std::pair(start, std::max(start, t.endOf(start, t.columnSize(member, t.columnExtent(member, room)))));
}

QByteArray copyOf(const ByteView &bytes, qint64 from, qint64 to)
{
    if (to <= from || !bytes.contains(from, to - from))
        return QByteArray();
    return QByteArray(bytes.bytesAt(from, to - from), to - from);
}

} // namespace

std::optional<PackedUnsigned> readPackedUnsigned(const QByteArray &bytes, qint64 pos)
{
    if (pos < 0 || pos >= bytes.size())
        return std::nullopt;
    const quint8 first = quint8(bytes.at(pos));
    const qint64 following = (first >> 1) & 7;
    if (following >= bytes.size() - pos)
        return std::nullopt;
    quint64 v = first >> 4;
    for (qint64 k = 1; k <= following; ++k)
        v |= quint64(quint8(bytes.at(pos + k))) << (4 + 8 * (k - 1));
    if (v > 0xFFFFFFFFu)
        return std::nullopt;
    if (first & 1)
        v *= 100;
    if (v > 0xFFFFFFFFu)
        return std::nullopt;
    return PackedUnsigned{quint32(v), following + 1};
}

NameTable::NameTable(const TableView &t, QList<quint32> words) : m_words(std::move(words))
{
    const ByteView &bytes = t.bytes();
    if (const auto forms = memberBytes(t, member::NameTbl::Forms)) {
        m_keepsForms = true;
        const auto [start, end] = *forms;
        // An array marker, then one byte per entry in use.
        if (isArrayMarker(bytes.tryU32(start).value_or(0))) {
            const qint64 first = start + 4;
            const qint64 inUse = t.rows().value_or(quint32(std::max<qint64>(0, end - first)));
            m_forms = copyOf(bytes, first, std::min(end, addOffset(first, inUse)));
        }
    }
    if (const auto records = memberBytes(t, member::NameTbl::Records)) {
        const auto [start, end] = *records;
        if (const std::optional<quint32> used = bytes.tryU32(start + 4); used && start + kRecordsHeader <= end)
            m_records = copyOf(bytes, start + kRecordsHeader, std::min(end, addSize(start + kRecordsHeader, *used)));
    }
}

struct NameTable::Decoding {
    const KeyText &keyText;
    int depth = 0;
    int visited = 0;
};

std::optional<NameForm> NameTable::form(quint64 entry) const
{
    if (entry >= quint64(m_words.size()))
        return std::nullopt;
    if (!m_keepsForms)
        return NameForm::Scalar;
    if (entry >= quint64(m_forms.size()))
        return std::nullopt;
    const quint8 f = quint8(m_forms.at(qsizetype(entry)));
    if (f < quint8(NameForm::Scalar) || f > quint8(NameForm::Bundle))
        return std::nullopt;
    return NameForm(f);
}

std::optional<QString> NameTable::lookup(quint64 entry, const KeyText &keyText) const
{
    if (entry >= quint64(m_words.size()))
        return std::nullopt;
    const std::optional<NameForm> f = form(entry);
    if (!f)
        return QString();
    if (*f == NameForm::Scalar)
        return scalar(entry, keyText);
    Decoding d{keyText};
    return composite(entry, *f, d).value_or(QString());
}

std::optional<QString> NameTable::member(quint64 entry, Decoding &d) const
{
    if (++d.visited > kMaxVisitedMembers)
        return std::nullopt;
    const std::optional<NameForm> f = form(entry);
    if (!f)
        return std::nullopt;
    return *f == NameForm::Scalar ? scalar(entry, d.keyText) : composite(entry, *f, d);
}

std::optional<QString> NameTable::scalar(quint64 entry, const KeyText &keyText) const
{
    const quint32 h = word(entry);
    QString text = h == 0 ? QString() : keyText((h - 1) >> 1);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
}

std::optional<QString> NameTable::composite(quint64 entry, NameForm entryForm, Decoding &d) const
{
    // The entry's word is the 1-based offset of its record among the records.
    const quint32 w = word(entry);
    if (w == 0 || w > quint32(m_records.size()))
        return std::nullopt;
    qint64 pos = qint64(w) - 1;
    const auto next = [&]() -> std::optional<quint32> {
        const std::optional<PackedUnsigned> n = readPackedUnsigned(m_records, pos);
        if (!n)
            return std::nullopt;
        pos += n->length;
        return n->value;
    };
    // A base name is referred to as four times its string key plus two.
    const auto base = [&](std::optional<quint32> ref) -> std::optional<QString> {
        if (!ref || (*ref & 3) != 2)
            return std::nullopt;
        QString text = d.keyText(*ref >> 2);
        return text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
    };
    switch (entryForm) {
    case NameForm::BusBit: {
        const std::optional<quint32> index = next();
        const std::optional<QString> b = base(next());
        if (!index || !b)
            return std::nullopt;
        return *b + QLatin1Char('[') + QString::number(*index) + QLatin1Char(']');
    }
    case NameForm::Bus: {
        const std::optional<quint32> start = next(), stop = next(), step = next();
        const std::optional<QString> b = base(next());
        if (!start || !stop || !step || *step == 0 || !b)
            return std::nullopt;
        QString text = *b + QLatin1Char('[') + QString::number(*start) + QLatin1Char(':') + QString::number(*stop);
        if (*step != 1)
            text += QLatin1Char(':') + QString::number(*step);
        return text + QLatin1Char(']');
    }
    case NameForm::Bundle: {
        const std::optional<quint32> count = next();
        // Each member takes two numbers of a byte at least.
        if (!count || *count == 0 || *count > quint64(m_records.size() - pos) / 2 || d.depth >= kMaxBundleDepth)
            return std::nullopt;
        ++d.depth;
        QStringList parts;
        for (quint32 i = 0; i < *count; ++i) {
            const std::optional<quint32> memberEntry = next(), repeat = next();
            if (!memberEntry || !repeat || *repeat == 0)
                return std::nullopt;
            const int visitedBefore = d.visited;
            const std::optional<NameForm> memberForm = form(*memberEntry);
            const std::optional<QString> text = member(*memberEntry, d);
            if (!text)
                return std::nullopt;
            if (*repeat == 1) {
                parts << *text;
            } else if (memberForm != NameForm::Bundle) {
                parts << QString::number(*repeat) + QLatin1Char('*') + *text;
            } else {
                // A repeat applies to one simple name: a repeated bundle is written out.
                const qint64 more = qint64(d.visited - visitedBefore) * (qint64(*repeat) - 1);
                if (d.visited + more > kMaxVisitedMembers)
                    return std::nullopt;
                d.visited += int(more);
                for (quint32 r = 0; r < *repeat; ++r)
                    parts << *text;
            }
        }
        --d.depth;
        return parts.join(QLatin1Char(','));
    }
    case NameForm::Scalar: break;
    }
    return std::nullopt;
}

} // namespace oa
