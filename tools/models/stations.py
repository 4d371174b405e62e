"""Stations, their controls and the ready chairs. A player uses a station from its -Z side
(the map's focus cameras stand there), so panels, screens and sockets face -Z. Unless said
otherwise a model's origin is on the floor under its middle, like the station's own."""
import math

from kit import Model, model, rot, variant

# ---- consoles -----------------------------------------------------------------------------


def _console_base(m, base, top, accent):
    """A cabinet 1.6 wide and 0.8 deep from `base` (the floor) to `top`."""
    h = top - base
    m.box((0, base + 0.05, 0.02), (1.5, 0.1, 0.72), 'DarkSteel')
    m.box((0, base + 0.1 + (h - 0.1) / 2, 0), (1.6, h - 0.1, 0.8), 'Hull')
    m.box((0, base + 0.35, -0.401), (1.6, 0.06, 0.004), accent)
    for x in (-0.79, 0.79):
        m.box((x, base + 0.1 + (h - 0.1) / 2, 0), (0.04, h - 0.1, 0.82), 'HullDark')


@model
def ConsoleTall():
    """The task consoles: a cabinet whose front rises to 1.95 m to carry meters, lamps and
    a screen. Origin at the middle of the old 1.6 x 1.2 x 0.8 body (0.6 m up)."""
    m = Model('ConsoleTall')
    base = -0.6
    _console_base(m, base, 0.2, 'Teal')
    m.box((0, 0.2 + 0.575, -0.15), (1.6, 1.15, 0.5), 'Hull')
    m.box((0, 0.2 + 0.575, 0.1), (1.5, 1.0, 0.3), 'HullDark', r=rot(x=-12))
    m.box((0, 0.72, -0.401), (1.44, 0.95, 0.004), 'Navy')
    m.box((0, 1.38, -0.2), (1.66, 0.06, 0.64), 'Steel')
    m.box((0, 0.22, -0.5), (1.6, 0.05, 0.2), 'Steel')
    for x in (-0.79, 0.79):
        m.box((x, 0.2 + 0.575, -0.15), (0.04, 1.15, 0.52), 'HullDark')
    return m


@model
def ConsoleVats():
    """The fluid console: a waist-high cabinet with three glass vats on top. Origin as
    ConsoleTall's."""
    m = Model('ConsoleVats')
    _console_base(m, -0.6, 0.6, 'Blue')
    m.box((0, 0.61, -0.03), (1.62, 0.03, 0.88), 'Steel')
    for x in (-0.5, 0.0, 0.5):  # the vats' liquids sit at (x, 0.65, -0.3)
        for dx in (-0.155, 0.155):
            for dz in (-0.155, 0.155):
                m.box((x + dx, 0.8, -0.3 + dz), (0.03, 0.38, 0.03), 'DarkSteel')
        m.box((x, 0.8, -0.3), (0.3, 0.36, 0.3), 'Glass')
        m.box((x, 0.635, -0.3), (0.34, 0.02, 0.34), 'DarkSteel')
    return m


def _desk_console(name, width=1.6, depth=0.8, turn=0):
    """A console `width` x 1.2 x `depth` with a sloped top and a screen, origin at its
    middle; `turn` 90 makes it face -X."""
    m = Model(name)
    h, d = 0.6, depth / 2
    m.box((0, -h + 0.05, 0.02), (width - 0.1, 0.1, depth - 0.08), 'DarkSteel')
    m.box((0, -0.1, 0), (width, 0.8, depth), 'Hull')
    m.box((0, -0.25, -d - 0.001), (width, 0.06, 0.004), 'Orange')
    # Side outline as (z, y), turned so it runs across the console's width.
    m.prism((0, 0, 0), [(-d, 0.3), (d, 0.3), (d, 0.6), (-d * 0.25, 0.6), (-d, 0.4)], width, 'Hull',
            r=rot(y=-90))
    slope = math.degrees(math.atan2(0.2, d * 0.75))
    at = (0, 0.5, -d * 0.625)
    m.box(at, (width - 0.3, 0.02, d * 0.7), 'Screen', r=rot(x=-slope))
    m.box((0, 0.5, -d * 0.625 - 0.003), (width * 0.55, 0.022, d * 0.3), 'Glow', r=rot(x=-slope))
    for k, x in enumerate((-0.31, -0.22, 0.22, 0.31)):
        m.box((x * width, 0.5, -d * 0.625 - 0.003), (0.06, 0.03, 0.06), ['Red', 'Yellow', 'Green', 'Blue'][k],
              r=rot(x=-slope))
    for x in (-width / 2 + 0.01, width / 2 - 0.01):
        m.box((x, -0.1, 0), (0.04, 0.8, depth + 0.02), 'HullDark')
    if turn:
        m.parts = [(p.transformed(rot(y=turn), (0, 0, 0)), mat, flat) for p, mat, flat in m.parts]
    return m


variant('DeskConsole', _desk_console)  # 1.6 x 1.2 x 0.8
variant('DeskConsoleSide', _desk_console, turn=90)  # 0.8 x 1.2 x 1.6, used from its -X side
variant('StationConsole', _desk_console, width=1.0, depth=0.6)  # the task stations' 1 x 1.2 x 0.6


def _control_desk(name, size=(1.3, 0.95, 0.7), screen=None):
    """A desk round its box (origin at its middle) whose top carries keys, toggles and
    sliders at 1 m; `screen` puts an upright screen's middle there, facing -Z."""
    w, h, d = size
    m = Model(name)
    m.box((0, -h / 2 + 0.05, 0.02), (w - 0.1, 0.1, d - 0.1), 'DarkSteel')
    m.box((0, 0.0, 0), (w, h - 0.1, d), 'Hull')
    m.box((0, h / 2 - 0.03, 0), (w + 0.04, 0.06, d + 0.04), 'HullDark')
    m.box((0, h / 2 + 0.0005, 0), (w - 0.1, 0.002, d - 0.1), 'Navy')
    m.box((0, -h / 2 + 0.35, -d / 2 - 0.001), (w, 0.06, 0.004), 'Teal')
    if screen is not None:
        x, y, z = screen
        m.box((x, y, z + 0.05), (0.95, 0.65, 0.08), 'HullDark')
        m.box((x, y, z + 0.009), (0.88, 0.58, 0.004), 'Screen')
        m.box((x, (h / 2 + y - 0.3) / 2, z + 0.06), (0.12, y - 0.3 - h / 2, 0.06), 'DarkSteel')
    return m


variant('ToggleDesk', _control_desk, size=(1.3, 0.95, 0.5))
# The desks under a screen at (0, 1.6, 0.4) of their station, their boxes a little off it.
variant('ScannerDesk', _control_desk, screen=(-0.15, 1.125, 0.3))
variant('CourseDesk', _control_desk, screen=(-0.1, 1.125, 0.3))


def _wall_plate(name, size, holes=(), accent='Navy'):
    """A plate on the wall round its middle (facing -Z) with round sockets or screw holes
    at `holes` (x, y on its face, radius)."""
    w, h, d = size
    m = Model(name)
    m.box((0, 0, 0), size, 'HullDark')
    m.box((0, 0, -d / 2 - 0.001), (w - 0.06, h - 0.06, 0.004), accent)
    for x, y, r in holes:
        m.cyl((x, y, -d / 2 - 0.01), r + 0.025, 0.02, 'Steel', axis='-z', segments=12)
        m.cyl((x, y, -d / 2 - 0.012), r, 0.02, 'Rubber', axis='-z', segments=12)
    return m


# Sockets where the slots are: the plates sit 0.08 m (fuses, conduits) or 0.06 m behind them.
variant('ConduitPanel', _wall_plate, size=(1.2, 0.6, 0.06), holes=[(x, 0, 0.045) for x in (-0.4, 0, 0.4)])
variant('ConduitMatchPanel', _wall_plate, size=(1.6, 0.6, 0.06),
        holes=[(x, 0, 0.045) for x in (-0.6, -0.2, 0.2, 0.6)])
variant('ScrewPanel', _wall_plate, size=(0.6, 0.6, 0.06), accent='Hull',
        holes=[(x, y, 0.02) for x in (-0.15, 0.15) for y in (-0.15, 0.15)])
variant('PatternPlate', _wall_plate, size=(1.4, 0.8, 0.06), accent='Purple')


@model
def FuseBox():
    """The fuse box's 1 x 0.8 x 0.06 plate round its middle: three sockets 0.1 m below it,
    at x = -0.3, 0, 0.3, and a conduit up the wall."""
    m = _wall_plate('FuseBox', (1.0, 0.8, 0.06), accent='Navy')
    for x in (-0.3, 0.0, 0.3):
        m.box((x, -0.1, -0.032), (0.13, 0.27, 0.006), 'Rubber')
        for y in (-0.21, 0.01):
            m.box((x, y, -0.04), (0.09, 0.025, 0.016), 'Steel')
    m.box((0, 0.3, -0.032), (0.3, 0.06, 0.006), 'Yellow')
    m.tube([(0.42, 0.4, 0.0), (0.42, 0.6, 0.0), (0.42, 0.9, 0.0)], 0.03, 'DarkSteel', sides=6, caps=False)
    return m


@model
def ResetPanel():
    """The system reset panel, 1.3 x 1.45 x 0.2 round its middle: a wall cabinet whose face
    (0.1 m in front of the middle) holds the three slots 0.475 m above it."""
    m = Model('ResetPanel')
    m.box((0, 0, 0), (1.3, 1.45, 0.2), 'Hull')
    m.box((0, 0.475, -0.101), (1.2, 0.55, 0.004), 'Navy')
    m.box((0, -0.3, -0.101), (0.9, 0.06, 0.004), 'Red')
    m.box((0, 0.71, -0.02), (1.34, 0.04, 0.24), 'HullDark')
    return m


@model
def SettingsConsole():
    """The lobby's settings console, 1 x 1.2 x 0.6 round its middle: a lectern with a screen
    facing -Z."""
    m = Model('SettingsConsole')
    m.origin = (0, 0.6, 0)
    m.box((0, 0.04, 0), (0.9, 0.08, 0.55), 'DarkSteel')
    m.box((0, 0.5, 0.05), (0.35, 0.85, 0.3), 'Hull')
    m.box((0, 1.03, 0), (1.0, 0.08, 0.6), 'HullDark', r=rot(x=-30))
    m.box((0, 1.075, -0.026), (0.86, 0.01, 0.46), 'Screen', r=rot(x=-30))
    m.box((0, 1.08, -0.03), (0.6, 0.012, 0.08), 'Glow', r=rot(x=-30))
    m.box((0, 0.3, -0.101), (0.35, 0.05, 0.004), 'Purple')
    return m


# ---- buttons, levers, wheels --------------------------------------------------------------

@model
def StopPedestal():
    """The emergency stop's 0.5 x 1 x 0.5 pedestal, origin at its middle."""
    m = Model('StopPedestal')
    m.box((0, -0.47, 0), (0.5, 0.06, 0.5), 'DarkSteel')
    m.box((0, -0.05, 0), (0.3, 0.8, 0.3), 'Hull')
    m.box((0, 0.42, 0), (0.5, 0.16, 0.5), 'Yellow')
    for k in range(4):
        m.box((0, 0.42, 0), (0.52, 0.04, 0.1), 'Rubber', r=rot(y=45 * k) @ rot(z=30))
    return m


@model
def BigRedButton():
    """A mushroom button 0.3 wide, on the button's own 0.3 x 0.1 x 0.3 transform."""
    m = Model('BigRedButton', fit=(0.3, 0.1, 0.3))
    m.cyl((0, -0.03, 0), 0.1, 0.04, 'DarkSteel', segments=12)
    m.lathe((0, 0, 0), [(0, -0.02), (0.15, -0.02), (0.15, 0.0), (0.12, 0.035), (0.06, 0.05), (0, 0.05)],
            'Red', segments=14)
    return m


@model
def AlarmPost():
    """The alarm button's post, 0.35 x 1 x 0.35 round its middle."""
    m = Model('AlarmPost')
    m.cyl((0, -0.47, 0), 0.17, 0.06, 'DarkSteel', segments=10)
    m.cyl((0, -0.05, 0), 0.06, 0.8, 'Hull', segments=10)
    m.box((0, 0.44, 0), (0.35, 0.12, 0.35), 'Yellow')
    for x in (-0.16, 0.16):
        m.box((x, 0.56, 0), (0.03, 0.12, 0.3), 'Steel')
    return m


@model
def AlarmCap():
    """The alarm's red push button, 0.25 x 0.1 x 0.25 round its middle."""
    m = Model('AlarmCap')
    m.lathe((0, 0, 0), [(0, -0.05), (0.125, -0.05), (0.11, 0.0), (0.06, 0.045), (0, 0.05)], 'Red', segments=12)
    return m


def _valve_wheel(name, diameter, fit=None):
    """A hand wheel facing -Z: rim, four spokes and a hub."""
    m = Model(name, fit=fit)
    rr = diameter / 2 - diameter * 0.06
    m.torus((0, 0, 0), rr, diameter * 0.06, 'Red', axis='z', segments=16, sides=6)
    for a in (0, 90):
        m.box((0, 0, 0), (2 * rr, diameter * 0.06, diameter * 0.05), 'Red', r=rot(z=a + 45))
    m.cyl((0, 0, 0), diameter * 0.12, diameter * 0.16, 'DarkSteel', axis='z', segments=10)
    return m


variant('ValveWheel', _valve_wheel, diameter=0.3, fit=(0.3, 0.3, 0.05))  # the oxygen console's


@model
def TankValveWheel():
    """The water tank's wheel on its turned cylinder (axis along its own Y, 0.5 across)."""
    m = _valve_wheel('TankValveWheel', 0.5)
    m.parts = [(p.transformed(rot(x=-90), (0, 0, 0)), mat, flat) for p, mat, flat in m.parts]
    m.fit = (0.5, 0.025, 0.5)
    return m


@model
def WallSwitch():
    """A rocker switch 0.2 x 0.2 x 0.1 round its middle, rocker toward -Z."""
    m = Model('WallSwitch')
    m.box((0, 0, 0.02), (0.2, 0.2, 0.06), 'DarkSteel')
    m.box((0, 0.03, -0.02), (0.1, 0.12, 0.04), 'Red', r=rot(x=12))
    m.box((0, -0.075, -0.011), (0.12, 0.02, 0.002), 'White')
    return m


@model
def SwitchPlate():
    """The plate behind a wall switch, 0.4 x 0.4 x 0.04 round its middle."""
    m = Model('SwitchPlate')
    m.box((0, 0, 0), (0.4, 0.4, 0.04), 'Hull')
    m.box((0, 0, -0.021), (0.34, 0.34, 0.002), 'Yellow')
    m.box((0, 0, -0.022), (0.26, 0.26, 0.002), 'Rubber')
    return m


@model
def ThrottleLever():
    """The thrusters' throttle: a T-grip on a stem into the panel, on its 0.12 cube."""
    m = Model('ThrottleLever', fit=(0.12, 0.12, 0.12))
    m.cyl((0, 0, 0), 0.022, 0.14, 'Rubber', axis='x', segments=8)
    m.cyl((0, 0, 0.03), 0.012, 0.06, 'Steel', axis='z', segments=6)
    m.sphere((0.07, 0, 0), 0.025, 'Red', segments=8, rings=4)
    m.sphere((-0.07, 0, 0), 0.025, 'Red', segments=8, rings=4)
    return m


@model
def ResetLever():
    """A reset lever, 0.15 x 0.4 x 0.15 round its middle, on top of its post: a hub and an
    arm with a red knob."""
    m = Model('ResetLever')
    m.cyl((0, -0.16, 0), 0.04, 0.15, 'DarkSteel', axis='x', segments=8)
    m.tube([(0, -0.16, 0), (0, 0.0, -0.02), (0, 0.13, -0.04)], 0.014, 'Steel', sides=6)
    m.sphere((0, 0.155, -0.045), 0.04, 'Red', segments=8, rings=5)
    return m


@model
def SwitchPost():
    """A reset switch's post, 0.3 x 0.8 x 0.3 round its middle, striped at the top."""
    m = Model('SwitchPost')
    m.box((0, -0.37, 0), (0.3, 0.06, 0.3), 'DarkSteel')
    m.box((0, -0.02, 0), (0.2, 0.66, 0.2), 'Hull')
    m.box((0, 0.35, 0), (0.3, 0.1, 0.3), 'Yellow')
    m.box((0, 0.35, -0.151), (0.3, 0.03, 0.004), 'Rubber')
    return m


@model
def Joystick():
    """The cabinets' stick: a ball on a shaft 0.1 m up from a round base (origin)."""
    m = Model('Joystick')
    m.cyl((0, 0.005, 0), 0.04, 0.01, 'Rubber', segments=10)
    m.cyl((0, 0.05, 0), 0.008, 0.09, 'Steel', segments=6)
    m.sphere((0, 0.1, 0), 0.025, 'Red', segments=10, rings=6)
    return m


@model
def Screw():
    """A screw head 0.05 across, its slot facing -Z."""
    m = Model('Screw')
    m.cyl((0, 0, 0.004), 0.025, 0.012, 'Steel', axis='-z', segments=6)
    m.box((0, 0, -0.003), (0.034, 0.007, 0.004), 'DarkSteel')
    return m


# ---- sockets and plugs --------------------------------------------------------------------

@model
def FuseRack():
    """The screwed fuse rack's 0.9 x 0.6 plate, origin at its middle, sockets 0.1 m low."""
    m = Model('FuseRack')
    m.box((0, 0, 0.0), (0.9, 0.6, 0.04), 'HullDark')
    for x in (-0.22, 0.22):
        m.box((x, -0.1, -0.022), (0.14, 0.28, 0.006), 'Rubber')
    m.box((0, 0.25, -0.021), (0.5, 0.04, 0.004), 'Yellow')
    return m


@model
def ConduitPlug():
    """A conduit plug, 0.12 x 0.12 x 0.2, pins toward +Z (into the socket), cable at -Z."""
    m = Model('ConduitPlug')
    m.cyl((0, 0, -0.03), 0.05, 0.12, 'Yellow', axis='z', segments=10)
    for z in (-0.07, -0.045):
        m.cyl((0, 0, z), 0.055, 0.012, 'Rubber', axis='z', segments=10)
    m.cyl((0, 0, 0.04), 0.04, 0.02, 'DarkSteel', axis='z', segments=10)
    for x in (-0.018, 0.018):
        m.cyl((x, 0, 0.07), 0.007, 0.06, 'Steel', axis='z', segments=6)
    m.cyl((0, 0, -0.095), 0.02, 0.01, 'Rubber', axis='z', segments=8)
    return m


# ---- cabinets, tables, chairs -------------------------------------------------------------

def _arcade_cabinet(name, body, trim, marquee):
    """An arcade cabinet round its 1 x 2 x 0.5 body (origin at its middle, 1 m up and 0.05 m
    back): the screen hood reaches z = -0.3 round the screen at 1.45 m, the control deck
    z = -0.42 at 0.95 m with the stick at x = -0.2."""
    m = Model(name)
    m.origin = (0, 1, 0.05)
    m.box((0, 1.0, 0.05), (1.0, 2.0, 0.5), body)
    m.box((0, 1.45, -0.25), (0.9, 0.8, 0.1), body)
    m.box((0, 1.45, -0.295), (0.84, 0.72, 0.01), 'Rubber')
    m.box((0, 1.45, -0.301), (0.7, 0.56, 0.004), 'Screen')
    m.box((0, 0.95, -0.31), (1.0, 0.08, 0.22), trim, r=rot(x=-8))
    m.box((0, 0.75, -0.24), (0.9, 0.35, 0.08), body)
    for k, x in enumerate((0.1, 0.22, 0.34)):
        m.cyl((x, 0.99, -0.34), 0.03, 0.03, ['Red', 'Yellow', 'Blue'][k], segments=8)
    m.box((0, 1.92, -0.21), (1.0, 0.16, 0.02), marquee)
    m.box((0, 1.99, 0.05), (1.02, 0.02, 0.52), trim)
    for x in (-0.505, 0.505):
        m.box((x, 1.0, 0.05), (0.01, 1.96, 0.5), trim)
    m.box((0, 0.35, -0.201), (0.5, 0.25, 0.004), trim)
    return m


variant('ArcadeCabinetSolar', _arcade_cabinet, body='Navy', trim='Yellow', marquee='Orange')
variant('ArcadeCabinetMedication', _arcade_cabinet, body='White', trim='Red', marquee='Teal')
variant('ArcadeCabinetMonkey', _arcade_cabinet, body='Purple', trim='Banana', marquee='Pink')


@model
def SurgeryTable():
    """The operating table round its 2 x 0.85 x 0.9 box (origin at its middle): a padded
    top on a pedestal, and a drip stand at its +X end."""
    m = Model('SurgeryTable')
    m.origin = (0, 0.425, 0)
    m.box((0, 0.8, 0), (2.0, 0.1, 0.9), 'Steel')
    m.box((0, 0.86, 0), (1.9, 0.03, 0.8), 'Sheet', flat=False)
    m.box((0, 0.4, 0), (0.4, 0.7, 0.4), 'DarkSteel')
    m.box((0, 0.025, 0), (1.2, 0.05, 0.7), 'DarkSteel')
    m.cyl((0.95, 1.25, 0.4), 0.02, 0.8, 'Steel', segments=6)
    m.box((0.95, 1.6, 0.38), (0.12, 0.18, 0.04), 'Glass')
    return m


@model
def Patient():
    """A patient under a sheet, 0.6 x 0.1 x 0.35 round its middle, head toward -X."""
    m = Model('Patient')
    m.box((0.04, 0, 0), (0.5, 0.1, 0.33), 'Sheet', flat=False)
    m.sphere((-0.25, 0.02, 0), 0.07, 'Fur', segments=10, rings=6, scale=(1, 0.8, 1))
    m.sphere((-0.29, 0.02, 0), 0.045, 'Cream', segments=8, rings=5, scale=(0.8, 0.8, 1))
    return m


@model
def Organ():
    """An organ to take out, 0.06 across round its middle."""
    m = Model('Organ')
    m.sphere((0, 0, 0), 0.03, 'Pink', segments=8, rings=5, scale=(1, 0.8, 0.7))
    m.sphere((0.012, 0.012, 0), 0.014, 'DarkRed', segments=6, rings=3)
    return m


@model
def Stitch():
    """An incision to stitch, 0.08 x 0.04 x 0.03 round its middle: a cut with three ties."""
    m = Model('Stitch')
    m.box((0, -0.015, 0), (0.08, 0.004, 0.008), 'DarkRed')
    for x in (-0.025, 0, 0.025):
        m.box((x, -0.012, 0), (0.004, 0.004, 0.024), 'White')
    return m


@model
def InstrumentTray():
    """The surgery tray on its 0.5 x 0.03 x 0.3 transform (its tool slots hang from it):
    a rimmed tray on a short arm."""
    m = Model('InstrumentTray', fit=(0.5, 0.03, 0.3))
    m.box((0, 0, 0), (0.5, 0.03, 0.3), 'Steel')
    for x in (-0.245, 0.245):
        m.box((x, 0.02, 0), (0.01, 0.03, 0.3), 'Steel')
    for z in (-0.145, 0.145):
        m.box((0, 0.02, z), (0.5, 0.03, 0.01), 'Steel')
    m.cyl((0, -0.12, 0.1), 0.015, 0.22, 'DarkSteel', segments=6)
    return m


@model
def AlertLight():
    """A red beacon 0.1 m across, round its middle."""
    m = Model('AlertLight')
    m.cyl((0, -0.035, 0), 0.05, 0.03, 'DarkSteel', segments=10)
    m.lathe((0, 0, 0), [(0, -0.02), (0.04, -0.02), (0.04, 0.02), (0.025, 0.045), (0, 0.05)], 'Red', segments=10)
    return m


@model
def ChairSeat():
    """A ready chair's seat: star base, post and cushion, on the seat's 0.6 x 0.5 x 0.6 box
    (origin at its middle, 0.25 m up). The chair faces +Z, toward its seat camera."""
    m = Model('ChairSeat')
    m.origin = (0, 0.25, 0)
    for k in range(5):
        a = 72 * k
        m.box((0.14 * math.sin(math.radians(a)), 0.04, 0.14 * math.cos(math.radians(a))), (0.05, 0.05, 0.28),
              'DarkSteel', r=rot(y=a))
        m.cyl((0.27 * math.sin(math.radians(a)), 0.025, 0.27 * math.cos(math.radians(a))), 0.025, 0.05,
              'Rubber', segments=6)
    m.cyl((0, 0.22, 0), 0.035, 0.36, 'Steel', segments=8)
    m.box((0, 0.44, 0), (0.6, 0.12, 0.6), 'Teal', flat=False)
    for x in (-0.3, 0.3):
        m.box((x, 0.62, -0.02), (0.06, 0.05, 0.4), 'Navy')
        m.box((x, 0.55, -0.12), (0.04, 0.1, 0.04), 'DarkSteel')
    return m


@model
def ChairBack():
    """A ready chair's backrest, 0.6 x 0.7 x 0.08 round its middle."""
    m = Model('ChairBack')
    m.box((0, 0.02, 0), (0.58, 0.66, 0.08), 'Teal', flat=False)
    m.box((0, -0.33, 0.01), (0.12, 0.1, 0.05), 'DarkSteel')
    m.box((0, 0.2, 0.041), (0.4, 0.06, 0.004), 'Navy')
    return m


@model
def ChairGlow():
    """A glowing ring on the floor round a chair, 1.1 m across."""
    m = Model('ChairGlow')
    m.torus((0, 0.01, 0), 0.5, 0.02, 'Glow', segments=24, sides=4, r=None)
    return m


@model
def RestPod():
    """The rest pod, an upright capsule 1 x 2 x 1.2 round its middle with a glass door at
    -Z and a padded bed inside."""
    m = Model('RestPod')
    m.origin = (0, 1.0, 0)
    m.box((0, 1.0, 0.55), (1.0, 2.0, 0.1), 'Hull')
    for x in (-0.47, 0.47):
        m.box((x, 1.0, 0.0), (0.06, 2.0, 1.2), 'Hull')
    m.box((0, 1.97, 0), (1.0, 0.06, 1.2), 'HullDark')
    m.box((0, 0.05, 0), (1.0, 0.1, 1.2), 'HullDark')
    m.box((0, 1.0, 0.44), (0.8, 1.8, 0.12), 'Sheet', flat=False)
    m.box((0, 1.7, 0.36), (0.5, 0.2, 0.08), 'White', flat=False)
    m.box((0, 1.0, -0.58), (0.88, 1.8, 0.02), 'Glass')
    m.box((0, 1.85, -0.6), (0.5, 0.05, 0.004), 'Glow')
    return m


@model
def ExamStool():
    """The reflex check's seat, 0.6 x 1.1 x 0.6 round its middle: a padded stool with a
    backrest, the patient facing -Z."""
    m = Model('ExamStool')
    m.origin = (0, 0.55, 0)
    m.cyl((0, 0.03, 0), 0.25, 0.06, 'DarkSteel', segments=10)
    m.cyl((0, 0.3, 0), 0.04, 0.5, 'Steel', segments=8)
    m.cyl((0, 0.58, 0), 0.28, 0.1, 'Sheet', segments=12)
    m.box((0, 0.85, 0.24), (0.5, 0.45, 0.08), 'Sheet', flat=False)
    m.box((0, 0.65, 0.25), (0.06, 0.1, 0.04), 'DarkSteel')
    return m


@model
def DeliveryCounter():
    """The parcel station's counter, 1.6 x 0.8 x 0.6 round its middle; its two hatches sit
    on top at x = -0.5 and 0.5."""
    m = Model('DeliveryCounter')
    m.box((0, -0.03, 0), (1.6, 0.74, 0.6), 'Cardboard')
    m.box((0, 0.38, 0), (1.64, 0.04, 0.64), 'DarkWood')
    for x in (-0.5, 0.5):
        m.box((x, 0.401, 0), (0.5, 0.004, 0.45), 'Rubber')
        m.box((x, 0.0, -0.301), (0.5, 0.3, 0.004), 'Yellow')
    m.box((0, -0.37, 0), (1.56, 0.06, 0.56), 'DarkSteel')
    return m


@model
def DropoffChute():
    """A parcel drop-off, 0.6 x 1 x 0.6 round its middle: a bin with a funnel mouth."""
    m = Model('DropoffChute')
    m.box((0, -0.1, 0), (0.5, 0.8, 0.5), 'Blue')
    m.lathe((0, 0.3, 0), [(0.2, 0), (0.3, 0.2), (0.27, 0.2), (0.17, 0.03), (0, 0.03)], 'DarkSteel', segments=4,
            r=rot(y=45))
    m.box((0, -0.1, -0.251), (0.1, 0.3, 0.004), 'White')
    m.prism((0, 0.1, -0.252), [(-0.12, 0), (0.12, 0), (0, -0.12)], 0.004, 'White')
    m.box((0, -0.47, 0), (0.56, 0.06, 0.56), 'DarkSteel')
    return m


@model
def ParcelShelf():
    """A parcel shelf 0.8 x 0.8 x 0.6 round its middle, open on both faces."""
    m = Model('ParcelShelf')
    for x in (-0.38, 0.38):
        m.box((x, 0, 0), (0.04, 0.8, 0.6), 'Wood')
    for y in (-0.38, 0.38):
        m.box((0, y, 0), (0.8, 0.04, 0.6), 'Wood')
    m.box((0, 0.39, -0.1), (0.5, 0.02, 0.2), 'Yellow')
    return m


@model
def ReactorCore():
    """The reactor, 1.4 across and 3 m tall round its middle: a glowing core in a cage."""
    m = Model('ReactorCore')
    m.cyl((0, -1.4, 0), 0.7, 0.2, 'DarkSteel', segments=16)
    m.cyl((0, 1.4, 0), 0.7, 0.2, 'DarkSteel', segments=16)
    m.cyl((0, 0, 0), 0.42, 2.6, 'Glow', segments=12)
    for y in (-0.8, 0.0, 0.8):
        m.torus((0, y, 0), 0.5, 0.05, 'Teal', segments=12, sides=4)
    for k in range(6):
        a = math.radians(60 * k + 30)
        m.box((0.62 * math.sin(a), 0, 0.62 * math.cos(a)), (0.08, 2.6, 0.08), 'Steel', r=rot(y=60 * k + 30))
    m.box((0, -1.3, -0.7), (0.5, 0.16, 0.02), 'Yellow')
    return m
