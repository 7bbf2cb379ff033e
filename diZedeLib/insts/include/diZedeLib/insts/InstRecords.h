// Decoded instances and vias of a design file, and the standard-via parameter block.
#pragma once

#include <diZedeLib/Vocabulary.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace oa {

// Bits of StdViaParams::overrideMask: a CLEAR bit means the via sets that value itself; a set bit
// takes it from the via definition (definitions and unchanged vias carry all ones).
enum StdViaOverride : quint32 {
    kOverrideLayer1Enc = 0x2,
    kOverrideLayer2Enc = 0x4,
    kOverrideOriginOffset = 0x8,
    kOverrideImplant1Enc = 0x10,
    kOverrideImplant2Enc = 0x20,
    kOverrideLayer1Offset = 0x40,
    kOverrideLayer2Offset = 0x80,
    kOverrideCutColumns = 0x100,
    kOverrideCutRows = 0x200,
    kOverrideCutSpacing = 0x400,
    kOverrideCutLayer = 0x800,
    kOverrideCutWidth = 0x1000,
    kOverrideCutHeight = 0x2000,
};

// The parameters of a standard via: 22 32-bit words, in this order, in the file as in memory.
struct StdViaParams {
    static constexpr int kWords = 22;
    static constexpr int kBytes = kWords * 4;

    qint32 layer1Enc[2] = {0, 0};    // enclosure of the cut by the first layer (x, y)
    qint32 layer2Enc[2] = {0, 0};
    qint32 implant1Enc[2] = {0, 0};
    qint32 implant2Enc[2] = {0, 0};
    qint32 layer1Offset[2] = {0, 0}; // shift of the first layer's shape
    qint32 layer2Offset[2] = {0, 0};
    qint32 cutSpacing[2] = {0, 0};
    qint32 originOffset[2] = {0, 0}; // shift of the cut array from the via origin
    qint32 cutWidth = 0;
    qint32 cutHeight = 0;
    quint32 cutLayer = 0;
    quint32 cutColumns = 1;
    quint32 cutRows = 1;
    quint32 overrideMask = 0xFFFFFFFFu;

    // The block as its 22 words, and back.
    void toWords(quint32 (&words)[kWords]) const;
    void fromWords(const quint32 (&words)[kWords]);
};

bool operator==(const StdViaParams &a, const StdViaParams &b);
inline bool operator!=(const StdViaParams &a, const StdViaParams &b) { return !(a == b); }

// One placed instance.
struct InstRecord {
    QString name;          // "I__<row>" unless the file names it
    qint32 x = 0, y = 0;   // origin
    Orientation orientation = Orientation::R0;
    InstKind kind = InstKind::Scalar;
    QString libName, cellName, viewName;
    quint8 isArray = 0;
    qint32 spacingX = 0, spacingY = 0;
    qint32 rows = 0, columns = 0;
    qint32 aux0 = -1, aux1 = -1, aux2 = -1, aux3 = -1; // sub-table values of vectors and vector bits
    qint32 headerIndex = -1; // 1-based row of the instance-header table
    qint32 row = -1;         // 0-based row of the instance table: what owner indexes of properties name
    QStringList masterTerms; // the master's terminal names in order as this design keeps them, or empty
};

// One placed via: of a via definition (a standard via) or of a master cell view.
struct ViaRecord {
    QString name; // "V__<row>" unless the file names it
    qint32 x = 0, y = 0;
    Orientation orientation = Orientation::R0;
    ViaKind kind = ViaKind::Custom;
    QString libName, cellName, viewName;
    QString viaDefName; // the via definition (of a custom via too, when its header names one)
    qint32 paramIndex = -1; // 1-based row of the via-parameter list
    quint8 hasParams = 0;
    StdViaParams params;
};

// What the instance and via step produces.
struct InstViaDecodeResult {
    QList<InstRecord> instances;
    QList<ViaRecord> vias;
    QList<StdViaParams> viaParams;
};

// Box (x1, y1, x2, y2) used by the standard-via geometry helpers.
struct ViaBox {
    qint32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
bool operator==(const ViaBox &a, const ViaBox &b);

// Takes from def every value whose override bit is set in via.overrideMask; the mask itself is
// kept. A cut count of 0 becomes 1 afterwards.
void mergeStdViaParams(StdViaParams &via, const StdViaParams &def);
// Bounding box of the cut array, centred on originOffset (32-bit signed arithmetic, wrapping).
ViaBox stdViaCutBox(const StdViaParams &params);
// The box grown by grow on every side, then moved by shift.
ViaBox growBox(const ViaBox &box, const qint32 (&grow)[2], const qint32 (&shift)[2]);

} // namespace oa

// Made of Qt's implicitly shared values and plain numbers: a growing list moves them by memory
// copy (for a large list the system moves its pages) instead of one at a time into fresh memory.
Q_DECLARE_TYPEINFO(oa::InstRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::ViaRecord, Q_RELOCATABLE_TYPE);
