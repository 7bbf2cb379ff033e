// Answers the command-line words of pycellquery from a settings store, one output line each.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace pycellquery {

// The text printed for one command-line word: "pycell" resolves the PyCell setting against
// `pycellRoots`, "pycellPython" is empty without touching the store, any other word is a
// settings key whose value is converted to text (empty when absent or without a text form).
QString answerFor(const QString &word, const QSettings &settings, const QStringList &pycellRoots);

// One output line: `text` as UTF-8 followed by "\n". Characters that a reader could take as a
// line end or that would cut the line short (C0 controls but tab, DEL, C1 controls, U+2028,
// U+2029) are written as "\xHH" or "\uHHHH", so one word always gives exactly one line.
QByteArray outputLine(const QString &text);

// Writes the line of each word, in order, to `out` and flushes it. Returns false as soon as
// a write fails; the caller turns that into a non-zero exit code.
bool writeAnswers(const QStringList &words, const QSettings &settings, const QStringList &pycellRoots,
                  std::FILE *out);

} // namespace pycellquery
