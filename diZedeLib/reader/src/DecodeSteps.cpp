// The lazy decode steps of an opened handle and the pcell accessors built on them.
#include <diZedeLib/OaDbReader.h>

#include <diZedeLib/insts/InstViaDecode.h>

#include <atomic>

namespace oa {

namespace {

void decodeShapeStep(OaDbReaderImpl &impl)
{
    decodeShapes(impl.fileImage, impl.swapped, impl.dataTblMap, impl.toc, impl.strings, impl.shapeLists);
}

void decodeInstanceStep(OaDbReaderImpl &impl)
{
    decodeInstancesAndVias(impl.fileImage, impl.swapped, impl.dataTblMap, impl.toc, impl.strings,
                           impl.instanceLists);
}

void decodeObjectTableStep(OaDbReaderImpl &impl)
{
    impl.objectListsDecoded =
        decodeObjectLists(impl.objectListsWanted, impl.objectListsDecoded, impl.fileImage, impl.swapped, impl.dbType,
                          impl.dataTblMap, impl.toc, impl.strings, impl.objectLists);
}

const StepDecoder kBuiltInDecoders[3] = {decodeShapeStep, decodeInstanceStep, decodeObjectTableStep};
// Tests may put a decoder of their own in place of a built-in one to watch the step machinery.
std::atomic<StepDecoder> replacedDecoders[3] = {nullptr, nullptr, nullptr};

// Runs the step's decoder, unless the map or the string table was not parsed (false then). An OaError
// of the decoder passes through.
bool runDecoder(OaDbReaderImpl &impl, DecodeStep step)
{
    if (!impl.dataTblMapParsed || !impl.stringTableParsed)
        return false;
    const StepDecoder replaced = replacedDecoders[int(step)].load();
    (replaced ? replaced : kBuiltInDecoders[int(step)])(impl);
    // A decoder put in place by a test stands for the whole step.
    if (replaced && step == DecodeStep::ObjectTables)
        impl.objectListsDecoded = ObjectList::All;
    return true;
}

void runStep(OaDbReaderImpl &impl, DecodeStep step, bool OaDbReaderImpl::*done)
{
    if (!(impl.*done) && runDecoder(impl, step))
        impl.*done = true; // not reached on an OaError: the next request runs the step again
}

} // namespace

void installStepDecoder(DecodeStep step, StepDecoder decoder) { replacedDecoders[int(step)].store(decoder); }

void ensureShapesDecoded(OaDbReaderImpl &impl) { runStep(impl, DecodeStep::Shapes, &OaDbReaderImpl::shapesDecoded); }
void ensureInstancesDecoded(OaDbReaderImpl &impl)
{
    runStep(impl, DecodeStep::Instances, &OaDbReaderImpl::instancesDecoded);
}
void ensureObjectTablesDecoded(OaDbReaderImpl &impl, ObjectLists lists)
{
    // A step that decoded some lists adds the others when they are asked for; the lists it holds
    // stay as they are, so references into them stay valid.
    if (impl.holdsObjectLists(lists))
        return;
    impl.objectListsWanted = lists;
    if (runDecoder(impl, DecodeStep::ObjectTables))
        impl.objectTablesDecoded = impl.objectListsDecoded == ObjectList::All;
}

void ensurePythonCellDef(OaDbReaderImpl &impl)
{
    if (impl.pythonCellDefDone)
        return;
    impl.pythonCellDefDone = true;
    extractPythonCellDef(impl, &impl.pythonCellDef);
}

void ensureSkillPcellLocated(OaDbReaderImpl &impl)
{
    if (impl.skillPcellDefDone)
        return;
    impl.skillPcellDefDone = true;
    extractSkillPcellDef(impl, &impl.skillPcellDef, false);
}

void ensureSkillPcellDef(OaDbReaderImpl &impl)
{
    ensureSkillPcellLocated(impl);
    if (impl.skillPcellPartsDone)
        return;
    impl.skillPcellPartsDone = true;
    if (impl.skillPcellDef.found) {
        impl.skillPcellDef.source = skillPcellSource(impl, impl.skillPcellDef);
        parseSkillPcellText(impl.skillPcellDef.source, impl.skillPcellDef);
    }
}

void OaDbReader::decodeTables(quint32 flags, ObjectLists lists)
{
    if (flags & kShapeStepFlags)
        ensureShapesDecoded(*d);
    if (flags & kInstanceStepFlags)
        ensureInstancesDecoded(*d);
    if (flags & kObjectTableStepFlags)
        ensureObjectTablesDecoded(*d, lists);
}

QString OaDbReader::pcellSource()
{
    ensurePythonCellDef(*d);
    if (d->pythonCellDef.found && !d->pythonCellDef.evaluator.isEmpty())
        return d->pythonCellDef.evaluator;
    ensureSkillPcellLocated(*d);
    if (d->skillPcellDef.found && !d->skillPcellDef.evaluator.isEmpty())
        return d->skillPcellDef.evaluator;
    return QString();
}

void decodeTables(OaDbReader &handle, quint32 flags) { handle.decodeTables(flags); }
void ensureDecoded(OaDbReader &handle, quint32 flags) { handle.ensureDecoded(flags); }
QString pcellSource(OaDbReader &handle) { return handle.pcellSource(); }

} // namespace oa
