// The demo schematic: sheet list nodes answer their own sheet and their next node, sheets their name and
// first element node, elements their kind and position, devices their component and its name.
#include "DemoDesign.h"

#include <QPoint>

#include <vector>

namespace hostapi {

namespace {

struct DemoSElement
{
    const char *kindMember; // the sElement member that answers true
    QPoint position;
    const char *component;  // the component of a device, nullptr for the other kinds
};

struct DemoSheet
{
    const char *name;
    std::vector<DemoSElement> elements;
};

// Fake object numbers above those of the layout design.
constexpr int firstSheetNode = 610;
constexpr int firstSheet = 620;
constexpr int firstSElementNode = 630;
constexpr int firstSElement = 660;
constexpr int firstComponent = 690;

} // namespace

void installDemoSchematic(FakeHostApi &fake)
{
    const std::vector<DemoSheet> sheets = {
        {"amplifier",
         {{"sElement.isDevice", QPoint(100, 200), "nmos"},
          {"sElement.isDevice", QPoint(100, 400), "resistor"},
          {"sElement.isWire", QPoint(100, 300), nullptr},
          {"sElement.isPort", QPoint(0, 300), nullptr},
          {"sElement.isGround", QPoint(100, 0), nullptr}}},
        {"bias", {{"sElement.isDevice", QPoint(50, 50), "capacitor"}, {"sElement.isText", QPoint(0, 100), nullptr}}},
    };
    auto slot = [&fake](const char *name) { return fake.slotOf(QString::fromUtf8(name)); };
    fake.setResult(slot("schematicDisplay.firstSheet get"), firstSheetNode);

    int node = firstSheetNode;
    int sheet = firstSheet;
    int elementNode = firstSElementNode;
    int element = firstSElement;
    int component = firstComponent;
    for (std::size_t s = 0; s < sheets.size(); ++s, ++node, ++sheet) {
        const DemoSheet &d = sheets[s];
        fake.setResultFor(slot("sheetList.thisSheet get"), node, sheet);
        fake.setResultFor(slot("sheetList.nextSheet get"), node, s + 1 < sheets.size() ? node + 1 : 0);
        fake.setResultFor(slot("sheet.sheetName get"), sheet, QString::fromUtf8(d.name));
        fake.setResultFor(slot("sheet.firstElement get"), sheet, d.elements.empty() ? 0 : elementNode);
        for (std::size_t e = 0; e < d.elements.size(); ++e, ++elementNode, ++element) {
            const DemoSElement &el = d.elements[e];
            fake.setResultFor(slot("sElementList.thisElement get"), elementNode, element);
            fake.setResultFor(slot("sElementList.nextElement get"), elementNode,
                              e + 1 < d.elements.size() ? elementNode + 1 : 0);
            fake.setResultFor(slot(el.kindMember), element, true);
            fake.setResultFor(slot("sElement.getPoint"), element, el.position);
            if (el.component) {
                fake.setResultFor(slot("sElement.getComponent"), element, component);
                fake.setResultFor(slot("component.getName"), component, QString::fromUtf8(el.component));
                ++component;
            }
        }
    }
}

} // namespace hostapi
