// Emits the netlist of a schematic view as nodes and devices.
#include "loaders/NetlistLoader.h"

#include "LibraryDirs.h"
#include "PlugInTrace.h"
#include "oaNativePlugInMain.h"
#include "loaders/InstanceParameters.h"
#include "loaders/LoadFailure.h"
#include "loaders/LayoutLoader.h"
#include "loaders/LoaderSupport.h"
#include "loaders/PcellNames.h"
#include "loaders/SchematicShapes.h"

#include <diZedeLib/OaDbReader.h>

#include <QtCore/QObject>
#include <QtCore/QSet>

using namespace OaLibFs;

namespace {

// Sets name to value, replacing an earlier value of the same name in place.
void setParameter(QStringList &names, QStringList &values, const QString &name, const QString &value)
{
    const qsizetype at = names.indexOf(name);
    if (at >= 0) {
        values[at] = value;
    } else {
        names << name;
        values << value;
    }
}

} // namespace

NetlistLoader::Parameters NetlistLoader::masterParameters(const QString &lib, const QString &cell,
                                                          const QString &view)
{
    const QString key = lib + QLatin1Char('\n') + cell + QLatin1Char('\n') + view;
    const auto cached = masterCache.constFind(key);
    if (cached != masterCache.constEnd())
        return *cached;
    Parameters parameters;
    const QString masterDir = owner->resolveLibraryDir(lib, QString());
    const QString file = masterDir.isEmpty() ? QString() : designFileOf(masterDir, cell, view);
    oa::OaDbReader reader;
    if (!file.isEmpty() && liesInside(masterDir, file) && openDesignQuietly(file, reader)) {
        for (const oa::PropRecord &p : reader.properties())
            if (isDesignProperty(p))
                setParameter(parameters.names, parameters.values, p.name, p.value);
    }
    masterCache.insert(key, parameters);
    return parameters;
}

void NetlistLoader::loadNetlist(const QString &lib, const QString &cell, const QString &view,
                                const QString &libraryDir)
{
    masterCache.clear();
    const QString file = designFileOf(libraryDir, cell, view);
    if (file.isEmpty() || !liesInside(libraryDir, file))
        oanative::failLoad(QObject::tr("can not open design"));
    oa::OaDbReader reader;
    openDesignOrFail(file, reader);

    QSet<QString> terminalNames;
    for (const oa::TermRecord &t : reader.terms())
        if (t.active)
            terminalNames.insert(t.name);

    QHash<QString, int> nodes;
    int nodeCount = 0;
    for (const oa::NetRecord &net : reader.nets()) {
        if (!net.inBlock || net.name.isEmpty())
            continue;
        const QString name = angleBracketName(net.name);
        if (nodes.contains(name))
            continue;
        nodes.insert(name, ++nodeCount);
        const bool external = terminalNames.contains(net.name);
        emit owner->netlistAddNode(name, nodeCount, external);
        if (verbose) // the texts are built only when tracing
            PlugInTrace::print(verbose, "zo22.xx netlist node %s (%d%s)\n", name.toUtf8().constData(), nodeCount,
                               external ? ", ext" : "");
    }

    const QHash<int, QString> netNames = netNamesById(reader);
    const QList<oa::InstTermRecord> &instTerms = reader.instTerms();
    const QHash<int, QList<int>> termsOfInstance = instTermsByInstance(reader);
    MasterTerminals masterTerminals(owner, MasterTerminals::Unreadable::Reported);
    const InstanceParameterIndex stored(reader);

    int unconnected = 0;
    QHash<int, QString> unnamedNets; // net id -> its node name
    const QList<oa::InstRecord> &instances = reader.instances();
    for (int i = 0; i < instances.size(); ++i) {
        const oa::InstRecord &inst = instances[i];
        // The master's values are defaults; what the instance stores wins, its own properties last.
        Parameters parameters =
            masterParameters(inst.libName.isEmpty() ? lib : inst.libName, inst.cellName, inst.viewName);
        PcellParameters own{parameters.names, QStringList(), parameters.values};
        stored.applyParameterSet(instanceParameterSet(inst), own);
        stored.applyOwnProperties(inst.row, own);
        parameters.names = own.names;
        parameters.values = own.values;

        QStringList connections;
        QList<int> toNode;
        for (int k : termsOfInstance.value(instanceRow(instances, i))) {
            const oa::InstTermRecord &it = instTerms[k];
            // The instance terminal names the terminal of its master by position.
            QString port = masterTerminals.name(inst, inst.libName.isEmpty() ? lib : inst.libName, it.term);
            if (port.isEmpty())
                port = QStringLiteral("unnamed");
            QString net = netNames.value(it.net);
            if (net.isEmpty()) {
                // An unconnected terminal is a node of its own: sharing one would short unrelated
                // pins. Terminals on one net without a usable name still share that net's node.
                const auto same = it.net < 0 ? unnamedNets.constEnd() : unnamedNets.constFind(it.net);
                if (same != unnamedNets.constEnd()) {
                    net = *same;
                } else {
                    do
                        net = QStringLiteral("unnamed_%1").arg(++unconnected);
                    while (nodes.contains(net));
                    if (it.net >= 0)
                        unnamedNets.insert(it.net, net);
                }
            }
            auto node = nodes.constFind(net);
            if (node == nodes.constEnd()) {
                node = nodes.insert(net, ++nodeCount);
                emit owner->netlistAddNode(net, nodeCount, false);
            }
            connections << port;
            toNode << *node;
        }
        emit owner->netlistAddDevice(inst.name, inst.cellName, connections, toNode, parameters.names,
                                     parameters.values);
        if (verbose) // the texts are built only when tracing
            PlugInTrace::print(verbose, "zo22.xx netlist device %s (%s), %d connections\n",
                               inst.name.toUtf8().constData(), inst.cellName.toUtf8().constData(),
                               int(connections.size()));
    }
    masterCache.clear();
}
