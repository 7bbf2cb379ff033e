// One answer of the command connection, decoded by its name into a plain record; no sockets, no state.
#pragma once

#include "SemFields.h"
#include "SemInput.h"

#include <QtCore/QByteArray>

namespace sem {

struct Answer
{
    enum class Kind {
        DataPortRegistered, // "TcpRegDataPort"
        DetectorList,       // "DtEnumDetectors": text
        Version,            // "TcpGetVersion": text
        SoftwareVersion,    // "TcpGetSWVersion": text
        StagePosition,      // "StgGetPosition": stage
        ViewField,          // "GetViewField": number
        ScanStarted,        // "ScScanXY"
        WorkingDistance,    // "GetWD": number
        GainBlack,          // "DtGetGainBlack": text (gain) and second (black)
        Unsupported,        // any other name
        Malformed,          // a known name whose fields run past the body
    };
    Kind kind = Kind::Unsupported;
    QByteArray name; // the received name, as is
    quint32 bodyLength = 0;
    QByteArray text;
    QByteArray second;
    double number = 0;
    StagePosition stage;
};

Answer decodeAnswer(const MessageView &message);

} // namespace sem
