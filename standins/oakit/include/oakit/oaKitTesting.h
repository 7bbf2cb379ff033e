// Test hooks of the kit. A client that links the kit answers these by name too, so a test can reach
// the kit copy inside a loaded plug-in file with dlsym.
#pragma once

#define OAKIT_EXPORT __attribute__((visibility("default")))

extern "C" {
// Makes the nth kit call from now (1 = the next) throw with message. kind 0 throws oaException,
// 1 oaLangException. nth 0 disarms.
OAKIT_EXPORT void oaKitArmFault(long nth, const char *message, int kind);
// Kit calls made since the process (or plug-in file) started.
OAKIT_EXPORT long oaKitCallCount();
// 1 while an armed fault has not fired yet.
OAKIT_EXPORT int oaKitFaultPending();

// A test's own parameterised-cell evaluator, installed in the kit's evaluator registry under a name
// (a null evaluator removes it): for each sub-master the kit builds, it gets the parameters as
// "name=value" lines (the value as oaParam::valueText gives it) and draws the sub-master with
// addRect; a non-zero result fails the evaluation (the sub-master open throws).
typedef void (*oaKitAddRect)(void *subMaster, unsigned layer, unsigned purpose, int left, int bottom, int right,
                             int top);
typedef int (*oaKitEvaluator)(void *subMaster, const char *params, oaKitAddRect addRect);
OAKIT_EXPORT void oaKitRegisterEvaluator(const char *evaluatorName, oaKitEvaluator evaluator);

// Adds one object to lib/cell/view through the kit's create functions, as a program using the kit
// does: the design is opened for appending and stays open, so every later open of it in this kit
// (a client's own) gets this same design. type is the object's kit code:
//  17 a path segment from (x, y) to (x + size, y), size / 10 wide, on the net named object if any,
//     with the begin and end style codes text gives ("1 2"; none 0);
//  22 a property display of a string property of the terminal, net or instance named object (the
//     design when empty): text "name=value" makes one, a bare name is a property the object has;
//  23 an attribute display of the name of the net named object when text is "net", else of the
//     terminal named object (each made, on a net of that name, when the design has none);
//  24 a text override of the first text display of the master of the instance named object (the
//     first instance when empty); 25 a property display of a property of that instance (text as
//     for 22); 26 an attribute display of that instance's master (its cell name);
//  47 an instance named object of the cell named text, of the design's library and view.
// Objects stand at (x, y); displays are size high. Null when added, else the kit's message (valid
// until the next call).
OAKIT_EXPORT const char *oaKitAddFigure(const char *lib, const char *cell, const char *view, int type,
                                        const char *object, const char *text, unsigned layer, unsigned purpose,
                                        int x, int y, int size);
}
