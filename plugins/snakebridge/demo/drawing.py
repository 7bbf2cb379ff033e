# Reaches the drawing field of the current layout window, enters points, draws a box, a polygon, a
# path and a text, and places a cell reference. Each member is one call of the host's function table:
# the test host lists what it received.
import PlandrelPy as P

layout = P.project.currentLayout()
drawing = layout.drawing
print('drawing field:', type(drawing).__name__, bool(drawing))

drawing.activeLayer = 5
drawing.point(0, 0)
drawing.point(P.point(2000, 1000))
drawing.box()

for x, y in ((0, 0), (1000, 0), (500, 800)):
    drawing.point(x, y)
drawing.polygon()

drawing.setWidth(100)
drawing.point(0, 2000)
drawing.pointRel(3000, 0)
drawing.pointRel(0, 1000)
drawing.path()

drawing.point(P.point(0, -500))
drawing.text('drawn by a script')

drawing.point(4000, 0)
drawing.cellRef('via1')
cell = drawing.findCell('via1')
print('found cell:', type(cell).__name__ if cell else None)
