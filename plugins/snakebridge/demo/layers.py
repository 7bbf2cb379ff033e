# Lists the host's layer table (run with plandrel-script-host --design): number and name of every layer
# the host has, and whether it is shown; numbers without a layer give None.
import PlandrelPy as P

for number in range(P.layers.layerMax()):
    layer = P.layers.num(number)
    if layer is not None:
        print('layer %2d  %-8s %s' % (number, layer.name, 'shown' if layer.visible else 'hidden'))
