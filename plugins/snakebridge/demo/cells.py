# Walks the cells of the current layout's drawing field and the elements of each cell, node by node
# (run with plandrel-script-host --design, whose host answers a small design): each step is one call
# of the host's function table.
import PlandrelPy as P

drawing = P.project.currentLayout().drawing

def describe(element):
    if element.isCellref():
        return 'reference to ' + element.depend().cellName
    kind = 'box' if element.isBox() else 'path' if element.isPath() else 'text' if element.isText() else 'shape'
    box = element.getBoundingBox()
    return '%s on layer %d, %dx%d at (%d,%d)' % (kind, element.layerNum, box.width(), box.height(),
                                                  box.left(), box.bottom())

node = drawing.firstCell
while node is not None:
    cell = node.thisCell
    print('cell', cell.cellName)
    entry = cell.firstElement
    while entry is not None:
        print('  ', describe(entry.thisElement))
        entry = entry.nextElement
    node = node.nextCell
