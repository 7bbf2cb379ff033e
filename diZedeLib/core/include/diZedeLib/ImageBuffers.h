// Buffers for whole-file images, kept from one read to the next. A load reads a design file for
// every master and its technology (a few hundred KiB together) and lets them all go at its end;
// taken fresh each time, their pages are faulted in again on every load, and where faults are dear
// (a virtual machine) that costs more than decoding a small cell. Only memory is kept: every image
// is read again from its file.
#pragma once

#include <QByteArray>

namespace oa {

// A buffer of size bytes whose values are unset: a kept one when one is large enough.
QByteArray takeImageBuffer(qsizetype size);

// Keeps buffer for a later take when nothing else shares it and it is not too large; else it is
// released as usual. Its bytes are no longer the caller's.
void keepImageBuffer(QByteArray &&buffer);

} // namespace oa
