// Emits the netlist of a schematic view as nodes and devices.
#include "loaders/NetlistLoader.h"

#include "PlugInTrace.h"
#include "loaders/InstanceParameters.h"
#include "loaders/LayoutLoader.h"
#include "loaders/LoadFailure.h"
#include "loaders/LoaderOwner.h"
#include "loaders/LoaderSupport.h"
#include "loaders/PcellNames.h"
#include "loaders/SchematicShapes.h"

#include <oaLibraries/LibraryDirs.h>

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

// The netlist's nodes by name, numbered from 1 in the order they are emitted.
struct NetlistNodes
{
    LoaderOwner *owner;
    QHash<QString, int> numbers;
    int count = 0;
    int unconnected = 0;
    QHash<int, QString> unnamedNets; // net id -> its node name

    // Emits the node unless it was emitted before; true when it was new.
    bool add(const QString &name, bool external)
    {
        if (numbers.contains(name))
            return false;
        numbers.insert(name, ++count);
        emit owner->netlistAddNode(name, count, external);
        return true;
    }

    // The node of a terminal whose net has no usable name. An unconnected terminal is a node of its
    // own: sharing one would short unrelated pins. Terminals on one net without a usable name still
    // share that net's node.
    QString unnamedNode(int net)
    {
        const auto same = net < 0 ? unnamedNets.constEnd() : unnamedNets.constFind(net);
        if (same != unnamedNets.constEnd())
            return *same;
        QString name;
        do
            name = QStringLiteral("unnamed_%1").arg(++unconnected);
        while (numbers.contains(name));
        if (net >= 0)
            unnamedNets.insert(net, name);
        return name;
    }
};

// What ties the terminals of the view's instances to their nets and their masters' terminals.
struct TerminalNets
{
    TerminalNets(LoaderOwner *owner, oa::OaDbReader &reader)
        : netNames(netNamesById(reader)), instTerms(reader.instTerms()), termsOfInstance(instTermsByInstance(reader)),
          masterTerminals(owner, MasterTerminals::Unreadable::Reported)
    {}
    const QHash<int, QString> netNames;
    const QList<oa::InstTermRecord> &instTerms;
    const QHash<int, QList<int>> termsOfInstance;
    MasterTerminals masterTerminals;
};

// The ports of a device and the node each connects to.
struct DeviceConnections
{
    QStringList ports;
    QList<int> nodes;
};

// A node for every named net of the view, external when a terminal of the view carries its name.
void emitNetNodes(oa::OaDbReader &reader, NetlistNodes &nodes, bool verbose)
{
    QSet<QString> terminalNames;
    for (const oa::TermRecord &t : reader.terms())
        if (t.active)
            terminalNames.insert(t.name);
    for (const oa::NetRecord &net : reader.nets()) {
        if (!net.inBlock || net.name.isEmpty())
            continue;
        const QString name = angleBracketName(net.name);
        const bool external = terminalNames.contains(net.name);
        if (nodes.add(name, external) && verbose) // the texts are built only when tracing
            PlugInTrace::print(verbose, "zo22.xx netlist node %s (%d%s)\n", name.toUtf8().constData(), nodes.count,
                               external ? ", ext" : "");
    }
}

// The connections of the instance at position i (of library lib), emitting the nodes its
// terminals need that are not there yet.
DeviceConnections connectionsOf(const QList<oa::InstRecord> &instances, int i, const QString &lib,
                                TerminalNets &terminals, NetlistNodes &nodes)
{
    const oa::InstRecord &inst = instances[i];
    DeviceConnections device;
    for (int k : terminals.termsOfInstance.value(instanceRow(instances, i))) {
        const oa::InstTermRecord &it = terminals.instTerms[k];
        // The instance terminal names the terminal of its master by position.
        QString port = terminals.masterTerminals.name(inst, lib, it.term);
        if (port.isEmpty())
            port = QStringLiteral("unnamed");
        QString net = terminals.netNames.value(it.net);
        if (net.isEmpty())
            net = nodes.unnamedNode(it.net);
        nodes.add(net, false);
        device.ports << port;
        device.nodes << nodes.numbers.value(net);
    }
    return device;
}

} // namespace

NetlistLoader::Parameters NetlistLoader::masterParameters(MasterTerminals &masters, const QString &lib,
                                                          const QString &cell, const QString &view)
{
    Parameters parameters;
    for (const oa::PropRecord &p : masters.designProperties(lib, cell, view))
        setParameter(parameters.names, parameters.values, p.name, p.value);
    return parameters;
}

void NetlistLoader::loadNetlist(const QString &lib, const QString &cell, const QString &view,
                                const QString &libraryDir)
{
    const QString file = designFileOf(libraryDir, cell, view);
    if (file.isEmpty() || !liesInside(libraryDir, file))
        oanative::failLoad(QObject::tr("can not open design"));
    oa::OaDbReader reader;
    openDesignOrFail(file, reader);

    NetlistNodes nodes{owner, {}, 0, 0, {}};
    emitNetNodes(reader, nodes, verbose);
    TerminalNets terminals(owner, reader);
    const InstanceParameterIndex stored(reader);
    const QList<oa::InstRecord> &instances = reader.instances();
    for (int i = 0; i < instances.size(); ++i) {
        const oa::InstRecord &inst = instances[i];
        const QString instLib = inst.libName.isEmpty() ? lib : inst.libName;
        // The master's values are defaults; what the instance stores wins, its own properties last.
        const Parameters defaults =
            masterParameters(terminals.masterTerminals, instLib, inst.cellName, inst.viewName);
        PcellParameters parameters{defaults.names, QStringList(), defaults.values};
        stored.applyParameterSet(instanceParameterSet(inst), parameters);
        stored.applyOwnProperties(inst.row, parameters);
        const DeviceConnections device = connectionsOf(instances, i, instLib, terminals, nodes);
        emit owner->netlistAddDevice(inst.name, inst.cellName, device.ports, device.nodes, parameters.names,
                                     parameters.values);
        if (verbose) // the texts are built only when tracing
            PlugInTrace::print(verbose, "zo22.xx netlist device %s (%s), %d connections\n",
                               inst.name.toUtf8().constData(), inst.cellName.toUtf8().constData(),
                               int(device.ports.size()));
    }
}
