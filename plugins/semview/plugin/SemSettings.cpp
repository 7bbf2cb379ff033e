// Settings keys, defaults and the scan limits.
#include "SemSettings.h"

#include "ScanImage.h"

#include <QtCore/QSettings>

namespace semview {

namespace {

const QString KeyDetector = QStringLiteral("tescan/detector");
const QString KeyDwellTime = QStringLiteral("tescan/dwelltime");
const QString KeyImageSize = QStringLiteral("tescan/imageSize");
const QString KeyDisplay = QStringLiteral("tescan/display");
const QString KeyAlignMap = QStringLiteral("tescan/alignMap");
const QString KeyPort = QStringLiteral("tescan/port");
const QString KeyHost = QStringLiteral("tescan/host");

// Matches the struct's dwell-time default, and usableScan falls back to it.
constexpr int DefaultDwellTime = 500;
constexpr double LongestFrameSeconds = 3.0;

} // namespace

SemSettings readSemSettings()
{
    // A default-constructed SemSettings supplies the value for each missing key, so the fallbacks
    // are kept only in the struct.
    const SemSettings defaults;
    QSettings store;
    SemSettings s;
    s.detector = store.value(KeyDetector, defaults.detector).toInt();
    s.dwellTime = store.value(KeyDwellTime, defaults.dwellTime).toInt();
    s.imageSize = store.value(KeyImageSize, defaults.imageSize).toInt();
    s.display = store.value(KeyDisplay, defaults.display).toInt();
    // The alignment map has no default: a missing key gives an empty list and so an empty map.
    s.alignMap = decodeAlignmentMap(store.value(KeyAlignMap).toStringList());
    s.port = store.value(KeyPort, defaults.port).toInt();
    s.host = store.value(KeyHost, defaults.host).toString();
    return s;
}

void writeSemSettings(const SemSettings &s)
{
    QSettings store;
    store.setValue(KeyImageSize, s.imageSize);
    store.setValue(KeyPort, s.port);
    store.setValue(KeyHost, s.host);
    store.setValue(KeyDetector, s.detector);
    store.setValue(KeyDwellTime, s.dwellTime);
    store.setValue(KeyDisplay, s.display);
    store.setValue(KeyAlignMap, encodeAlignmentMap(s.alignMap));
}

ScanChoice usableScan(int imageSize, int dwellTime)
{
    ScanChoice scan{imageSize, dwellTime};
    if (!sem::ScanImage::validSize(scan.imageSize))
        scan.imageSize = sem::ScanImage::DefaultSize;
    if (scan.dwellTime <= 0)
        scan.dwellTime = DefaultDwellTime;
    // Worked in double because 8192 × 8192 × 500 does not fit an int. That case gives about 33.6 s
    // and falls back; 2048 pixels at 500 ns give about 2.1 s and are kept.
    const double frameSeconds = double(scan.imageSize) * double(scan.imageSize) * double(scan.dwellTime) / 1e9;
    if (frameSeconds > LongestFrameSeconds)
        scan = {sem::ScanImage::DefaultSize, DefaultDwellTime};
    return scan;
}

} // namespace semview
