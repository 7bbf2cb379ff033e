// Running one script file in __main__ with captured output, and compiling a text for the syntax check.
// Both need a running interpreter, take the interpreter lock themselves and never throw.
#pragma once

#include <QString>

namespace sb {

struct ScriptOutcome
{
    QString output;   // what the script wrote to stdout and stderr, then any error text
    int exitCode = 0;
};

ScriptOutcome runScript(const QString &fileName);

struct SyntaxOutcome
{
    bool ran = false;  // false: the check could not be made (an error other than a syntax error)
    int line = 0;      // 1-based line of the first syntax error, 0 when none
    int column = 0;
    QString message;   // empty for a clean text
};

SyntaxOutcome checkSource(const QString &code, const QString &fileName);

} // namespace sb
