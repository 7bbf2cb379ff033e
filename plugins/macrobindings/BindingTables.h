// The tables of the nine binding plug-ins, one per plug-in folder.
#pragma once

#include "frame/BindingTable.h"

const BindingTable &stdioBinding();
const BindingTable &mathBinding();
const BindingTable &timeBinding();
const BindingTable &ctypeBinding();
const BindingTable &cstringBinding();
const BindingTable &dummyBinding();
const BindingTable &stdlibBinding();
const BindingTable &errnoBinding();
const BindingTable &stdintBinding();
