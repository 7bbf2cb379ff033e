// cbtime: clock, calendar time and broken-down time, with the class tm (the C library's own struct
// tm). localtime and gmtime fill a tm the macro passes in; strftime and asctime give texts from a
// per-thread buffer, so no call hands out the C library's static storage.
#include "BindingTables.h"

#include <cstddef>
#include <ctime>

template <>
struct IsMacroClass<std::tm> : std::true_type
{
};

namespace {

static_assert(sizeof(std::time_t) == sizeof(std::int64_t), "calendar times stay 64-bit");

constexpr std::size_t timeTextSize = 256;

// Shared by strftime and asctime: a text stays valid until the thread's next call of either.
char *timeText()
{
    thread_local char text[timeTextSize];
    return text;
}

std::int64_t timeWrap() { return std::time(nullptr); }

double difftimeWrap(std::int64_t end, std::int64_t start)
{
    return std::difftime(static_cast<std::time_t>(end), static_cast<std::time_t>(start));
}

std::int64_t clockWrap() { return std::clock(); }

int localtimeWrap(std::int64_t time, std::tm *tm)
{
    const std::time_t t = time;
    return tm && clib::localtime_r(&t, tm) ? 0 : -1;
}

int gmtimeWrap(std::int64_t time, std::tm *tm)
{
    const std::time_t t = time;
    return tm && clib::gmtime_r(&t, tm) ? 0 : -1;
}

std::int64_t mktimeWrap(std::tm *tm) { return tm ? clib::mktime(tm) : -1; }

const char *strftimeWrap(const char *format, std::tm *tm)
{
    char *text = timeText();
    // strftime leaves the buffer's contents open when the text does not fit: then it is empty.
    if (!format || !tm || clib::strftime(text, timeTextSize, format, tm) == 0)
        text[0] = '\0';
    return text;
}

// The reentrant asctime writes at most 26 bytes into the buffer and fails on a year it cannot print.
const char *asctimeWrap(std::tm *tm)
{
    char *text = timeText();
    if (!tm || !clib::asctime_r(tm, text))
        text[0] = '\0';
    return text;
}

} // namespace

const BindingTable &timeBinding()
{
    static const BindingTable table{
        {"time.h", "ctime"},
        {
            constantMacro("CLOCKS_PER_SEC", CLOCKS_PER_SEC),
            // The macro interpreter's 64-bit integer: time values do not fit 32 bits after 2038.
            macro("time_t", "long long"),
            boundClass<std::tm>("tm"),
            constructor<std::tm>(),
            PLANDREL_INT_FIELD(std::tm, tm_sec),
            PLANDREL_INT_FIELD(std::tm, tm_min),
            PLANDREL_INT_FIELD(std::tm, tm_hour),
            PLANDREL_INT_FIELD(std::tm, tm_mday),
            PLANDREL_INT_FIELD(std::tm, tm_mon),
            PLANDREL_INT_FIELD(std::tm, tm_year),
            PLANDREL_INT_FIELD(std::tm, tm_wday),
            PLANDREL_INT_FIELD(std::tm, tm_yday),
            PLANDREL_INT_FIELD(std::tm, tm_isdst),
            function<timeWrap>("time"),
            function<difftimeWrap>("difftime"),
            function<clockWrap>("clock"),
            function<localtimeWrap>("localtime"),
            function<gmtimeWrap>("gmtime"),
            function<mktimeWrap>("mktime"),
            function<strftimeWrap>("strftime"),
            function<asctimeWrap>("asctime"),
        }};
    return table;
}
