// sem-simulator: the simulated microscope as a program, for hand runs, demos and benchmarks.
#include "SimulatedMicroscope.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sem-simulator"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated microscope remote-control server on 127.0.0.1 (commands on PORT, image data on PORT + 1)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Command port (default 8300; 0: a free pair)."),
                                        QStringLiteral("PORT"), QStringLiteral("8300"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Run time limit in seconds (default 300)."),
                                           QStringLiteral("S"), QStringLiteral("300"));
    const QCommandLineOption faultsOption(
        QStringLiteral("faults"),
        QStringLiteral("Comma-separated faults to inject: ") + semsim::SimulatedMicroscope::faultNames().join(u", "),
        QStringLiteral("LIST"));
    const QCommandLineOption framesOption(QStringLiteral("frames"), QStringLiteral("Frames per scan (default 0: endless)."),
                                          QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption chunkOption(QStringLiteral("pixels-per-message"),
                                         QStringLiteral("Pixels per image message (default 16384)."), QStringLiteral("N"),
                                         QStringLiteral("16384"));
    const QCommandLineOption unthrottledOption(QStringLiteral("unthrottled"),
                                               QStringLiteral("Stream as fast as the client reads, not at the "
                                                              "dwell time."));
    const QCommandLineOption verboseOption(QStringList{QStringLiteral("v"), QStringLiteral("verbose")},
                                           QStringLiteral("Print every message received."));
    parser.addOptions({portOption, secondsOption, faultsOption, framesOption, chunkOption, unthrottledOption,
                       verboseOption});
    parser.process(app);

    semsim::SimulatedMicroscope microscope;
    semsim::SimulatedMicroscope::Faults faults;
    // An unset or empty --faults gives no faults. Names are trimmed, so "a, b" works, and the
    // first unknown name ends the program with exit code 2 before anything listens.
    for (const QString &name : parser.value(faultsOption).split(u',', Qt::SkipEmptyParts)) {
        const auto fault = semsim::SimulatedMicroscope::faultFromName(name.trimmed());
        if (!fault) {
            fprintf(stderr, "sem-simulator: unknown fault '%s'\n", qPrintable(name));
            return 2;
        }
        faults |= *fault;
    }
    microscope.setFaults(faults);
    // toInt gives 0 for text that is not a number, which for --frames means no frame limit.
    microscope.setFrameLimit(parser.value(framesOption).toInt());
    microscope.setPixelsPerMessage(parser.value(chunkOption).toInt());
    // Streaming is paced at the dwell time unless --unthrottled is given.
    microscope.setPaced(!parser.isSet(unthrottledOption));

    bool ok = false;
    const int port = parser.value(portOption).toInt(&ok);
    // The port may be at most 65534 because the data port is port + 1 and must still fit in 16
    // bits. When the number check fails, listen is never called, so the printed error text comes
    // from no listen attempt.
    if (!ok || port < 0 || port > 65534 || !microscope.listen(quint16(port))) {
        fprintf(stderr, "sem-simulator: cannot listen on port %s: %s\n", qPrintable(parser.value(portOption)),
                qPrintable(microscope.errorString()));
        return 1;
    }
    // The actual command port is printed, which is the chosen free port when --port is 0.
    printf("sem-simulator listening on 127.0.0.1:%d (data port %d)\n", microscope.commandPort(),
           microscope.commandPort() + 1);
    fflush(stdout);

    // With --verbose, every messageReceived signal prints the last entry of received().
    if (parser.isSet(verboseOption)) {
        QObject::connect(&microscope, &semsim::SimulatedMicroscope::messageReceived, [&microscope] {
            const semsim::ReceivedMessage &r = microscope.received().constLast();
            printf("received %s flag %d body %u bytes\n", r.message.name.constData(), r.message.flag,
                   r.message.bodyLength);
            fflush(stdout);
        });
    }
    // The run time is clamped to between 1 second and 24 hours; a non-numeric value counts as 0
    // and so becomes 1 second. The largest value, 86,400,000 ms, still fits in an int.
    const int seconds = qBound(1, parser.value(secondsOption).toInt(), 24 * 3600);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
