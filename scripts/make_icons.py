#!/usr/bin/env python3
"""Draws the robot's weapon icons (64x64 RGBA PNGs) into content/textures/.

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
