// Terminal names a schematic keeps for each master, checked against the masters' own files.
#include "SampleKit.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/insts/InstViaDecode.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>

#include <cstdio>

using namespace oa;

namespace {

// The design file in lib/cell/view under the sample root: the view's "<view>.oa", else its
// only other ".oa" file.
QString masterFile(const QString &root, const InstRecord &inst)
{
    const QDir view(root + QLatin1Char('/') + inst.libName + QLatin1Char('/') + inst.cellName + QLatin1Char('/') +
                    inst.viewName);
    if (!view.exists())
        return QString();
    const QStringList files = view.entryList({QStringLiteral("*.oa")}, QDir::Files);
    if (files.contains(inst.viewName + QStringLiteral(".oa")))
        return view.filePath(inst.viewName + QStringLiteral(".oa"));
    return files.size() == 1 ? view.filePath(files.first()) : QString();
}

QStringList termNamesOf(const QString &file)
{
    OaDbReader master;
    QStringList names;
    if (!master.open(file))
        return names;
    for (const TermRecord &t : master.terms())
        names << (t.active ? t.name : QString());
    return names;
}

} // namespace

// Every schematic instance whose master is in the sample kit carries that master's terminal names
// in order; masters outside the kit (analogLib, basic) carry the names the schematic keeps.
TEST(RealMasterTerms, SchematicListsMatchTheMastersOwnTerminals)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    QHash<QString, QStringList> cache;
    int compared = 0, named = 0, outside = 0;
    QDirIterator it(root, {QStringLiteral("sch.oa")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        OaDbReader handle;
        if (!handle.open(path))
            continue;
        for (const InstRecord &inst : handle.instances()) {
            const std::string where = path.toStdString() + " " + inst.name.toStdString();
            const QString file = masterFile(root, inst);
            if (file.isEmpty()) {
                outside += inst.masterTerms.isEmpty() ? 0 : 1;
                continue;
            }
            if (!cache.contains(file))
                cache.insert(file, termNamesOf(file));
            EXPECT_EQ(inst.masterTerms, cache.value(file)) << where << " master " << file.toStdString();
            ++compared;
            named += inst.masterTerms.isEmpty() ? 0 : 1;
        }
    }
    std::printf("note: %d instances of kit masters (%d with names), %d named outside the kit\n", compared, named,
                outside);
    // Every kit master placed in a schematic has terminals, so each comparison must carry names.
    EXPECT_EQ(named, compared);
    EXPECT_GT(compared, 0);
    EXPECT_GT(outside, 0);
}

// Hand-checked: the resistor schematic names analogLib/res's terminals, which the kit lacks.
TEST(RealMasterTerms, ResistorKeepsTheNamesOfItsForeignMaster)
{
    const QString path = oatest::samplePath(QStringLiteral("aureo-pdk/aureo_lib/resistor/schematic/sch.oa"));
    OATEST_REQUIRE_SAMPLES(path);
    OaDbReader handle;
    ASSERT_TRUE(handle.open(path));
    bool seen = false;
    for (const InstRecord &inst : handle.instances()) {
        if (inst.cellName == QLatin1String("res")) {
            EXPECT_EQ(inst.masterTerms, QStringList({QStringLiteral("PLUS"), QStringLiteral("MINUS")}));
            seen = true;
        }
    }
    EXPECT_TRUE(seen);
}
