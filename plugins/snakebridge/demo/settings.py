# Reads and changes one setting of each kind through the class setup (run with plandrel-script-host
# --settings, whose host keeps what a script assigns): every read and every assignment is one call of
# the host's function table.
import PlandrelPy as P

settings = [('showGrid', True), ('fontSize', 14), ('circularDefault', 2.5), ('font', 'DejaVu Sans'),
            ('macroPath', ['macros', '/opt/plandrel/macros'])]
for name, value in settings:
    before = getattr(P.setup, name)
    setattr(P.setup, name, value)
    print('%-16s %-8s %r -> %r' % (name, type(before).__name__, before, getattr(P.setup, name)))
