#!/usr/bin/env python3
"""Draws the Quorvel application icon: a rounded square in blue-violet with a white ring and a
check mark through its lower right, the mark of a finished task. Writes the bundle icons beside
this script using only the standard library: 32x32.png, 128x128.png, 128x128@2x.png (256 px) and
icon.ico (the three sizes as PNG images). Run it again after changing the drawing."""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = (0x4F, 0x6B, 0xFF)
BOTTOM = (0x7A, 0x3F, 0xE8)
SAMPLES = 4  # per axis, for smooth edges


def rounded_square(x, y, radius):
    # Signed distance to the square [0,1]² with rounded corners; negative inside.
    qx = abs(x - 0.5) - (0.5 - radius)
    qy = abs(y - 0.5) - (0.5 - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment(x, y, ax, ay, bx, by):
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - dx * t, py - dy * t)


def white_at(x, y):
    ring = abs(math.hypot(x - 0.47, y - 0.47) - 0.24) <= 0.055
    check = (segment(x, y, 0.50, 0.62, 0.60, 0.72) <= 0.05 or segment(x, y, 0.60, 0.72, 0.80, 0.46) <= 0.05)
    return ring or check


def pixel(size, column, row):
    inside = white = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (column + (sx + 0.5) / SAMPLES) / size
            y = (row + (sy + 0.5) / SAMPLES) / size
            if rounded_square(x, y, 0.22) <= 0:
                inside += 1
                white += white_at(x, y)
    total = SAMPLES * SAMPLES
    if inside == 0:
        return (0, 0, 0, 0)
    t = row / max(size - 1, 1)
    base = [round(TOP[i] * (1 - t) + BOTTOM[i] * t) for i in range(3)]
    share = white / inside
    color = [round(base[i] * (1 - share) + 255 * share) for i in range(3)]
    return (*color, round(255 * inside / total))


def png(size):
    rows = []
    for row in range(size):
        line = bytearray([0])  # no filter
        for column in range(size):
            line.extend(pixel(size, column, row))
        rows.append(bytes(line))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


def ico(images):
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return directory + entries + data


def main():
    images = {size: png(size) for size in (32, 128, 256)}
    for name, size in (("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)):
        with open(os.path.join(HERE, name), "wb") as file:
            file.write(images[size])
    with open(os.path.join(HERE, "icon.ico"), "wb") as file:
        file.write(ico(sorted(images.items())))


if __name__ == "__main__":
    main()
