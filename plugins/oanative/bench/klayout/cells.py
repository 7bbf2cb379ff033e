# Run by KLayout (klayout -b -r cells.py -rd mode=... -rd src=... -rd dst=... [-rd rounds=...]).
# mode=convert: every text stream of a layout view under src (LIB/CELL/layout, as the kit golden
# test dumps them) becomes the same hierarchy as GDS under dst (LIB/CELL.gds): boxes, polygons,
# paths, texts, cell references and arrays on their layer and purpose numbers.
# mode=read: reads every GDS file under dst `rounds` times in this process and prints the best
# time of each, as "LIB/CELL: best of R reads X ms".
import os
import re
import time
import pya

POINT = re.compile(r"\((-?\d+),(-?\d+)\)")
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')
CALL = re.compile(r"^(\w+)\((.*)\)$")
ROTATIONS = {"": 0, "R90": 1, "R180": 2, "R270": 3}


def numbers(text):
    return [int(v) for v in re.findall(r"-?\d+", text)]


def orientation(name):
    mirror = name.endswith("M")
    return ROTATIONS.get(name[:-1] if mirror else name, 0), mirror


def convert_stream(path, layout):
    stack = []
    top = None

    def cell(name):
        index = layout.cell_by_name(name) if layout.has_cell(name) else layout.add_cell(name)
        return layout.cell(index)

    def layer(numbers_):
        return layout.layer(numbers_[0], numbers_[1] if len(numbers_) > 1 else 0)

    with open(path, encoding="utf-8", errors="replace") as stream:
        for line in stream:
            call = CALL.match(line.strip())
            if not call:
                continue
            what, args = call.groups()
            if what == "addCell":
                stack.append(cell(STRING.match(args).group(1)))
                top = top or stack[-1]
            elif what == "endCell":
                if len(stack) > 1:
                    stack.pop()
            elif what == "setCurrentCell" and stack:
                stack[-1] = cell(STRING.match(args).group(1))
            elif not stack:
                continue
            elif what == "addBox":
                # The signal gives left, bottom, width and height, not two corners.
                left, bottom, width, height, *rest = numbers(args)
                stack[-1].shapes(layer(rest)).insert(pya.Box(left, bottom, left + width, bottom + height))
            elif what in ("addPolygon", "addPath"):
                inside, _, rest = args.partition("]")
                points = [pya.Point(int(x), int(y)) for x, y in POINT.findall(inside)]
                rest = numbers(rest)
                if what == "addPolygon":
                    stack[-1].shapes(layer(rest)).insert(pya.Polygon(points))
                else:
                    stack[-1].shapes(layer(rest)).insert(pya.Path(points, rest[2] if len(rest) > 2 else 0))
            elif what == "addText":
                strings = STRING.findall(args)
                x, y = map(int, POINT.search(args).groups())
                rest = numbers(args[POINT.search(args).end():])
                stack[-1].shapes(layer(rest[1:])).insert(pya.Text(strings[0] if strings else "", x, y))
            elif what in ("addCellRef", "addCellRefArray"):
                strings = STRING.findall(args)
                x, y = map(int, POINT.search(args).groups())
                rotation, mirror = orientation(strings[1] if len(strings) > 1 else "")
                trans = pya.Trans(rotation, mirror, x, y)
                master = cell(strings[0]).cell_index()
                if what == "addCellRef":
                    stack[-1].insert(pya.CellInstArray(master, trans))
                else:
                    dx, dy, columns, rows = numbers(args[POINT.search(args).end():])[:4]
                    stack[-1].insert(pya.CellInstArray(master, trans, pya.Vector(dx, 0), pya.Vector(0, dy),
                                                       columns, rows))
    return top


def layout_streams(root):
    for lib in sorted(os.listdir(root)):
        for cell in sorted(os.listdir(os.path.join(root, lib))):
            path = os.path.join(root, lib, cell, "layout")
            if os.path.isfile(path):
                yield lib, cell, path


if mode == "convert":
    made = 0
    for lib, cell, path in layout_streams(src):
        layout = pya.Layout()
        layout.dbu = 0.001
        if convert_stream(path, layout) is None:
            continue
        os.makedirs(os.path.join(dst, lib), exist_ok=True)
        layout.write(os.path.join(dst, lib, cell + ".gds"))
        made += 1
    print("converted %d layout views" % made)
else:
    for lib in sorted(os.listdir(dst)):
        for name in sorted(os.listdir(os.path.join(dst, lib))):
            path = os.path.join(dst, lib, name)
            best = None
            for _ in range(int(rounds)):
                start = time.process_time()
                pya.Layout().read(path)
                elapsed = time.process_time() - start
                best = elapsed if best is None else min(best, elapsed)
            print("%s/%s: best of %s reads %.3f ms" % (lib, name[:-4], rounds, best * 1e3))
