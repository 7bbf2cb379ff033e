// Host interface for the script editor's syntax check.
#pragma once

#include <QString>
#include <QtPlugin>

class scriptSyntaxCheck
{
public:
    virtual ~scriptSyntaxCheck() = default;

    // Compiles code (named fileName, "<editor>" when empty) without running it. line, column and message
    // (each may be null) are cleared first and describe the first syntax error, if any. Returns true when
    // the check ran; a clean text then leaves message empty.
    virtual bool checkSyntax(const QString &code, const QString &fileName, int *line, int *column,
                             QString *message) = 0;
};

#define scriptSyntaxCheck_iid "com.quillory.Plandrel.scriptSyntaxCheck/1.0"
Q_DECLARE_INTERFACE(scriptSyntaxCheck, scriptSyntaxCheck_iid)
