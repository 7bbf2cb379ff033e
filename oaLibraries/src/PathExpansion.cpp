// Environment and library path expansion for lib.defs entries and host-given library paths.
#include <oaLibraries/PathExpansion.h>

#include <QDir>

namespace {

// Letters and digits of any script, plus '_', continue an unbraced $NAME reference.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The value that replaces a reference, or a null string when the reference stays as written.
QString environmentValue(const QString &name)
{
    const QByteArray key = name.toLatin1();
    if (qEnvironmentVariableIsSet(key.constData()))
        return QString::fromLocal8Bit(qgetenv(key.constData())); // set but empty counts as set
    // When unset, DAV_KIT_DIR (in any case) falls back to a folder under the home directory; any
    // other unset name keeps its reference as written.
    if (name.compare(QLatin1String("DAV_KIT_DIR"), Qt::CaseInsensitive) == 0)
        return QDir::homePath() + QStringLiteral("/Plandrel");
    return QString();
}

} // namespace

// Replaces $NAME and ${NAME} in one left-to-right pass, and inserted values are not rescanned. If
// HOME=/h, "$HOME/x" gives "/h/x", while an unset "$FOO" stays "$FOO".
QString expandEnvironment(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('$')) {
            out += c;
            ++i;
            continue;
        }
        QString name;
        qsizetype end; // index just after the reference
        if (i + 1 < n && text.at(i + 1) == QLatin1Char('{')) {
            const qsizetype close = text.indexOf(QLatin1Char('}'), i + 2);
            if (close < 0) {
                out += text.mid(i); // unterminated: leave the rest alone
                return out;
            }
            name = text.mid(i + 2, close - (i + 2));
            end = close + 1;
        } else {
            end = i + 1;
            while (end < n && isNameChar(text.at(end)))
                ++end;
            name = text.mid(i + 1, end - (i + 1));
        }
        // A lone '$', such as one in "$/" or a trailing '$', is copied, and scanning resumes at
        // the next character.
        if (name.isEmpty()) {
            if (end > i + 1) { // "${}": kept as a whole
                out += text.mid(i, end - i);
                i = end;
            } else {
                out += c;
                ++i;
            }
            continue;
        }
        const QString value = environmentValue(name);
        out += value.isNull() ? text.mid(i, end - i) : value;
        i = end;
    }
    return out;
}

QString expandLibraryPath(const QString &text, const QString &baseDirectory)
{
    if (text.isEmpty())
        return QString();
    // Surrounding whitespace and one matching pair of quotes are removed, so "'/x/y'" becomes
    // /x/y.
    QString p = text.trimmed();
    if (p.size() >= 2
        && ((p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"')))
            || (p.startsWith(QLatin1Char('\'')) && p.endsWith(QLatin1Char('\''))))) {
        p = p.mid(1, p.size() - 2);
    }
    const QString home = QDir::homePath();
    // $HOME and ${HOME} are matched case-insensitively and take QDir::homePath before the general
    // environment expansion runs.
    p.replace(QLatin1String("$HOME"), home, Qt::CaseInsensitive);
    p.replace(QLatin1String("${HOME}"), home, Qt::CaseInsensitive);
    p = expandEnvironment(p);
    // A relative result is joined to baseDirectory made absolute, and cleanPath then folds "." and
    // ".." away, so base /lib with "../x" gives /x.
    if (QDir::isRelativePath(p)) {
        const QString base = QDir(baseDirectory).absolutePath();
        p = QDir(base).filePath(p);
    }
    return QDir::cleanPath(p);
}
