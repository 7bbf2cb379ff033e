// Times the shape step on synthetic layouts of n and 2n rows (rectangles, polygons, paths, texts).
// Usage: diZedeShapesBench [n = 500000] [rounds = 3]. Exit status 1 when 2n rows take over 2.2x the
// processor time of n rows (the best of the rounds each).
// Every decode runs in a fresh process of its own, as a host opening a cell does: a decode timed
// after others in one process reuses memory they faulted in and freed, which favours whichever
// size fits into it and makes the ratio a measure of the heap, not of the decoder.
// Each child first readies as much memory as its decode will take (touches it with large pages and
// gives it back): on a virtual machine that hands the guest's free memory back to its host, a page
// first touched after that costs ten to twenty times one the guest freed a moment ago, and only the
// first hundred megabytes or so are of the cheap kind. Unreadied, the share of cheap pages falls as
// the size grows, and the ratio measures the host rather than the decoder.
// The two sizes take turns round by round. Each process also times the machine's own floors at its
// size (a pass over the image's bytes, filling as many plain records): where their ratio is above 2
// too, the memory of the machine is not linear at that size either.
// diZedeShapesBench --peak n: one decode of n rows and what the resident set grows by while it runs.
#include "ShapeImageBuilder.h"

#include <diZedeLib/LargePages.h>
#include <diZedeLib/shapes/ShapeDecode.h>

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace oa;
using namespace oa::testing;

namespace {

ShapeImage layout(int n)
{
    QList<RowSpec> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const qint32 x = (i % 1000) * 100, y = (i / 1000) * 100;
        RowSpec r;
        r.box = {x, y, x + 50, y + 50};
        switch (i % 4) {
        case 1: r.kind = 7; r.points = {{x, y}, {x, y + 50}, {x + 50, y + 50}, {x + 50, y}}; break;
        case 2: r.kind = 5; r.points = {{x, y + 25}, {x + 50, y + 25}}; break;
        case 3: r.kind = 9; r.text = QStringLiteral("t%1").arg(i); r.origin = {x, y}; r.height = 10; break;
        default: break;
        }
        rows.append(r);
    }
    return buildShapeImage({{1, -1}}, rows);
}

// What one run cost this thread: wall seconds, processor seconds in our code (user) and in the
// kernel on our behalf (system: mostly the first touch of new pages, whose price depends on the
// machine and its load more than on us), and the pages touched first.
struct Cost {
    double wall = 1e30, user = 0, system = 0;
    long faults = 0;
    double cpu() const { return user + system; }
};

struct ThreadUsage {
    double user, system;
    long faults;
};

ThreadUsage threadUsage()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(u.ru_utime), seconds(u.ru_stime), u.ru_minflt};
}

// What one decode of a fresh process measured, sent back to the parent through a pipe.
struct Sample {
    Cost cold;       // the decode's first run: every page of its output new to the process
    Cost warm;       // a second run on the memory the first one freed
    qint64 shapes = 0;
    long peakMb = -1; // what the resident set grew by during the first run
    // What the machine alone costs at this size, in the same process: one pass over the image's
    // bytes, and filling as many plain records as the decode gave on new pages.
    double bytePass = 1e30, recordsAlone = 1e30;
    double newMemory = 1e30; // first touch of as much memory as the decode takes, before it was readied
    bool ok = false;
};

Sample decodeOnce(const ShapeImage &img);
void measureFloors(const ShapeImage &img, Sample &s);

// Gives the memory that building the image used and freed back to the system, as a host that has
// just read a file has none to spare: a decode that reused it would skip the first touch of as
// many pages as the builder happened to free, a share that differs from one size to the next.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Touches about as much memory as a decode of img grows by, with large pages, and returns it to the
// system: the decode's first touches then find memory the machine has ready, at every size alike.
// What the touch cost is the machine's own price of that much new memory, unreadied.
double readyMemoryFor(const ShapeImage &img)
{
    const size_t bytes = size_t(img.image.size()) * 3 / 2; // the decode grows by 1.25 times its image
    void *m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        return 0;
    adviseLargePages(m, qint64(bytes)); // as the decode's own lists are
    const ThreadUsage u0 = threadUsage();
    std::memset(m, 1, bytes);
    const ThreadUsage u1 = threadUsage();
    munmap(m, bytes);
    return (u1.user - u0.user) + (u1.system - u0.system);
}

// One decode of a layout of rows in a child process of its own: the child builds the image,
// decodes it and reports. Absent when the child failed.
std::optional<Sample> sampleInFreshProcess(int rows)
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(fds[0]);
        const ShapeImage img = layout(rows);
        releaseFreedMemory();
        const double newMemory = readyMemoryFor(img);
        Sample s = decodeOnce(img);
        s.newMemory = newMemory;
        measureFloors(img, s);
        const bool sent = write(fds[1], &s, sizeof s) == ssize_t(sizeof s);
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    Sample s;
    const bool got = read(fds[0], &s, sizeof s) == ssize_t(sizeof s);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !s.ok)
        return std::nullopt;
    return s;
}

// Keeps the better of each figure of two samples of one size.
void keepBest(std::optional<Sample> &best, const Sample &s)
{
    if (!best) {
        best = s;
        return;
    }
    if (s.cold.cpu() < best->cold.cpu())
        best->cold = s.cold;
    if (s.warm.cpu() < best->warm.cpu())
        best->warm = s.warm;
    best->peakMb = std::min(best->peakMb, s.peakMb);
    best->bytePass = std::min(best->bytePass, s.bytePass);
    best->recordsAlone = std::min(best->recordsAlone, s.recordsAlone);
    best->newMemory = std::min(best->newMemory, s.newMemory);
}

// What merely holding n records costs: the decode cannot do better than filling its output.
double outputFloor(qint64 n)
{
    const ThreadUsage u0 = threadUsage();
    QList<ShapeRecord> out;
    out.reserve(n);
    for (qint64 k = 0; k < n; ++k) {
        ShapeRecord r;
        r.row = qint32(k);
        out.append(std::move(r));
    }
    const ThreadUsage u1 = threadUsage();
    return (u1.user - u0.user) + (u1.system - u0.system);
}

// One read of every byte of the image.
double bytePass(const ShapeImage &img)
{
    const ThreadUsage u0 = threadUsage();
    quint64 sum = 0;
    for (char c : img.image)
        sum += quint8(c);
    const ThreadUsage u1 = threadUsage();
    // Used, so that the pass is not left out.
    if (sum == 42)
        std::printf(" ");
    return (u1.user - u0.user) + (u1.system - u0.system);
}

// A field of /proc/self/status in MB ("VmRSS", "VmHWM"); -1 where there is none.
long statusMegabytes(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field) && line.size() > qsizetype(std::strlen(field)) && line[std::strlen(field)] == ':')
            return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return -1;
}

// Starts a new peak of the resident set (Linux); false where that is not possible.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

Cost timedDecode(const ShapeImage &img, qint64 &shapes)
{
    QElapsedTimer t;
    t.start();
    const ThreadUsage u0 = threadUsage();
    ShapeDecodeResult r;
    decodeShapes(img.image, false, img.map, img.toc, img.strings, r);
    shapes = r.shapes.size();
    const ThreadUsage u1 = threadUsage();
    return {t.nsecsElapsed() / 1e9, u1.user - u0.user, u1.system - u0.system, u1.faults - u0.faults};
}

void measureFloors(const ShapeImage &img, Sample &s)
{
    s.bytePass = bytePass(img);
    releaseFreedMemory(); // the records go on new pages, as the decode's output did
    s.recordsAlone = outputFloor(s.shapes);
}

Sample decodeOnce(const ShapeImage &img)
{
    Sample s;
    const long before = statusMegabytes("VmRSS");
    const bool peakKnown = resetPeak();
    s.cold = timedDecode(img, s.shapes);
    s.peakMb = peakKnown ? statusMegabytes("VmHWM") - before : -1;
    s.warm = timedDecode(img, s.shapes);
    s.ok = true;
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        const int rows = std::max(1, std::atoi(argv[2]));
        const ShapeImage img = layout(rows);
        releaseFreedMemory();
        const Sample s = decodeOnce(img);
        std::printf("%d rows (%lld shapes, image %.1f MB): decode peak +%ld MB\n", rows, (long long)s.shapes,
                    img.image.size() / 1e6, s.peakMb);
        return 0;
    }
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // The two sizes take turns, so that a machine whose speed drifts over a minute or two drifts
    // for both alike.
    std::optional<Sample> a, b;
    for (int i = 0; i < rounds; ++i) {
        const std::optional<Sample> sa = sampleInFreshProcess(n), sb = sampleInFreshProcess(2 * n);
        if (!sa || !sb) {
            std::fprintf(stderr, "a decode process failed\n");
            return 2;
        }
        keepBest(a, *sa);
        keepBest(b, *sb);
    }
    const auto line = [](int rows, const char *what, const Cost &c, qint64 shapes) {
        std::printf("%d rows %s: %.3f s cpu (user %.3f, system %.3f), %.3f s wall, %ld page faults (%lld shapes)\n",
                    rows, what, c.cpu(), c.user, c.system, c.wall, c.faults, (long long)shapes);
    };
    line(n, "cold", a->cold, a->shapes);
    line(2 * n, "cold", b->cold, b->shapes);
    line(n, "warm", a->warm, a->shapes);
    line(2 * n, "warm", b->warm, b->shapes);
    const double ratio = b->cold.cpu() / a->cold.cpu();
    std::printf("ratio %.2f cpu (user %.2f, system %.2f), %.2f wall; warm %.2f cpu\n", ratio,
                b->cold.user / a->cold.user, b->cold.system / std::max(a->cold.system, 1e-3), b->cold.wall / a->cold.wall,
                b->warm.cpu() / a->warm.cpu());
    // A ratio above 2 in the machine's own floors is the memory of this machine, not the decoder.
    std::printf("floors at %d / %d rows: byte pass %.4f / %.4f s (ratio %.2f), %lld / %lld plain records alone "
                "%.3f / %.3f s (ratio %.2f)\n",
                n, 2 * n, a->bytePass, b->bytePass, b->bytePass / a->bytePass, (long long)a->shapes,
                (long long)b->shapes, a->recordsAlone, b->recordsAlone, b->recordsAlone / a->recordsAlone);
    std::printf("new memory of the decode's size, unreadied: %.3f / %.3f s (ratio %.2f)\n", a->newMemory,
                b->newMemory, b->newMemory / std::max(a->newMemory, 1e-3));
    std::printf("per 1M shapes %.3f s cpu; decode/byte pass %.1f; decode peak +%ld MB\n",
                b->cold.cpu() * 1e6 / double(std::max<qint64>(b->shapes, 1)), b->cold.cpu() / b->bytePass, b->peakMb);
    return ratio <= 2.2 ? 0 : 1;
}
