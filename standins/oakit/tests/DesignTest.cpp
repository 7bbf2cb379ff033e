// Designs: reading real files onto their decoded rows, making and saving designs, closing, the
// kit's refusals, technologies, via designs and evaluated parameterised cells.
#include "KitFixture.h"

#include "DesignState.h"
#include "FileSizeLimit.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <oaLibraries/LibraryDirs.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

using namespace kittest;

namespace {

// One line per shape, in block iteration order: type name, layer/purpose, box as
// left,bottom,right,top, then any text value, net name and pin name. Tests compare these lists
// before and after a save or reopen, so the order matters.
QStringList shapeSummary(oaBlock *block)
{
    QStringList out;
    oaIter<oaShape> it(block->getShapes());
    while (oaShape *s = it.getNext()) {
        oaBox box;
        s->getBBox(box);
        QString line = QStringLiteral("%1 %2/%3 (%4,%5,%6,%7)")
                           .arg(text(s->getType().getName()))
                           .arg(s->getLayerNum())
                           .arg(qint32(s->getPurposeNum()))
                           .arg(box.left())
                           .arg(box.bottom())
                           .arg(box.right())
                           .arg(box.top());
        if (auto *t = dynamic_cast<oaText *>(s)) {
            oaString value;
            t->getText(value);
            line += QLatin1Char(' ') + text(value);
        }
        if (s->hasNet())
            line += QStringLiteral(" net ") + QString::fromUtf8(s->getNet()->name.text());
        if (s->hasPin())
            line += QStringLiteral(" pin ") + text(s->getPin()->name);
        out << line;
    }
    return out;
}

// Frees the first row of a written master's terminal table: the run of its rows' kind words (found
// once in the file) starts with the freed mark instead.
bool freeFirstTermRow(const QString &file, const QByteArray &kindWords)
{
    // Only a run found exactly once is changed: if it is missing or appears twice, the function
    // returns false and leaves the file untouched, so no other bytes are hit.
    QByteArray bytes = readFile(file);
    const qsizetype at = bytes.indexOf(kindWords);
    if (at < 0 || bytes.indexOf(kindWords, at + 1) >= 0)
        return false;
    // Only the run's first two bytes, the first row's kind word, are overwritten; the other rows'
    // words stay as written.
    bytes[at] = 0;
    bytes[at + 1] = char(0x80);
    writeFile(file, bytes);
    return true;
}

} // namespace

using KitDesigns = KitTest;

// Opens the bundled sample layout read-only and checks it against a second, independent reader of
// the same file. The counts must agree, and each kit shape must be the very row its design's
// reader holds, not a copy.
TEST_F(KitDesigns, ARealLayoutIsReadOntoTheReadersRowsWithoutCopies)
{
    const QByteArray lib = uniqueName("real");
    oaLib::open(name(lib.constData()), str(sampleLibraryDir()));
    oaDesign *design = oaDesign::open(name(lib.constData()), name("resistor"), name("layout"), 'r');
    ASSERT_NE(design, nullptr);
    oaString type;
    design->getViewType()->getName(type);
    EXPECT_EQ(text(type), QStringLiteral("maskLayout"));
    EXPECT_FALSE(design->isSuperMaster());
    oaBlock *block = design->getTopBlock();
    ASSERT_NE(block, nullptr);

    oa::OaDbReader reader;
    ASSERT_TRUE(reader.open(sampleLibraryDir() + QStringLiteral("/resistor/layout/layout.oa")));
    // This reader is separate from the design's own, so its rows give expected values that do not
    // depend on the kit.
    reader.decodeTables(oa::kDecodeCellView);
    ASSERT_GT(reader.shapes().size(), 0);
    // Every row is one of its shapes, the text display of TERM2 among them.
    ASSERT_TRUE(std::any_of(reader.shapes().cbegin(), reader.shapes().cend(),
                            [](const oa::ShapeRecord &r) { return oa::isTextDisplayKind(r.kind); }));
    EXPECT_EQ(block->getShapes().getCount(), oaUInt4(reader.shapes().size()));
    EXPECT_EQ(block->getNets().getCount(), oaUInt4(reader.nets().size()));

    // Every shape stands on a row of the design's own reader.
    const QList<oa::ShapeRecord> &rows = design->state().reader->shapes();
    int i = 0;
    oaIter<oaShape> it(block->getShapes());
    while (oaShape *s = it.getNext()) {
        ASSERT_LT(i, rows.size());
        // Compares addresses: an equal copy of the row would fail here.
        EXPECT_EQ(&s->record(), &rows.at(i)) << i;
        // Checking layers by index also requires both readers to list the rows in the same order.
        EXPECT_EQ(s->getLayerNum(), oaLayerNum(reader.shapes().at(i).layer));
        ++i;
    }
    // Mode 'r' refuses both changes and saves, with the same message.
    EXPECT_EQ(kitFailure([&] { oaRect::create(block, 1, 1, oaBox(0, 0, 1, 1)); }),
              QStringLiteral("design %1/resistor/layout is open for reading only").arg(QString::fromLatin1(lib)));
    EXPECT_EQ(kitFailure([&] { design->save(); }),
              QStringLiteral("design %1/resistor/layout is open for reading only").arg(QString::fromLatin1(lib)));
    design->close();
    // After close, even getTopBlock fails instead of reaching the dropped state.
    EXPECT_EQ(kitFailure([&] { design->getTopBlock(); }),
              QStringLiteral("design %1/resistor/layout was closed").arg(QString::fromLatin1(lib)));
    // A missing view fails to open and exists() reports false, while a view that is there reports
    // true.
    EXPECT_TRUE(kitFailure([&] { oaDesign::open(name(lib.constData()), name("resistor"), name("gone"), 'r'); })
                    .endsWith(QStringLiteral("/resistor/gone does not exist")));
    EXPECT_FALSE(oaDesign::exists(name(lib.constData()), name("resistor"), name("gone")));
    EXPECT_TRUE(oaDesign::exists(name(lib.constData()), name("resistor"), name("schematic")));
}

// The terminal names real files show as text displays are the kit's attribute displays of those
// terminals' names.
TEST_F(KitDesigns, TheTerminalNamesRealFilesDisplayAreAttributeDisplaysOfTheirTerminals)
{
    const QByteArray lib = uniqueName("real");
    oaLib::open(name(lib.constData()), str(sampleLibraryDir()));
    // Per view: how many terminal attribute displays it has, and how the first one prints in the
    // format built below.
    const struct
    {
        const char *cell, *view;
        int displays;
        QString first; // the first display: text, origin, height, alignment, orientation, layer/purpose
    } cases[] = {
        {"resistor", "layout", 1, QStringLiteral("TERM2 (6200,700) 1600 4 0 9/251")},
        {"resistor", "schematic", 2, QStringLiteral("TERM1 (-195,90) 10 7 0 229/237")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cell) + '/' + c.view);
        oaDesign *design = oaDesign::open(name(lib.constData()), name(c.cell), name(c.view), 'r');
        oaBlock *block = design->getTopBlock();
        ASSERT_NE(block, nullptr);
        QStringList shown;
        oaIter<oaShape> it(block->getShapes());
        while (oaShape *s = it.getNext()) {
            // Only attribute displays are checked; other text shapes in the view are skipped.
            if (s->getType() != oacAttrDisplayType)
                continue;
            auto *display = static_cast<oaAttrDisplay *>(s);
            ASSERT_NE(display->getObject(), nullptr);
            // Each terminal display shows attribute 0 in format 1.
            EXPECT_EQ(display->getAttribute(), 0);
            EXPECT_EQ(int(display->getFormat()), 1);
            oaString value, termName;
            display->getText(value);
            // The display's object must be a scalar terminal, and its shown text must equal that
            // terminal's name.
            ASSERT_TRUE(display->getObject()->getType() == oacScalarTermType);
            static_cast<oaTerm *>(display->getObject())->getName(oaNativeNS(), termName);
            EXPECT_EQ(text(value), text(termName));
            EXPECT_TRUE(display->isVisible());
            oaPoint origin;
            display->getOrigin(origin);
            // Builds the same shape as the cases: "TERM2 (6200,700) 1600 4 0 9/251" is text TERM2,
            // origin (6200,700), height 1600, alignment 4, orientation 0 and layer 9 with purpose
            // 251.
            shown << QStringLiteral("%1 (%2,%3) %4 %5 %6 %7/%8")
                         .arg(text(value))
                         .arg(origin.x())
                         .arg(origin.y())
                         .arg(display->getHeight())
                         .arg(int(display->getAlignment()))
                         .arg(int(display->getOrient()))
                         .arg(display->getLayerNum())
                         .arg(qint32(display->getPurposeNum()));
        }
        EXPECT_EQ(shown.size(), c.displays);
        EXPECT_EQ(shown.value(0), c.first);
        design->close();
    }
}

// Builds a design of every kind of object, saves it through the writer, and checks that a
// read-only reopen gives the same shapes, instance, properties, terminal and boundary.
TEST_F(KitDesigns, AMadeDesignIsSavedThroughTheWriterAndReadsBackTheSame)
{
    const QByteArray lib = uniqueName("made");
    oaLib::create(name(lib.constData()), str(path(QStringLiteral("made"))));
    // A new view opened for writing with no view type fails, because the type has to be known to
    // create it.
    EXPECT_TRUE(kitFailure([&] { oaDesign::open(name(lib.constData()), name("top"), name("layout"), 'w'); })
                    .endsWith(QStringLiteral("a view type is needed to create it")));
    oaDesign *design = oaDesign::open(name(lib.constData()), name("top"), name("layout"),
                                      oaViewType::get(oaReservedViewType(0)), 'w');
    oaBlock *block = oaBlock::create(design);
    // A design takes one top block only; a second create fails.
    EXPECT_TRUE(kitFailure([&] { oaBlock::create(design); }).endsWith(QStringLiteral("has a top block already")));

    oaNet *net = oaNet::create(block, oaName(name("VDD")));
    oaTerm *term = oaTerm::create(net, oaName(name("VDD")), 1);
    oaPin *pin = oaPin::create(term);
    // The rect is joined to both pin and net, so its summary line ends with its net and pin.
    oaRect *rect = oaRect::create(block, 5, 7, oaBox(0, 0, 100, 50));
    rect->addToPin(pin);
    rect->addToNet(net);
    oaPointArray poly;
    for (const oaPoint &p : {oaPoint(0, 0), oaPoint(10, 0), oaPoint(10, 10)})
        poly.append(p);
    // Purpose 0xFFFFFFFF is the reserved one, which the summary prints as -1.
    oaPolygon::create(block, 6, 0xFFFFFFFFu, poly);
    oaPath::create(block, 2, 0, 20, poly, oaPathStyle(2));
    oaText::create(block, 3, 0, oaString("label"), oaPoint(5, 5), oaTextAlign(2), oaOrient(3), oaFont(5), 10);
    oaStringProp::create(rect, oaString("color"), oaString("red"));
    oaIntProp::create(design, oaString("version"), 3);
    oaScalarInst *inst = oaScalarInst::create(block, name(lib.constData()), name("leaf"), name("layout"), name("I1"),
                                              oaTransform(oaPoint(100, 200), oaOrient(6)));
    oaDoubleProp::create(inst, oaString("w"), 1.5);
    oaInstTerm::create(net, inst, oaName(name("A")));
    {
        oaPointArray edges;
        for (const oaPoint &p : {oaPoint(0, 0), oaPoint(0, 100), oaPoint(200, 100), oaPoint(200, 0)})
            edges.append(p);
        oaPRBoundary::create(block, edges);
        // A block holds at most one PR boundary; the second create fails.
        EXPECT_TRUE(kitFailure([&] { oaPRBoundary::create(block, edges); }).endsWith(QStringLiteral("PR boundary already")));
    }
    // The kit refuses names twice.
    EXPECT_TRUE(kitFailure([&] { oaNet::create(block, oaName(name("VDD"))); }).startsWith(QStringLiteral("a net named \"VDD\" exists already")));
    EXPECT_TRUE(kitFailure([&] {
                    oaScalarInst::create(block, name(lib.constData()), name("leaf"), name("layout"), name("I1"),
                                         oaTransform(oaPoint(0, 0)));
                }).startsWith(QStringLiteral("an instance named \"I1\" exists already")));
    // A master in a library that is not open makes an unbound instance: it has no master design.
    oaScalarInst *unbound = oaScalarInst::create(block, name("nolib"), name("leaf"), name("layout"), name("I2"),
                                                 oaTransform(oaPoint(0, 0)));
    EXPECT_EQ(unbound->getMaster(), nullptr);
    unbound->destroy();
    // An empty master library name is refused, unlike an unknown one, which makes an unbound
    // instance.
    EXPECT_TRUE(kitFailure([&] {
                    oaScalarInst::create(block, name(""), name("leaf"), name("layout"), name("I3"),
                                         oaTransform(oaPoint(0, 0)));
                }).startsWith(QStringLiteral("an instance needs a master library")));
    // Captured before the save, so the read-back is compared with what was made in memory.
    const QStringList before = shapeSummary(block);
    design->save();
    design->close();

    const QString file = path(QStringLiteral("made/top/layout/layout.oa"));
    ASSERT_TRUE(QFileInfo(file).isFile());
    // The master tag is written with exactly this header and the design file's name.
    EXPECT_EQ(readFile(path(QStringLiteral("made/top/layout/master.tag"))), QByteArray("-- Master.tag File, Rev:1.0\nlayout.oa\n"));

    design = oaDesign::open(name(lib.constData()), name("top"), name("layout"), 'r');
    block = design->getTopBlock();
    EXPECT_EQ(shapeSummary(block), before);
    oaInst *back = oaInst::find(block, oaSimpleName(ns, "I1"));
    ASSERT_NE(back, nullptr);
    oaPoint origin;
    back->getOrigin(origin);
    EXPECT_EQ(origin, oaPoint(100, 200));
    EXPECT_EQ(back->getOrient(), 6);
    // I1 carries only its "w" property.
    EXPECT_EQ(back->getProps().getCount(), 1u);
    // Properties read from the file are objects of their kind's class, as created ones are.
    oaIter<oaProp> instProps(back->getProps());
    oaProp *width = instProps.getNext();
    ASSERT_NE(width, nullptr);
    ASSERT_EQ(width->getType(), oacDoublePropType);
    // The value reads back through the double class, and a string-property lookup of the same name
    // gives null, so the kind survives the file.
    EXPECT_EQ(dynamic_cast<oaDoubleProp *>(width) ? dynamic_cast<oaDoubleProp *>(width)->getValue() : 0.0, 1.5);
    EXPECT_EQ(oaStringProp::find(back, oaString("w")), nullptr);
    oaIter<oaShape> shapes(block->getShapes());
    oaStringProp *color = nullptr;
    // The block holds a single rect, so the last rect found is the one that carried "color".
    while (oaShape *s = shapes.getNext())
        if (s->getType() == oacRectType)
            color = oaStringProp::find(s, oaString("color"));
    ASSERT_NE(color, nullptr);
    oaString colorValue;
    color->getValue(colorValue);
    EXPECT_EQ(text(colorValue), QStringLiteral("red"));
    oaTerm *t = oaTerm::find(block, oaName(name("VDD")));
    ASSERT_NE(t, nullptr);
    // The terminal type 1 given at creation is kept.
    EXPECT_EQ(int(t->getTermType()), 1);
    EXPECT_EQ(t->getNet(), oaNet::find(block, oaName(name("VDD"))));
    EXPECT_EQ(t->getPins().getCount(), 1u);
    ASSERT_NE(oaPRBoundary::find(block), nullptr);
    oaPointArray edges;
    oaPRBoundary::find(block)->getPoints(edges);
    // All four boundary corners come back.
    EXPECT_EQ(edges.getNumElements(), 4u);
    oaIter<oaProp> props(design->getProps());
    oaProp *version = props.getNext();
    ASSERT_NE(version, nullptr);
    oaString value;
    version->getValue(value);
    // The int property 3 reads back as the text "3" through the generic getValue.
    EXPECT_EQ(text(value), QStringLiteral("3"));
    design->close();
}

// A design that keeps no names of its masters' terminals (our own writer's) names an instance terminal
// by its position among the master's live terminals: a freed row of the master's table takes none, so
// position 0 is A (GONE, the freed row's stale name, came first before). A connection made by name is
// saved at the position the native reader names the same terminal by.
TEST_F(KitDesigns, WithoutKeptNamesPositionsCountTheMastersLiveTerminals)
{
    const QByteArray lib = uniqueName("live");
    const QString dir = makeLibraryDir(QStringLiteral("live"));
    oaLib::open(name(lib.constData()), str(dir));
    QString error;
    oa::WriteDesign master;
    master.cellName = QStringLiteral("dev");
    // The master's rows are GONE, A, B at positions 0, 1 and 2; freeing GONE's row below leaves A
    // and B as the only live terminals.
    for (const char *terminal : {"GONE", "A", "B"}) {
        oa::WriteTermRecord term;
        term.name = QString::fromLatin1(terminal);
        term.termType = quint8(master.connectivity.terms.size()); // kind words 0x03, 0x13, 0x23
        master.connectivity.terms << term;
    }
    const QString masterFile = dir + QStringLiteral("/dev/symbol/symbol.oa");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(masterFile).absolutePath()));
    ASSERT_TRUE(oa::writeDesign(masterFile, master, error)) << error.toStdString();
    ASSERT_TRUE(freeFirstTermRow(masterFile, QByteArray("\x03\x00\x13\x00\x23\x00", 6)));
    oa::WriteDesign top;
    top.cellName = QStringLiteral("top");
    top.connectivity.nets << oa::WriteNetRecord{QStringLiteral("n0"), 3, 0, 0}
                          << oa::WriteNetRecord{QStringLiteral("n1"), 3, 0, 0};
    oa::WriteInstRecord placed;
    placed.name = QStringLiteral("I0");
    placed.libName = QString::fromLatin1(lib);
    placed.cellName = QStringLiteral("dev");
    placed.viewName = QStringLiteral("symbol");
    top.instances << placed;
    // The two connections give the terminal positions 0 and 1, which the expected connections show
    // land on A and B because the freed row counts for none.
    top.connectivity.instTerms << oa::WriteInstTermRecord{0, 0, 0} << oa::WriteInstTermRecord{0, 1, 1};
    const QString topFile = dir + QStringLiteral("/top/schematic/sch.oa");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(topFile).absolutePath()));
    ASSERT_TRUE(oa::writeDesign(topFile, top, error)) << error.toStdString();

    // Read back, the connections are named A and B, not GONE and A.
    oaDesign *design = oaDesign::open(name(lib.constData()), name("top"), name("schematic"), 'r');
    oaInst *inst = oaInst::find(design->getTopBlock(), oaSimpleName(ns, "I0"));
    ASSERT_NE(inst, nullptr);
    QStringList connections;
    oaIter<oaInstTerm> instTerms(inst->getInstTerms());
    while (oaInstTerm *it = instTerms.getNext()) {
        oaString term, net;
        it->getTermName(ns, term);
        ASSERT_NE(it->getNet(), nullptr);
        it->getNet()->getName(ns, net);
        connections << text(term) + QLatin1Char(' ') + text(net);
    }
    EXPECT_EQ(connections, (QStringList{"A n0", "B n1"}));
    design->close();

    design = oaDesign::open(name(lib.constData()), name("saved"), name("schematic"),
                            oaViewType::get(oaReservedViewType(1)), 'w');
    oaBlock *block = oaBlock::create(design);
    // The connection is made by the name B; the saved file must record it at B's live position, 1.
    oaInstTerm::create(oaNet::create(block, oaName(name("n1"))),
                       oaScalarInst::create(block, name(lib.constData()), name("dev"), name("symbol"), name("I0"),
                                            oaTransform(oaPoint(0, 0))),
                       oaName(name("B")));
    design->save();
    design->close();
    oa::OaDbReader saved, masterRows;
    // The saved design's file is found in its view directory rather than at a fixed name.
    ASSERT_TRUE(saved.open(OaLibFs::findDesignFile(dir + QStringLiteral("/saved/schematic"))));
    ASSERT_TRUE(masterRows.open(masterFile));
    ASSERT_EQ(saved.instTerms().size(), 1);
    ASSERT_EQ(saved.instances().size(), 1);
    // Position 1, and the native naming helpers turn position 1 back into B from the master's own
    // rows.
    EXPECT_EQ(saved.instTerms()[0].term, 1);
    EXPECT_EQ(
        oa::instTermName(saved.instances()[0], saved.instTerms()[0].term, oa::placedTermNames(masterRows.terms())),
        std::optional<QString>(QStringLiteral("B")));
}

// An instance's parameters (a parameterised master's variant) reach the file and come back with it;
// instances of equal parameters share them, others keep their own.
// Every kind of text display is made by its own create function and shows what it displays: a
// property display its property's current value, a text override its master display's text.
TEST_F(KitDesigns, EveryKindOfTextDisplayIsMadeAndShowsWhatItDisplays)
{
    // The leaf holds a property display of its own property; the top places the leaf and gets the
    // three instance-bound kinds on that instance.
    const QByteArray lib = uniqueName("displays");
    oaLib::create(name(lib.constData()), str(path(QStringLiteral("displays"))));
    const oaViewType *layout = oaViewType::get(oaReservedViewType(0));
    oaDesign *leaf = oaDesign::open(name(lib.constData()), name("leaf"), name("layout"), layout, 'w');
    oaBlock *leafBlock = oaBlock::create(leaf);
    oaStringProp *model = oaStringProp::create(leaf, oaString("model"), oaString("nch"));
    oaPropDisplay *shown = oaPropDisplay::create(model, 1, 2, oaPoint(0, 0), oaTextAlign(0), oaOrient(0), oaFont(),
                                                 10, oaTextDisplayFormat(2));
    oaDesign *top = oaDesign::open(name(lib.constData()), name("top"), name("layout"), layout, 'w');
    oaBlock *block = oaBlock::create(top);
    oaScalarInst *inst = oaScalarInst::create(block, name(lib.constData()), name("leaf"), name("layout"), name("I1"),
                                              oaTransform(oaPoint(0, 0)));
    oaStringProp *role = oaStringProp::create(inst, oaString("role"), oaString("load"));
    const oaPoint at(5, 5);
    // All three displays are made at (5,5) on layer 1 with purpose 2, before the model property
    // changes.
    const oaTextDisplay *made[] = {
        oaTextOverride::create(inst, shown, 1, 2, at, oaTextAlign(0), oaOrient(0), oaFont(), 10),
        oaInstPropDisplay::create(inst, role, 1, 2, at, oaTextAlign(0), oaOrient(0), oaFont(), 10,
                                  oaTextDisplayFormat(1)),
        oaInstAttrDisplay::create(inst, 0, 1, 2, at, oaTextAlign(0), oaOrient(0), oaFont(), 10, oaTextDisplayFormat(1)),
    };
    // The value changes after every display exists, so each case shows whether its display follows
    // the current value.
    model->setValue(oaString("pch"));
    const struct
    {
        const oaTextDisplay *display;
        const char *type, *text;
    } cases[] = {
        {shown, "PropDisplay", "model=pch"},
        {made[0], "TextOverride", "model=nch"},
        {made[1], "InstPropDisplay", "load"},
        {made[2], "InstAttrDisplay", "leaf"},
    };
    for (const auto &c : cases) {
        oaString value;
        c.display->getText(value);
        EXPECT_EQ(text(c.display->getType().getName()), QLatin1String(c.type));
        EXPECT_EQ(text(value), QLatin1String(c.text)) << c.type;
    }
    // Each display belongs to its owner's block: the property display to the leaf's, the override
    // to the instance's block in top.
    EXPECT_EQ(shown->getBlock(), leafBlock);
    EXPECT_EQ(made[0]->getBlock(), block);
    // A null master display and a null property are both refused with their own messages.
    EXPECT_TRUE(kitFailure([&] {
                    oaTextOverride::create(inst, nullptr, 1, 2, at, oaTextAlign(0), oaOrient(0), oaFont(), 10);
                }).startsWith(QStringLiteral("a text override needs a text display")));
    EXPECT_TRUE(kitFailure([&] {
                    oaPropDisplay::create(nullptr, 1, 2, at, oaTextAlign(0), oaOrient(0), oaFont(), 10,
                                          oaTextDisplayFormat(0));
                }).startsWith(QStringLiteral("a property display needs an object of a block")));
    top->close();
    leaf->close();
}

// Saves four instances, two with equal parameters, one with a changed first value and one without,
// then checks each reopens with exactly what it was given.
TEST_F(KitDesigns, InstanceParametersAreSavedWithTheirInstances)
{
    const QByteArray lib = uniqueName("params");
    oaLib::create(name(lib.constData()), str(path(QStringLiteral("params"))));
    oaDesign *design = oaDesign::open(name(lib.constData()), name("top"), name("layout"),
                                      oaViewType::get(oaReservedViewType(0)), 'w');
    oaBlock *block = oaBlock::create(design);
    oaParamArray pad;
    pad.append(oaParam(oaString("xSize"), oaDouble(250)));
    pad.append(oaParam(oaString("layer?"), oaString("SOI1")));
    pad.append(oaParam(oaString("n"), oaInt4(4)));
    oaParam on;
    on.setName(oaString("on?"));
    on.setBooleanVal(true);
    pad.append(on);
    // other copies pad with xSize changed from 250 to 200, so P1 and P3 hold equal parameters and
    // P2 differs only in that value.
    oaParamArray other = pad;
    other[0].setDoubleVal(200);
    const struct {
        const char *inst;
        const oaParamArray *params;
    } placed[] = {{"P1", &pad}, {"P2", &other}, {"P3", &pad}, {"P4", nullptr}};
    for (const auto &p : placed)
        oaScalarInst::create(block, name(lib.constData()), name("contact_pad"), name("layout"), name(p.inst),
                             oaTransform(oaPoint(0, 0)), p.params);
    design->save();
    design->close();

    design = oaDesign::open(name(lib.constData()), name("top"), name("layout"), 'r');
    for (const auto &p : placed) {
        SCOPED_TRACE(p.inst);
        oaInst *back = oaInst::find(design->getTopBlock(), oaSimpleName(ns, p.inst));
        ASSERT_NE(back, nullptr);
        oaParamArray params;
        back->getParams(params);
        // P4 was placed with none, so it must read back as an empty array.
        EXPECT_TRUE(params == (p.params ? *p.params : oaParamArray()));
    }
    design->close();
}

// An ordinary cell placed with parameters (as extracted views place their devices) binds to that
// cell: parameters choose a sub-master of a super-master only, and the instance keeps them.
TEST_F(KitDesigns, AnOrdinaryMasterPlacedWithParametersIsThatMaster)
{
    const QByteArray lib = uniqueName("extracted");
    // A copy of the sample library, so this test's saved design does not touch the bundled files.
    ASSERT_NE(openSampleCopy(lib.constData()), nullptr);
    oaDesign *design = oaDesign::open(name(lib.constData()), name("extracted"), name("layout"),
                                      oaViewType::get(oaReservedViewType(0)), 'w');
    oaBlock *block = oaBlock::create(design);
    oaParamArray values;
    values.append(oaParam(oaString("w"), oaDouble(2e-6)));
    values.append(oaParam(oaString("model"), oaString("rppoly")));
    oaScalarInst::create(block, name(lib.constData()), name("resistor"), name("layout"), name("R0"),
                         oaTransform(oaPoint(0, 0)), &values);
    design->save();
    design->close();

    design = oaDesign::open(name(lib.constData()), name("extracted"), name("layout"), 'r');
    oaInst *inst = oaInst::find(design->getTopBlock(), oaSimpleName(ns, "R0"));
    ASSERT_NE(inst, nullptr);
    oaDesign *master = inst->getMaster();
    ASSERT_NE(master, nullptr);
    // The master bound is resistor itself, neither super- nor sub-master, even though parameters
    // were given.
    EXPECT_FALSE(master->isSuperMaster());
    EXPECT_FALSE(master->isSubMaster());
    oaScalarName cell;
    master->getCellName(cell);
    EXPECT_EQ(cell.kitText(), QStringLiteral("resistor"));
    oaParamArray kept;
    inst->getParams(kept);
    // The instance still keeps both parameters it was placed with.
    EXPECT_TRUE(kept == values);
    // Of an ordinary cell there is no sub-master to open.
    EXPECT_TRUE(kitFailure([&] {
                    // Opening a sub-master of an ordinary cell fails by name.
                    oaDesign::open(name(lib.constData()), name("resistor"), name("layout"), values);
                }).endsWith(QStringLiteral("is not a parameterised cell")));
    design->close();
}

TEST_F(KitDesigns, SavesGoToTheViewOfExactlyTheirNameAndKeepTheirPurposes)
{
    const QByteArray lib = uniqueName("exact");
    oaLib::create(name(lib.constData()), str(path(QStringLiteral("exact"))));
    // Creates a one-rect layout at (0,0,10,10) under cell with the given layer and purpose, and
    // saves and closes it.
    const auto make = [&](const char *cell, oaLayerNum layer, oaPurposeNum purpose) {
        oaDesign *design = oaDesign::open(name(lib.constData()), name(cell), name("layout"),
                                          oaViewType::get(oaReservedViewType(0)), 'w');
        oaRect::create(oaBlock::create(design), layer, purpose, oaBox(0, 0, 10, 10));
        design->save();
        design->close();
    };
    // Reopens cell read-only and returns its shape summary.
    const auto shapesOf = [&](const char *cell) {
        oaDesign *design = oaDesign::open(name(lib.constData()), name(cell), name("layout"), 'r');
        const QStringList shapes = shapeSummary(design->getTopBlock());
        design->close();
        return shapes;
    };
    make("top", 5, 0xFFFFFFFFu); // the drawing purpose, which the file keeps as a reserved one
    const QStringList top = shapesOf("top");
    ASSERT_EQ(top.size(), 1);
    // The drawing purpose comes back as -1, the signed print of 0xFFFFFFFF.
    EXPECT_TRUE(top.first().contains(QStringLiteral(" 5/-1 "))) << top.first().toStdString();
    // Saved again unchanged, it keeps its purpose.
    oaDesign *again = oaDesign::open(name(lib.constData()), name("top"), name("layout"), 'a');
    again->save();
    again->close();
    EXPECT_EQ(shapesOf("top"), top);
    // "Top" is another cell: saving it leaves "top" as it is.
    make("Top", 9, 9);
    EXPECT_EQ(shapesOf("top"), top);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("exact/Top/layout/layout.oa"))).isFile());
}

// A cell name that is one of the library's own entries or hidden has no directory to write in: an
// open for writing throws. A design that opened anyway is closed unsaved, so nothing is written.
TEST_F(KitDesigns, OpensForWritingRefuseNamesThatAreNoCell)
{
    const QByteArray lib = uniqueName("entries");
    oaLib::create(name(lib.constData()), str(path(QStringLiteral("entries"))));
    // Lists hidden entries too, so a file such as ".hidden" created by an open would show up.
    const auto entries = [&] {
        return QDir(path(QStringLiteral("entries"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QStringList before = entries();
    // Each name is tried for both writing and append.
    for (const char *cell : {".hidden", "data.dm", "tech.db"}) {
        for (const oaChar mode : {'w', 'a'}) {
            SCOPED_TRACE(std::string(cell) + " " + mode);
            oaDesign *opened = nullptr;
            const QString failure = kitFailure([&] {
                opened = oaDesign::open(name(lib.constData()), name(cell), name("layout"),
                                        oaViewType::get(oaReservedViewType(0)), mode);
            });
            // A design that opened is closed without saving, so any file that appears came from
            // the open itself.
            if (opened)
                opened->close();
            // The refusal names the cell it refused.
            EXPECT_TRUE(failure.contains(QLatin1String(cell))) << failure.toStdString();
        }
    }
    // The library directory is exactly as it was: no cell directory or file was made.
    EXPECT_EQ(entries(), before);
}

// A view that holds a design opens for writing only as its own view type: another type's save would
// replace its design. A read opens it as the type it has.
TEST_F(KitDesigns, AViewOpensForWritingOnlyAsItsOwnType)
{
    // Saves a layout, then opens it for writing as another type, while it is open and after close.
    // Each attempt must fail and leave the file byte for byte as saved.
    const QByteArray lib = uniqueName("types");
    oaLib::create(name(lib.constData()), str(path(QStringLiteral("types"))));
    const oaViewType *layout = oaViewType::get(oaReservedViewType(0));
    const oaViewType *schematic = oaViewType::get(oaReservedViewType(1));
    const oaViewType *symbol = oaViewType::get(oaReservedViewType(2));
    oaDesign *made = oaDesign::open(name(lib.constData()), name("c"), name("layout"), layout, 'w');
    oaRect::create(oaBlock::create(made), 1, 1, oaBox(0, 0, 10, 10));
    made->save();
    const QString file = path(QStringLiteral("types/c/layout/layout.oa"));
    const QByteArray before = readFile(file);
    // Refused while the design is open, and once it is closed.
    for (const bool open : {true, false}) {
        if (!open)
            made->close();
        for (const oaViewType *other : {schematic, symbol}) {
            for (const oaChar mode : {'w', 'a'}) {
                SCOPED_TRACE(std::string(open ? "open " : "closed ") + text(other->name).toStdString() + " " + mode);
                oaDesign *opened = nullptr;
                const QString failure = kitFailure(
                    [&] { opened = oaDesign::open(name(lib.constData()), name("c"), name("layout"), other, mode); });
                // Each refusal states the view's actual type.
                EXPECT_TRUE(failure.contains(QStringLiteral("is a maskLayout view"))) << failure.toStdString();
                if (opened)
                    opened->close();
            }
        }
    }
    EXPECT_EQ(readFile(file), before);
    // Opened as its own type, the view opens for append and keeps its one rect.
    oaDesign *same = oaDesign::open(name(lib.constData()), name("c"), name("layout"), layout, 'a');
    EXPECT_EQ(same->getTopBlock()->getShapes().getCount(), 1u);
    same->close();
    // A read asked for as schematic still opens the view as the maskLayout it is.
    oaDesign *read = oaDesign::open(name(lib.constData()), name("c"), name("layout"), schematic, 'r');
    EXPECT_EQ(text(read->getViewType()->name), QStringLiteral("maskLayout"));
    read->close();
}

TEST_F(KitDesigns, AFailedSaveOnAFullDiskLeavesNothingItMade)
{
    const QByteArray lib = uniqueName("full");
    oaLib::create(name(lib.constData()), str(path(QStringLiteral("full"))));
    // Makes a layout of the given number of 10x10 rects spaced 20 apart, saves it under a 40-byte
    // file limit, closes it and returns the save's failure text.
    const auto save = [&](const char *cell, const char *view, int boxes) {
        oaDesign *design = oaDesign::open(name(lib.constData()), name(cell), name(view),
                                          oaViewType::get(oaReservedViewType(0)), 'w');
        oaBlock *block = oaBlock::create(design);
        for (int i = 0; i < boxes; ++i)
            oaRect::create(block, 1, 0, oaBox(20 * i, 0, 20 * i + 10, 10));
        QString failure;
        {
            // Room for the first bytes only, as on a full disk.
            const oatest::FileSizeLimit full(40);
            // The limit ends with its scope before close, so close itself runs without it.
            failure = kitFailure([&] { design->save(); });
        }
        design->close();
        return failure;
    };
    // The kept cell is saved with no limit and must succeed (an empty failure text), giving a file
    // to protect.
    ASSERT_EQ(kitFailure([&] {
                  oaDesign *kept = oaDesign::open(name(lib.constData()), name("kept"), name("layout"),
                                                  oaViewType::get(oaReservedViewType(0)), 'w');
                  oaRect::create(oaBlock::create(kept), 1, 0, oaBox(0, 0, 10, 10));
                  kept->save();
                  kept->close();
              }),
              QString());
    const QString keptFile = path(QStringLiteral("full/kept/layout/layout.oa"));
    const QByteArray keptBefore = readFile(keptFile);
    // A new cell, a new view of a cell that is there, and a cell that is there: the first two leave
    // no directory, the last its file as it was.
    EXPECT_TRUE(save("new", "layout", 1).startsWith(QStringLiteral("cannot save design "))) << "new cell";
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("full/new"))));
    EXPECT_TRUE(save("kept", "other", 1).startsWith(QStringLiteral("cannot save design "))) << "new view";
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("full/kept/other"))));
    EXPECT_TRUE(save("kept", "layout", 30).startsWith(QStringLiteral("cannot save design "))) << "cell there";
    // The failed overwrite leaves the kept file byte for byte as before.
    EXPECT_EQ(readFile(keptFile), keptBefore);
    // Only the design file and master tag remain, so the failed save left nothing else behind.
    EXPECT_EQ(QDir(path(QStringLiteral("full/kept/layout"))).entryList(QDir::Files),
              (QStringList{"layout.oa", "master.tag"}));
}

// Two opens share one object; edits made through it live on until the last close, which drops what
// was not saved.
TEST_F(KitDesigns, TheLastCloseDropsWhatWasNotSavedAndOpensCount)
{
    const QByteArray lib = uniqueName("count");
    oaLib *l = openSampleCopy(lib.constData());
    ASSERT_NE(l, nullptr);
    oaDesign *first = oaDesign::open(name(lib.constData()), name("a"), name("layout"), 'r');
    const oaUInt4 shapes = first->getTopBlock()->getShapes().getCount();
    // A second open of the same design is the same object; asking for append raises its mode.
    oaDesign *second = oaDesign::open(name(lib.constData()), name("a"), name("layout"), 'a');
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->getMode(), 'a');
    // One rect is added and the first shape destroyed, so the count equals the original while the
    // design differs.
    oaRect::create(second->getTopBlock(), 1, 1, oaBox(0, 0, 5, 5));
    oaIter<oaShape> it(second->getTopBlock()->getShapes());
    it.getNext()->destroy();
    EXPECT_EQ(second->getTopBlock()->getShapes().getCount(), shapes);
    // The first close does not end the design, which is still open through first and still
    // modified.
    second->close();
    EXPECT_TRUE(first->isModified());
    first->close();
    // After the last close the unsaved edits are gone: the original count, and nothing modified.
    oaDesign *again = oaDesign::open(name(lib.constData()), name("a"), name("layout"), 'r');
    EXPECT_EQ(again->getTopBlock()->getShapes().getCount(), shapes);
    EXPECT_FALSE(again->isModified());
    again->close();
}

// Checks the sample technology's layer names and numbers, and its first layer's material and width
// rule, against the reader's decoded tech rows. Then it shows a library without its own technology
// using the one it is attached to.
TEST_F(KitDesigns, TechnologyLayersRulesViaDefinitionsAndAttachment)
{
    const QByteArray lib = uniqueName("tech");
    oaLib *sample = oaLib::open(name(lib.constData()), str(sampleLibraryDir()));
    ASSERT_TRUE(oaTech::exists(sample, true));
    oaTech *tech = oaTech::open(sample, 'r');
    ASSERT_NE(tech, nullptr);
    oa::OaDbReader reader;
    ASSERT_TRUE(reader.open(sampleLibraryDir() + QStringLiteral("/tech.db")));
    reader.decodeTables(oa::kDecodeTech);
    QStringList expected, got;
    for (const oa::NamedTechRow &row : reader.techLayerNames())
        expected << QStringLiteral("%1 %2").arg(row.number).arg(row.name);
    oaIter<oaLayer> layers(tech->getLayers());
    while (oaLayer *layer = layers.getNext()) {
        oaString n;
        layer->getName(n);
        got << QStringLiteral("%1 %2").arg(layer->getNumber()).arg(text(n));
    }
    // Names and numbers must match in the reader's order.
    EXPECT_EQ(got, expected);
    ASSERT_FALSE(reader.techLayers().isEmpty());
    const oa::TechLayerRecord &row = reader.techLayers().first();
    oaPhysicalLayer *layer = oaPhysicalLayer::find(tech, row.number);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(int(layer->getMaterial()), int(row.material));
    // The first decoded layer must have a width rule, whose value equals the row's minimum width.
    oaConstraintGroup *rules = oaConstraintGroup::find(oaConstraintGroupDef::get(3), tech);
    ASSERT_NE(rules, nullptr);
    oaLayerConstraint *width = oaLayerConstraint::find(rules, row.number, oaLayerConstraintDef::get(19));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(static_cast<oaIntValue *>(width->getValue())->get(), row.minWidth);
    EXPECT_FALSE(tech->getViaDefs().isEmpty());
    // A second open returns the same technology object.
    EXPECT_EQ(oaTech::open(sample, 'r'), tech);
    // Open for reading, it is not written (this library is the bundled sample: see TechSaveTest).
    EXPECT_EQ(kitFailure([&] { tech->save(); }),
              QStringLiteral("the technology of %1 is open for reading only").arg(QString::fromLatin1(lib)));

    // A library without a technology of its own takes the one of the library it is attached to.
    const QByteArray plain = uniqueName("plain");
    oaLib *other = oaLib::create(name(plain.constData()), str(path(QStringLiteral("plain"))));
    EXPECT_FALSE(oaTech::exists(other, false));
    EXPECT_EQ(oaTech::open(other, 'r'), nullptr);
    oaTech::attach(other, name(lib.constData()));
    // Once attached, the library has a technology when inherited ones count but still none of its
    // own (second argument true).
    EXPECT_TRUE(oaTech::exists(other, false));
    EXPECT_FALSE(oaTech::exists(other, true));
    EXPECT_EQ(oaTech::open(other, 'r'), tech);
}

TEST_F(KitDesigns, AStandardViaDesignHoldsItsCutsAndEnclosures)
{
    const QByteArray lib = uniqueName("via");
    oaLib *sample = oaLib::open(name(lib.constData()), str(sampleLibraryDir()));
    oaTech *tech = oaTech::open(sample, 'r');
    oaIter<oaViaDef> defs(tech->getViaDefs());
    auto *def = dynamic_cast<oaStdViaDef *>(defs.getNext());
    ASSERT_NE(def, nullptr);
    oaViaParam params;
    def->getParams(params);
    params.setCutColumns(3);
    params.setCutRows(2);
    params.setCutWidth(10);
    params.setCutHeight(10);
    params.setCutSpacing(oaVector(5, 5));
    params.setLayer1Enc(oaVector(2, 3));
    params.setOriginOffset(oaVector(0, 0));
    params.setLayer1Offset(oaVector(0, 0));
    // Builds the via from the first standard via definition, with its parameters replaced by a 3
    // by 2 array of cuts.
    oaDesign *via = oaDesign::open(def, params);
    QStringList shapes = shapeSummary(via->getTopBlock());
    // Two enclosure shapes plus the six cuts.
    ASSERT_EQ(shapes.size(), 2 + 6);
    // Cut array 3 x 2 of 10 x 10 spaced 5: 40 x 25 centred on the origin; layer 1 encloses it by 2/3.
    EXPECT_EQ(shapes.first(), QStringLiteral("Rect %1/-1 (-22,-15,22,16)").arg(def->getLayer1()->getNumber()));
    // The first cut, at the bottom left, covers x -20..-10 and y -12..-2.
    EXPECT_EQ(shapes.at(2), QStringLiteral("Rect %1/-1 (-20,-12,-10,-2)").arg(params.getCutLayer()));
    // The same definition and parameters give back the same design, which is read-only.
    EXPECT_EQ(oaDesign::open(def, params), via);
    EXPECT_TRUE(kitFailure([&] { via->save(); }).endsWith(QStringLiteral("is open for reading only")));
}

TEST_F(KitDesigns, ParameterisedCellsEvaluateOnlyWithAnInstalledEvaluator)
{
    const QByteArray lib = uniqueName("pcell");
    oaLib::open(name(lib.constData()), str(sampleLibraryDir()));
    oaDesign *super = oaDesign::open(name(lib.constData()), name("contact_cross"), name("layout"), 'r');
    ASSERT_TRUE(super->isSuperMaster());
    oaString evaluator;
    super->getPcellEvaluatorName(evaluator);
    ASSERT_FALSE(evaluator.isEmpty());
    oaParamArray defaults;
    super->getParams(defaults);
    ASSERT_GT(defaults.getNumElements(), 0u);
    // No evaluator is registered under the sample's name to start with, so opening a sub-master
    // fails.
    EXPECT_EQ(oaPcellLink::find(evaluator), nullptr);
    EXPECT_TRUE(kitFailure([&] { oaDesign::open(name(lib.constData()), name("contact_cross"), name("layout"), defaults); })
                    .startsWith(QStringLiteral("no evaluator \"%1\" is installed").arg(text(evaluator))));

    // The test evaluator draws one rect whose width is the number of parameters it is given.
    oaPcellLink::registerEvaluator(evaluator, [](oaDesign *, oaDesign *sub, const oaParamArray &params) {
        oaRect::create(sub->getTopBlock(), 1, 0, oaBox(0, 0, oaCoord(params.getNumElements()), 1));
    });
    oaParamArray given;
    // Only the first default is given, with a changed string value.
    oaParam changed = defaults[0];
    changed.setStringVal(oaString("changed"));
    given.append(changed);
    oaDesign *sub = oaDesign::open(name(lib.constData()), name("contact_cross"), name("layout"), given);
    EXPECT_TRUE(sub->isSubMaster());
    oaParamArray values;
    sub->getParams(values);
    // The sub-master holds every default, with the given one replacing its default: the counts
    // match and the first value reads "changed".
    EXPECT_EQ(values.getNumElements(), defaults.getNumElements());
    EXPECT_EQ(text(values[0].stringVal()), QStringLiteral("changed"));
    // Exactly one shape, so the evaluator ran once.
    EXPECT_EQ(sub->getTopBlock()->getShapes().getCount(), 1u);
    // Equal parameters reuse the same sub-master; the defaults evaluate a different one.
    EXPECT_EQ(oaDesign::open(name(lib.constData()), name("contact_cross"), name("layout"), given), sub);
    EXPECT_NE(oaDesign::open(name(lib.constData()), name("contact_cross"), name("layout"), defaults), sub);
    // Unregistering restores the state this test began with, where the name has no evaluator.
    oaPcellLink::registerEvaluator(evaluator, nullptr);
    super->close();
}
