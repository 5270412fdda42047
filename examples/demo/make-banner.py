#!/usr/bin/env python3
"""Draws the demo product's banner, files/banner.tga: the wizard's header picture (the
definition's "topimage"). A run-length encoded 24-bit TGA, drawn here without any imaging
library so that anyone can change and redraw it:

    python3 examples/demo/make-banner.py
"""
import os

WIDTH, HEIGHT = 750, 56

# A 5 x 7 capital for each letter of the name, one row a string.
GLYPHS = {
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    " ": ["00000"] * 7,
}


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def draw():
    # Rows top to bottom, pixels as (r, g, b): a night-blue ground darkening downwards, as the
    # wizard's black header does.
    pixels = [[mix((44, 62, 86), (10, 16, 24), y / (HEIGHT - 1))] * WIDTH for y in range(HEIGHT)]

    # A strip of ruled notebook paper at the right, with its red margin.
    paper, rule, margin = (244, 239, 225), (150, 180, 215), (205, 70, 70)
    left = WIDTH - 230
    for y in range(6, HEIGHT - 6):
        row = pixels[y]
        for x in range(left, WIDTH - 10):
            row[x] = rule if (y - 6) % 9 == 8 else paper
        for x in (left + 22, left + 23):
            row[x] = margin

    # A quill lying across the paper: the shaft, then a vane widening towards the top.
    ink = (38, 40, 52)
    x0, y0, x1, y1 = left + 60, HEIGHT - 10, WIDTH - 30, 9
    steps = 400
    for i in range(steps + 1):
        t = i / steps
        x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        grow = min(1.0, (t - 0.3) / 0.5) * (1.0 - max(0.0, t - 0.85) / 0.15)
        half = 0.6 if t < 0.3 else 0.6 + 4.5 * grow
        for dy in range(-int(half) - 1, int(half) + 2):
            yy = round(y + dy)
            if abs(dy) <= half and 0 <= yy < HEIGHT:
                pixels[yy][round(x)] = ink

    # The name in white capitals, four pixels to a dot.
    scale, x = 4, 18
    top = (HEIGHT - 7 * scale) // 2
    for letter in "QUILLMERE NOTES":
        for gy, bits in enumerate(GLYPHS[letter]):
            for gx, bit in enumerate(bits):
                if bit == "1":
                    for y in range(top + gy * scale, top + (gy + 1) * scale):
                        for xx in range(x + gx * scale, x + (gx + 1) * scale):
                            pixels[y][xx] = (250, 250, 250)
        x += 6 * scale
    return pixels


def encode(pixels):
    # TGA type 10 (run-length truecolor), 24 bits, rows from the bottom up, blue-green-red.
    out = bytearray([0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0])
    out += WIDTH.to_bytes(2, "little") + HEIGHT.to_bytes(2, "little") + bytes([24, 0])
    for row in reversed(pixels):
        x = 0
        while x < WIDTH:
            run = 1
            while x + run < WIDTH and run < 128 and row[x + run] == row[x]:
                run += 1
            if run > 1:
                out.append(0x80 | (run - 1))
                out += bytes(reversed(row[x]))
                x += run
                continue
            raw = 1
            # A raw packet runs until two equal pixels would start a run.
            while x + raw < WIDTH and raw < 128 and (
                    x + raw + 1 >= WIDTH or row[x + raw] != row[x + raw + 1]):
                raw += 1
            out.append(raw - 1)
            for pixel in row[x:x + raw]:
                out += bytes(reversed(pixel))
            x += raw
    return bytes(out)


if __name__ == "__main__":
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "files", "banner.tga")
    with open(target, "wb") as f:
        f.write(encode(draw()))
    print(target)
