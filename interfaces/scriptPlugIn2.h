// Host interface of a scripting plug-in: receives the host function table and runs script files.
#pragma once

#include <QtGlobal>
#include <QString>
#include <QtPlugin>

struct HostApiTable;

class scriptPlugIn2
{
public:
    virtual ~scriptPlugIn2() = default;

    // Runs the script file fileName. output (may be null) receives what the script wrote to standard
    // output and standard error; exitCode (may be null) its exit code. The three host values are passed
    // unchanged to the table's run notification. Returns true when the call was answered.
    virtual bool runScriptFile(QString fileName, QString *output, qint64 hostValue1, qint64 hostValue2,
                               qint64 hostValue3, int *exitCode) = 0;

    // Hands over the host function table (kept, not owned; may be replaced by a later call).
    virtual void setHostApi(HostApiTable *table) { Q_UNUSED(table); }
};

#define scriptPlugIn2_iid "com.quillory.Plandrel.scriptPlugIn/2.0"
Q_DECLARE_INTERFACE(scriptPlugIn2, scriptPlugIn2_iid)
