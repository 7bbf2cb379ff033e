// How a failed save reaches the host besides its printed line.
#include "save/SaveSteps.h"

#include <QtCore/QCoreApplication>

namespace oalink {

void reportSaveFailure(SaveOwner *plugin, const Failure &failure, SaveLoss loss)
{
    // Translated as the plug-in object's own texts are.
    if (loss == SaveLoss::Cell)
        plugin->reportSaveError(QCoreApplication::translate("oaPlugInMain", "Aborted."), 0);
    plugin->reportSaveError(failure.message, 1);
}

} // namespace oalink
