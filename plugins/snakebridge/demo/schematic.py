# Walks the sheets of the current schematic and the elements of each sheet, node by node (run with
# plandrel-script-host --design, whose host answers a small schematic): each step is one call of the
# host's function table.
import PlandrelPy as P

KINDS = ('Device', 'Wire', 'Bus', 'Port', 'Busport', 'Ground', 'Text', 'WireLabel', 'Rect', 'Circle', 'Arc',
         'Polygon', 'Polyline')

def describe(element):
    kind = next((k for k in KINDS if getattr(element, 'is' + k)()), 'element')
    at = element.getPoint()
    text = '%s at (%d,%d)' % (kind.lower(), at.x(), at.y())
    if element.isDevice():
        text += ', component ' + element.getComponent().getName()
    return text

display = P.project.currentSchematic().drawing
node = display.firstSheet
while node is not None:
    sheet = node.thisSheet
    print('sheet', sheet.sheetName)
    entry = sheet.firstElement
    while entry is not None:
        print('  ', describe(entry.thisElement))
        entry = entry.nextElement
    node = node.nextSheet
