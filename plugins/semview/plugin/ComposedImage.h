// The picture the plug-in shows in place of the live image: nothing, a box or a cross of the image's size.
#pragma once

#include <QtGui/QImage>

namespace semview {

enum DisplayMode { DisplayLive = 0, DisplayBox = 1, DisplayCross = 2, DisplayNone = 3 };

// The composed image for `mode` at `size` × `size` pixels (ARGB). Before the image is placed
// (`placed` false) it is fully transparent; in live mode it is a copy of `live`.
QImage composeImage(int mode, bool placed, int size, const QImage &live);

} // namespace semview
