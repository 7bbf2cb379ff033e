// How a failed save reaches the host besides its printed line.
#include "shared/SaveSteps.h"

namespace oalink {

void reportSaveFailure(oaPlugInMain *plugin, const Failure &failure, SaveLoss loss)
{
    if (loss == SaveLoss::Cell)
        emit plugin->reportError(oaPlugInMain::tr("Aborted."), 0, QString());
    emit plugin->reportError(failure.message, 1, QString());
}

} // namespace oalink
