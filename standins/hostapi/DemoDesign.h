// A small layout design that the fake host table answers from, so that a script can walk the cells of
// the drawing field and the elements of a cell (plandrel-script-host --design).
#pragma once

#include "FakeHostApi.h"

namespace hostapi {

// Makes the fake's drawing fields answer the cells "top" and "via1": top holds a box on layer 1, a path
// on layer 2, a text on layer 3 and a reference to via1; via1 holds a box on layer 5. The layer table
// (layers.layerMax, layers.num) holds the layers 1, 2, 3, 5 and 6 with their names. Every other host
// object result is a fake object of its own (setAnswerObjects), so the roads into the design work too.
// Installs the demo schematic as well.
void installDemoDesign(FakeHostApi &fake);

// Makes the fake's schematic drawings answer the sheets "amplifier" (two devices, a wire, a port and a
// ground) and "bias" (a device and a text); devices answer their component and its name.
void installDemoSchematic(FakeHostApi &fake);

} // namespace hostapi
