"""Things an ape carries, wears or eats. Each fits the box collider of its prefab, centred on
the item's origin; tools point their working end along +Z, where their hit zones are."""
import math

from mathutils import Matrix

from kit import Model, model, rot


@model
def FireExtinguisher():
    m = Model('FireExtinguisher')  # 0.2 x 0.5 x 0.2
    m.lathe((0, 0, 0), [(0, -0.25), (0.074, -0.25), (0.08, -0.235), (0.08, 0.08), (0.068, 0.125),
                        (0.04, 0.148), (0, 0.15)], 'Red')
    m.cyl((0, -0.238, 0), 0.083, 0.026, 'DarkSteel')
    m.cyl((0, -0.04, 0), 0.0815, 0.1, 'White')
    m.cyl((0, 0.168, 0), 0.022, 0.04, 'DarkSteel', segments=8)
    m.box((0, 0.19, -0.015), (0.04, 0.03, 0.07), 'DarkSteel')
    m.box((0, 0.222, -0.04), (0.03, 0.014, 0.11), 'Rubber', r=rot(x=-12))
    m.box((0, 0.2, -0.05), (0.026, 0.01, 0.09), 'Rubber')
    m.cyl((0, 0.19, 0.058), 0.013, 0.07, 'Rubber', axis='z', segments=8, top=0.022)
    m.cyl((0, 0.12, -0.08), 0.02, 0.012, 'White', axis='-z', segments=10)
    return m


@model
def Wrench():
    m = Model('Wrench')  # 0.1 x 0.05 x 0.45, jaw at +Z
    m.box((0, 0, -0.02), (0.034, 0.02, 0.3), 'Steel')
    cz, radius, w = 0.175, 0.048, 0.017
    d = math.asin(w / radius)
    outline = []
    for k in range(11):
        a = math.pi / 2 + d + (2 * math.pi - 2 * d) * k / 10
        outline.append((radius * math.cos(a), cz + radius * math.sin(a)))
    outline += [(w, cz - 0.006), (-w, cz - 0.006)]
    m.prism((0, 0, 0), outline, 0.022, 'Steel', axis='z')
    m.torus((0, 0, -0.185), 0.028, 0.011, 'Steel', segments=12)
    m.box((0, 0, -0.05), (0.038, 0.024, 0.16), 'Red')
    return m


@model
def WeldingTool():
    m = Model('WeldingTool')  # 0.1 x 0.05 x 0.45, flame end at +Z
    m.cyl((0, 0, -0.1), 0.022, 0.24, 'Blue', axis='z', segments=10)
    m.cyl((0, 0, -0.215), 0.018, 0.014, 'Rubber', axis='z', segments=10)
    m.cyl((0, 0, 0.03), 0.024, 0.02, 'DarkSteel', axis='z', segments=10)
    m.cyl((0, 0, 0.1), 0.01, 0.12, 'Steel', axis='z', segments=8)
    m.cyl((0, 0, 0.195), 0.012, 0.06, 'Orange', axis='z', segments=8, top=0.017)
    m.box((0, -0.018, -0.03), (0.016, 0.014, 0.04), 'Yellow')
    return m


@model
def ReflexHammer():
    m = Model('ReflexHammer')  # 0.12 x 0.12 x 0.5, head at +Z
    m.cyl((0, 0, -0.04), 0.011, 0.42, 'Steel', axis='z', segments=8)
    m.cyl((0, 0, -0.22), 0.016, 0.06, 'Rubber', axis='z', segments=8)
    m.prism((0, 0, 0), [(-0.06, 0.2), (0.0, 0.25), (0.06, 0.2), (0.0, 0.165)], 0.035, 'Red', axis='z')
    m.box((0, 0, 0.185), (0.02, 0.02, 0.03), 'DarkSteel')
    return m


@model
def MedicalScanner():
    m = Model('MedicalScanner')  # 0.15 x 0.25 x 0.05, screen toward -Z
    m.box((0, -0.01, 0), (0.13, 0.22, 0.045), 'White', flat=False)
    m.box((0, 0.11, 0), (0.15, 0.03, 0.05), 'Teal')
    m.box((0, 0.04, -0.0235), (0.1, 0.09, 0.003), 'Screen')
    m.box((0, 0.04, -0.025), (0.07, 0.01, 0.002), 'Glow')
    for x in (-0.035, 0, 0.035):
        m.box((x, -0.05, -0.024), (0.022, 0.022, 0.006), 'Blue')
    m.cyl((0, 0.12, -0.0255), 0.012, 0.004, 'Glow', axis='-z', segments=8)
    return m


@model
def MedicalSyringe():
    m = Model('MedicalSyringe')  # 0.05 x 0.05 x 0.25, needle at +Z
    m.cyl((0, 0, 0.01), 0.014, 0.15, 'White', axis='z', segments=10)
    m.cyl((0, 0, 0.04), 0.0145, 0.07, 'Teal', axis='z', segments=10)
    m.cyl((0, 0, 0.093), 0.009, 0.016, 'Teal', axis='z', segments=8, top=0.004)
    m.cyl((0, 0, 0.112), 0.0016, 0.026, 'Steel', axis='z', segments=4)
    m.box((0, 0, -0.062), (0.05, 0.008, 0.01), 'White')
    m.cyl((0, 0, -0.09), 0.004, 0.05, 'Steel', axis='z', segments=6)
    m.cyl((0, 0, -0.118), 0.02, 0.008, 'White', axis='z', segments=10)
    return m


@model
def Pills():
    m = Model('Pills')  # 0.08 x 0.12 x 0.08
    m.lathe((0, 0, 0), [(0, -0.06), (0.032, -0.06), (0.035, -0.055), (0.035, 0.02), (0.03, 0.03), (0, 0.03)],
            'Orange', segments=12)
    m.cyl((0, -0.018, 0), 0.0355, 0.04, 'White', segments=12)
    m.cyl((0, 0.045, 0), 0.037, 0.03, 'White', segments=12)
    m.box((0, -0.018, -0.035), (0.03, 0.012, 0.002), 'Red')
    m.box((0, -0.018, -0.035), (0.012, 0.03, 0.002), 'Red')
    return m


@model
def Crate():
    m = Model('Crate')  # 0.6 cube
    m.box((0, 0, 0), (0.56, 0.56, 0.56), 'Wood')
    e, t = 0.27, 0.06
    for a in (-e, e):
        for b in (-e, e):
            m.box((0, a, b), (0.6, t, t), 'DarkWood')
            m.box((a, 0, b), (t, 0.6, t), 'DarkWood')
            m.box((a, b, 0), (t, t, 0.6), 'DarkWood')
    for z in (-0.285, 0.285):
        m.box((0, 0, z), (0.66, 0.05, 0.02), 'DarkWood', r=rot(z=45))
    for x in (-0.285, 0.285):
        m.box((x, 0, 0), (0.02, 0.05, 0.66), 'DarkWood', r=rot(x=45))
    return m


@model
def Canister():
    m = Model('Canister')  # 0.3 x 0.7 x 0.3
    m.lathe((0, 0, 0), [(0, -0.35), (0.12, -0.35), (0.13, -0.33), (0.13, 0.19), (0.105, 0.26), (0.05, 0.285),
                        (0, 0.285)], 'Green', segments=14)
    m.cyl((0, -0.335, 0), 0.133, 0.03, 'DarkSteel', segments=14)
    m.cyl((0, 0.06, 0), 0.1315, 0.07, 'White', segments=14)
    m.cyl((0, 0.3, 0), 0.024, 0.04, 'DarkSteel', segments=8)
    m.torus((0, 0.3, 0), 0.045, 0.01, 'DarkSteel', axis='x', segments=12, sides=5)
    m.box((0, 0.06, -0.1325), (0.06, 0.04, 0.003), 'Red')
    return m


@model
def Package():
    m = Model('Package')  # 0.5 x 0.4 x 0.5
    m.box((0, 0, 0), (0.5, 0.4, 0.5), 'Cardboard')
    m.box((0, 0.201, 0), (0.504, 0.004, 0.1), 'Tape')
    for x in (-0.251, 0.251):
        m.box((x, 0.13, 0), (0.004, 0.14, 0.1), 'Tape')
    m.box((0.1, 0.02, -0.251), (0.16, 0.11, 0.004), 'White')
    m.box((0.1, 0.04, -0.2535), (0.12, 0.015, 0.002), 'Navy')
    m.box((0.1, 0.0, -0.2535), (0.08, 0.015, 0.002), 'Navy')
    return m


@model
def Fuse():
    m = Model('Fuse')  # 0.08 x 0.2 x 0.08, upright
    m.cyl((0, 0, 0), 0.028, 0.13, 'Cream', segments=10)
    m.cyl((0, 0, 0), 0.0285, 0.04, 'Red', segments=10)
    for y in (-0.0825, 0.0825):
        m.cyl((0, y, 0), 0.034, 0.035, 'Steel', segments=10)
    return m


@model
def Banana():
    m = Model('Banana')  # 0.15 x 0.15 x 0.4, along Z
    path, radii = [], []
    for k in range(9):
        t = k / 8
        z = -0.17 + 0.34 * t
        path.append((0, 0.045 * (1 - (2 * t - 1) ** 2) - 0.02, z))
        radii.append(0.012 + 0.03 * math.sin(math.pi * t))
    m.tube(path, radii, 'Banana', sides=5)
    m.tube([(0, -0.018, 0.165), (0, -0.012, 0.185), (0, -0.004, 0.2)], 0.008, 'BananaTip', sides=5)
    m.sphere((0, -0.02, -0.172), 0.011, 'BananaTip', segments=5, rings=3)
    return m


@model
def BananaPeel():
    m = Model('BananaPeel')  # 0.3 x 0.05 x 0.3, lying open on the floor
    for k in range(4):
        a = 45 + 90 * k
        x, z = 0.07 * math.sin(math.radians(a)), 0.07 * math.cos(math.radians(a))
        m.sphere((x, -0.015, z), 1.0, 'Banana', segments=6, rings=4, scale=(0.03, 0.01, 0.075),
                 r=rot(y=a))
        m.sphere((2 * x, -0.01, 2 * z), 1.0, 'BananaTip', segments=5, rings=3, scale=(0.012, 0.008, 0.012))
    m.cyl((0, 0.0, 0), 0.03, 0.03, 'Banana', segments=6, top=0.02)
    m.cyl((0, 0.02, 0), 0.008, 0.02, 'BananaTip', segments=5)
    return m


@model
def PartyHat():
    m = Model('PartyHat')  # 0.3 cube, worn over the origin
    prof = [(0.13 * (1 - k / 5), -0.14 + 0.26 * k / 5) for k in range(6)]
    m.bands((0, 0, 0), prof, ['Pink', 'Yellow'], segments=12)
    m.sphere((0, 0.125, 0), 0.03, 'White', segments=8, rings=4)
    m.torus((0, -0.14, 0), 0.13, 0.008, 'Purple', segments=12, sides=4)
    return m


@model
def RationBar():
    m = Model('RationBar')  # 0.2 x 0.05 x 0.1
    m.box((0, 0, 0), (0.16, 0.04, 0.09), 'Blue')
    m.box((0, 0, 0), (0.06, 0.042, 0.092), 'Yellow')
    for x in (-0.09, 0.09):
        m.box((x, 0, 0), (0.02, 0.012, 0.096), 'Steel')
    return m


@model
def Toolbelt():
    m = Model('Toolbelt')  # 0.5 x 0.1 x 0.2, a loop round the waist
    band = [(0.23, -0.025), (0.25, -0.025), (0.25, 0.025), (0.23, 0.025), (0.23, -0.025)]
    m.lathe((0, 0.02, 0), band, 'DarkWood', segments=16, r=Matrix.Diagonal((1, 1, 0.4)))
    m.box((0, 0.02, -0.101), (0.05, 0.045, 0.012), 'Yellow')
    for x in (-0.14, 0.14):
        m.box((x, -0.012, -0.085), (0.08, 0.075, 0.035), 'Wood')
    m.box((-0.14, 0.035, -0.09), (0.02, 0.06, 0.015), 'Steel')
    m.box((0.15, 0.03, -0.09), (0.012, 0.05, 0.012), 'Red')
    return m
