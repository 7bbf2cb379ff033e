// plandrel-macro-host: loads the binding plug-ins into the stand-in macro registry and drives them.
//   plandrel-macro-host [--plugin-dir DIR] info [PLUGIN...]   headers and registrations per plug-in
//   plandrel-macro-host [--plugin-dir DIR] list PLUGIN        every registration, in order
//   plandrel-macro-host [--plugin-dir DIR] call FUNCTION [ARG...]   one call through its trampoline
#include "BindingLoader.h"
#include "MacroRegistryStandin.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <map>

using namespace macrohost;

namespace {

// One stream over standard output is shared by every function here. Because it buffers, anything
// the loaded code prints directly can come out of order unless this stream is flushed first.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// Counts registrations by kind in an ordered map, so kinds come out in ascending enum order and
// absent kinds are skipped. Each count picks the singular or plural word from the table row at
// that kind's integer value, so the row order must follow the kind enumeration. For example,
// counts {0: 3, 1: 1} give "4 registrations (3 macros, 1 class)".
QString summary(const MacroRegistryStandin &registry)
{
    static const char *const names[][2] = {{"macro", "macros"},
                                           {"class", "classes"},
                                           {"constructor", "constructors"},
                                           {"method", "methods"},
                                           {"function", "functions"}};
    std::map<int, int> counts;
    for (const Registration &r : registry.registrations())
        ++counts[static_cast<int>(r.kind)];
    QStringList parts;
    for (const auto &[kind, n] : counts)
        parts << QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(names[kind][n == 1 ? 0 : 1]));
    return QStringLiteral("%1 registrations (%2)").arg(registry.registrations().size()).arg(parts.join(", "));
}

// Turns one command-line word into the callee's parameter type and returns false when it does not
// parse. Integers use base 0, so "0x10" reads as 16 and "010" as 8. Both integer widths are read
// as 64-bit. Text always fits. Any other type accepts only the word "null".
bool toValue(MacroTypeCode code, const QString &arg, MacroValue *value)
{
    bool ok = true;
    switch (code) {
    case MacroInt:
    case MacroInt64: *value = MacroValue::ofInt(arg.toLongLong(&ok, 0)); break;
    case MacroDouble: *value = MacroValue::ofDouble(arg.toDouble(&ok)); break;
    case MacroText: *value = MacroValue::ofText(arg.toStdString()); break;
    default: // pointers: only a missing one can be named on the command line
        *value = MacroValue::missing();
        ok = arg == QLatin1String("null");
    }
    return ok;
}

// An exception wins over return events. Otherwise exactly one return event is expected. Doubles
// get 17 significant digits so the printed value reads back to the same number. Pointers and
// objects print as unpadded hexadecimal.
QString resultText(const CallResult &result)
{
    if (result.exception)
        return QStringLiteral("exception: %1").arg(QString::fromStdString(*result.exception));
    if (result.returns.size() != 1)
        return QStringLiteral("%1 return operations").arg(result.returns.size());
    const ReturnEvent &e = result.only();
    switch (e.op) {
    case ReturnOp::Void: return QStringLiteral("(void)");
    case ReturnOp::Int:
    case ReturnOp::Int64: return QString::number(e.integer);
    case ReturnOp::Bool: return e.integer ? QStringLiteral("true") : QStringLiteral("false");
    case ReturnOp::Double: return QString::number(e.real, 'g', 17);
    case ReturnOp::String:
        return e.text ? QStringLiteral("\"%1\"").arg(QString::fromStdString(*e.text)) : QStringLiteral("(null)");
    case ReturnOp::Pointer:
    case ReturnOp::Object: return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(e.pointer), 0, 16);
    }
    // Reached only for an operation value outside the cases above.
    return QString();
}

// Each plug-in is loaded into its own fresh registry, so the summary counts only that plug-in's
// registrations. A plug-in that fails to load prints its error and sets status 1, and the loop
// goes on with the rest.
int info(const QStringList &names, const QString &dir, bool list)
{
    int status = 0;
    for (const QString &name : names) {
        QString error;
        auto binding = loadBinding(name, &error, dir);
        if (!binding) {
            out() << error << "\n";
            status = 1;
            continue;
        }
        MacroRegistryStandin registry;
        binding->plugin->registerBindings(&registry);
        out() << name << " (class " << binding->className << ", " << binding->iid << ")\n"
              << "  headers: " << binding->plugin->headerNames().join(", ") << "\n"
              << "  " << summary(registry) << "\n";
        if (list)
            for (const Registration &r : registry.registrations())
                out() << "  " << QString::fromStdString(r.describe()) << "\n";
    }
    return status;
}

// All plug-ins share one registry here, so a function is found whichever plug-in registers it.
// Exit status is 1 for a load failure, an unknown name or recorded faults, and 2 for a wrong
// argument count or an argument that does not convert.
int call(const QString &function, const QStringList &args, const QString &dir)
{
    MacroRegistryStandin registry;
    QString error;
    const auto loaded = loadAllBindings(&registry, &error, dir);
    if (!error.isEmpty()) {
        out() << error;
        return 1;
    }
    const Registration *callee = registry.function(function.toStdString());
    if (!callee) {
        out() << function << ": no binding plug-in registers it\n";
        return 1;
    }
    if (args.size() != static_cast<int>(callee->parameters.size())) {
        out() << function << ": takes " << callee->parameters.size() << " arguments\n";
        return 2;
    }
    // One value slot per parameter; toValue fills each in order and stops at the first argument
    // that does not fit.
    std::vector<MacroValue> values(args.size());
    for (int i = 0; i < args.size(); ++i)
        if (!toValue(callee->parameters[i], args[i], &values[i])) {
            out() << function << ": argument " << i + 1 << " \"" << args[i] << "\" does not fit type "
                  << callee->parameters[i] << "\n";
            return 2;
        }
    out().flush(); // the call may write to standard output itself
    const CallResult result = registry.call(*callee, std::move(values));
    out() << function << "(" << args.join(", ") << ") = " << resultText(result) << "\n";
    // An exception only changes the printed text; the status becomes 1 only when the call recorded
    // faults.
    return result.faults.empty() ? 0 : 1;
}

int usage()
{
    out() << "usage: plandrel-macro-host [--plugin-dir DIR] info [PLUGIN...]\n"
             "       plandrel-macro-host [--plugin-dir DIR] list PLUGIN\n"
             "       plandrel-macro-host [--plugin-dir DIR] call FUNCTION [ARG...]\n";
    return 2;
}

} // namespace

// The --plugin-dir option is honoured only as the very first argument and only with a value after
// it. An empty dir is passed on unchanged.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString dir;
    if (args.size() >= 2 && args[0] == QLatin1String("--plugin-dir")) {
        dir = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("info"))
        return info(args.isEmpty() ? bindingPluginNames() : args, dir, false);
    // list takes exactly one plug-in; any other count falls through to the usage text and status
    // 2.
    if (command == QLatin1String("list") && args.size() == 1)
        return info(args, dir, true);
    if (command == QLatin1String("call") && !args.isEmpty())
        return call(args.takeFirst(), args, dir);
    return usage();
}
