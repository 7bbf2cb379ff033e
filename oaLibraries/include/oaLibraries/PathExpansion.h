// Expansion of environment references and of library paths as users and lib.defs files write them.
#pragma once

#include <QString>

// Replaces "$NAME" and "${NAME}" by the environment variable's value. An unset variable stays as
// written, except DAV_KIT_DIR (any case), which falls back to the home directory + "/Plandrel".
// A value is never expanded again; "${" without "}" ends the expansion.
QString expandEnvironment(const QString &text);

// Turns a path as written into an absolute cleaned path: trims, drops one pair of enclosing quotes,
// replaces $HOME / ${HOME} (any case) by the home directory, expands the environment, and makes a
// relative result absolute against baseDirectory (itself taken against the current directory).
// An empty text gives an empty result.
QString expandLibraryPath(const QString &text, const QString &baseDirectory);
