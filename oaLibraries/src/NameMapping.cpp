// Name <-> directory name mapping of OpenAccess libraries (Unix and Windows conventions).
#include <oaLibraries/NameMapping.h>

#include <QDir>

namespace OaLibFs {

namespace {

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiUpper(QChar c)
{
    return c.unicode() >= 'A' && c.unicode() <= 'Z';
}

// Gives 0 to 15 for a hex digit of either case and -1 for anything else; fromDirName reads -1 as
// "not an escape".
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

// These characters go into directory names as written, and toDirName turns every other character
// into a "#hh" escape.
bool isPlainNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return isAsciiLetter(c) || (u >= '0' && u <= '9') || u == '#' || u == '@' || u == '_';
}

// The comparison ignores case, so "CON" and "Lpt1" match, but "con.txt" does not.
bool isReservedDeviceName(const QString &name)
{
    static const char *const kNames[] = {
        "aux",  "con",  "nul",  "prn",  "com0", "com1", "com2", "com3", "com4", "com5", "com6", "com7",
        "com8", "com9", "lpt0", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};
    const QString lower = name.toLower();
    for (const char *reserved : kNames) {
        if (lower == QLatin1String(reserved))
            return true;
    }
    return false;
}

// In Windows mode a reserved name is only prefixed with "%%". Other names get a '%' before each
// upper-case letter, so "Inv" becomes "%Inv", and '.' (0x2e) becomes "#2e".
QString toDirName(const QString &name, int mode)
{
    if (name.isEmpty())
        return name;
    if (mode == kMapWindows && isReservedDeviceName(name))
        return QStringLiteral("%%") + name;
    QString out;
    out.reserve(name.size() * 2);
    for (QChar c : name) {
        if (isPlainNameChar(c)) {
            if (mode == kMapWindows && isAsciiUpper(c))
                out += QLatin1Char('%');
            out += c;
        } else {
            // Only the low 8 bits survive: the directory form has two hex digits.
            out += QStringLiteral("#%1").arg(c.unicode() & 0xff, 2, 16, QLatin1Char('0'));
        }
    }
    return out;
}

// Reverses toDirName. Two hex digits with a non-zero value after '#' become that character, and in
// Windows mode a '%' makes the following letter upper case. In Windows mode, "%Inv#2e" decodes to
// "Inv.".
QString fromDirName(const QString &dirName, int mode)
{
    if (dirName.isEmpty())
        return dirName;
    // Only a "%%" followed by a reserved device name is undone as a whole; any other leading "%%"
    // goes through the loop below.
    if (mode == kMapWindows && dirName.startsWith(QLatin1String("%%")) && isReservedDeviceName(dirName.mid(2)))
        return dirName.mid(2);

    QString out;
    out.reserve(dirName.size());
    bool lowered = false;
    qsizetype i = 0;
    const qsizetype n = dirName.size();
    while (i < n) {
        const QChar c = dirName.at(i);
        // After the first '%', plain characters are emitted lower-cased, so only letters marked
        // with '%' stay upper case.
        const QChar cl = lowered ? c.toLower() : c;
        if (cl == QLatin1Char('#')) {
            // Both digits must exist, so a trailing "#4" is copied literally.
            if (i + 2 < n) {
                const int hi = hexValue(dirName.at(i + 1));
                const int lo = hexValue(dirName.at(i + 2));
                // A zero value is not decoded, so "#00" stays as literal text.
                if (hi >= 0 && lo >= 0 && (hi * 16 + lo) != 0) {
                    out += QChar(char16_t(hi * 16 + lo));
                    i += 3;
                    continue;
                }
            }
            out += QLatin1Char('#');
            ++i;
        } else if (mode == kMapWindows && c == QLatin1Char('%')) {
            if (!lowered) {
                // The first "%" tells that the name was written case-folded: what came before is lower case.
                out = out.toLower();
                lowered = true;
            }
            if (i + 1 < n && isAsciiLetter(dirName.at(i + 1))) {
                out += dirName.at(i + 1).toUpper();
                i += 2;
            } else {
                ++i;
            }
        } else if (isPlainNameChar(cl)) {
            out += (mode == kMapWindows && lowered) ? cl : c;
            ++i;
        } else {
            // Characters that are neither plain nor part of an escape are copied unchanged, with
            // their case kept.
            out += c;
            ++i;
        }
    }
    return out;
}

// Refuses empty names, "." and "..", and any name holding a slash, a backslash or NUL.
bool isSafeName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    // Without a separator only a colon can make a path absolute (a resource path), which only Qt's
    // reading tells; every other name is relative, and names are checked for every master placed.
    return !name.contains(QLatin1Char(':')) || !QDir::isAbsolutePath(name);
}

// Splits at the first '@', with the view before it and the cell after it, so "layout@inv" gives
// cell "inv" and view "layout".
QString componentCellName(const QString &component)
{
    const qsizetype at = component.indexOf(QLatin1Char('@'));
    return at < 0 ? component : component.mid(at + 1);
}

// Without an '@' the view defaults to "symbol".
QString componentViewName(const QString &component)
{
    const qsizetype at = component.indexOf(QLatin1Char('@'));
    return at < 0 ? QStringLiteral("symbol") : component.left(at);
}

} // namespace OaLibFs
