// Benchmark (run on demand): image ingest of the client from the simulator program over loopback, unthrottled,
// and the same message stream parsed from memory. Prints MB/s and CPU time per frame.
//   semviewIngestBench [FRAMES [SIZE [PIXELS_PER_MESSAGE]]]     (defaults 40, 1024, 65536)
#include "ScanImage.h"
#include "SemFields.h"
#include "SemInput.h"
#include "tescan.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>

namespace {

// Returns the CPU time of the whole process in seconds, summed over all its threads, from
// clock_gettime with CLOCK_PROCESS_CPUTIME_ID.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives whole megabytes.
long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// bytes is one per pixel, so MB/s is pixel throughput and ns per pixel is CPU time divided by
// pixels. For example, 40 frames of 1024 x 1024 make 41,943,040 bytes.
void report(const char *what, double bytes, int frames, double wall, double cpu)
{
    printf("%-28s %8.1f MB/s  %7.2f ms CPU per frame  %5.2f ns CPU per pixel  (%d frames, %.3f s wall)\n", what,
           bytes / wall / 1e6, cpu / frames * 1e3, cpu / bytes * 1e9, frames, wall);
}

// The stream the simulator writes, built in memory: frames × messages of `perMessage` pixels.
QByteArray imageStream(int size, int perMessage)
{
    // Each message is a 32-byte header that starts with "ScData" and carries 20 + count at offset
    // 16, then 20 field bytes with the first pixel index at offset 8, then count pixels that all
    // hold the low byte of that index. For 1024 x 1024 at 65536 per message this makes 16
    // messages.
    QByteArray stream;
    const qsizetype total = qsizetype(size) * size;
    for (qsizetype at = 0; at < total; at += perMessage) {
        // The last message is shorter when size × size is not a multiple of perMessage.
        const quint32 count = quint32(qMin<qsizetype>(perMessage, total - at));
        QByteArray header(32, '\0');
        memcpy(header.data(), "ScData", 6);
        qToLittleEndian(quint32(20 + count), header.data() + 16);
        QByteArray fields(20, '\0');
        qToLittleEndian(quint32(at), fields.data() + 8);
        stream += header + fields + QByteArray(count, char(at & 0xff));
    }
    return stream;
}

void parseFromMemory(int frames, int size, int perMessage)
{
    // One frame's stream is built once before timing starts and is replayed for every frame, so
    // building it is not measured.
    const QByteArray frame = imageStream(size, perMessage);
    sem::SemInput input(sem::MaxImageBody);
    sem::ScanImage scan(size);
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // Reads of 64 KiB, as a socket would hand them over.
    constexpr qsizetype Read = 64 * 1024;
    for (int f = 0; f < frames; ++f) {
        // Feeds the frame in slices of at most 64 KiB. After each append, messages are taken until
        // take stops returning Ready, and compact runs before the next append.
        for (qsizetype at = 0; at < frame.size(); at += Read) {
            input.append(QByteArrayView(frame).sliced(at, qMin(Read, frame.size() - at)));
            sem::MessageView m;
            while (input.take(m) == sem::SemInput::Status::Ready) {
                const auto chunk = sem::decodeImageChunk(m.body);
                scan.write(chunk->firstPixel, reinterpret_cast<const uchar *>(chunk->pixels.data()),
                           chunk->pixels.size());
            }
            input.compact();
        }
    }
    // The byte count is frames × size × size, the pixels alone, so headers and fields do not count
    // toward MB/s.
    report("parse from memory", double(frames) * size * size, frames, wall.nsecsElapsed() * 1e-9,
           cpuSeconds() - cpu0);
}

int ingestFromSimulator(int frames, int size, int perMessage)
{
    // Port 0 leaves the port choice to the simulator, and its first output line is then read to
    // learn the port.
    QProcess simulator;
    simulator.start(QStringLiteral(SEM_SIMULATOR_BIN),
                    {"--port", "0", "--unthrottled", "--frames", QString::number(frames), "--pixels-per-message",
                     QString::number(perMessage), "--seconds", "120"});
    if (!simulator.waitForStarted(5000) || !simulator.waitForReadyRead(5000)) {
        fprintf(stderr, "cannot start %s\n", SEM_SIMULATOR_BIN);
        return 1;
    }
    const QByteArray line = simulator.readLine();
    const int portAt = line.indexOf("127.0.0.1:");
    const int port = portAt < 0 ? 0 : line.mid(portAt + 10).split(' ').first().toInt();
    if (port <= 0) {
        fprintf(stderr, "simulator said: %s\n", line.constData());
        return 1;
    }

    tescan client(0, 100, size);
    client.setScanning(true);
    // The run is complete once frames × size × size image bytes have arrived.
    const quint64 goal = quint64(frames) * quint64(size) * quint64(size);
    QEventLoop loop;
    QElapsedTimer wall;
    double cpu0 = 0;
    // Wall and CPU timing start only at the "connected" status, so process start and connection
    // setup are left out.
    QObject::connect(&client, &tescan::setStatus, [&](const QString &status) {
        if (status == QLatin1String("connected")) {
            wall.start();
            cpu0 = cpuSeconds();
        }
    });
    QObject::connect(&client, &tescan::imageChanged, [&] {
        if (client.imageBytesReceived() >= goal)
            loop.quit();
    });
    // After 60 seconds the loop quits anyway, and the byte check below then reports the shortfall.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    client.connectToHost(QStringLiteral("127.0.0.1"), port);
    loop.exec();
    const double seconds = wall.nsecsElapsed() * 1e-9;
    const double cpu = cpuSeconds() - cpu0;
    const quint64 got = client.imageBytesReceived();
    // The simulator is killed whether or not the goal was reached, so it does not outlive the
    // benchmark.
    simulator.kill();
    simulator.waitForFinished(2000);
    if (got < goal) {
        fprintf(stderr, "only %llu of %llu image bytes arrived\n", (unsigned long long)got, (unsigned long long)goal);
        return 1;
    }
    report("ingest from simulator", double(got), frames, seconds, cpu);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Frames and pixels per message are at least 1, and size is clamped to 1..MaxImageSize. A
    // non-numeric argument reads as 0 and is raised to 1.
    const int frames = args.size() > 1 ? qMax(1, args[1].toInt()) : 40;
    const int size = args.size() > 2 ? qBound(1, args[2].toInt(), sem::MaxImageSize) : 1024;
    const int perMessage = args.size() > 3 ? qMax(1, args[3].toInt()) : 65536;
    printf("%d frames of %d x %d pixels, %d pixels per message\n", frames, size, size, perMessage);
    parseFromMemory(frames, size, perMessage);
    // The in-memory parse runs first, and the exit status comes only from the loopback run.
    const int status = ingestFromSimulator(frames, size, perMessage);
    printf("peak resident memory %ld MB\n", peakMegabytes());
    return status;
}
