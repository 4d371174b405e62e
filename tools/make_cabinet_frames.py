#!/usr/bin/env python3
"""Draws the arcade cabinets' and monitors' frames:
- content/ui/cabinets/MonkeyRun.png, one row of 32-pixel frames of the running ape (four
  normal, four golden for the special mode), with a sprite file per frame beside it;
- content/textures/screens/Screen*.png, the looks a ship monitor swaps between.
Plain shapes; run it again after changing one."""
import math
import os

from png_file import write_png

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
FRAME = 32
RUN_FRAMES = 4
FUR = (150, 90, 40)
FACE = (230, 190, 140)
GOLD = (250, 205, 60)
GOLD_FACE = (255, 245, 190)


def near_segment(x, y, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) < width


def ape_pixel(frame, special, x, y):
    """x, y in frame pixels, y up from the bottom; the colour there or None."""
    phase = frame / RUN_FRAMES * 2 * math.pi
    fur, face = (GOLD, GOLD_FACE) if special else (FUR, FACE)
    bob = 1.0 * abs(math.sin(phase))
    hx, hy = 17, 22 + bob
    if math.hypot(x - hx, y - hy) < 5:
        return face if math.hypot(x - (hx + 1.5), y - (hy - 1)) < 3 else fur
    if ((x - 15) / 5) ** 2 + ((y - 14 - bob) / 6) ** 2 < 1:
        return fur
    swing = math.sin(phase)
    for sign in (1, -1):
        # Legs from the hips, arms from the shoulders, opposite phases.
        if near_segment(x, y, 15, 10 + bob, 15 + 6 * swing * sign, 2, 1.6):
            return fur
        if near_segment(x, y, 16, 17 + bob, 16 - 6 * swing * sign, 11 + bob, 1.4):
            return fur
    if special and math.hypot(x - 16, y - 15) < 14 and (int(x) + int(y) + frame) % 7 == 0:
        return (255, 255, 255)  # glints
    return None


def monkey_run():
    count = RUN_FRAMES * 2
    width = FRAME * count
    rows = []
    for py in range(FRAME):
        row = []
        y = FRAME - 1 - py
        for px in range(width):
            i = px // FRAME
            c = ape_pixel(i % RUN_FRAMES, i >= RUN_FRAMES, px % FRAME + 0.5, y + 0.5)
            row += [0, 0, 0, 0] if c is None else [c[0], c[1], c[2], 255]
        rows.append(row)
    folder = os.path.join(ROOT, "ui", "cabinets")
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, "MonkeyRun.png"), width, FRAME, rows)
    for i in range(count):
        name = ("MonkeyRun" if i < RUN_FRAMES else "MonkeyRunSpecial") + str(i % RUN_FRAMES)
        with open(os.path.join(folder, name + ".sprite.json"), "w") as f:
            f.write('{"type": "sprite", "texture": "ui/cabinets/MonkeyRun.png", "rect": [%d, 0, %d, %d], '
                    '"pivot": [0.5, 0.5]}\n' % (i * FRAME, FRAME, FRAME))


SCREEN = 64


def screen_pixel(look, x, y):
    """x, y in 0..1, y up. Dark glass with a look drawn in teal or amber."""
    base = (10, 24, 30)
    line = (60, 220, 200) if look != "Alert" else (250, 170, 40)
    if x < 0.04 or x > 0.96 or y < 0.04 or y > 0.96:
        return (40, 60, 70)
    if look == "Course":  # a dotted arc to a planet
        if math.hypot(x - 0.8, y - 0.75) < 0.1:
            return line
        t = x / 0.8
        if abs(y - (0.2 + 0.55 * t * t)) < 0.02 and int(x * 20) % 2 == 0:
            return line
    elif look == "Wave":  # a signal trace
        if abs(y - (0.5 + 0.25 * math.sin(x * 12))) < 0.025:
            return line
        if abs(y - 0.5) < 0.005:
            return (30, 80, 80)
    elif look == "Alert":  # a warning triangle
        if y > 0.2 and abs(x - 0.5) < (0.8 - y) * 0.6 and y < 0.8:
            inner = y > 0.28 and abs(x - 0.5) < (0.72 - y) * 0.6 - 0.03
            mark = abs(x - 0.5) < 0.03 and (0.42 < y < 0.62 or 0.32 < y < 0.37)
            return line if not inner or mark else base
    return base


def screens():
    folder = os.path.join(ROOT, "textures", "screens")
    os.makedirs(folder, exist_ok=True)
    for look in ("Course", "Wave", "Alert"):
        rows = []
        for py in range(SCREEN):
            row = []
            for px in range(SCREEN):
                c = screen_pixel(look, (px + 0.5) / SCREEN, 1 - (py + 0.5) / SCREEN)
                row += [c[0], c[1], c[2], 255]
            rows.append(row)
        write_png(os.path.join(folder, "Screen" + look + ".png"), SCREEN, SCREEN, rows)


if __name__ == "__main__":
    monkey_run()
    screens()
