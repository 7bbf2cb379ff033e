// cbstdio: the C library's stream functions. Streams travel as plain pointers; no standard stream is
// bound. A missing stream or text gives a fixed result without a C call.
#include "BindingTables.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int defaultLineSize = 256;
constexpr int maxLineSize = 1 << 20;

FILE *fopenWrap(const char *path, const char *mode)
{
    return path && mode ? clib::fopen(path, mode) : nullptr;
}

int fcloseWrap(FILE *stream) { return stream ? clib::fclose(stream) : -1; }

int fputsWrap(const char *text, FILE *stream) { return stream ? clib::fputs(text ? text : "", stream) : -1; }

// The text lives in the calling thread's line buffer until that thread's next fgets; the buffer
// keeps its size and is released when the thread ends.
const char *fgetsWrap(FILE *stream, int size)
{
    thread_local std::vector<char> line;
    const int n = stream ? std::min(size >= 2 ? size : defaultLineSize, maxLineSize) : 1;
    if (line.size() < static_cast<std::size_t>(n))
        line.resize(n);
    if (!stream || !clib::fgets(line.data(), n, stream))
        line[0] = '\0';
    return line.data();
}

int freadWrap(void *buffer, int size, int count, FILE *stream)
{
    if (!buffer || !stream || size <= 0 || count <= 0)
        return 0;
    return static_cast<int>(clib::fread(buffer, size, count, stream));
}

int fwriteWrap(const void *data, int size, int count, FILE *stream)
{
    if (!data || !stream || size <= 0 || count <= 0)
        return 0;
    return static_cast<int>(clib::fwrite(data, size, count, stream));
}

int fgetcWrap(FILE *stream) { return stream ? clib::fgetc(stream) : -1; }
int fputcWrap(int c, FILE *stream) { return stream ? clib::fputc(c, stream) : -1; }
int feofWrap(FILE *stream) { return stream ? clib::feof(stream) : 1; }
int ferrorWrap(FILE *stream) { return stream ? clib::ferror(stream) : 1; }
// Never fflush(NULL): that would flush every stream of the process.
int fflushWrap(FILE *stream) { return stream ? clib::fflush(stream) : -1; }

void rewindWrap(FILE *stream)
{
    if (stream)
        clib::rewind(stream);
}

static_assert(sizeof(long) == sizeof(std::int64_t), "offsets reach the C library whole");

int fseekWrap(FILE *stream, std::int64_t offset, int origin)
{
    return stream ? clib::fseek(stream, static_cast<long>(offset), origin) : -1;
}

std::int64_t ftellWrap(FILE *stream) { return stream ? clib::ftell(stream) : -1; }

int putsWrap(const char *text) { return clib::puts(text ? text : ""); }

} // namespace

const BindingTable &stdioBinding()
{
    static const BindingTable table{
        {"stdio.h", "cstdio"},
        {
            macro("FILE", "void"),
            constantMacro("EOF", EOF),
            macro("NULL", "0"),
            constantMacro("SEEK_SET", SEEK_SET),
            constantMacro("SEEK_CUR", SEEK_CUR),
            constantMacro("SEEK_END", SEEK_END),
            function<fopenWrap>("fopen"),
            function<fcloseWrap>("fclose"),
            function<fputsWrap>("fputs"),
            function<fgetsWrap>("fgets"),
            function<freadWrap>("fread"),
            function<fwriteWrap>("fwrite"),
            function<fgetcWrap>("fgetc"),
            function<fputcWrap>("fputc"),
            function<feofWrap>("feof"),
            function<ferrorWrap>("ferror"),
            function<fflushWrap>("fflush"),
            function<rewindWrap>("rewind"),
            function<fseekWrap>("fseek"),
            function<ftellWrap>("ftell"),
            function<putsWrap>("puts"),
        }};
    return table;
}
