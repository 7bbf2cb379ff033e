# Run by KLayout (klayout -b -r gds.py -rd mode=... -rd path=... [-rd n=... -rd rounds=...]).
# mode=write: builds the cell our LayoutStreamBench writes (n rectangles and triangles on eight
# layers, one in four a triangle) and writes it as GDS `rounds` times, timing only the writes.
# mode=read: one read of the GDS file in this fresh process, timed, with what the resident set grew by.
import time
import pya


def resident_kb():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


if mode == "write":
    count = int(n)
    layout = pya.Layout()
    layout.dbu = 0.001
    top = layout.create_cell("big")
    layers = [layout.layer(number, 0) for number in range(1, 9)]
    for i in range(count):
        x, y = (i % 1000) * 200, (i // 1000) * 200
        shapes = top.shapes(layers[i % 8])
        if i % 4 == 3:
            shapes.insert(pya.Polygon([pya.Point(x, y), pya.Point(x + 100, y), pya.Point(x + 50, y + 100)]))
        else:
            shapes.insert(pya.Box(x, y, x + 100, y + 100))
    best = None
    for _ in range(int(rounds)):
        start = time.perf_counter()
        layout.write(path)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print("klayout write %d shapes: best %.0f ms" % (count, best * 1e3))
else:
    before = resident_kb()
    start = time.perf_counter()
    layout = pya.Layout()
    layout.read(path)
    elapsed = time.perf_counter() - start
    shapes = sum(layout.top_cell().shapes(index).size() for index in layout.layer_indexes())
    print("klayout read %.0f ms (%d shapes), resident +%.1f MB" % (elapsed * 1e3, shapes, (resident_kb() - before) / 1024.0))
