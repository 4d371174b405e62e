"""Writes every model of the game into content/models/ as glTF 2.0 binaries.

    blender -b --factory-startup --python tools/models/build_all.py -- [--out DIR] [Name ...]

Blender is a content tool here, not a build dependency: the files are committed. The same
Blender version writes the same bytes, so a rerun without changes leaves git clean."""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import kit  # noqa: E402
import galley  # noqa: E402,F401
import hazards  # noqa: E402,F401
import items  # noqa: E402,F401
import ship  # noqa: E402,F401
import stations  # noqa: E402,F401


def main():
    argv = sys.argv[sys.argv.index('--') + 1:] if '--' in sys.argv else []
    parser = argparse.ArgumentParser(prog='build_all.py')
    parser.add_argument('--out', default=os.path.join(HERE, '..', '..', 'content', 'models'))
    parser.add_argument('names', nargs='*', help='only these models (default: all)')
    args = parser.parse_args(argv)
    unknown = [n for n in args.names if n not in kit.MODELS]
    if unknown:
        sys.exit('unknown model(s): ' + ', '.join(unknown))
    os.makedirs(args.out, exist_ok=True)
    if not args.names:  # a full run leaves no file of a model that is gone
        for f in sorted(os.listdir(args.out)):
            if f.endswith('.glb') and f[:-4] not in kit.MODELS:
                os.remove(os.path.join(args.out, f))
                print('removed', f)
    for name in sorted(args.names or kit.MODELS):
        m = kit.MODELS[name]()
        kit.export(m, os.path.join(os.path.abspath(args.out), name + '.glb'))
        print('%-24s %5d triangles' % (name, m.triangle_count()))


main()
