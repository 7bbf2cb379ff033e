// Parameterised-cell definitions (Python-cell and SKILL) found in the unmapped sections of a design file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace oa {

struct OaDbReaderImpl;

struct PythonCellDef {
    QString pythonClass;
    QString codePkg;
    QString techHint;
    QString evaluator;
    quint64 dataID = 0;
    quint64 offset = 0;
    quint64 size = 0;
    bool found = false;
};

struct SkillPcellDef {
    QString evaluator;
    QString procedure;
    QString genView;
    QStringList params;
    QString source;
    quint32 sourceLen = 0;
    quint64 dataID = 0;
    quint64 offset = 0;
    quint64 size = 0;
    bool found = false;
};

// Both read the opened file's image, TOC, map and string table; out is reset first.
// False when out is null, the file is not a design, or nothing was found. Never throw. The SKILL
// definition's source, procedure, generated view and parameters are filled only withParts.
bool extractPythonCellDef(const OaDbReaderImpl &reader, PythonCellDef *out);
bool extractSkillPcellDef(const OaDbReaderImpl &reader, SkillPcellDef *out, bool withParts = true);
// The source text of a definition extractSkillPcellDef found in this reader's image (it fills
// source only withParts).
QString skillPcellSource(const OaDbReaderImpl &reader, const SkillPcellDef &def);

// The longest run of length-prefixed printable strings in bytes that holds a "pkg:" string or a
// dotted class name (up to 8 strings); empty when none.
QStringList scanStringRuns(const QByteArray &bytes, bool swapped);
bool isDottedClassName(const QString &text);
// Fills procedure, genView and params from a SKILL source; what it does not find stays as it was.
void parseSkillPcellText(const QString &source, SkillPcellDef &def);

} // namespace oa
