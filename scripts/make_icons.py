#!/usr/bin/env python3
"""Draws the robot's weapon icons, the ten level thumbnails and the splash picture (64x64 RGBA PNGs) into
content/textures/.

The pictures are simple silhouettes built from rectangles, the same bytes on every run.
`--check` only reports whether the files on disk are up to date.
"""
import struct
import sys
import zlib
from pathlib import Path

SIZE = 64
OUT = Path(__file__).resolve().parent.parent / "content" / "textures"

# name -> list of (x0, y0, x1, y1, rgba), y from the top, ends excluded
ICONS = {
    "weapon_none.png": [
        (8, 8, 56, 56, (60, 60, 60, 160)),
        (12, 12, 52, 52, (0, 0, 0, 0)),
        (14, 29, 50, 35, (200, 60, 60, 255)),
    ],
    "weapon_gun.png": [
        (8, 24, 54, 32, (210, 210, 220, 255)),   # barrel and body
        (14, 32, 24, 48, (150, 150, 160, 255)),  # grip
        (50, 22, 56, 26, (255, 200, 60, 255)),   # sight
    ],
    "weapon_heavy.png": [
        (4, 20, 60, 34, (200, 170, 90, 255)),    # wide barrel
        (10, 34, 22, 52, (140, 110, 60, 255)),   # grip
        (30, 34, 40, 46, (140, 110, 60, 255)),   # magazine
        (56, 18, 62, 36, (255, 120, 40, 255)),   # muzzle brake
    ],
}

# The level thumbnails: a sky and a ground in the level's colours, a skyline, and one pip per
# level number along the bottom (two rows of five).
LEVEL_COLOURS = [
    ((110, 170, 230), (70, 110, 60)), ((230, 170, 110), (90, 80, 60)), ((90, 120, 200), (40, 70, 110)),
    ((160, 200, 230), (110, 110, 120)), ((220, 120, 90), (70, 50, 40)), ((120, 200, 200), (50, 100, 90)),
    ((180, 150, 220), (80, 60, 100)), ((240, 210, 120), (120, 100, 50)), ((100, 100, 140), (40, 40, 60)),
    ((230, 90, 90), (60, 30, 30)),
]


def level_thumb(n):
    sky, ground = LEVEL_COLOURS[n - 1]
    rects = [(0, 0, 64, 40, sky + (255,)), (0, 40, 64, 64, ground + (255,))]
    for i, (w, h) in enumerate([(8, 14), (10, 22), (7, 10), (9, 18), (8, 26), (10, 12)]):
        x = 4 + i * 10
        rects.append((x, 40 - h, x + w, 40, (50 + 10 * i, 50 + 8 * i, 60 + 6 * i, 255)))
    for i in range(n):
        x, y = 7 + (i % 5) * 11, 46 + (i // 5) * 8
        rects.append((x, y, x + 6, y + 5, (250, 250, 250, 255)))
    return rects


for _n in range(1, 11):
    ICONS[f"level_{_n:02d}.png"] = level_thumb(_n)

# The splash-ad scene's picture: a night sky over the city with the robot's visor.
ICONS["splash.png"] = [
    (0, 0, 64, 64, (16, 22, 40, 255)),
    (0, 44, 64, 64, (30, 36, 50, 255)),
    (6, 26, 14, 44, (60, 66, 84, 255)), (18, 18, 26, 44, (70, 76, 96, 255)),
    (40, 22, 48, 44, (60, 66, 84, 255)), (52, 30, 60, 44, (70, 76, 96, 255)),
    (26, 10, 38, 30, (180, 190, 210, 255)),
    (28, 16, 36, 20, (255, 80, 60, 255)),
]


def png(rects):
    px = bytearray(SIZE * SIZE * 4)
    for x0, y0, x1, y1, rgba in rects:
        for y in range(y0, y1):
            for x in range(x0, x1):
                i = (y * SIZE + x) * 4
                px[i:i + 4] = bytes(rgba)
    raw = b"".join(b"\x00" + bytes(px[y * SIZE * 4:(y + 1) * SIZE * 4]) for y in range(SIZE))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    OUT.mkdir(parents=True, exist_ok=True)
    for name, rects in ICONS.items():
        data = png(rects)
        path = OUT / name
        if path.exists() and path.read_bytes() == data:
            continue
        stale.append(name)
        if not check:
            path.write_bytes(data)
    if check:
        print("up to date" if not stale else "stale: " + ", ".join(stale))
        return 1 if stale else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
