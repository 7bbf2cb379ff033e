// What each binding plug-in must register, written out independently of the plug-ins' own tables:
// one line per registration in the form of Registration::describe(), with the texts of C library
// constants taken from this platform's headers.
#pragma once

#include <string>
#include <vector>

struct ExpectedBinding
{
    std::string plugin;                 // e.g. "cbstdio"
    std::vector<std::string> headers;
    std::vector<std::string> registrations;
};

const std::vector<ExpectedBinding> &expectedBindings();
const ExpectedBinding &expectedBinding(const std::string &plugin);
