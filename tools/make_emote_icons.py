#!/usr/bin/env python3
"""Draws the emote wheel's icons into content/ui/emotes/EmoteIcons.png (one 64-pixel row,
eight icons) and writes a sprite file per icon beside it. Plain shapes on coloured discs;
run it again after changing a shape."""
import math
import os

from png_file import write_png

SIZE = 64
NAMES = ["Dance", "Victory", "ThumbsUp", "Salute", "Help", "ChestPound", "ThumbsDown", "EarTug"]
COLOURS = [(0.95, 0.55, 0.2), (0.95, 0.8, 0.2), (0.35, 0.8, 0.4), (0.3, 0.6, 0.95),
           (0.95, 0.3, 0.3), (0.7, 0.45, 0.3), (0.55, 0.4, 0.8), (0.9, 0.5, 0.75)]


def inside_shape(name, x, y):
    """x, y in -1..1 with y up: whether the white mark covers the point."""
    r = math.hypot(x, y)
    a = math.atan2(y, x)
    if name == "Dance":  # a note
        return (x + 0.15) ** 2 + (y + 0.3) ** 2 < 0.06 or (0.1 < x < 0.22 and -0.3 < y < 0.5)
    if name == "Victory":  # a star
        spike = 0.55 + 0.25 * math.cos(5 * (a - math.pi / 2))
        return r < spike * 0.8
    if name == "ThumbsUp":
        return abs(x) < 0.55 - (y + 0.45) * 0.55 and -0.45 < y < 0.55
    if name == "ThumbsDown":
        return abs(x) < 0.55 - (0.45 - y) * 0.55 and -0.55 < y < 0.45
    if name == "Salute":  # a flat hand over a bar
        return (-0.5 < x < 0.5 and 0.1 < y < 0.3) or (-0.1 < x < 0.1 and -0.5 < y < 0.1)
    if name == "Help":  # an exclamation mark
        return (-0.1 < x < 0.1 and -0.1 < y < 0.55) or x * x + (y + 0.38) ** 2 < 0.015
    if name == "ChestPound":  # a fist
        return -0.4 < x < 0.4 and -0.35 < y < 0.35 and not (abs(y) < 0.05 and x > 0)
    if name == "EarTug":  # two ears
        return (x + 0.4) ** 2 + y * y < 0.07 or (x - 0.4) ** 2 + y * y < 0.07
    return False


def pixel(i, px, py):
    x = (px + 0.5) / SIZE * 2 - 1
    y = 1 - (py + 0.5) / SIZE * 2
    r = math.hypot(x, y)
    if r > 0.95:
        return (0, 0, 0, 0)
    if inside_shape(NAMES[i], x / 0.8, y / 0.8):
        return (255, 255, 255, 255)
    c = COLOURS[i]
    return (int(c[0] * 255), int(c[1] * 255), int(c[2] * 255), 255)


def main():
    root = os.path.join(os.path.dirname(__file__), "..", "content", "ui", "emotes")
    os.makedirs(root, exist_ok=True)
    rows = []
    for py in range(SIZE):
        row = []
        for i in range(len(NAMES)):
            for px in range(SIZE):
                row.extend(pixel(i, px, py))
        rows.append(row)
    write_png(os.path.join(root, "EmoteIcons.png"), SIZE * len(NAMES), SIZE, rows)
    for i, name in enumerate(NAMES):
        with open(os.path.join(root, name + ".sprite.json"), "w") as f:
            f.write('{"type": "sprite", "texture": "ui/emotes/EmoteIcons.png", "rect": [%d, 0, %d, %d], "pivot": [0.5, 0.5]}\n'
                    % (i * SIZE, SIZE, SIZE))


if __name__ == "__main__":
    main()
