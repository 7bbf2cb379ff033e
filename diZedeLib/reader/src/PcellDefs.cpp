// Parameterised-cell definitions (Python-cell and SKILL) found in the unmapped sections of a design file.
#include <diZedeLib/OaDbReaderImpl.h>
#include <diZedeLib/PcellDefs.h>

#include <QRegularExpression>

#include <cstring>
#include <functional>
#include <optional>

namespace oa {

namespace {

constexpr int kMaxRunStrings = 8;
constexpr quint32 kMinRunString = 2;
constexpr quint32 kMaxRunString = 512;

bool startsWithPkg(const QString &s) { return s.startsWith(QLatin1String("pkg:")); }

// Spaces are the ASCII ones (tab to carriage return and blank), names ASCII letters, digits and '_'.
bool isSkillSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool isNameStart(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
bool isNameChar(char16_t c) { return isNameStart(c) || (c >= u'0' && c <= u'9'); }

// Visits the TOC entries that may hold a definition of a kind, within a total byte budget so
// that many overlapping entries cannot make the scan quadratic in the file size.
void forEachCandidate(const OaDbReaderImpl &r, quint64 minSize, quint64 maxSize,
                      const std::function<void(const FileTocEntry &)> &visit)
{
    if (r.dbType != quint16(DbType::Design))
        return;
    const ByteView file(r.fileImage);
    qint64 budget = 2 * file.size() + (qint64(1) << 16);
    for (const FileTocEntry &e : r.toc) {
        if (e.empty || e.size < minSize || e.size > maxSize || !sectionView(file, e))
            continue;
        const bool dataId = (e.dataID & 0xff00u) != 0 || (e.dataID & 0xffu) > 47 || e.dataID == id(SectionId::AppData);
        if (!dataId || r.dataTblMap.contains(e.dataID))
            continue;
        budget -= qint64(e.size);
        if (budget < 0)
            return;
        visit(e);
    }
}

QString firstStringOf(const OaDbReaderImpl &r, std::initializer_list<QLatin1String> names)
{
    const StringEntry *e = r.strings.firstOf(names);
    return e ? e->text : QString();
}

} // namespace

bool isDottedClassName(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*){1,}$"));
    return text.contains(QLatin1Char('.')) && re.match(text).hasMatch();
}

namespace {

// Whether the bytes hold "pkg:" or a '.' between name characters: a run qualifies only through a
// text that begins with the one or is a dotted class name. Most sections hold neither, and are
// passed over without the scan.
bool mayHoldQualifyingText(QByteArrayView d)
{
    // memmem: the byte array's own search is several times slower on the large sections that hold neither.
    if (memmem(d.data(), size_t(d.size()), "pkg:", 4))
        return true;
    for (qsizetype dot = d.indexOf('.'); dot >= 0; dot = d.indexOf('.', dot + 1)) {
        if (dot > 0 && dot + 1 < d.size() && isNameChar(uchar(d[dot - 1])) && isNameStart(uchar(d[dot + 1])))
            return true;
    }
    return false;
}

} // namespace

QStringList scanStringRuns(const QByteArray &bytes, bool swapped)
{
    QStringList best;
    const qint64 size = bytes.size();
    if (size < 8 || !mayHoldQualifyingText(bytes))
        return best;
    const ByteView view(bytes, swapped);
    // printableEnd[i]: first position at or after i whose byte is not printable ASCII.
    QList<qint64> printableEnd(size + 1);
    printableEnd[size] = size;
    for (qint64 i = size - 1; i >= 0; --i) {
        const uchar c = uchar(bytes[i]);
        printableEnd[i] = (c >= 0x20 && c <= 0x7e) ? printableEnd[i + 1] : i;
    }
    for (qint64 s = 0; s == 0 || s + 12 <= size; s += 4) {
        QStringList run;
        qint64 p = s;
        while (p + 4 <= size) {
            const quint32 n = view.u32At(p);
            if (n < kMinRunString || n > kMaxRunString || qint64(n) > size - p - 4)
                break;
            if (printableEnd[p + 4] < p + 4 + qint64(n))
                break;
            run.append(QString::fromLatin1(view.bytesAt(p + 4, n), n));
            if (run.size() == kMaxRunStrings)
                break;
            p = align4(p + 4 + qint64(n));
        }
        if (run.size() <= best.size())
            continue;
        bool qualifies = false;
        for (const QString &t : run)
            qualifies = qualifies || startsWithPkg(t) || isDottedClassName(t);
        if (qualifies)
            best = run;
    }
    return best;
}

bool extractPythonCellDef(const OaDbReaderImpl &r, PythonCellDef *out)
{
    if (!out)
        return false;
    *out = PythonCellDef();
    PythonCellDef result;
    int bestScore = -1;
    forEachCandidate(r, 24, 4096, [&](const FileTocEntry &e) {
        // forEachCandidate keeps only entries that lie wholly in the file.
        const ByteView file(r.fileImage);
        const QByteArray section = QByteArray::fromRawData(file.bytesAt(e.offset, qint64(e.size)), qsizetype(e.size));
        const QStringList run = scanStringRuns(section, r.swapped);
        if (run.isEmpty())
            return;
        PythonCellDef def;
        for (const QString &t : run) {
            if (startsWithPkg(t)) {
                if (def.codePkg.isEmpty())
                    def.codePkg = t;
            } else if (isDottedClassName(t)) {
                if (def.pythonClass.isEmpty())
                    def.pythonClass = t;
            } else if (t.size() > 3 && def.techHint.isEmpty()) {
                def.techHint = t;
            }
        }
        if (def.pythonClass.isEmpty() && def.codePkg.isEmpty())
            return;
        const int score = (def.pythonClass.isEmpty() ? 0 : 2) + (def.codePkg.isEmpty() ? 0 : 2)
            + (def.techHint.isEmpty() ? 0 : 1);
        if (score > bestScore) {
            def.dataID = e.dataID;
            def.offset = quint64(e.offset);
            def.size = e.size;
            result = def;
            bestScore = score;
        }
    });
    if (bestScore < 0)
        return false;
    result.evaluator = firstStringOf(r, {QLatin1String("cnDloPcell"), QLatin1String("cnPcellProxy")});
    result.found = true;
    *out = result;
    return true;
}

namespace {

// The SKILL source of a pcell master runs to tens of kilobytes and is read at every open of the
// master: its three parts are found by one scan for their leading 'p' and matched by hand.

class SkillCursor {
public:
    SkillCursor(QStringView text, qsizetype at) : s(text), i(at) {}
    qsizetype pos() const { return i; }
    void skipSpaces()
    {
        while (i < s.size() && isSkillSpace(s[i].unicode()))
            ++i;
    }
    bool take(QLatin1String word)
    {
        if (!s.sliced(i).startsWith(word))
            return false;
        i += word.size();
        return true;
    }
    // The punctuation c after optional spaces.
    bool takeAfterSpaces(char16_t c)
    {
        skipSpaces();
        if (i >= s.size() || s[i].unicode() != c)
            return false;
        ++i;
        return true;
    }
    // A name (letter or '_', then letters, digits, '_'); empty when none starts here.
    QStringView name()
    {
        const qsizetype start = i;
        if (i < s.size() && isNameStart(s[i].unicode()))
            while (++i < s.size() && isNameChar(s[i].unicode())) {
            }
        return s.sliced(start, i - start);
    }
    // The text up to the next c (c taken too); null when no c follows.
    std::optional<QStringView> upTo(char16_t c)
    {
        const qsizetype end = s.indexOf(QChar(c), i);
        if (end < 0)
            return std::nullopt;
        const QStringView text = s.sliced(i, end - i);
        i = end + 1;
        return text;
    }

private:
    QStringView s;
    qsizetype i;
};

// "procedure" ( name ( : the procedure's name.
std::optional<QStringView> procedureAt(QStringView s, qsizetype at)
{
    SkillCursor c(s, at + 9);
    if (!c.takeAfterSpaces(u'('))
        return std::nullopt;
    c.skipSpaces();
    const QStringView name = c.name();
    if (name.isEmpty() || !c.takeAfterSpaces(u'('))
        return std::nullopt;
    return name;
}

// "pcGenCell" ( pcCellView "view" : the generated view, at least one character.
std::optional<QStringView> genViewAt(QStringView s, qsizetype at)
{
    SkillCursor c(s, at + 9);
    if (!c.takeAfterSpaces(u'('))
        return std::nullopt;
    c.skipSpaces();
    if (!c.take(QLatin1String("pcCellView")))
        return std::nullopt;
    const qsizetype before = c.pos();
    c.skipSpaces();
    if (c.pos() == before || !c.take(QLatin1String("\"")))
        return std::nullopt;
    const std::optional<QStringView> view = c.upTo(u'"');
    return view && !view->isEmpty() ? view : std::nullopt;
}

// "prog" ( ( _pcParameters words ) : the parameter words' text.
std::optional<QStringView> parameterTextAt(QStringView s, qsizetype at)
{
    SkillCursor c(s, at + 4);
    if (!c.takeAfterSpaces(u'(') || !c.takeAfterSpaces(u'('))
        return std::nullopt;
    c.skipSpaces();
    if (!c.take(QLatin1String("_pcParameters")))
        return std::nullopt;
    const qsizetype end = c.pos();
    if (end < s.size() && isNameChar(s[end].unicode()))
        return std::nullopt; // a longer name
    return c.upTo(u')');
}

void appendWords(QStringView text, QStringList &out)
{
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSkillSpace(text[i].unicode()))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !isSkillSpace(text[i].unicode()))
            ++i;
        if (i > start)
            out.append(text.sliced(start, i - start).toString());
    }
}

} // namespace

void parseSkillPcellText(const QString &source, SkillPcellDef &def)
{
    // Each part is the first place in the text where it matches.
    std::optional<QStringView> procedure, genView, params;
    const QStringView s(source);
    for (qsizetype at = s.indexOf(u'p'); at >= 0 && !(procedure && genView && params); at = s.indexOf(u'p', at + 1)) {
        const QStringView rest = s.sliced(at);
        if (rest.size() < 4 || (rest[1] != u'r' && rest[1] != u'c'))
            continue; // not "pr" or "pc": none of the three words
        if (!procedure && rest.startsWith(QLatin1String("procedure")))
            procedure = procedureAt(s, at);
        else if (!genView && rest.startsWith(QLatin1String("pcGenCell")))
            genView = genViewAt(s, at);
        else if (!params && rest.startsWith(QLatin1String("prog")))
            params = parameterTextAt(s, at);
    }
    if (procedure)
        def.procedure = procedure->toString();
    if (genView)
        def.genView = genView->toString();
    if (params)
        appendWords(*params, def.params);
}

QString skillPcellSource(const OaDbReaderImpl &r, const SkillPcellDef &def)
{
    const ByteView file(r.fileImage);
    const qint64 at = addOffset(extentOf(def.offset), 20);
    qint64 n = extentOf(def.sourceLen);
    if (!file.contains(at, n))
        return QString(); // not a definition of this image
    const char *text = file.bytesAt(at, n);
    while (n > 0 && text[n - 1] == '\0')
        --n;
    return QString::fromLatin1(text, qsizetype(n));
}

bool extractSkillPcellDef(const OaDbReaderImpl &r, SkillPcellDef *out, bool withParts)
{
    if (!out)
        return false;
    *out = SkillPcellDef();
    SkillPcellDef result;
    forEachCandidate(r, 40, 524288, [&](const FileTocEntry &e) {
        // forEachCandidate keeps only entries that lie wholly in the file, at least 40 bytes each.
        const ByteView file(r.fileImage, r.swapped);
        const quint32 nameRef = file.u32At(e.offset);
        const quint32 a = file.u32At(e.offset + 4);
        const quint32 b = file.u32At(e.offset + 8);
        const quint32 len = file.u32At(e.offset + 16);
        if (len < 16 || quint64(len) > e.size - 20
            || std::memcmp(file.bytesAt(e.offset + 20, 10), "procedure(", 10) != 0)
            return;
        // Written files hold a second counter of 0 or at most one above the first; real libraries
        // also show it below the first (A = 10, B = 1), so only a counter running ahead is refused.
        if (!(b == 0 || quint64(b) <= quint64(a) + 1))
            return;
        SkillPcellDef def;
        def.sourceLen = len;
        def.dataID = e.dataID;
        def.offset = quint64(e.offset);
        def.size = e.size;
        if (const StringEntry *name = r.strings.first(nameRef))
            def.evaluator = name->text;
        if (def.evaluator.isEmpty())
            def.evaluator = firstStringOf(r, {QLatin1String("cdsSkillPcell"), QLatin1String("cdsNLPEvalText")});
        // Tens of kilobytes a master: the text is made only for the parts' parse, which opening a
        // master does not need.
        if (withParts) {
            def.source = skillPcellSource(r, def);
            parseSkillPcellText(def.source, def);
        }
        def.found = true;
        // Sources of one length are told apart by their parameters, parsed for that when not yet.
        const auto paramCount = [&r, withParts](const SkillPcellDef &d) {
            if (withParts)
                return d.params.size();
            SkillPcellDef parsed;
            parseSkillPcellText(skillPcellSource(r, d), parsed);
            return parsed.params.size();
        };
        if (!result.found || def.sourceLen > result.sourceLen
            || (def.sourceLen == result.sourceLen && paramCount(def) > paramCount(result)))
            result = def;
    });
    if (!result.found)
        return false;
    *out = result;
    return true;
}

} // namespace oa
