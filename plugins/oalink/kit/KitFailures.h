// How operations end when the kit or the plug-in raises a failure. Nothing ever reaches the host as
// an exception: each operation either prints the failure in its own line form, reports it through
// the host's reportError signal, or swallows it, and then returns its "failed" result.
#pragma once

#include "kit/Conversions.h"

#include <oakit/oaKit.h>

#include <QtCore/QString>

#include <exception>
#include <functional>

namespace oalink {

// A failure the plug-in raises itself: a library it needs cannot be found or opened.
constexpr char kMissingLibrary = 'e';

// What was raised, as text: the kit's message, the character, or the text of anything else.
struct Failure
{
    enum Kind { Kit, Lang, Character, Other } kind = Other;
    QString message;
    char character = 0;
};

// Runs body; a failure comes back through failure (and false), a clean run gives true.
template <class Body>
bool runCaught(Body &&body, Failure *failure)
{
    try {
        body();
        return true;
    } catch (const OpenAccess_4::oaLangException &e) {
        *failure = Failure{Failure::Lang, QString::fromUtf8(e.getMsg().bytes()), 0};
    } catch (const OpenAccess_4::oaException &e) {
        *failure = Failure{Failure::Kit, QString::fromUtf8(e.getMsg().bytes()), 0};
    } catch (char c) {
        *failure = Failure{Failure::Character, QString(QLatin1Char(c)), c};
    } catch (const QString &text) {
        *failure = Failure{Failure::Other, text, 0};
    } catch (const std::exception &e) {
        *failure = Failure{Failure::Other, QString::fromUtf8(e.what()), 0};
    } catch (...) {
        *failure = Failure{Failure::Other, QStringLiteral("unknown failure"), 0};
    }
    return false;
}

// Prints "ERROR (<operation>): <message> \n" (or the character) whatever the trace switch says.
void printOperationFailure(const char *operation, const Failure &failure);
// Prints "OpenAccess Exception: %s\n" for the kit's failures, "oaTclException: %s\n" for its Tcl
// layer's; other failures in the "ERROR (<operation>)" form.
void printKitException(const char *operation, const Failure &failure);

// The usual operation: a failure is printed with the operation's name; false after a failure.
template <class Body>
bool runPrinted(const char *operation, Body &&body)
{
    Failure failure;
    if (runCaught(body, &failure))
        return true;
    printOperationFailure(operation, failure);
    return false;
}

// Releases, on every way out of an operation, the library access the operation asked for. Without
// it a failure (or a cell that was not there) would leave the access held for the rest of the
// session, and with write access no other session could change the library.
struct AccessRelease
{
    OpenAccess_4::oaLib *lib = nullptr;
    AccessRelease() = default;
    AccessRelease(const AccessRelease &) = delete;
    AccessRelease &operator=(const AccessRelease &) = delete;
    ~AccessRelease();
};

// Asks for the access a read of library needs (write access when the library is writable), if it
// holds none, for release to give back.
void takeReadAccess(OpenAccess_4::oaLib *library, AccessRelease &release);
// Gives that access back here on the normal way; the guard gives it back after a failure.
void giveBackAccess(OpenAccess_4::oaLib *library, AccessRelease &release);

// A failure is swallowed; false after it.
template <class Body>
bool runSilently(Body &&body)
{
    Failure failure;
    return runCaught(body, &failure);
}

// Closes a data side file on every way out: an open left behind by a failure would keep its unsaved
// changes, and a later save of the same data would write them.
struct DataClose
{
    OpenAccess_4::oaDMData *data = nullptr;
    DataClose() = default;
    DataClose(const DataClose &) = delete;
    DataClose &operator=(const DataClose &) = delete;
    ~DataClose()
    {
        if (data)
            runSilently([&] { data->close(); });
    }
};

} // namespace oalink
