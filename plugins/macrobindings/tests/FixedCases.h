// The calls whose inputs are missing or out of range (a missing pointer, text or stream, a count of 0
// or less, a missing argument): each must give its fixed result without calling the C library. One
// table, run through the loaded plug-ins and through the tables linked against counting C calls.
#pragma once

#include "MacroRegistryStandin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// Real blocks, a real stream and a tm for the arguments that are present.
struct FixedScratch
{
    FixedScratch();
    ~FixedScratch();
    unsigned char a[64] = {};
    unsigned char b[64] = {};
    std::tm tm{};
    FILE *stream = nullptr;
};

struct FixedCase
{
    std::string label;
    std::string function;
    std::vector<macrohost::MacroValue> args;
    macrohost::ReturnEvent expected;
};

std::vector<FixedCase> fixedCases(FixedScratch &s);

// The call ended with exactly the expected return operation and value, and without faults.
::testing::AssertionResult givesFixedResult(const FixedCase &c, const macrohost::CallResult &result);
