// The plug-in object: hands script runs and syntax checks to the engine and calls the host's run
// notifications around each run.
#include "PyScript.h"

#include "../decl/SlotTypes.h"
#include "HostApi.h"
#include "Interpreter.h"
#include "ScriptRunner.h"

#include <exception>

namespace {

// A notification slot the host left empty is skipped.
template <class F, class... A>
void notify(int slot, A... args)
{
    // Reads the table directly rather than through hostFunction, so an empty slot is skipped
    // instead of throwing, and no running script is needed.
    HostApiTable *table = sb::hostApi();
    if (table && table->slot[slot])
        reinterpret_cast<F>(table->slot[slot])(args...);
}

} // namespace

void pyScript::setHostApi(HostApiTable *table) { sb::setHostApi(table); }

bool pyScript::runScriptFile(QString fileName, QString *output, qint64 hostValue1, qint64 hostValue2,
                             qint64 hostValue3, int *exitCode)
{
    sb::ScriptOutcome outcome;
    try {
        // When the start fails, the function returns before any notification, so the host never
        // sees a RunBegin without its RunEnd; the error text becomes the output, with exit code 1.
        sb::ensureInterpreter();
        sb::applySitePackagesHook();
    } catch (const std::exception &error) {
        outcome.exitCode = 1;
        outcome.output = QString::fromUtf8(error.what());
        if (output)
            *output = outcome.output;
        if (exitCode)
            *exitCode = outcome.exitCode;
        return true;
    }

    // The host learns the file name first, then gets RunBegin with its three values passed through
    // unchanged.
    notify<sb::RunFileNameFn>(HostApiSlot::RunFileName, QString(fileName));
    notify<sb::RunBeginFn>(HostApiSlot::RunBegin, hostValue1, hostValue2, hostValue3);
    try {
        outcome = sb::runScript(fileName);
    } catch (...) { // runScript handles every error of its own; nothing may reach the host
        outcome.exitCode = 1;
        outcome.output = QStringLiteral("The script run failed unexpectedly");
    }
    // RunEnd and RunFinished follow every RunBegin, whether the script succeeded, failed or threw.
    notify<sb::RunEndFn>(HostApiSlot::RunEnd);
    notify<sb::RunFinishedFn>(HostApiSlot::RunFinished);

    if (output)
        *output = outcome.output;
    if (exitCode)
        *exitCode = outcome.exitCode;
    return true;
}

bool pyScript::checkSyntax(const QString &code, const QString &fileName, int *line, int *column,
                           QString *message)
{
    // The outputs are reset first, so a caller reads 0, 0 and an empty message when the code
    // compiles.
    if (line)
        *line = 0;
    if (column)
        *column = 0;
    if (message)
        message->clear();
    try {
        sb::ensureInterpreter();
    } catch (const std::exception &error) {
        if (message)
            *message = QString::fromUtf8(error.what());
        return false;
    }
    // checkSource sets ran only on a clean compile or a SyntaxError; any other failure leaves it
    // false and the outputs still reset.
    const sb::SyntaxOutcome outcome = sb::checkSource(code, fileName);
    if (outcome.ran) {
        if (line)
            *line = outcome.line;
        if (column)
            *column = outcome.column;
        if (message)
            *message = outcome.message;
    }
    // True with an empty message means the code compiled; true with a message is a syntax error at
    // the given line and column.
    return outcome.ran;
}
