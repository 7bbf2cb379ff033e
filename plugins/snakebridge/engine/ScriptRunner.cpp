// Script runs in the shared __main__ namespace with stdout and stderr captured together, an empty
// stdin and an empty descriptor 0, exit codes from SystemExit, and the syntax check through compile().
#include "ScriptRunner.h"

#include "../binding/Casters.h"
#include "EmptyStandardInput.h"
#include "HostApi.h"

#include <pybind11/pybind11.h>

#include <QFile>

namespace sb {

namespace py = pybind11;

namespace {

// Points sys.stdout and sys.stderr at the capture buffer and sys.stdin at an empty stream, and puts the
// previous streams back on restore() or, whatever happened, on destruction. The host's own standard
// input is no script's: a script reading it would block the host on a terminal or pipe nobody feeds,
// and its prompt would vanish into the capture; from the empty stream input() raises EOFError at once.
class StreamCapture
{
public:
    StreamCapture(py::module_ sys, const py::object &buffer)
        : m_sys(std::move(sys)), m_in(py::getattr(m_sys, "stdin", py::none())),
          m_out(py::getattr(m_sys, "stdout", py::none())), m_err(py::getattr(m_sys, "stderr", py::none()))
    {
        py::object empty = py::module_::import("io").attr("StringIO")();
        m_sys.attr("stdin") = empty;
        m_sys.attr("stdout") = buffer;
        m_sys.attr("stderr") = buffer;
        m_active = true;
    }
    StreamCapture(const StreamCapture &) = delete;
    StreamCapture &operator=(const StreamCapture &) = delete;
    ~StreamCapture()
    {
        if (!m_active)
            return;
        try {
            restore();
        } catch (...) {
            PyErr_Clear();
        }
    }
    void restore()
    {
        m_active = false;
        m_sys.attr("stdin") = m_in;
        m_sys.attr("stdout") = m_out;
        m_sys.attr("stderr") = m_err;
    }

private:
    py::module_ m_sys;
    py::object m_in;
    py::object m_out;
    py::object m_err;
    bool m_active = false;
};

// The exit code a SystemExit carries: None 0, an int that fits 32 bits its value, anything else 1.
// A value that is no int (sys.exit("fatal text")) is the script's last message: as Python itself
// does, its text and a line break go to sys.stderr (the capture buffer unless the script replaced it).
int systemExitCode(py::handle exception, const py::object &capture)
{
    try {
        py::object code = py::hasattr(exception, "code") ? py::object(exception.attr("code"))
                                                          : py::reinterpret_borrow<py::object>(exception);
        if (code.is_none())
            return 0;
        py::detail::make_caster<int> value;
        if (value.load(code, true))
            return py::detail::cast_op<int>(value);
        PyErr_Clear();
        if (!PyLong_Check(code.ptr())) {
            py::object stream = py::module_::import("sys").attr("stderr");
            if (stream.is_none())
                stream = capture;
            stream.attr("write")(py::str(code));
            stream.attr("write")("\n");
        }
    } catch (const py::error_already_set &) {
    }
    PyErr_Clear();
    return 1;
}

// Text of a Python str; characters without a UTF-8 form are kept as escapes rather than losing the text.
QString textOf(const py::handle &value)
{
    auto bytes = py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(value.ptr(), "utf-8", "backslashreplace"));
    if (!bytes)
        throw py::error_already_set();
    return QString::fromUtf8(PyBytes_AS_STRING(bytes.ptr()), PyBytes_GET_SIZE(bytes.ptr()));
}

py::str pyText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return py::str(utf8.constData(), std::size_t(utf8.size()));
}

// Compiles and runs the file's bytes under its own name, so tracebacks name the file and its lines.
void execute(const QByteArray &source, const QString &fileName, const py::dict &globals)
{
    py::object compile = py::module_::import("builtins").attr("compile");
    py::object code = compile(py::bytes(source.constData(), std::size_t(source.size())), pyText(fileName),
                              "exec", 0, true);
    PyObject *result = PyEval_EvalCode(code.ptr(), globals.ptr(), globals.ptr());
    if (!result)
        throw py::error_already_set();
    Py_DECREF(result);
}

int intAttribute(const py::handle &object, const char *name)
{
    py::object v = py::getattr(object, name, py::none());
    py::detail::make_caster<int> value;
    if (!v.is_none() && value.load(v, true))
        return py::detail::cast_op<int>(value);
    PyErr_Clear();
    return 0;
}

QString textAttribute(const py::handle &object, const char *name)
{
    py::object v = py::getattr(object, name, py::none());
    py::detail::make_caster<QString> value;
    if (!v.is_none() && value.load(v, true))
        return py::detail::cast_op<QString>(value);
    return QString();
}

} // namespace

ScriptOutcome runScript(const QString &fileName)
{
    ScriptOutcome outcome;
    QFile file(fileName);
    QByteArray source;
    if (file.open(QIODevice::ReadOnly))
        source = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        outcome.exitCode = 1;
        outcome.output = QStringLiteral("Cannot read script file \"%1\": %2").arg(fileName, file.errorString());
        return outcome;
    }

    py::gil_scoped_acquire gil;
    const ScriptRunScope running;
    const EmptyStandardInput noHostInput;
    try {
        py::module_ sys = py::module_::import("sys");
        py::object buffer = py::module_::import("io").attr("StringIO")();
        StreamCapture capture(sys, buffer);
        py::dict globals = py::module_::import("__main__").attr("__dict__");
        globals["__file__"] = pyText(fileName);
        try {
            execute(source, fileName, globals);
        } catch (py::error_already_set &error) {
            if (error.matches(PyExc_SystemExit)) {
                outcome.exitCode = systemExitCode(error.value(), buffer);
            } else {
                outcome.exitCode = 1;
                buffer.attr("write")("\n");
                buffer.attr("write")(py::str(error.what()));
            }
        }
        capture.restore();
        outcome.output = textOf(buffer.attr("getvalue")());
    } catch (py::error_already_set &error) {
        outcome.exitCode = 1;
        outcome.output = QString::fromUtf8(error.what());
    } catch (const std::exception &error) {
        outcome.exitCode = 1;
        outcome.output = QString::fromUtf8(error.what());
    }
    return outcome;
}

SyntaxOutcome checkSource(const QString &code, const QString &fileName)
{
    SyntaxOutcome outcome;
    py::gil_scoped_acquire gil;
    try {
        py::object compile = py::module_::import("builtins").attr("compile");
        compile(pyText(code), pyText(fileName.isEmpty() ? QStringLiteral("<editor>") : fileName), "exec");
        outcome.ran = true;
    } catch (py::error_already_set &error) {
        if (error.matches(PyExc_SyntaxError)) {
            outcome.ran = true;
            outcome.line = intAttribute(error.value(), "lineno");
            outcome.column = intAttribute(error.value(), "offset");
            outcome.message = textAttribute(error.value(), "msg");
        }
    } catch (const std::exception &) {
    }
    return outcome;
}

} // namespace sb
