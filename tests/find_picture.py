#!/usr/bin/env python3
"""Where a picture stands, pixel for pixel, inside a larger one (a screenshot).

    find_picture.py SCREEN.png PART.png

Prints "X Y", the top-left corner of the first place where every pixel of PART equals SCREEN's, and
exits 0; exits 1 when PART stands nowhere in SCREEN, with the place that came closest and how many
of its pixels differ on stderr. Colours are compared as 8-bit RGB (ImageMagick's convert reads the
files), so an alpha channel plays no part.
"""

import subprocess
import sys


def rgb(path):
    """The picture's width, height and its pixels as one run of RGB bytes, row by row."""
    size = subprocess.run(["convert", path, "-format", "%w %h", "info:"], check=True,
                          capture_output=True, text=True).stdout.split()
    pixels = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                            capture_output=True).stdout
    width, height = int(size[0]), int(size[1])
    if len(pixels) != width * height * 3:
        sys.exit(f"find_picture: could not read {path}")
    return width, height, pixels


def row(pixels, width, y, x=0, count=None):
    count = width - x if count is None else count
    start = (y * width + x) * 3
    return pixels[start:start + count * 3]


def differing_pixels(screen, part, x, y):
    sw, _, spx = screen
    pw, ph, ppx = part
    differing = 0
    for py in range(ph):
        a = row(spx, sw, y + py, x, pw)
        b = row(ppx, pw, py)
        if a != b:
            differing += sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])
    return differing


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: find_picture.py SCREEN.png PART.png")
    screen = rgb(sys.argv[1])
    part = rgb(sys.argv[2])
    sw, sh, spx = screen
    pw, ph, ppx = part
    if pw > sw or ph > sh:
        sys.exit("find_picture: the part is larger than the screen")

    # The row of PART with the most different colours is the least likely to stand anywhere else.
    anchor = max(range(ph), key=lambda y: len({row(ppx, pw, y)[i:i + 3] for i in range(0, pw * 3, 3)}))
    anchorRow = row(ppx, pw, anchor)
    closest = None
    for sy in range(anchor, sh - (ph - anchor) + 1):
        line = row(spx, sw, sy)
        at = line.find(anchorRow)
        while at != -1:
            if at % 3 == 0:
                x, y = at // 3, sy - anchor
                if all(row(spx, sw, y + py, x, pw) == row(ppx, pw, py) for py in range(ph)):
                    print(x, y)
                    return 0
                differing = differing_pixels(screen, part, x, y)
                if closest is None or differing < closest[0]:
                    closest = (differing, x, y)
            at = line.find(anchorRow, at + 1)
    if closest is None:
        print(f"find_picture: not even row {anchor} of the part stands in the screen", file=sys.stderr)
    else:
        print(f"find_picture: closest at {closest[1]},{closest[2]}, where {closest[0]} of {pw * ph} "
              "pixels differ", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
