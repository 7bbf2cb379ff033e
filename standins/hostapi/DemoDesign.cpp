// The demo design: list nodes answer their own cell or element and their next node, cells their name
// and first element node, elements their kind, layer, bounding box and referenced cell; the layer table
// answers its layers by number, each layer its name and visibility.
#include "DemoDesign.h"

#include <QRect>

#include <vector>

namespace hostapi {

namespace {

struct DemoElement
{
    const char *kindMember; // the element member that answers true
    int layer;
    QRect box;
    int refersTo;           // the cell of a reference, 0 for a shape
};

struct DemoCell
{
    int id;
    const char *name;
    std::vector<DemoElement> elements;
};

// A rectangle as the layout stores it: the first corner gives left and bottom, the second right and top.
QRect layoutRect(int x1, int y1, int x2, int y2)
{
    QRect r;
    r.setCoords(x1, y2, x2, y1);
    return r;
}

// Fake object numbers far above those the fake hands out per slot.
constexpr int topCell = 501;
constexpr int viaCell = 502;
constexpr int firstCellNode = 510;
constexpr int firstElementNode = 520;
constexpr int firstElement = 540;
constexpr int firstLayer = 560;

struct DemoLayer
{
    int number;
    const char *name;
};

// The layer table: the layers the design's shapes use; the numbers between them have no layer.
const DemoLayer demoLayers[] = {{1, "active"}, {2, "metal1"}, {3, "text"}, {5, "via1"}, {6, "metal2"}};
constexpr int layerCount = 7; // layers.layerMax(): numbers 0 to 6

} // namespace

void installDemoDesign(FakeHostApi &fake)
{
    const std::vector<DemoCell> cells = {
        {topCell, "top",
         {{"element.isBox", 1, layoutRect(0, 0, 2000, 1000), 0},
          {"element.isPath", 2, layoutRect(0, 2000, 3000, 3000), 0},
          {"element.isText", 3, layoutRect(0, -500, 900, -300), 0},
          {"element.isCellref", 0, layoutRect(4000, 0, 4200, 200), viaCell}}},
        {viaCell, "via1", {{"element.isBox", 5, layoutRect(0, 0, 200, 200), 0}}},
    };
    auto slot = [&fake](const char *name) { return fake.slotOf(QString::fromUtf8(name)); };
    fake.setAnswerObjects(true);

    fake.setResult(slot("layers.layerMax"), layerCount);
    for (int number = 0; number < layerCount; ++number)
        fake.setResultFor(slot("layers.num"), number, 0);
    int layer = firstLayer;
    for (const DemoLayer &l : demoLayers) {
        fake.setResultFor(slot("layers.num"), l.number, layer);
        fake.setResultFor(slot("layer.name get"), layer, QString::fromUtf8(l.name));
        fake.setResultFor(slot("layer.visible get"), layer, l.number != 6);
        ++layer;
    }
    fake.setResult(slot("drawingField.firstCell get"), firstCellNode);

    int node = firstCellNode;
    int elementNode = firstElementNode;
    int element = firstElement;
    for (std::size_t c = 0; c < cells.size(); ++c, ++node) {
        const DemoCell &cell = cells[c];
        fake.setResultFor(slot("cellList.thisCell get"), node, cell.id);
        fake.setResultFor(slot("cellList.nextCell get"), node, c + 1 < cells.size() ? node + 1 : 0);
        fake.setResultFor(slot("cell.cellName get"), cell.id, QString::fromUtf8(cell.name));
        fake.setResultFor(slot("cell.firstElement get"), cell.id, cell.elements.empty() ? 0 : elementNode);
        for (std::size_t e = 0; e < cell.elements.size(); ++e, ++elementNode, ++element) {
            const DemoElement &shape = cell.elements[e];
            fake.setResultFor(slot("elementList.thisElement get"), elementNode, element);
            fake.setResultFor(slot("elementList.nextElement get"), elementNode,
                              e + 1 < cell.elements.size() ? elementNode + 1 : 0);
            fake.setResultFor(slot(shape.kindMember), element, true);
            fake.setResultFor(slot("element.layerNum get"), element, shape.layer);
            fake.setResultFor(slot("element.getBoundingBox"), element, shape.box);
            fake.setResultFor(slot("element.depend"), element, shape.refersTo);
        }
    }
    installDemoSchematic(fake);
}

} // namespace hostapi
