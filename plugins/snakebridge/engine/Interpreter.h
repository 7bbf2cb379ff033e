// Start of the embedded interpreter (once per process) and the per-run site-directory hook.
#pragma once

namespace sb {

// Makes sure the interpreter runs. The first call prepares the environment and starts it under a
// process-wide mutex; the calling thread leaves it with the interpreter lock released. Throws
// std::runtime_error when the start fails (the next call tries again).
void ensureInterpreter();

// Puts the directory named by LAYOUT_PYTHON_SITE_PACKAGES (and what its path files add) right after the
// leading empty entry of sys.path. Python errors are swallowed.
void applySitePackagesHook();

} // namespace sb
