// Registration of the host-object classes whose members are still to come: each is already a class of
// the module with its handle kind, so members of other classes can take and return it. A class whose
// members arrive moves to a source file of its own.
#include "Binder.h"
#include "HostClasses.h"

namespace sb {

#define SB_SHELL(k) template void registerHostClass<kind::k>(py::module_ &);
SB_SHELL(backgroundModule)
SB_SHELL(barcodeModule)
SB_SHELL(booleanHandler)
SB_SHELL(cell)
SB_SHELL(cell3d)
SB_SHELL(cellList)
SB_SHELL(cellList3d)
SB_SHELL(component)
SB_SHELL(components)
SB_SHELL(console)
SB_SHELL(drawingField)
SB_SHELL(drawingField3d)
SB_SHELL(drc)
SB_SHELL(element)
SB_SHELL(element3d)
SB_SHELL(elementList)
SB_SHELL(elementList3d)
SB_SHELL(extractionModule)
SB_SHELL(layer)
SB_SHELL(layerTranslator)
SB_SHELL(layers)
SB_SHELL(layout3d)
SB_SHELL(macro)
SB_SHELL(netList)
SB_SHELL(netListDevice)
SB_SHELL(netListModule)
SB_SHELL(ngspice)
SB_SHELL(plotData)
SB_SHELL(process)
SB_SHELL(pythonEnv)
SB_SHELL(sElement)
SB_SHELL(sElementList)
SB_SHELL(schematic)
SB_SHELL(schematicDisplay)
SB_SHELL(setup)
SB_SHELL(sheet)
SB_SHELL(sheetList)
SB_SHELL(symbol)
SB_SHELL(textDisplay)
SB_SHELL(textEdit)
SB_SHELL(view3dModule)
#undef SB_SHELL

} // namespace sb
