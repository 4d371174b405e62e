"""What goes wrong on the ship: fires, puddles, spills, bugs and the extinguisher's foam."""
import math
import random

from kit import Model, model, rot


def _flame(m, at, height, width, turn):
    prof = [(0, 0), (width * 0.8, height * 0.12), (width, height * 0.3), (width * 0.6, height * 0.65),
            (0, height)]
    m.lathe(at, prof, 'Flame', segments=5, r=rot(y=turn))
    inner = [(0, 0), (width * 0.5, height * 0.12), (width * 0.55, height * 0.3), (0, height * 0.7)]
    m.lathe((at[0], at[1] + 0.01, at[2]), inner, 'FlameCore', segments=5, r=rot(y=turn + 36))


@model
def Flames():
    """A fire filling its 1 m box from the floor, origin at the box's middle: a few tongues
    of flame."""
    m = Model('Flames')
    m.origin = (0, 0.5, 0)
    for (x, z, h, w, t) in ((0, 0, 0.95, 0.3, 0), (-0.22, 0.15, 0.6, 0.22, 20), (0.24, 0.1, 0.7, 0.22, 50),
                            (0.05, -0.25, 0.55, 0.2, 10), (-0.15, -0.2, 0.45, 0.16, 70)):
        _flame(m, (x, 0, z), h, w, t)
    m.cyl((0, 0.01, 0), 0.45, 0.02, 'Char', segments=10)
    return m


def _blob(radius, wobble, count, seed):
    rnd = random.Random(seed)
    pts = []
    for k in range(count):
        a = 2 * math.pi * k / count
        r = radius * (1 - wobble * rnd.random())
        pts.append((r * math.cos(a), r * math.sin(a)))
    return pts


@model
def Puddle():
    """A slippery puddle 1.2 m across; origin 0.05 m above the floor, like the hazard's."""
    m = Model('Puddle')
    m.prism((0, -0.045, 0), _blob(0.58, 0.25, 14, 7), 0.01, 'Water', axis='z', flat=False)
    for (x, z, r) in ((0.5, 0.4, 0.08), (-0.45, -0.42, 0.06)):
        m.prism((x, -0.045, z), _blob(r, 0.2, 7, 3), 0.01, 'Water', axis='z', flat=False)
    return m


@model
def Spill():
    """A cargo spill 0.7 m across and 0.1 m tall round its middle: a green splat."""
    m = Model('Spill')
    m.prism((0, -0.04, 0), _blob(0.35, 0.3, 12, 11), 0.02, 'Slime', axis='z', flat=False)
    for (x, z, r) in ((0.1, 0.05, 0.05), (-0.12, -0.06, 0.04), (0.0, -0.15, 0.03)):
        m.sphere((x, -0.03, z), r, 'Slime', segments=8, rings=4, scale=(1, 0.6, 1))
    return m


@model
def Bugs():
    """A cluster of beetles 0.5 x 0.1 x 0.5 round its middle."""
    m = Model('Bugs')
    rnd = random.Random(5)
    for k in range(6):
        a = 60 * k + rnd.uniform(-15, 15)
        d = 0.1 + 0.1 * rnd.random()
        x, z = d * math.sin(math.radians(a)), d * math.cos(math.radians(a))
        turn = rnd.uniform(0, 360)
        m.sphere((x, -0.02, z), 1.0, 'Purple' if k % 2 else 'Green', segments=8, rings=4,
                 scale=(0.03, 0.025, 0.045), r=rot(y=turn))
        hx, hz = 0.045 * math.sin(math.radians(turn)), 0.045 * math.cos(math.radians(turn))
        m.sphere((x + hx, -0.025, z + hz), 0.018, 'Rubber', segments=6, rings=3)
    return m


@model
def FoamBlob():
    """A ball of extinguisher foam, 0.2 m across round its middle."""
    m = Model('FoamBlob')
    m.sphere((0, 0, 0), 0.09, 'Foam', segments=10, rings=6)
    for (x, y, z) in ((0.06, 0.03, 0.02), (-0.05, 0.04, -0.03), (0.0, -0.04, 0.06), (0.02, 0.06, -0.05)):
        m.sphere((x, y, z), 0.045, 'Foam', segments=8, rings=4)
    return m


@model
def HullPatch():
    """A cracked hull plate 2 x 2 x 0.05 round its middle, the breach facing -Z."""
    m = Model('HullPatch')
    m.box((0, 0, 0.005), (2.0, 2.0, 0.04), 'Hull')
    for x in (-0.95, 0.95):
        m.box((x, 0, -0.016), (0.1, 2.0, 0.01), 'HullDark')
    crack = [(0.0, 0.45), (0.12, 0.2), (0.4, 0.25), (0.22, 0.0), (0.45, -0.3), (0.1, -0.18), (-0.05, -0.5),
             (-0.15, -0.15), (-0.45, -0.2), (-0.2, 0.05), (-0.35, 0.35), (-0.1, 0.22)]
    m.prism((0, 0, -0.016), [(x, y) for x, y in reversed(crack)], 0.01, 'Char')
    m.prism((0, 0, -0.018), [(x * 0.5, y * 0.5) for x, y in reversed(crack)], 0.01, 'Navy')
    return m
