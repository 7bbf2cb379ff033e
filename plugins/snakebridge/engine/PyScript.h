// pyScript: the plug-in object of snakebridge, answering scriptPlugIn2 and scriptSyntaxCheck.
#pragma once

#include <HostApiTable.h>
#include <scriptPlugIn2.h>
#include <scriptSyntaxCheck.h>

#include <QObject>

class pyScript : public QObject, public scriptPlugIn2, public scriptSyntaxCheck
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID scriptPlugIn2_iid)
    Q_INTERFACES(scriptPlugIn2 scriptSyntaxCheck)

public:
    pyScript() = default;

    // Always answers true; a failure of the run (the interpreter's start included) is exit code 1 and
    // its text in output. Nothing is thrown.
    bool runScriptFile(QString fileName, QString *output, qint64 hostValue1, qint64 hostValue2,
                       qint64 hostValue3, int *exitCode) override;
    void setHostApi(HostApiTable *table) override;
    // False when the check could not run; message then says why.
    bool checkSyntax(const QString &code, const QString &fileName, int *line, int *column,
                     QString *message) override;
};
