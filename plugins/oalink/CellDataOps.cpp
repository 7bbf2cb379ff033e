// The host's texts in a cell's data side file: "PlandrelData" (its layout data) and "cdfData".
#include "oaPlugInMain.h"

#include "kit/KitFailures.h"
#include "layout/Placement.h"
#include "save/SaveSteps.h"

using namespace OpenAccess_4;
using namespace oalink;

namespace {

const char kLayoutData[] = "PlandrelData";
const char kLayoutDataType[] = "Plandrel";
const char kCdfData[] = "cdfData";
const char kCdfDataType[] = "ILList";
constexpr oaUInt4 kWriteWait = 10;

// Destroys every property of that name, tracing each property it walks.
void removeProperties(oaDMData *data, const QByteArray &property)
{
    oaIter<oaProp> props(data->getProps());
    while (oaProp *prop = props.getNext()) {
        oaString name, value;
        prop->getName(name);
        prop->getValue(value);
        trace("cell DM prop (%s): %s\n", printable(oaStringText(name)).constData(),
              printable(oaStringText(value)).constData());
        trace("cell DM proname (%s)\n", printable(oaStringText(prop->getType().getName())).constData());
        if (name.bytes() == property)
            prop->destroy();
    }
}

// Whether the cell's side file holds a property of that name, read without opening it for writing.
bool holdsProperty(oaLib *library, const oaScalarName &cell, const QByteArray &property)
{
    DataClose close;
    close.data = oaCellDMData::open(library, cell, 'r');
    oaIter<oaProp> props(close.data->getProps());
    while (oaProp *prop = props.getNext()) {
        oaString name;
        prop->getName(name);
        if (name.bytes() == property)
            return true;
    }
    return false;
}

oaLib *requireLibrary(oaPlugInMain *plugin, const QString &lib)
{
    oaLib *library = plugin->findOrOpenLibrary(toOaScalarName(lib), oaString());
    if (!library)
        throw kMissingLibrary;
    return library;
}

// A cell name this plug-in gave stands for its cell ("inv#2": the other library's inv).
void resolveGivenCell(const oaPlugInMain *plugin, QString &lib, QString &cell)
{
    QString view;
    resolveGivenHostName(plugin, lib, cell, view);
}

} // namespace

void oaPlugInMain::writeCellProperty(const char *operation, const QString &lib, const QString &cell,
                                     const char *property, const char *appType, const QString &data,
                                     bool writeWhenEmpty)
{
    runSaveReported(this, operation, SaveLoss::Cell, [&] {
        // Refused before the side file is touched: the data it holds stays as it was.
        const oaString bytes = toOaValue(data);
        AccessRelease release;
        oaLib *library = requireLibrary(this, lib);
        if (!library->isWritable()) {
            library->close();
            library = requireLibrary(this, lib);
            release.lib = library;
            library->getAccess(oaLibAccess(oacWriteLibAccess), kWriteWait);
        }
        DataClose close;
        close.data = oaCellDMData::open(library, toOaScalarName(cell), 'a');
        removeProperties(close.data, property);
        if (!data.isEmpty() || writeWhenEmpty) {
            oaAppProp::create(close.data, oaString(property), oaString(appType),
                              reinterpret_cast<const oaByte *>(bytes.bytes().constData()), oaUInt4(bytes.getLength()));
        }
        close.data->save();
        close.data->close();
        close.data = nullptr;
        trace("write %d (%s/%s) %s\n", int(data.size()), printable(lib).constData(), printable(cell).constData(),
              printable(data).constData());
        if (library->getAccessLevel() != oacNoneLibAccessLevel)
            library->releaseAccess();
    });
}

void oaPlugInMain::writeLayoutData(QString lib, QString cell, QString data)
{
    resolveGivenCell(this, lib, cell);
    writeCellProperty("writeLayoutData", lib, cell, kLayoutData, kLayoutDataType, data, false);
}

void oaPlugInMain::writeCdfData(QString lib, QString cell, QString data)
{
    resolveGivenCell(this, lib, cell);
    writeCellProperty("writeCdfData", lib, cell, kCdfData, kCdfDataType, data, true);
}

void oaPlugInMain::removeLayoutData(QString lib, QString cell)
{
    resolveGivenCell(this, lib, cell);
    runSaveReported(this, "removeLayoutData", SaveLoss::Cell, [&] {
        oaLib *library = requireLibrary(this, lib);
        const oaScalarName cellName = toOaScalarName(cell);
        // Nothing to remove leaves the file as it is: a save would write it anew in the kit's form, and
        // one the kit cannot write back whole would fail for nothing.
        if (oaCellDMData::exists(library, cellName) && holdsProperty(library, cellName, kLayoutData)) {
            DataClose close;
            close.data = oaCellDMData::open(library, cellName, 'a');
            removeProperties(close.data, kLayoutData);
            close.data->save();
            close.data->close();
            close.data = nullptr;
        }
        if (library->getAccessLevel() != oacNoneLibAccessLevel)
            library->releaseAccess();
    });
}
