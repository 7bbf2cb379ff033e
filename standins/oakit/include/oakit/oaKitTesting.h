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
}
