"""The galley: stoves, counters and their tools, the food in its stages, the hoop and the
dispensers. Origins sit where the primitive each replaces had its middle."""
import math

from kit import Model, model, rot, variant

# ---- furniture ----------------------------------------------------------------------------


@model
def Stove():
    """A stove 0.8 x 0.9 x 0.6 round its middle: two hobs on top, an oven door at -Z."""
    m = Model('Stove')
    m.box((0, -0.02, 0), (0.8, 0.86, 0.6), 'White')
    m.box((0, 0.43, 0), (0.82, 0.04, 0.62), 'DarkSteel')
    m.box((0, -0.43, 0.02), (0.74, 0.04, 0.54), 'Rubber')
    for x in (-0.18, 0.18):
        m.torus((x, 0.455, 0.05), 0.1, 0.012, 'Rubber', segments=12, sides=4)
    m.box((0, -0.08, -0.302), (0.64, 0.46, 0.006), 'Rubber')
    m.box((0, -0.08, -0.306), (0.46, 0.26, 0.004), 'Glass')
    m.cyl((0, 0.2, -0.33), 0.014, 0.5, 'Steel', axis='x', segments=6)
    return m


@model
def Pot():
    """A cooking pot 0.4 across and 0.3 tall round its middle, handles along X."""
    m = Model('Pot')
    m.lathe((0, 0, 0), [(0, -0.15), (0.18, -0.15), (0.2, -0.13), (0.2, 0.15), (0.185, 0.15),
                        (0.185, -0.11), (0, -0.11)], 'Steel', segments=14)
    m.cyl((0, 0.08, 0), 0.186, 0.005, 'Broth', segments=14)
    for x in (-0.23, 0.23):
        m.box((x, 0.1, 0), (0.07, 0.03, 0.12), 'Rubber')
    return m


@model
def FryingPan():
    """The frying pan on its 0.35 x 0.03 x 0.35 transform: a pan with its handle to +X."""
    m = Model('FryingPan', fit=(0.35, 0.03, 0.35))
    m.lathe((0, 0, 0), [(0, -0.015), (0.15, -0.015), (0.175, 0.02), (0.165, 0.02), (0.145, -0.005),
                        (0, -0.005)], 'Rubber', segments=14)
    m.box((0.28, 0.01, 0), (0.22, 0.02, 0.04), 'DarkWood')
    return m


@model
def Spoon():
    """A wooden spoon on its 0.03 x 0.35 x 0.03 transform, bowl down."""
    m = Model('Spoon', fit=(0.03, 0.35, 0.03))
    m.cyl((0, 0.03, 0), 0.01, 0.29, 'Wood', segments=6)
    m.sphere((0, -0.15, 0), 1.0, 'Wood', segments=8, rings=4, scale=(0.03, 0.04, 0.015))
    return m


@model
def Counter():
    """A kitchen counter 1 x 0.9 x 0.6 round its middle, doors at -Z."""
    m = Model('Counter')
    m.box((0, -0.04, 0.0), (0.96, 0.82, 0.56), 'Cream')
    m.box((0, 0.42, 0), (1.0, 0.06, 0.6), 'Wood')
    m.box((0, -0.42, 0.02), (0.92, 0.06, 0.5), 'Rubber')
    for x in (-0.24, 0.24):
        m.box((x, -0.04, -0.282), (0.44, 0.66, 0.006), 'Teal')
        m.box((x * 0.2, 0.12, -0.3), (0.02, 0.14, 0.03), 'Steel')
    return m


@model
def CuttingBoard():
    """A chopping board 0.6 x 0.04 x 0.35 round its middle."""
    m = Model('CuttingBoard')
    m.box((0, 0, 0), (0.6, 0.04, 0.35), 'Wood', flat=False)
    m.box((-0.25, 0.0201, 0), (0.06, 0.001, 0.12), 'DarkWood')
    return m


@model
def Knife():
    """A kitchen knife on its 0.05 x 0.02 x 0.25 transform, blade toward +Z."""
    m = Model('Knife', fit=(0.05, 0.02, 0.25))
    m.prism((0, 0, 0), [(-0.02, -0.01), (0.022, -0.01), (0.022, 0.12), (0.0, 0.125)], 0.004, 'Steel',
            axis='z')
    m.box((0, 0, -0.065), (0.025, 0.02, 0.11), 'Rubber')
    return m


@model
def Plate():
    """A dinner plate 0.35 across and 0.04 tall round its middle."""
    m = Model('Plate')
    m.lathe((0, 0, 0), [(0, -0.02), (0.12, -0.02), (0.175, 0.02), (0.16, 0.02), (0.11, -0.008), (0, -0.008)],
            'White', segments=16)
    return m


@model
def Lectern():
    """The recipe book's stand, 0.5 x 1 x 0.4 round its middle, the open book facing -Z."""
    m = Model('Lectern')
    m.box((0, -0.47, 0), (0.45, 0.06, 0.35), 'DarkWood')
    m.box((0, -0.05, 0.05), (0.14, 0.8, 0.14), 'Wood')
    m.box((0, 0.43, 0.02), (0.5, 0.06, 0.38), 'DarkWood', r=rot(x=-20))
    for x in (-0.11, 0.11):
        m.box((x, 0.47, 0.03), (0.21, 0.02, 0.28), 'Cream', r=rot(x=-20) @ rot(z=-6 if x < 0 else 6))
    m.box((0, 0.475, 0.03), (0.02, 0.025, 0.29), 'Red', r=rot(x=-20))
    return m


@model
def PosterBoard():
    """A recipe poster 0.6 x 0.8 in a frame, round its middle, facing -Z."""
    m = Model('PosterBoard')
    m.box((0, 0, 0), (0.6, 0.8, 0.02), 'DarkWood')
    m.box((0, 0, -0.0105), (0.52, 0.72, 0.002), 'Cream')
    m.cyl((-0.1, 0.15, -0.012), 0.1, 0.002, 'Tomato', axis='z', segments=10)
    m.box((0.12, 0.15, -0.012), (0.16, 0.04, 0.002), 'Noodle')
    for k in range(4):
        m.box((0, -0.08 - 0.06 * k, -0.012), (0.4 - 0.05 * (k % 2), 0.02, 0.002), 'Navy')
    return m


@model
def HoopBackboard():
    """The hoop on its backboard's 1.2 x 0.8 x 0.05 transform: board, orange rim 0.3 m in
    front and 0.3 m lower (where the rim triggers are), and a net."""
    m = Model('HoopBackboard', fit=(1.2, 0.8, 0.05))
    m.box((0, 0, 0), (1.2, 0.8, 0.05), 'White')
    m.box((0, -0.1, -0.0255), (0.4, 0.3, 0.002), 'Red')
    m.box((0, -0.1, -0.0265), (0.36, 0.26, 0.002), 'White')
    m.box((0, -0.3, -0.06), (0.1, 0.04, 0.08), 'Orange')
    m.torus((0, -0.3, -0.3), 0.2, 0.012, 'Orange', segments=16, sides=4)
    for k in range(8):
        a = 2 * math.pi * k / 8
        top = (0.2 * math.sin(a), -0.3, -0.3 + 0.2 * math.cos(a))
        low = (0.12 * math.sin(a + 0.3), -0.6, -0.3 + 0.12 * math.cos(a + 0.3))
        m.tube([top, low], 0.006, 'White', sides=3)
    m.torus((0, -0.6, -0.3), 0.12, 0.006, 'White', segments=8, sides=3)
    return m


# ---- food ---------------------------------------------------------------------------------

def _tomato(name, diameter=0.15, fit=None):
    m = Model(name, fit=fit)
    r = diameter / 2
    m.sphere((0, -r * 0.05, 0), r, 'Tomato', segments=10, rings=6, scale=(1, 0.9, 1))
    for k in range(5):
        m.box((0, r * 0.85, 0), (r * 0.18, r * 0.08, r * 0.7), 'Leaf', r=rot(y=72 * k) @ rot(x=-10))
    m.cyl((0, r * 0.95, 0), r * 0.08, r * 0.3, 'Leaf', segments=5)
    return m


variant('Tomato', _tomato)  # the item, 0.15 across
variant('TomatoVisual', _tomato, diameter=0.12, fit=(0.12, 0.12, 0.12))  # the chopping block's
variant('TomatoPanVisual', _tomato, diameter=0.1, fit=(0.1, 0.1, 0.1))  # the pan's


def _slices(m, at, radius, count, mat='TomatoFlesh'):
    for k in range(count):
        x = at[0] + (k - (count - 1) / 2) * radius * 0.9
        m.cyl((x, at[1] + 0.004 * k, at[2]), radius, 0.012, 'Tomato', segments=10, r=rot(z=8))
        m.cyl((x, at[1] + 0.004 * k + 0.0065, at[2]), radius * 0.82, 0.002, mat, segments=10, r=rot(z=8))


def _prepared_tomato(name, width=0.15, fit=None):
    m = Model(name, fit=fit)
    _slices(m, (0, -0.01, 0), width * 0.3, 3)
    return m


variant('PreparedTomato', _prepared_tomato)  # 0.15 x 0.04 x 0.15
variant('TomatoSlicesVisual', _prepared_tomato, width=0.12, fit=(0.12, 0.02, 0.12))


def _plate_under(m, diameter):
    r = diameter / 2
    m.lathe((0, 0, 0), [(0, -0.025), (r * 0.7, -0.025), (r, -0.005), (r * 0.92, -0.005), (r * 0.65, -0.017),
                        (0, -0.017)], 'White', segments=14)


@model
def FriedTomato():
    """Fried tomato slices on a plate, 0.3 x 0.05 x 0.3."""
    m = Model('FriedTomato')
    _plate_under(m, 0.3)
    _slices(m, (0, -0.005, 0), 0.045, 3, mat='Broth')
    return m


@model
def TomatoSalad():
    """A salad bowl 0.3 x 0.06 x 0.3: leaves and tomato wedges."""
    m = Model('TomatoSalad')
    m.lathe((0, 0, 0), [(0, -0.03), (0.09, -0.03), (0.15, 0.02), (0.14, 0.02), (0.085, -0.02), (0, -0.02)],
            'Teal', segments=14)
    for k in range(6):
        a = 60 * k
        m.box((0.06 * math.sin(math.radians(a)), 0.008, 0.06 * math.cos(math.radians(a))), (0.07, 0.01, 0.05),
              'Leaf', r=rot(y=a) @ rot(x=15))
    for k in range(3):
        a = 120 * k + 30
        m.sphere((0.05 * math.sin(math.radians(a)), 0.018, 0.05 * math.cos(math.radians(a))), 0.02, 'Tomato',
                 segments=6, rings=3)
    return m


def _noodles(name, size=(0.2, 0.06, 0.12), fit=None):
    """A brick of dry noodles in a red wrapper with a window."""
    m = Model(name, fit=fit)
    sx, sy, sz = size
    m.box((0, 0, 0), size, 'Red')
    m.box((0, sy / 2 + 0.0005, 0), (sx * 0.6, 0.002, sz * 0.6), 'Noodle')
    m.box((sx * 0.33, sy / 2 + 0.0008, 0), (sx * 0.12, 0.002, sz * 0.7), 'Yellow')
    return m


variant('Noodles', _noodles)
variant('NoodlesVisual', _noodles, size=(0.15, 0.05, 0.1), fit=(0.15, 0.05, 0.1))


def _nest(m, at, radius, height):
    for k in range(3):
        m.torus((at[0], at[1] - height / 2 + height * (k + 0.5) / 3, at[2]), radius * (1 - 0.15 * k),
                height / 6, 'Noodle', segments=10, sides=4, r=rot(x=6 * (k - 1)))


def _prepared_noodles(name, diameter=0.18, height=0.05, fit=None):
    m = Model(name, fit=fit)
    _nest(m, (0, 0, 0), diameter * 0.36, height)
    return m


variant('PreparedNoodles', _prepared_noodles)  # 0.18 x 0.05 x 0.18
variant('CookedNoodlesVisual', _prepared_noodles, diameter=0.14, height=0.08, fit=(0.14, 0.04, 0.14))


@model
def NoodleBowl():
    """A bowl of noodle soup with chopsticks, 0.3 x 0.1 x 0.3."""
    m = Model('NoodleBowl')
    m.lathe((0, 0, 0), [(0, -0.05), (0.08, -0.05), (0.08, -0.04), (0.14, 0.03), (0.13, 0.03), (0.07, -0.03),
                        (0, -0.03)], 'Red', segments=14)
    m.cyl((0, 0.015, 0), 0.118, 0.004, 'Broth', segments=14)
    _nest(m, (0, 0.02, 0), 0.06, 0.02)
    for z in (-0.012, 0.012):
        m.box((0.02, 0.04, z), (0.26, 0.008, 0.008), 'Wood', r=rot(z=12))
    return m


@model
def SpoiledFood():
    """A mouldy lump, 0.15 x 0.1 x 0.15."""
    m = Model('SpoiledFood')
    m.sphere((0, -0.01, 0), 0.07, 'Mold', segments=8, rings=5, scale=(1, 0.55, 1))
    for (x, z, r) in ((0.03, 0.02, 0.025), (-0.03, -0.01, 0.03), (0.0, -0.035, 0.02)):
        m.sphere((x, 0.02, z), r, 'Char' if r < 0.025 else 'Mold', segments=6, rings=3)
    return m


@model
def FailedDish():
    """A burnt dish: a charred lump on a plate, 0.3 x 0.05 x 0.3."""
    m = Model('FailedDish')
    _plate_under(m, 0.3)
    m.sphere((0, 0.0, 0), 0.08, 'Char', segments=7, rings=4, scale=(1, 0.35, 0.8))
    m.sphere((0.04, 0.01, 0.03), 0.03, 'Char', segments=5, rings=3)
    return m


@model
def Basketball():
    """An orange ball 0.24 across with black seams."""
    m = Model('Basketball')
    m.sphere((0, 0, 0), 0.12, 'Orange', segments=14, rings=8)
    for axis in ('y', 'x', 'z'):
        m.torus((0, 0, 0), 0.1205, 0.004, 'Rubber', axis=axis, segments=16, sides=3)
    return m


# ---- dispensers ---------------------------------------------------------------------------

def _fabricator(name, size=(0.8, 1.4, 0.6), accent='Orange'):
    """A dispenser round its box (origin at its middle), a hatch and a screen on both of
    its faces (the map may set it either way round)."""
    m = Model(name)
    w, h, d = size
    m.box((0, 0.03, 0), (w, h - 0.06, d), 'Hull')
    m.box((0, -h / 2 + 0.05, 0), (w + 0.04, 0.1, d + 0.04), 'DarkSteel')
    m.box((0, h / 2 - 0.03, 0), (w + 0.04, 0.06, d + 0.04), accent)
    for side in (-1, 1):
        z = side * (d / 2 + 0.001)
        m.box((0, -0.05 * h, z), (w * 0.6, h * 0.28, 0.004), 'Rubber')
        m.box((0, -0.2 * h, side * (d / 2 + 0.03)), (w * 0.66, 0.04, 0.06), 'Steel')
        m.box((0, 0.28 * h, z), (w * 0.7, h * 0.22, 0.004), 'Screen')
        m.box((0, 0.28 * h, side * (d / 2 + 0.003)), (w * 0.45, 0.05, 0.004), 'Glow')
    return m


variant('Fabricator', _fabricator)  # 0.8 x 1.4 x 0.6
variant('Wardrobe', _fabricator, size=(0.8, 1.8, 0.6), accent='Purple')
variant('FuseDispenser', _fabricator, size=(0.6, 1.2, 0.3), accent='Yellow')


@model
def TomatoBin():
    """An open crate of tomatoes 0.7 x 0.7 x 0.5 round its middle."""
    m = Model('TomatoBin')
    m.origin = (0, 0.35, 0)
    m.box((0, 0.05, 0), (0.7, 0.1, 0.5), 'DarkWood')
    for z in (-0.24, 0.24):
        m.box((0, 0.35, z), (0.7, 0.6, 0.02), 'Wood')
    for x in (-0.34, 0.34):
        m.box((x, 0.35, 0), (0.02, 0.6, 0.5), 'Wood')
    for i in range(4):
        for j in range(3):
            m.sphere((-0.24 + 0.16 * i, 0.6, -0.14 + 0.14 * j), 0.07, 'Tomato', segments=6, rings=4,
                     scale=(1, 0.9, 1))
    return m


@model
def NoodleShelf():
    """A shelf of noodle packs 0.7 x 1.2 x 0.4 round its middle, open on both faces."""
    m = Model('NoodleShelf')
    m.origin = (0, 0.6, 0)
    for x in (-0.34, 0.34):
        m.box((x, 0.6, 0), (0.02, 1.2, 0.4), 'Wood')
    for y in (0.03, 0.42, 0.81, 1.185):
        m.box((0, y, 0), (0.68, 0.03, 0.4), 'Wood')
        if y < 1.1:
            for k in range(3):
                for h in (0.05, 0.11):
                    m.box((-0.21 + 0.21 * k, y + h, 0), (0.18, 0.06, 0.3), 'Red')
    return m


@model
def BallRack():
    """A rack holding basketballs, 0.7 x 0.9 x 0.5 round its middle."""
    m = Model('BallRack')
    m.origin = (0, 0.45, 0)
    for x in (-0.33, 0.33):
        m.box((x, 0.45, 0), (0.04, 0.9, 0.5), 'DarkSteel')
    for y in (0.25, 0.62):
        for z in (-0.1, 0.1):
            m.box((0, y, z), (0.66, 0.03, 0.03), 'Steel')
        for k in range(2):
            m.sphere((-0.15 + 0.3 * k, y + 0.13, 0), 0.12, 'Orange', segments=8, rings=5)
    return m


@model
def BananaTree():
    """A potted banana palm with a bunch, in a 0.8 x 2 x 0.8 box round its middle."""
    m = Model('BananaTree')
    m.origin = (0, 1.0, 0)
    m.lathe((0, 0, 0), [(0, 0), (0.2, 0), (0.26, 0.4), (0.23, 0.4), (0, 0.4)], 'Orange', segments=10)
    m.cyl((0, 0.38, 0), 0.24, 0.02, 'Soil', segments=10)
    m.tube([(0, 0.35, 0), (0.02, 1.0, 0.0), (0.0, 1.65, 0.02)], [0.08, 0.06, 0.045], 'DarkWood', sides=6)
    for k in range(6):
        a = math.radians(60 * k)
        d = (math.sin(a), math.cos(a))
        path = [(0, 1.65, 0), (0.2 * d[0], 1.95, 0.2 * d[1]), (0.4 * d[0], 1.75, 0.4 * d[1])]
        m.tube(path, [0.04, 0.1, 0.02], 'Leaf', sides=3)
    for k in range(5):
        a = math.radians(72 * k)
        m.tube([(0.08 * math.sin(a), 1.45, 0.08 * math.cos(a)), (0.13 * math.sin(a), 1.35, 0.13 * math.cos(a)),
                (0.12 * math.sin(a), 1.22, 0.12 * math.cos(a))], [0.02, 0.03, 0.015], 'Banana', sides=5)
    return m


@model
def ToolWall():
    """A free-standing pegboard of tools, 1.2 x 1.8 x 0.3 round its middle, tools on both
    faces."""
    m = Model('ToolWall')
    m.origin = (0, 0.9, 0)
    m.box((0, 1.2, 0), (1.2, 1.2, 0.04), 'Cardboard')
    for x in (-0.55, 0.55):
        m.box((x, 0.9, 0), (0.08, 1.8, 0.08), 'DarkSteel')
    for side in (-1, 1):
        for k, x in enumerate((-0.4, -0.15, 0.12, 0.4)):
            m.box((x * side, 1.35, side * 0.04), (0.04, 0.35, 0.02), ['Steel', 'Red', 'Blue', 'Steel'][k])
            m.box((x * side, 1.55, side * 0.04), (0.1, 0.06, 0.02), 'DarkSteel')
    m.box((0, 0.7, 0), (1.1, 0.06, 0.3), 'Wood')
    m.box((-0.3, 0.78, 0), (0.3, 0.1, 0.15), 'Red')
    return m


@model
def HammerRack():
    """A rack of reflex hammers, 0.8 x 1.4 x 0.4 round its middle, facing -Z."""
    m = Model('HammerRack')
    m.box((0, 0, 0.15), (0.8, 1.4, 0.1), 'White')
    m.box((0, 0.2, -0.05), (0.74, 0.04, 0.3), 'Steel')
    for k in range(4):
        x = -0.27 + 0.18 * k
        m.cyl((x, 0.0, -0.1), 0.012, 0.36, 'Steel', segments=6)
        m.prism((x, 0.22, -0.1), [(-0.05, 0.0), (0.0, -0.04), (0.05, 0.0), (0.0, 0.03)], 0.03, 'Red')
    m.box((0, 0.55, 0.099), (0.3, 0.12, 0.004), 'Red', r=None)
    m.box((0, 0.55, 0.098), (0.1, 0.3, 0.004), 'Red')
    m.box((0, -0.67, 0.05), (0.8, 0.06, 0.3), 'DarkSteel')
    return m


@model
def RecyclerChute():
    """A recycling chute 0.8 x 1 x 0.8 round its middle, its flap at -Z."""
    m = Model('RecyclerChute')
    m.box((0, -0.02, 0), (0.76, 0.92, 0.76), 'Green')
    m.box((0, 0.47, 0.04), (0.8, 0.06, 0.68), 'DarkSteel', r=rot(x=-12))
    m.box((0, 0.2, -0.381), (0.5, 0.26, 0.004), 'Rubber')
    for k in range(3):
        m.box((0, -0.1, -0.382), (0.16, 0.03, 0.002), 'White', r=rot(z=120 * k))
    m.box((0, -0.46, 0), (0.8, 0.08, 0.8), 'DarkSteel')
    return m


@model
def HoopPole():
    """The hoop's pole, 0.15 x 2.6 x 0.15 round its middle."""
    m = Model('HoopPole')
    m.cyl((0, 0.05, 0), 0.05, 2.5, 'DarkSteel', segments=8)
    m.box((0, -1.27, 0), (0.15, 0.06, 0.15), 'Rubber')
    m.box((0, 0.4, 0), (0.1, 0.2, 0.1), 'Orange')
    return m


# ---- the garden ---------------------------------------------------------------------------

@model
def PlanterBed():
    """The garden's planter on its 4.4 x 0.5 x 0.8 box (which carries its collider), soil
    on top."""
    m = Model('PlanterBed', fit=(4.4, 0.5, 0.8))
    m.box((0, -0.02, 0), (4.4, 0.46, 0.8), 'Wood')
    for z in (-0.38, 0.38):
        m.box((0, 0.22, z), (4.4, 0.06, 0.04), 'DarkWood')
    for x in (-2.18, 2.18):
        m.box((x, 0.22, 0), (0.04, 0.06, 0.8), 'DarkWood')
    m.box((0, 0.2, 0), (4.3, 0.02, 0.72), 'Soil')
    return m


@model
def PlantLeaves():
    """A leafy plant 0.5 x 0.8 x 0.5 round its middle."""
    m = Model('PlantLeaves')
    m.cyl((0, -0.3, 0), 0.03, 0.2, 'DarkWood', segments=5)
    for k in range(7):
        a = 360 * k / 7
        tilt = 35 + 20 * (k % 2)
        m.sphere((0.12 * math.sin(math.radians(a)), -0.05 + 0.06 * (k % 3), 0.12 * math.cos(math.radians(a))),
                 1.0, 'Leaf', segments=6, rings=3, scale=(0.08, 0.02, 0.17), r=rot(y=a) @ rot(x=-tilt))
    m.sphere((0, 0.2, 0), 0.12, 'Green', segments=7, rings=4, scale=(1, 1.6, 1))
    return m


@model
def WaterTank():
    """The garden's water tank, 0.7 across and 1.5 m tall round its middle; its wheel sits
    0.45 m up and 0.4 m in front (-Z)."""
    m = Model('WaterTank')
    m.lathe((0, 0, 0), [(0, -0.7), (0.33, -0.7), (0.35, -0.65), (0.35, 0.55), (0.25, 0.7), (0, 0.72)], 'Blue',
            segments=14)
    for y in (-0.35, 0.25):
        m.cyl((0, y, 0), 0.355, 0.05, 'Steel', segments=14)
    m.cyl((0, 0.45, -0.36), 0.05, 0.1, 'DarkSteel', axis='z', segments=8)
    m.cyl((0, 0.45, -0.39), 0.015, 0.05, 'Steel', axis='z', segments=6)
    for k in range(4):
        a = math.radians(45 + 90 * k)
        m.box((0.3 * math.sin(a), -0.73, 0.3 * math.cos(a)), (0.08, 0.06, 0.08), 'DarkSteel')
    return m


@model
def TankGauge():
    """The tank's level gauge, 0.06 x 0.5 x 0.06 round its middle: a glass tube with water."""
    m = Model('TankGauge')
    m.cyl((0, 0, 0), 0.022, 0.46, 'Glass', segments=8)
    m.cyl((0, -0.1, 0), 0.016, 0.26, 'Water', segments=8)
    for y in (-0.24, 0.24):
        m.cyl((0, y, 0), 0.03, 0.03, 'Steel', segments=8)
    return m


@model
def HoseReel():
    """The watering hose's reel, 0.5 x 0.8 x 0.5 round its middle."""
    m = Model('HoseReel')
    m.box((0, -0.1, 0), (0.4, 0.6, 0.3), 'Hull')
    m.cyl((0, 0.15, -0.05), 0.2, 0.16, 'Green', axis='z', segments=12)
    for z in (-0.14, 0.04):
        m.cyl((0, 0.15, z), 0.24, 0.02, 'DarkSteel', axis='z', segments=12)
    m.box((0, -0.37, 0), (0.5, 0.06, 0.4), 'DarkSteel')
    return m


@model
def HoseNozzle():
    """A spray nozzle 0.1 x 0.1 x 0.3, spraying toward +Z."""
    m = Model('HoseNozzle')
    m.cyl((0, 0.02, 0.04), 0.022, 0.18, 'Yellow', axis='z', segments=8)
    m.cyl((0, 0.02, 0.14), 0.03, 0.03, 'Green', axis='z', segments=8, top=0.04)
    m.box((0, -0.02, -0.06), (0.03, 0.08, 0.04), 'Green', r=rot(x=-15))
    m.cyl((0, 0.02, -0.12), 0.015, 0.06, 'Green', axis='z', segments=6)
    return m
