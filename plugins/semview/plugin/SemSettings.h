// The plug-in's keys in the host's settings store ("tescan/..."), read at the first activation and
// written when the plug-in object goes.
#pragma once

#include "AlignmentMap.h"

#include <QtCore/QString>

namespace semview {

struct SemSettings
{
    int detector = 0;
    int dwellTime = 500; // nanoseconds per pixel
    int imageSize = 512; // pixels per side
    int display = 2;
    AlignmentMap alignMap;
    int port = 8300;
    QString host = QStringLiteral("127.0.0.1");
};

// Reads every key through QSettings() (the host's organisation and application); a missing key gives its
// default, a value that is not a number reads as 0.
SemSettings readSemSettings();
// Writes every key, in the order image size, port, host, detector, dwell time, display, alignment map.
void writeSemSettings(const SemSettings &settings);

struct ScanChoice
{
    int imageSize;
    int dwellTime;
};
// The scan the client starts with: a size outside 1..8192 or a dwell time of 0 or less is no scan the
// microscope can make and falls back to its default; a frame longer than 3 seconds falls back to 512
// pixels at 500 ns.
ScanChoice usableScan(int imageSize, int dwellTime);

} // namespace semview
