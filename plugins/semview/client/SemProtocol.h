// Constants and command names of the microscope's remote-control messages, shared by writer and readers.
#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QtGlobal>

#include <optional>

namespace sem {

// Every message starts with a 32-byte header: name (16 bytes, zero padded), body length (u32 LE),
// then 12 bytes of which the client fills only byte 25 with its header flag.
constexpr qsizetype HeaderSize = 32;
constexpr qsizetype NameSize = 16;
constexpr qsizetype BodyLengthOffset = 16;
constexpr qsizetype FlagOffset = 25;

// Image data messages: two uninterpreted words, the first-pixel index, two more words, then pixels.
constexpr qsizetype ImageIndexOffset = 8;       // within the body
constexpr qsizetype ImagePixelsOffset = 20;     // within the body

// The largest scan the client accepts (the panel's largest size); bounds the image and every buffer.
constexpr int MaxImageSize = 8192;

// Limits on a message body, checked as soon as its header is in. Answers on the command connection are
// short texts; an image message never needs more than one full frame of the largest scan.
constexpr quint32 MaxCommandBody = 1u << 20;
constexpr quint32 MaxImageBody = quint32(ImagePixelsOffset) + quint32(MaxImageSize) * quint32(MaxImageSize);

// Every name the client writes or reads. The list is written once; the enum and the texts come from it.
#define SEM_COMMAND_NAMES(X)                                                                             \
    X(TcpRegDataPort) X(DtEnumDetectors) X(TcpGetVersion) X(TcpGetSWVersion) X(ScStopScan) X(DtSelect)   \
    X(DtEnable) X(DtAutoSignal) X(ScScanXY) X(StgGetPosition) X(GetViewField) X(SetViewField)            \
    X(StgMoveTo) X(DtGetGainBlack) X(GetWD) X(ScData)

enum class Command {
#define SEM_ENUM(name) name,
    SEM_COMMAND_NAMES(SEM_ENUM)
#undef SEM_ENUM
};

// The wire text of a command ("TcpRegDataPort", ...).
const char *commandName(Command command);
// The command a received name stands for, or nothing for a name the client does not know.
std::optional<Command> commandFromName(QByteArrayView name);

} // namespace sem
