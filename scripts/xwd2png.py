#!/usr/bin/env python3
"""Turns an X window dump (xwd, TrueColor ZPixmap, 24 or 32 bits per pixel) into an RGB PNG.

Usage: xwd2png.py IN.xwd OUT.png   ('-' reads the dump from standard input)
Prints the image's size and its number of colours; exits 1 when the dump is not one it reads,
and 3 when the image is one flat colour (a blank window).
"""
import struct
import sys
import zlib


def read_dump(data):
    if len(data) < 100:
        raise ValueError("too short for an X window dump")
    fields = struct.unpack(">25I", data[:100])
    (header_size, version, pixmap_format, _depth, width, height, _xoffset, byte_order, _unit,
     _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask, blue_mask,
     _bits_per_rgb, _entries, ncolors) = fields[:20]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("not a TrueColor ZPixmap dump of 24 or 32 bits per pixel")
    if width == 0 or height == 0 or width * height > 1 << 26 or bytes_per_line < width * bits_per_pixel // 8:
        raise ValueError("implausible image size")
    start = header_size + ncolors * 12
    if len(data) < start + bytes_per_line * height:
        raise ValueError("the pixels are cut short")

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [(mask, shift(mask)) for mask in (red_mask, green_mask, blue_mask)]
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    # The common layout (Xvfb, most servers): bytes B, G, R, pad in each 32-bit pixel.
    fast = (step == 4 and order == "little" and
            (red_mask, green_mask, blue_mask) == (0xFF0000, 0xFF00, 0xFF))
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
        if fast:
            row = bytearray(width * 3)
            row[0::3], row[1::3], row[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(bytes(row))
            continue
        row = bytearray()
        for x in range(0, width * step, step):
            pixel = int.from_bytes(line[x:x + step], order)
            for mask, at in shifts:
                row.append(((pixel & mask) >> at) * 255 // max(1, mask >> at))
        rows.append(bytes(row))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        out.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    data = sys.stdin.buffer.read() if sys.argv[1] == "-" else open(sys.argv[1], "rb").read()
    try:
        width, height, rows = read_dump(data)
    except ValueError as error:
        print("xwd2png: %s" % error, file=sys.stderr)
        return 1
    write_png(sys.argv[2], width, height, rows)
    colours = set()
    for row in rows:
        colours.update(row[i:i + 3] for i in range(0, len(row), 3))
        if len(colours) > 1:
            break
    print("%dx%d %s" % (width, height, "blank" if len(colours) <= 1 else "content"))
    return 0 if len(colours) > 1 else 3


if __name__ == "__main__":
    sys.exit(main())
