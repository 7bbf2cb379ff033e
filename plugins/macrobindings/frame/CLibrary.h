// The C library functions that the wrappers call where a missing input must lead to no call at all.
// Plug-ins link the plain forwarders (CLibrary.cpp); the tests link counting ones in their place,
// which proves that a fixed result is given without touching the C library.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>

// X(result, name, parameters, arguments)
#define PLANDREL_CLIB_CALLS(X)                                                                       \
    X(FILE *, fopen, (const char *path, const char *mode), (path, mode))                             \
    X(int, fclose, (FILE * stream), (stream))                                                        \
    X(int, fputs, (const char *text, FILE *stream), (text, stream))                                  \
    X(char *, fgets, (char *buffer, int size, FILE *stream), (buffer, size, stream))                 \
    X(std::size_t, fread, (void *buffer, std::size_t size, std::size_t count, FILE *stream),          \
      (buffer, size, count, stream))                                                                 \
    X(std::size_t, fwrite, (const void *data, std::size_t size, std::size_t count, FILE *stream),     \
      (data, size, count, stream))                                                                   \
    X(int, fgetc, (FILE * stream), (stream))                                                         \
    X(int, fputc, (int c, FILE *stream), (c, stream))                                                \
    X(int, feof, (FILE * stream), (stream))                                                          \
    X(int, ferror, (FILE * stream), (stream))                                                        \
    X(int, fflush, (FILE * stream), (stream))                                                        \
    X(void, rewind, (FILE * stream), (stream))                                                       \
    X(int, fseek, (FILE * stream, long offset, int origin), (stream, offset, origin))                \
    X(long, ftell, (FILE * stream), (stream))                                                        \
    X(int, puts, (const char *text), (text))                                                         \
    X(std::tm *, localtime_r, (const std::time_t *time, std::tm *out), (time, out))                  \
    X(std::tm *, gmtime_r, (const std::time_t *time, std::tm *out), (time, out))                     \
    X(std::time_t, mktime, (std::tm * tm), (tm))                                                     \
    X(std::size_t, strftime, (char *out, std::size_t size, const char *format, const std::tm *tm),   \
      (out, size, format, tm))                                                                       \
    X(char *, asctime_r, (const std::tm *tm, char *out), (tm, out))                                  \
    X(void *, memcpy, (void *to, const void *from, std::size_t count), (to, from, count))            \
    X(void *, memmove, (void *to, const void *from, std::size_t count), (to, from, count))           \
    X(void *, memset, (void *to, int value, std::size_t count), (to, value, count))                  \
    X(int, memcmp, (const void *a, const void *b, std::size_t count), (a, b, count))                 \
    X(int, atoi, (const char *text), (text))                                                         \
    X(double, atof, (const char *text), (text))                                                      \
    X(long long, strtoll, (const char *text, char **end, int base), (text, end, base))               \
    X(void *, calloc, (std::size_t count, std::size_t size), (count, size))                          \
    X(void, free, (void *block), (block))

namespace clib {
// Each entry X(result, name, parameters, arguments) becomes a declaration of the same name in
// clib, so X(int, fclose, (FILE * stream), (stream)) declares int clib::fclose(FILE * stream). The
// definitions are written as clib::name, which compiles only because this declaration already
// exists. They come from CLibrary.cpp or from the tests' counting file, never both: both expand
// the same list, and two definitions of one function fail to link. Adding a call therefore means
// one new entry here and nothing else.
#define PLANDREL_CLIB_DECLARE(result, name, parameters, arguments) result name parameters;
// Because these names equal the C library's, code inside clib that calls fclose unqualified
// reaches clib::fclose, so both definition files call ::name to reach the global function. The
// arguments column is pasted verbatim after ::name, so it must list the parameter names in the
// same order. Every name, including localtime_r, gmtime_r and asctime_r, must exist at global
// scope on the platform or the forwarders do not compile.
PLANDREL_CLIB_CALLS(PLANDREL_CLIB_DECLARE)
#undef PLANDREL_CLIB_DECLARE
} // namespace clib
