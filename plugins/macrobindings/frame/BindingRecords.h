// The records handed to the host with each registration: the host gives the record back as the first
// member of every call frame of that callee. Allocated once per registration, never freed.
#pragma once

#include <MacroRegistry.h>

#include <cstdint>

// A plug-in wrapper of a C function, stored without its signature; the trampoline that reads the
// record knows the signature and casts it back.
using BoundFunction = void (*)();

// One registered free function or method.
struct BindingRecord
{
    MacroRegistry *registry;
    BoundFunction function;
    std::int32_t classId; // 0 for a free function
};

// One registered constructor or field accessor.
struct FieldBindingRecord
{
    MacroRegistry *registry;
    std::int32_t offset; // byte offset of the field in the object; 0 for a constructor
    std::int32_t classId;
};
