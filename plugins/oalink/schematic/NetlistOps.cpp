// The netlist of a schematic view: one node per net bit, then one device per instance bit.
#include "oaPlugInMain.h"

#include "kit/KitFailures.h"
#include "pcell/PcellParams.h"
#include "release/ReleaseForms.h"
#include "schematic/SchematicRead.h"

#include <QtCore/QHash>

using namespace OpenAccess_4;
using namespace oalink;

namespace {

struct NetlistLoad
{
    oaPlugInMain *plugin;
    DesignOpens &designs;
    QString lib;
    QHash<QString, int> netNodeTable;
    int count = 0;

    int newNode(const QString &name, bool external)
    {
        emit plugin->netlistAddNode(name, ++count, external);
        return count;
    }

    void netPass(oaBlock *top)
    {
        oaIter<oaNet> nets(top->getNets(33));
        while (oaNet *net = nets.getNext()) {
            if (net->getNumBits() >= 2) {
                oaIter<oaNet> bits(net->getSingleBitMembers());
                while (oaNet *bit = bits.getNext())
                    numberNet(bit);
            } else {
                numberNet(net);
            }
        }
    }

    void numberNet(oaNet *net)
    {
        oaName name;
        net->getName(name);
        const QString raw = oaNameText(name);
        const QString text = busBitText(raw);
        if (netNodeTable.contains(text))
            return;
        trace("net: %s\n", printable(raw).constData());
        const bool external = !net->getTerms(16).isEmpty();
        netNodeTable.insert(text, newNode(text, external));
        if (external)
            trace("external: %s\n", printable(text).constData());
    }

    // The master's host cell name and parameters, when its library is one the kit knows.
    void masterDescription(oaInst *inst, QString *cellName, QStringList *names, QStringList *values)
    {
        oaScalarName libName, cell, view;
        inst->getLibName(libName);
        inst->getCellName(cell);
        inst->getViewName(view);
        *cellName = scalarNameText(cell);
        // The master's library is looked up by its name (as a definition or an open library), not
        // taken for a directory path relative to wherever the host runs.
        if (!plugin->findOrOpenLibrary(libName, oaString()) || !oaDesign::exists(libName, cell, view))
            return;
        oaParamArray params;
        inst->getParams(params);
        oaDesign *master = params.getNumElements() > 0 ? designs.openSubMaster(libName, cell, view, params)
                                                        : designs.open(libName, cell, view);
        if (!master)
            return;
        const ParamEntryList entries = designParamEntries(master, QStringList());
        for (const ParamEntry &entry : entries) {
            if (entry.keyKind() != ParamEntry::TextKey)
                continue;
            *names << entry.keyText();
            *values << entry.valueText();
        }
        *cellName = hostCellName(entries, lib);
        designs.close(master);
    }

    void device(const QString &name, const QString &cellName, const std::vector<oaInstTerm *> &terms, int bit,
                const QStringList &names, const QStringList &values)
    {
        QStringList connections;
        QList<int> nodes;
        for (oaInstTerm *term : terms) {
            oaNet *net = term->getNet(false);
            // A net of one bit on a vector instance joins every bit; a wider one gives each bit its own.
            if (net && bit >= 0 && net->getNumBits() > 1)
                net = net->getBit(oaUInt4(bit));
            oaString termName;
            term->getTermName(nativeNS(), termName);
            QString netName;
            int node = 0;
            if (net) {
                oaString text;
                net->getName(nativeNS(), text);
                netName = busBitText(oaStringText(text));
                node = netNodeTable.value(netName);
            }
            // An unconnected terminal is a node of its own, even where a net is named "unnamed". A net the net
            // pass did not number (a bus taken whole) keeps the node it gets for its further terminals:
            // instances on one bus are connected.
            if (!node) {
                node = newNode(net ? netName : QStringLiteral("unnamed"), false);
                if (net)
                    netNodeTable.insert(netName, node);
            }
            connections << oaStringText(termName);
            nodes << node;
        }
        emit plugin->netlistAddDevice(name, cellName, connections, nodes, names, values);
    }

    void devicePass(oaBlock *top)
    {
        oaIter<oaInst> insts(top->getInsts(2));
        while (oaInst *inst = insts.getNext()) {
            oaString nameText;
            inst->getName(nativeNS(), nameText);
            QString name = oaStringText(nameText);
            QString cellName;
            QStringList names, values;
            masterDescription(inst, &cellName, &names, &values);
            std::vector<oaInstTerm *> terms;
            if (inst->getNumBits() < 2) {
                collect(inst->getInstTerms(2), &terms);
                device(name, cellName, terms, -1, names, values);
                continue;
            }
            name = vectorBaseName(name);
            oaVectorInst *vector = vectorInstOf(inst, top, name);
            // Without its definition no bit can be told apart: the instance is sent as one device
            // with its own terminals on their whole nets.
            if (!vector) {
                collect(inst->getInstTerms(2), &terms);
                device(name, cellName, terms, -1, names, values);
                continue;
            }
            collect(vector->getInstTerms(2), &terms);
            const int start = int(vector->getStart()), stop = int(vector->getStop());
            const int step = stop < start ? -1 : 1;
            for (int k = start, i = 0;; k += step, ++i) {
                device(name + QStringLiteral("<%1>").arg(k), cellName, terms, i, names, values);
                if (k == stop)
                    break;
            }
        }
    }

    static void collect(const oaCollection<oaInstTerm> &from, std::vector<oaInstTerm *> *terms)
    {
        oaIter<oaInstTerm> it(from);
        while (oaInstTerm *term = it.getNext())
            terms->push_back(term);
    }

};

} // namespace

void oaPlugInMain::loadNetlist(QString lib, QString cell, QString view)
{
    Failure failure;
    DesignOpens designs;
    const bool done = runCaught(
        [&] {
            PcellObserverGuard guard;
            initOpenAccess();
            const oaScalarName libName = toOaScalarName(lib), cellName = toOaScalarName(cell),
                               viewName = toOaScalarName(view);
            findOrOpenLibrary(libName, oaString());
            oaDesign *design = designs.openOrThrow(libName, cellName, viewName);
            if (!design)
                throw tr("can not open design");
            if (design->isSuperMaster()) {
                if (verbose())
                    emit reportError(tr("parametric cell, use defaults\n"), 4, QString());
                emit reportError(tr("Parametric cell, use default netlist"), 4, QString());
                design = openWithDefaults(designs, design, libName, cellName, viewName);
                if (!design)
                    throw tr("can not create parametric cell");
            }
            oaBlock *top = design->getTopBlock();
            if (!top)
                throw tr("no netlist");
            NetlistLoad load{this, designs, lib, {}, 0};
            load.netPass(top);
            load.devicePass(top);
        },
        &failure);
    if (!done)
        printKitException("loadNetlist", failure);
}
