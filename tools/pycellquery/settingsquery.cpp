// Answers the command-line words of pycellquery from a settings store, one output line each.
#include "settingsquery.h"

#include "pycellroot.h"

#include <QVariant>

namespace pycellquery {

namespace {

bool breaksLine(char16_t c)
{
    // Tab stays: no reader takes it for a line end and values may carry it on purpose.
    if (c == u'\t')
        return false;
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

QString escapeLineBreaks(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!breaksLine(c)) {
            escaped.append(ch);
        } else {
            const int digits = c <= 0xff ? 2 : 4;
            escaped.append(c <= 0xff ? QLatin1String("\\x") : QLatin1String("\\u"));
            escaped.append(QString::number(uint(c), 16).toUpper().rightJustified(digits, QLatin1Char('0')));
        }
    }
    return escaped;
}

} // namespace

QString answerFor(const QString &word, const QSettings &settings, const QStringList &pycellRoots)
{
    if (word == QLatin1String("pycell"))
        return resolvePyCellRoot(settings.value(QLatin1String(kPyCellKey), QString()).toString(), pycellRoots);
    // An empty key never holds a value; asking the store would only make Qt warn on stderr.
    if (word == QLatin1String("pycellPython") || word.isEmpty())
        return QString();
    return settings.value(word, QString()).toString();
}

QByteArray outputLine(const QString &text)
{
    QByteArray line = escapeLineBreaks(text).toUtf8();
    line.append('\n');
    return line;
}

bool writeAnswers(const QStringList &words, const QSettings &settings, const QStringList &pycellRoots,
                  std::FILE *out)
{
    for (const QString &word : words) {
        const QByteArray line = outputLine(answerFor(word, settings, pycellRoots));
        if (std::fwrite(line.constData(), 1, size_t(line.size()), out) != size_t(line.size()))
            return false;
    }
    // Buffered output only meets a full disk or a closed pipe here.
    return std::fflush(out) == 0 && !std::ferror(out);
}

} // namespace pycellquery
