/*
 * Escapes text for list display by swapping spaces, angle brackets, quotes, apostrophes and
 * newlines for entity-like tokens, and turns empty text into "&nbsp;".
 */
#include <oaLibraries/ListText.h>

namespace OaLibFs {

QString escapeListText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char(' '), QStringLiteral("&sp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quote;"));
    out.replace(QLatin1Char('\''), QStringLiteral("&rsquo;"));
    out.replace(QLatin1Char('\n'), QStringLiteral("&newline;"));
    // The result can be empty only for empty input, because every replacement is non-empty.
    return out.isEmpty() ? QStringLiteral("&nbsp;") : out;
}

} // namespace OaLibFs
