"""The ship itself: deck, bulkheads and hatches, each centred like the box it replaces."""
from kit import Model, model, variant


def _tile(size, base, edge, light, rivet):
    """A square deck or hull plate: a dark seam round it, a lit edge and four rivets."""
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            c = base
            if i == 0 or j == 0 or i == size - 1 or j == size - 1:
                c = edge
            elif i == 1 or j == 1:
                c = light
            for ri, rj in ((3, 3), (size - 4, 3), (3, size - 4), (size - 4, size - 4)):
                if abs(i - ri) <= 0 and abs(j - rj) <= 0:
                    c = rivet
            row.append(c)
        rows.append(row)
    return rows


DECK_TILE = _tile(32, (138, 146, 156), (92, 98, 108), (160, 168, 178), (104, 110, 120))
HULL_TILE = _tile(32, (194, 201, 209), (140, 148, 158), (214, 220, 226), (150, 158, 168))
STRIPES = [[(242, 194, 48) if ((i + j) // 8) % 2 == 0 else (42, 42, 46) for i in range(32)] for j in range(32)]


@model
def Deck():
    """The deck slab under the whole ship, 60 x 1 x 60, in 2 m plates."""
    m = Model('Deck')
    m.box((0, 0, 0), (60, 1, 60), 'Deck', uv=0.5)
    m.texture('Deck', 'DeckPlate', DECK_TILE)
    return m


def _wall(name, size):
    """A bulkhead on its wall's own box (the box carries the wall's collider, so the model
    keeps its scale): ribbed every 2 m or so on both faces, with a kick strip, a top strip
    and a stripe at hand height."""
    sx, sy, sz = size
    m = Model(name, fit=size)
    m.box((0, 0, 0), size, 'Hull', uv=1 / 3)
    m.texture('Hull', 'HullPlate', HULL_TILE)
    along_x = sx >= sz
    length, thick = (sx, sz) if along_x else (sz, sx)
    floor = -sy / 2
    for side in (-1, 1):
        off = side * (thick / 2 + 0.02)

        def strip(u, y, w, h, d=0.04, mat='HullDark'):
            at, s = ((u, y, off), (w, h, d)) if along_x else ((off, y, u), (d, h, w))
            m.box(at, s, mat)
        strip(0, floor + 0.1, length, 0.2)
        strip(0, floor + 1.05, length, 0.1, 0.02, 'Teal')
        strip(0, sy / 2 - 0.1, length, 0.2)
        n = max(1, int(round(length / 2)))
        for k in range(n + 1):
            strip(-length / 2 + 0.06 + k * (length - 0.12) / n, 0, 0.12, sy, 0.06)
    return m


def wall_name(size):
    return 'Wall_' + 'x'.join('%g' % v for v in size)


# The sizes of the map's walls; each gets its own file, named by its size.
WALL_SIZES = [
    (28, 6, 0.5), (28.5, 6, 0.5), (0.5, 6, 38.5), (0.5, 4, 1.5), (0.5, 4, 9.5), (0.5, 4, 13), (0.5, 4, 4),
    (3.5, 4, 0.5), (6.5, 4, 0.5), (1, 4, 0.5), (4, 4, 0.5), (10.5, 4, 0.5), (3, 4, 0.5),
]
for _size in WALL_SIZES:
    variant(wall_name(_size), _wall, size=_size)


def _hatch(name, size=(1.2, 2.2, 0.1), fit=None):
    """A closed hatch in the X/Y plane round its middle: hazard stripes along the foot, a
    round window and a handle on both faces."""
    w, h, d = size
    m = Model(name, fit=fit)
    m.box((0, 0, 0), size, 'Hull')
    for z in (-d / 2 - 0.001, d / 2 + 0.001):
        m.box((0, -h / 2 + 0.15, z), (w, 0.3, 0.004), 'Yellow', uv=1 / 0.4)
        m.cyl((0, h * 0.2, z), min(w, h) * 0.15, 0.004, 'Glass', axis='z', segments=12)
        m.box((w * 0.38, -0.05 * h, z * 1.4), (0.06, 0.3, 0.04), 'DarkSteel')
    m.box((0, 0, 0), (0.06, h, d + 0.01), 'HullDark')
    m.texture('Yellow', 'HazardStripes', STRIPES)
    return m


variant('KitchenDoor', _hatch, size=(2, 3, 0.3), fit=(2, 3, 0.3))  # on the door's scaled collider


@model
def KitchenDoorFrame():
    """The frame of the kitchen's 2 x 3 doorway, shown while its hatch is open; origin on
    the floor 0.5 m behind the doorway (where the hatch object stands)."""
    m = Model('KitchenDoorFrame')
    z = 0.5
    for x in (-1.05, 1.05):
        m.box((x, 1.6, z), (0.16, 3.2, 0.6), 'HullDark')
        m.box((x * 0.96, 1.5, z), (0.02, 3.0, 0.61), 'Yellow')
    m.box((0, 3.1, z), (2.26, 0.2, 0.6), 'HullDark')
    m.box((0, 3.005, z), (2.0, 0.02, 0.61), 'Yellow')
    m.box((0, 0.01, z), (2.0, 0.02, 0.6), 'DarkSteel')
    return m
