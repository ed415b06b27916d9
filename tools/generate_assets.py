#!/usr/bin/env python3
"""Draws every picture and synthesises every sound of Tessaroll 3000.

Run on demand from anywhere:  python3 tools/generate_assets.py
It is not part of the build: the files it writes into assets/ and docs/ are
committed. Only the Python standard library is used, and every random choice
comes from a fixed seed, so two runs give byte-identical files.

Written files:
  assets/STEIN0.bmp .. STEIN11.bmp  50 x 20 bricks, 8 bits per pixel + palette
  assets/ball.bmp                   18 x 18, 24-bit, white = transparent
  assets/paddle.bmp                 100 x 10, 24-bit
  assets/panel.bmp                  141 x 95, 24-bit checkerboard
  assets/icon.ico                   32 x 32, 16 colours
  assets/icon-{16,22,24,32,48,64,128,256}.png
  assets/editor-icon-{16,22,24,32,48,64,128,256}.png  the level editor's icon
  assets/chop.wav, button.wav, alert.wav  16-bit mono 44.1 kHz
  docs/assets.png                   contact sheet of all pictures
"""

import math
import os
import random
import struct
import wave
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS_DIR = os.path.join(ROOT, "assets")
DOCS_DIR = os.path.join(ROOT, "docs")

SEED = 3000

# Colours the game itself relies on.
CREAM = (253, 241, 200)  # playfield background
WHITE = (255, 255, 255)  # transparent colour of the ball
BLACK = (0, 0, 0)
FLAT_BRICK = (255, 251, 240)  # brick type 0, must stay exactly this
PANEL_GREEN = (147, 255, 147)

BRICK_W, BRICK_H = 50, 20
BALL_SIZE = 18
PADDLE_W, PADDLE_H = 100, 10
PANEL_W, PANEL_H = 141, 95
# The sizes of the PNG icons: the window icons the programs carry (32 … 256) and the smaller ones
# that menus, panels and file managers ask the desktop's icon theme for (16, 22, 24).
ICON_PNG_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

SAMPLE_RATE = 44100
PEAK_LEVEL = 16000  # about -6 dBFS


def rng_for(name):
    """One independent, reproducible random stream per picture or sound."""
    seed = SEED
    for ch in name:
        seed = (seed * 131 + ord(ch)) % 2_147_483_647
    return random.Random(seed)


# ---------------------------------------------------------------------------
# Colour helpers (colours are float RGB triples while drawing)
# ---------------------------------------------------------------------------


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smoothstep(e0, e1, v):
    t = clamp((v - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def lighten(c, t):
    return mix(c, WHITE, t)


def darken(c, t):
    return mix(c, BLACK, t)


def scale_colour(c, f):
    return (c[0] * f, c[1] * f, c[2] * f)


def ramp(stops, t):
    """Colour at t along a gradient given as [(position, colour), ...]."""
    t = clamp(t)
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 0.0)
    return stops[-1][1]


def to_bytes(c):
    return tuple(int(clamp(round(v), 0, 255)) for v in c)


# ---------------------------------------------------------------------------
# Raster image
# ---------------------------------------------------------------------------


class Image:
    """Top-down RGB raster; pixels may hold floats until finish()."""

    def __init__(self, width, height, fill=BLACK):
        self.width = width
        self.height = height
        self.pixels = [fill] * (width * height)

    def get(self, x, y):
        return self.pixels[y * self.width + x]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = colour

    def coords(self):
        for y in range(self.height):
            for x in range(self.width):
                yield x, y

    def finish(self):
        self.pixels = [to_bytes(c) for c in self.pixels]
        return self

    def fill_rect(self, x, y, w, h, colour):
        for yy in range(max(0, y), min(self.height, y + h)):
            for xx in range(max(0, x), min(self.width, x + w)):
                self.pixels[yy * self.width + xx] = colour

    def blit(self, src, ox, oy, scale=1):
        """Copies src in with nearest-neighbour enlargement."""
        for y in range(src.height * scale):
            for x in range(src.width * scale):
                self.set(ox + x, oy + y, src.get(x // scale, y // scale))


# ---------------------------------------------------------------------------
# Procedural texture helpers
# ---------------------------------------------------------------------------


class ValueNoise:
    """Smooth 2D value noise on a wrapping 64 x 64 lattice."""

    SIZE = 64

    def __init__(self, rng):
        self.table = [rng.random() for _ in range(self.SIZE * self.SIZE)]

    def _lattice(self, ix, iy):
        return self.table[(iy % self.SIZE) * self.SIZE + (ix % self.SIZE)]

    def at(self, x, y):
        ix, iy = math.floor(x), math.floor(y)
        fx, fy = x - ix, y - iy
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        top = self._lattice(ix, iy) + (self._lattice(ix + 1, iy) - self._lattice(ix, iy)) * fx
        bottom = self._lattice(ix, iy + 1) + (
            self._lattice(ix + 1, iy + 1) - self._lattice(ix, iy + 1)
        ) * fx
        return top + (bottom - top) * fy


def fbm(noise, x, y, cell_w, cell_h, octaves=3):
    """Fractal sum of noise, normalised to 0..1; cell sizes in pixels."""
    total, weight, amp = 0.0, 0.0, 1.0
    for octave in range(octaves):
        f = 2**octave
        total += amp * noise.at(x * f / cell_w + 17.3 * octave, y * f / cell_h + 5.1 * octave)
        weight += amp
        amp *= 0.5
    return total / weight


def stretch_contrast(v, amount):
    return clamp((v - 0.5) * amount + 0.5)


def circle_coverage(px, py, cx, cy, r, samples=4):
    """Fraction of pixel (px, py) covered by a circle, by supersampling."""
    inside = 0
    for sy in range(samples):
        for sx in range(samples):
            dx = px + (sx + 0.5) / samples - cx
            dy = py + (sy + 0.5) / samples - cy
            if dx * dx + dy * dy <= r * r:
                inside += 1
    return inside / (samples * samples)


def place_spots(rng, count, min_dist, radius_range, margin, width=BRICK_W, height=BRICK_H):
    """Random circle centres that keep a distance from each other and the edges."""
    spots = []
    attempts = 0
    while len(spots) < count and attempts < 2000:
        attempts += 1
        r = rng.uniform(*radius_range)
        cx = rng.uniform(margin + r, width - margin - r)
        cy = rng.uniform(margin + r, height - margin - r)
        if all(math.hypot(cx - sx, cy - sy) >= min_dist for sx, sy, _ in spots):
            spots.append((cx, cy, r))
    return spots


def paint_dots(img, spots, colour, shadow=None):
    """Anti-aliased round dots, optionally with a soft shadow to the lower right."""
    for cx, cy, r in spots:
        for y in range(int(cy - r - 2), int(cy + r + 3)):
            for x in range(int(cx - r - 2), int(cx + r + 3)):
                if not (0 <= x < img.width and 0 <= y < img.height):
                    continue
                if shadow is not None:
                    s = circle_coverage(x, y, cx + 0.6, cy + 0.6, r)
                    if s > 0:
                        img.set(x, y, mix(img.get(x, y), shadow, s * 0.6))
                cover = circle_coverage(x, y, cx, cy, r)
                if cover > 0:
                    img.set(x, y, mix(img.get(x, y), colour, cover))


def apply_bevel(img, light, shade):
    """Light comes from the top left: raised highlight rings on the top and left
    edges, shadow rings on the bottom and right. light[i] / shade[i] is the
    amount for ring i counted from the outer edge; corners split diagonally."""
    w, h = img.width, img.height
    for x, y in img.coords():
        d_light = min(x, y)
        d_shade = min(w - 1 - x, h - 1 - y)
        c = img.get(x, y)
        if d_light < d_shade and d_light < len(light):
            img.set(x, y, lighten(c, light[d_light]))
        elif d_shade < d_light and d_shade < len(shade):
            img.set(x, y, darken(c, shade[d_shade]))


STANDARD_LIGHT = (0.55, 0.22)
STANDARD_SHADE = (0.42, 0.16)


# ---------------------------------------------------------------------------
# Bricks: one painter per brick type, each returns a 50 x 20 float image
# ---------------------------------------------------------------------------


def paint_stein0(rng):
    """Plain brick: flat off-white, nothing else."""
    return Image(BRICK_W, BRICK_H, FLAT_BRICK)


def paint_stein1(rng):
    """Grey stone with dark pits; each pit's lower-right rim catches the light."""
    img = Image(BRICK_W, BRICK_H)
    noise = ValueNoise(rng)
    base = (170, 167, 162)
    for x, y in img.coords():
        n = fbm(noise, x, y, 9, 6)
        img.set(x, y, scale_colour(base, 0.9 + 0.2 * n + rng.uniform(-0.025, 0.025)))
    pit_deep, pit_wall = (58, 55, 52), (100, 97, 92)
    for cx, cy, r in place_spots(rng, 12, 5.5, (0.8, 1.8), 2.5):
        for y in range(int(cy - r - 2), int(cy + r + 3)):
            for x in range(int(cx - r - 2), int(cx + r + 3)):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                d = math.hypot(dx, dy)
                c = img.get(x, y)
                if d <= r:
                    wall = mix(pit_deep, pit_wall, smoothstep(0.0, r, d))
                    if dx + dy > 0.4 * r:  # inner wall facing the light
                        wall = lighten(wall, 0.18)
                    img.set(x, y, wall)
                elif d <= r + 1.0 and dx + dy > 0.3:
                    img.set(x, y, lighten(c, 0.35))
                elif d <= r + 1.0 and dx + dy < -0.3:
                    img.set(x, y, darken(c, 0.12))
    apply_bevel(img, STANDARD_LIGHT, STANDARD_SHADE)
    return img


def paint_stein2(rng):
    """Pale blue with a repeating argyle of darker blue diagonal lines."""
    img = Image(BRICK_W, BRICK_H)
    pale, pale_alt, line = (192, 220, 248), (170, 202, 242), (92, 132, 206)
    for x, y in img.coords():
        u, v = x + y + 5, x - y + 5
        if u % 10 == 0 or v % 10 == 0:
            c = line
        elif (u // 10 + v // 10) % 2 == 0:
            c = pale
        else:
            c = pale_alt
        img.set(x, y, c)
    apply_bevel(img, STANDARD_LIGHT, STANDARD_SHADE)
    return img


def paint_stein3(rng):
    """Pink with white polka dots in a staggered grid."""
    img = Image(BRICK_W, BRICK_H, (238, 138, 176))
    noise = ValueNoise(rng)
    for x, y in img.coords():
        n = fbm(noise, x, y, 10, 8, 2)
        img.set(x, y, scale_colour(img.get(x, y), 0.96 + 0.08 * n))
    spots = []
    for row, cy in enumerate((5.0, 10.0, 15.0)):
        start = 5.0 if row != 1 else 9.0
        count = 6 if row != 1 else 5
        spots += [(start + 8.0 * i, cy, 1.75) for i in range(count)]
    paint_dots(img, spots, (255, 244, 248), shadow=(185, 80, 120))
    apply_bevel(img, STANDARD_LIGHT, STANDARD_SHADE)
    return img


def paint_stein4(rng):
    """Embers: mottled red, orange and yellow with dark-brown and black flecks."""
    img = Image(BRICK_W, BRICK_H)
    noise = ValueNoise(rng)
    stops = [
        (0.0, (168, 26, 12)),
        (0.3, (226, 70, 18)),
        (0.55, (248, 140, 28)),
        (0.8, (255, 205, 55)),
        (1.0, (255, 240, 150)),
    ]
    for x, y in img.coords():
        n = stretch_contrast(fbm(noise, x, y, 7, 5), 1.9)
        img.set(x, y, ramp(stops, n))
    flecks = [((92, 38, 14), 26), ((22, 10, 6), 12)]
    for colour, count in flecks:
        for _ in range(count):
            x, y = rng.randrange(2, BRICK_W - 2), rng.randrange(2, BRICK_H - 2)
            img.set(x, y, colour)
            if rng.random() < 0.35:
                img.set(x + 1, y, mix(colour, img.get(x + 1, y), 0.4))
    apply_bevel(img, (0.5, 0.2), (0.45, 0.18))
    return img


def paint_stein5(rng):
    """Dark red and maroon, with blotchy purple-pink patches."""
    img = Image(BRICK_W, BRICK_H)
    body_noise, patch_noise = ValueNoise(rng), ValueNoise(rng)
    maroon, dark_red = (88, 10, 28), (150, 20, 30)
    purple, pink = (165, 58, 130), (214, 112, 172)
    for x, y in img.coords():
        c = mix(maroon, dark_red, stretch_contrast(fbm(body_noise, x, y, 8, 6), 1.6))
        p = fbm(patch_noise, x, y, 7, 5)
        c = mix(c, purple, smoothstep(0.56, 0.66, p))
        c = mix(c, pink, smoothstep(0.7, 0.8, p))
        img.set(x, y, c)
    apply_bevel(img, (0.45, 0.18), (0.5, 0.2))
    return img


def paint_stein6(rng):
    """Dark blue with slanted lighter and darker streaks."""
    img = Image(BRICK_W, BRICK_H)
    noise = ValueNoise(rng)
    stops = [(0.0, (12, 22, 78)), (0.45, (26, 48, 132)), (0.75, (44, 78, 170)), (1.0, (96, 140, 222))]
    for x, y in img.coords():
        across = x + 0.9 * y  # perpendicular to the streaks
        along = x - 1.1 * y
        n = 0.7 * noise.at(across / 2.2, along / 16) + 0.3 * noise.at(across / 1.1 + 40, along / 8)
        img.set(x, y, ramp(stops, stretch_contrast(n, 2.0)))
    apply_bevel(img, (0.45, 0.2), (0.5, 0.2))
    return img


def paint_stein7(rng):
    """Pale mint green, smooth, with a few white dots."""
    img = Image(BRICK_W, BRICK_H)
    noise = ValueNoise(rng)
    mint = (176, 236, 200)
    for x, y in img.coords():
        img.set(x, y, scale_colour(mint, 0.97 + 0.05 * fbm(noise, x, y, 14, 10, 2)))
    spots = [(9.0, 7.0, 1.6), (23.0, 12.5, 1.6), (34.5, 6.5, 1.5), (42.5, 13.0, 1.3), (15.5, 14.0, 1.1)]
    paint_dots(img, spots, WHITE, shadow=(120, 190, 150))
    apply_bevel(img, (0.6, 0.3), (0.32, 0.12))
    return img


def paint_stein8(rng):
    """Grass: mottled greens with short upright blades."""
    img = Image(BRICK_W, BRICK_H)
    noise = ValueNoise(rng)
    stops = [(0.0, (30, 86, 26)), (0.35, (54, 126, 38)), (0.7, (86, 160, 50)), (1.0, (132, 194, 72))]
    for x, y in img.coords():
        img.set(x, y, ramp(stops, stretch_contrast(fbm(noise, x, y, 5, 4), 1.8)))
    for _ in range(46):
        x, y = rng.randrange(1, BRICK_W - 1), rng.randrange(3, BRICK_H - 1)
        length = rng.randrange(2, 5)
        lean = rng.choice((-1, 0, 0, 1))
        colour = (150, 210, 90) if rng.random() < 0.55 else (24, 70, 22)
        for i in range(length):
            xx = x + (lean if i >= length // 2 + 1 else 0)
            if 0 <= y - i < BRICK_H:
                img.set(xx, y - i, mix(img.get(xx, y - i), colour, 0.85 - 0.15 * i))
    apply_bevel(img, (0.45, 0.18), (0.45, 0.18))
    return img


def paint_stein9(rng):
    """Brown, streaked horizontally."""
    img = Image(BRICK_W, BRICK_H)
    noise = ValueNoise(rng)
    stops = [(0.0, (92, 52, 26)), (0.5, (136, 86, 46)), (1.0, (178, 122, 70))]
    for x, y in img.coords():
        n = 0.65 * noise.at(x / 14, y / 1.4) + 0.35 * noise.at(x / 5 + 30, y / 0.9)
        img.set(x, y, ramp(stops, stretch_contrast(n, 1.9)))
    for _ in range(7):
        y = rng.randrange(2, BRICK_H - 2)
        x0 = rng.randrange(0, BRICK_W - 12)
        length = rng.randrange(10, 26)
        for i in range(length):
            x = x0 + i
            if x < BRICK_W:
                fade = math.sin(math.pi * (i + 0.5) / length)
                img.set(x, y, mix(img.get(x, y), (70, 38, 18), 0.7 * fade))
    apply_bevel(img, STANDARD_LIGHT, STANDARD_SHADE)
    return img


def paint_stein10(rng):
    """Grey-green granite with a deep bevel: the brick that never breaks."""
    img = Image(BRICK_W, BRICK_H)
    noise = ValueNoise(rng)
    dark, light = (98, 116, 102), (138, 154, 140)
    for x, y in img.coords():
        c = mix(dark, light, fbm(noise, x, y, 6, 5))
        grain = rng.random()
        if grain < 0.15:
            c = (58, 68, 60)
        elif grain < 0.25:
            c = (192, 202, 190)
        elif grain < 0.33:
            c = (82, 112, 88)
        img.set(x, y, c)
    apply_bevel(img, (0.7, 0.5, 0.28), (0.72, 0.5, 0.28))
    return img


def paint_stein11(rng):
    """Orange-brown planks: two brown lines across, each with a dashed red seam."""
    img = Image(BRICK_W, BRICK_H)
    noise = ValueNoise(rng)
    wood = (214, 130, 58)
    for x, y in img.coords():
        n = noise.at(x / 12, y / 1.2)
        img.set(x, y, scale_colour(wood, 0.9 + 0.16 * n))
    line, seam = (104, 52, 22), (192, 58, 36)
    for row, dash_offset in ((6, 0), (12, 3)):
        for x in range(BRICK_W):
            img.set(x, row, line)
            if (x + dash_offset) % 6 < 4:
                img.set(x, row + 1, seam)
    apply_bevel(img, STANDARD_LIGHT, STANDARD_SHADE)
    return img


BRICK_PAINTERS = [
    paint_stein0,
    paint_stein1,
    paint_stein2,
    paint_stein3,
    paint_stein4,
    paint_stein5,
    paint_stein6,
    paint_stein7,
    paint_stein8,
    paint_stein9,
    paint_stein10,
    paint_stein11,
]

BRICK_LABELS = [
    "normaler Stein",
    "grauer Stein",
    "hellblau gemustert",
    "rosa gepunktet",
    "Schläger breiter",
    "Schläger schmaler",
    "Ball kleiner",
    "Ball größer",
    "Grasstein",
    "brauner Stein",
    "unzerstörbar",
    "Extraleben",
]


def make_brick(kind):
    return BRICK_PAINTERS[kind](rng_for("STEIN%d" % kind)).finish()


# ---------------------------------------------------------------------------
# Ball, paddle, panel
# ---------------------------------------------------------------------------


def normalise(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


LIGHT_DIR = normalise((-0.55, -0.65, 0.6))  # screen x right, y down, z to viewer


def make_ball():
    """Shaded orange sphere, anti-aliased against white corners."""
    size, samples = BALL_SIZE, 6
    cx = cy = size / 2
    r = size / 2 - 0.6
    base, rim = (255, 132, 20), (166, 64, 4)
    half = normalise((LIGHT_DIR[0], LIGHT_DIR[1], LIGHT_DIR[2] + 1.0))  # Blinn half vector
    img = Image(size, size, WHITE)
    for px, py in img.coords():
        acc = [0.0, 0.0, 0.0]
        for sy in range(samples):
            for sx in range(samples):
                x = (px + (sx + 0.5) / samples - cx) / r
                y = (py + (sy + 0.5) / samples - cy) / r
                d2 = x * x + y * y
                if d2 > 1.0:
                    c = WHITE
                else:
                    z = math.sqrt(1.0 - d2)
                    diffuse = max(0.0, x * LIGHT_DIR[0] + y * LIGHT_DIR[1] + z * LIGHT_DIR[2])
                    c = scale_colour(base, 0.45 + 0.65 * diffuse)
                    c = mix(rim, c, smoothstep(0.0, 0.45, z))  # darker rim
                    glint = max(0.0, x * half[0] + y * half[1] + z * half[2]) ** 40
                    c = mix(c, WHITE, clamp(glint * 0.95))
                    c = tuple(clamp(v, 0, 255) for v in c)
                for i in range(3):
                    acc[i] += c[i]
        n = samples * samples
        img.set(px, py, (acc[0] / n, acc[1] / n, acc[2] / n))
    return img.finish()


def make_paddle():
    """Bluish brushed-metal bar with rounded ends, lit from above, on cream."""
    w, h, samples = PADDLE_W, PADDLE_H, 4
    r = h / 2
    rng = rng_for("paddle")
    noise = ValueNoise(rng)
    grain = [[rng.uniform(-1.0, 1.0) for _ in range(w)] for _ in range(h)]
    steel = (132, 156, 196)
    light = normalise((0.0, -0.8, 0.6))
    img = Image(w, h, CREAM)
    for px, py in img.coords():
        acc, hits = [0.0, 0.0, 0.0], 0
        for sy in range(samples):
            for sx in range(samples):
                x = px + (sx + 0.5) / samples
                y = py + (sy + 0.5) / samples
                nearest_x = min(max(x, r), w - r)  # closest point on the bar's axis
                dx, dy = (x - nearest_x) / r, (y - r) / r
                d2 = dx * dx + dy * dy
                if d2 > 1.0:
                    c = CREAM
                else:
                    hits += 1
                    nz = math.sqrt(1.0 - d2)
                    diffuse = max(0.0, dx * light[0] + dy * light[1] + nz * light[2])
                    brush = 1.0 + 0.05 * (noise.at(x / 18, py * 1.0) - 0.5) + 0.025 * grain[py][px]
                    c = scale_colour(steel, (0.42 + 0.72 * diffuse) * brush)
                    sheen = max(0.0, -0.62 * dy + 0.78 * nz) ** 30  # bright line near the top
                    c = mix(c, (235, 244, 255), clamp(sheen * 0.85))
                    c = mix((50, 62, 92), c, smoothstep(0.0, 0.45, nz))  # dark outline
                    c = tuple(clamp(v, 0, 255) for v in c)
                for i in range(3):
                    acc[i] += c[i]
        n = samples * samples
        img.set(px, py, (acc[0] / n, acc[1] / n, acc[2] / n))
    add_paddle_grooves(img, (14, 85))
    return img.finish()


def add_paddle_grooves(img, positions):
    """Two engraved rings near each end: dark line with a lit edge to its right."""
    for gx in positions:
        for x, t in ((gx, 0.35), (gx + 1, -0.3)):
            for y in range(1, img.height - 1):
                c = img.get(x, y)
                img.set(x, y, darken(c, t) if t > 0 else lighten(c, -t))


def make_panel():
    """One-pixel checkerboard; (x + y) even is green, so the bottom-left pixel
    of both the whole picture and its top-left 97 x 57 part are green."""
    img = Image(PANEL_W, PANEL_H)
    for x, y in img.coords():
        img.set(x, y, PANEL_GREEN if (x + y) % 2 == 0 else WHITE)
    return img


# ---------------------------------------------------------------------------
# Icon: one vector description, rasterised at every size
# ---------------------------------------------------------------------------

ICON_PALETTE = [
    (56, 58, 68),  # 0 frame
    (156, 158, 168),  # 1 grey field
    (104, 106, 118),  # 2 brick shadow
    (255, 255, 255),  # 3 white
    (214, 30, 32),  # 4 red
    (128, 14, 20),  # 5 dark red
    (255, 150, 146),  # 6 light red
    (138, 68, 200),  # 7 purple
    (204, 160, 255),  # 8 light purple
    (42, 104, 224),  # 9 blue
    (140, 184, 255),  # 10 light blue
    (36, 160, 58),  # 11 green
    (140, 228, 130),  # 12 light green
    (232, 186, 24),  # 13 yellow
    (255, 240, 150),  # 14 light yellow
    (0, 0, 0),  # 15 black
]

ICON_UNITS = 32.0  # the description uses a 32 x 32 unit square


def icon_shapes():
    """Painter's-order shape list in icon units: (kind, geometry, colour index)."""
    shapes = [("rect", (0, 0, 32, 32), 0), ("rect", (1, 1, 31, 31), 1)]
    rows = [(7, 8), (9, 10), (11, 12), (13, 14)]  # (body, highlight) per row
    for row, (body, highlight) in enumerate(rows):
        y0 = 3 + 5 * row
        for col in range(3):
            x0 = 3 + 9 * col
            shapes.append(("rect", (x0, y0, x0 + 8, y0 + 4), body))
            shapes.append(("rect", (x0, y0, x0 + 8, y0 + 1), highlight))
            shapes.append(("rect", (x0, y0 + 3, x0 + 8, y0 + 4), 2))
    shapes.append(("circle", (20, 25, 2.0), 4))
    shapes.append(("circle", (19.5, 24.5, 0.7), 6))
    shapes.append(("capsule", (10, 28, 22, 30), 4))
    shapes.append(("rect", (11, 28.4, 21, 29), 6))
    return shapes


# The level editor's icon: the game's frame and brick rows, with a fifth row being drawn (a red
# brick, one half painted, one empty cell of the grid) and a pencil whose tip is at the end of the
# stroke. Its colours follow the game's palette, with the pencil's own after them.
EDITOR_ICON_PALETTE = ICON_PALETTE + [
    (196, 198, 206),  # 16 grid line of an empty cell
    (246, 158, 36),  # 17 pencil body
    (192, 104, 16),  # 18 pencil body, shaded side
    (238, 206, 150),  # 19 bare wood at the tip
    (214, 216, 224),  # 20 metal ferrule
    (240, 128, 150),  # 21 eraser
]


def pencil_part(t0, t1, w0, w1, colour):
    """A quadrilateral of the pencil, from T0 to T1 along its axis (icon units from the tip),
    W0 and W1 wide there; the axis runs from the tip up and to the right at 45 degrees."""
    tip_x, tip_y = 16.6, 26.2
    ax, ay = math.sqrt(0.5), -math.sqrt(0.5)  # along the pencil
    nx, ny = -ay, ax  # across it
    corners = []
    for t, w, side in ((t0, w0, -1), (t1, w1, -1), (t1, w1, 1), (t0, w0, 1)):
        corners.append((tip_x + ax * t + nx * side * w / 2, tip_y + ay * t + ny * side * w / 2))
    return ("poly", tuple(corners), colour)


def editor_icon_shapes():
    """Painter's-order shape list of the editor's icon, in the same units as icon_shapes()."""
    shapes = [shape for shape in icon_shapes() if shape[0] == "rect" and shape[1][1] < 23]
    y0 = 23
    # The new row: a finished red brick, one painted up to the pencil, one empty grid cell.
    shapes.append(("rect", (3, y0, 11, y0 + 4), 4))
    shapes.append(("rect", (3, y0, 11, y0 + 1), 6))
    shapes.append(("rect", (3, y0 + 3, 11, y0 + 4), 2))
    for x0 in (12, 21):
        shapes.append(("rect", (x0, y0, x0 + 8, y0 + 4), 16))
        shapes.append(("rect", (x0 + 0.6, y0 + 0.6, x0 + 7.4, y0 + 3.4), 1))
    shapes.append(("rect", (12, y0, 17, y0 + 4), 4))
    shapes.append(("rect", (12, y0, 17, y0 + 1), 6))
    shapes.append(("rect", (12, y0 + 3, 17, y0 + 4), 2))
    # The pencil, outlined in the frame's colour so that it stands out from the bricks below.
    length, width = 19.5, 4.6
    shapes.append(pencil_part(-0.9, length + 0.8, 0.6, width + 1.6, 0))
    shapes.append(pencil_part(0, 4.2, 0.0, width, 19))
    shapes.append(pencil_part(0, 1.5, 0.0, width * 1.5 / 4.2, 15))
    shapes.append(pencil_part(4.2, 14.5, width, width, 17))
    shapes.append(pencil_part(4.2, 14.5, width / 3, width / 3, 18))
    shapes.append(pencil_part(14.5, 16.3, width, width, 20))
    shapes.append(pencil_part(16.3, length, width, width, 21))
    return shapes


def shape_contains(kind, geo, u, v):
    if kind == "poly":  # a convex polygon, its corners in either order
        crossings = []
        for (x0, y0), (x1, y1) in zip(geo, geo[1:] + geo[:1]):
            crossings.append((x1 - x0) * (v - y0) - (y1 - y0) * (u - x0))
        return all(c >= 0 for c in crossings) or all(c <= 0 for c in crossings)
    if kind == "rect":
        x0, y0, x1, y1 = geo
        return x0 <= u < x1 and y0 <= v < y1
    if kind == "circle":
        cx, cy, r = geo
        return (u - cx) ** 2 + (v - cy) ** 2 <= r * r
    x0, y0, x1, y1 = geo  # capsule: horizontal bar with round ends
    r = (y1 - y0) / 2
    nx = min(max(u, x0 + r), x1 - r)
    return (u - nx) ** 2 + (v - (y0 + r)) ** 2 <= r * r


def shape_bounds(kind, geo):
    if kind == "poly":
        xs, ys = [x for x, _ in geo], [y for _, y in geo]
        return min(xs), min(ys), max(xs), max(ys)
    if kind == "circle":
        cx, cy, r = geo
        return cx - r, cy - r, cx + r, cy + r
    return geo


def rasterise_icon(size, shapes=None, palette=ICON_PALETTE):
    """Returns (indices, rgb): the dominant palette index per pixel (crisp, for
    the 16-colour icon) and the anti-aliased average colour per pixel. SHAPES
    (default: the game's icon) index PALETTE."""
    ss = 8 if size <= 128 else 4
    n = size * ss
    k = n / ICON_UNITS
    grid = [0] * (n * n)
    for kind, geo, colour in shapes if shapes is not None else icon_shapes():
        x0, y0, x1, y1 = shape_bounds(kind, geo)
        for j in range(max(0, math.floor(y0 * k) - 1), min(n, math.ceil(y1 * k) + 1)):
            v = (j + 0.5) / k
            for i in range(max(0, math.floor(x0 * k) - 1), min(n, math.ceil(x1 * k) + 1)):
                if shape_contains(kind, geo, (i + 0.5) / k, v):
                    grid[j * n + i] = colour
    indices, rgb = [], Image(size, size)
    for y in range(size):
        for x in range(size):
            counts = [0] * len(palette)
            for j in range(y * ss, (y + 1) * ss):
                row = j * n
                for i in range(x * ss, (x + 1) * ss):
                    counts[grid[row + i]] += 1
            indices.append(counts.index(max(counts)))
            total = ss * ss
            rgb.set(
                x,
                y,
                tuple(sum(counts[c] * palette[c][ch] for c in range(len(palette))) / total for ch in range(3)),
            )
    return indices, rgb.finish()


# ---------------------------------------------------------------------------
# File formats
# ---------------------------------------------------------------------------


def median_cut(colours, limit):
    """Reduces a list of colours to at most `limit` representatives."""
    boxes = [sorted(colours)]
    while len(boxes) < limit:
        best, best_range, best_channel = None, 0, 0
        for bi, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for ch in range(3):
                values = [c[ch] for c in box]
                spread = max(values) - min(values)
                if spread > best_range:
                    best, best_range, best_channel = bi, spread, ch
        if best is None:
            break
        box = sorted(boxes.pop(best), key=lambda c: (c[best_channel], c))
        mid = len(box) // 2
        boxes += [box[:mid], box[mid:]]
    palette = []
    for box in boxes:
        palette.append(tuple(round(sum(c[ch] for c in box) / len(box)) for ch in range(3)))
    return sorted(set(palette))


def palettise(img):
    """Palette and index list for an 8-bit picture; exact when it fits."""
    colours = sorted(set(img.pixels))
    palette = colours if len(colours) <= 256 else median_cut(img.pixels, 256)
    lookup = {}
    for c in colours:
        lookup[c] = min(
            range(len(palette)), key=lambda i: sum((palette[i][ch] - c[ch]) ** 2 for ch in range(3))
        )
    return palette, [lookup[c] for c in img.pixels]


def bmp_headers(width, height, bits, palette_len, data_len):
    offset = 14 + 40 + 4 * palette_len
    file_header = struct.pack("<2sIHHI", b"BM", offset + data_len, 0, 0, offset)
    info = struct.pack(
        "<IiiHHIIiiII", 40, width, height, 1, bits, 0, data_len, 2835, 2835, palette_len, palette_len
    )
    return file_header + info


def bmp_8bit(img):
    palette, indices = palettise(img)
    row_size = (img.width + 3) & ~3
    data = bytearray()
    for y in range(img.height - 1, -1, -1):  # bottom-up
        data += bytes(indices[y * img.width : (y + 1) * img.width])
        data += b"\0" * (row_size - img.width)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return bmp_headers(img.width, img.height, 8, len(palette), len(data)) + pal + bytes(data)


def bmp_24bit(img):
    row_size = (img.width * 3 + 3) & ~3
    data = bytearray()
    for y in range(img.height - 1, -1, -1):  # bottom-up
        start = len(data)
        for r, g, b in img.pixels[y * img.width : (y + 1) * img.width]:
            data += bytes((b, g, r))
        data += b"\0" * (row_size - (len(data) - start))
    return bmp_headers(img.width, img.height, 24, 0, len(data)) + bytes(data)


def ico_4bit(size, indices):
    """ICO with one 16-colour image and an all-zero (opaque) AND mask."""
    xor = bytearray()
    for y in range(size - 1, -1, -1):
        row = indices[y * size : (y + 1) * size]
        packed = bytes((row[i] << 4) | row[i + 1] for i in range(0, size, 2))
        xor += packed + b"\0" * ((-len(packed)) % 4)
    and_row = ((size + 31) // 32) * 4
    and_mask = bytes(and_row * size)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(and_mask), 0, 0, 16, 0)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in ICON_PALETTE)
    image = info + pal + bytes(xor) + and_mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(image), 6 + 16)
    return header + entry + image


def png_chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)


def png(img, alpha=False):
    raw = bytearray()
    for y in range(img.height):
        raw.append(0)  # filter type: none
        for c in img.pixels[y * img.width : (y + 1) * img.width]:
            raw += bytes(c)
            if alpha:
                raw.append(255)
    header = struct.pack(">IIBBBBB", img.width, img.height, 8, 6 if alpha else 2, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + png_chunk(b"IHDR", header)
        + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        + png_chunk(b"IEND", b"")
    )


def write_file(path, data):
    with open(path, "wb") as f:
        f.write(data)
    print("wrote", os.path.relpath(path, ROOT))


# ---------------------------------------------------------------------------
# Sounds
# ---------------------------------------------------------------------------


def seconds(n):
    return int(round(n * SAMPLE_RATE))


def one_pole_lowpass(signal, cutoff):
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff / SAMPLE_RATE)
    out, y = [], 0.0
    for x in signal:
        y += a * (x - y)
        out.append(y)
    return out


def highpass(signal, cutoff):
    return [x - lp for x, lp in zip(signal, one_pole_lowpass(signal, cutoff))]


def decaying_noise(rng, length, tau, low_cut, high_cut):
    noise = [rng.uniform(-1.0, 1.0) for _ in range(length)]
    band = one_pole_lowpass(one_pole_lowpass(highpass(noise, low_cut), high_cut), high_cut)
    return [s * math.exp(-i / (tau * SAMPLE_RATE)) for i, s in enumerate(band)]


def modes(length, partials):
    """Sum of decaying sine modes: (frequency Hz, amplitude, decay time s)."""
    out = [0.0] * length
    for freq, amp, tau in partials:
        w = 2.0 * math.pi * freq / SAMPLE_RATE
        for i in range(length):
            out[i] += amp * math.sin(w * i) * math.exp(-i / (tau * SAMPLE_RATE))
    return out


def fade_edges(signal, fade_in, fade_out):
    """Raised-cosine fades so the first and last samples are exactly zero."""
    n = len(signal)
    a, b = seconds(fade_in), seconds(fade_out)
    out = list(signal)
    for i in range(n):
        g = 1.0
        if i < a:
            g *= math.sin(0.5 * math.pi * i / a) ** 2
        if n - 1 - i < b:
            g *= math.sin(0.5 * math.pi * (n - 1 - i) / b) ** 2
        out[i] *= g
    return out


def to_pcm(signal):
    peak = max(abs(s) for s in signal)
    return [int(round(s * PEAK_LEVEL / peak)) for s in signal]


def make_chop():
    """Dry wooden chop: short band-passed noise knock plus woody body modes."""
    rng = rng_for("chop")
    n = seconds(0.095)
    knock = decaying_noise(rng, n, 0.006, 500, 2400)
    body = modes(n, [(340, 1.0, 0.024), (585, 0.7, 0.016), (870, 0.45, 0.011), (1320, 0.2, 0.006)])
    mixed = [3.0 * k + b for k, b in zip(knock, body)]
    return to_pcm(fade_edges(mixed, 0.0015, 0.012))


def make_button():
    """Hard bright click: a very short high noise tick plus stiff high modes."""
    rng = rng_for("button")
    n = seconds(0.05)
    tick = decaying_noise(rng, n, 0.0025, 1800, 9000)
    ring = modes(n, [(1850, 1.0, 0.009), (2960, 0.7, 0.006), (4420, 0.5, 0.004), (210, 0.35, 0.006)])
    mixed = [2.5 * t + r for t, r in zip(tick, ring)]
    return to_pcm(fade_edges(mixed, 0.001, 0.008))


def make_alert():
    """Neutral two-note alert: two soft sine beeps a fourth apart."""
    beep_len, gap = seconds(0.09), seconds(0.035)
    out = []
    for freq in (660.0, 880.0):
        w = 2.0 * math.pi * freq / SAMPLE_RATE
        beep = [math.sin(w * i) + 0.08 * math.sin(2 * w * i) for i in range(beep_len)]
        out += fade_edges(beep, 0.008, 0.035)
        out += [0.0] * gap
    out += [0.0] * seconds(0.01)
    return to_pcm(out)


def write_wav(path, pcm):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SAMPLE_RATE)
        w.writeframes(struct.pack("<%dh" % len(pcm), *pcm))
    print("wrote", os.path.relpath(path, ROOT))


# ---------------------------------------------------------------------------
# Contact sheet with an embedded 5 x 7 bitmap font
# ---------------------------------------------------------------------------

# Each glyph: 8 rows of 5 columns; rows 0-6 sit on the baseline, row 7 is the
# descender.
FONT = {
    " ": [".....", ".....", ".....", ".....", ".....", ".....", ".....", "....."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", "....."],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####.", "....."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###.", "....."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####.", "....."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####", "....."],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#....", "....."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####", "....."],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", "....."],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", "....."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#", "....."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####", "....."],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#", "....."],
    "N": ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "....."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", "....."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#....", "....."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#", "....."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####.", "....."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "....."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", "....."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#..", "....."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#.", "....."],
    "J": ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##..", "....."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#", "....."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#", "....."],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#..", "....."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####", "....."],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####", "....."],
    "b": ["#....", "#....", "#.##.", "##..#", "#...#", "#...#", "####.", "....."],
    "c": [".....", ".....", ".###.", "#....", "#....", "#...#", ".###.", "....."],
    "d": ["....#", "....#", ".##.#", "#..##", "#...#", "#...#", ".####", "....."],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###.", "....."],
    "f": ["..##.", ".#..#", ".#...", "###..", ".#...", ".#...", ".#...", "....."],
    "g": [".....", ".....", ".####", "#...#", "#...#", ".####", "....#", ".###."],
    "h": ["#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#", "....."],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###.", "....."],
    "k": ["#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "....."],
    "l": [".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", "....."],
    "m": [".....", ".....", "##.#.", "#.#.#", "#.#.#", "#...#", "#...#", "....."],
    "n": [".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#", "....."],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###.", "....."],
    "p": [".....", ".....", "####.", "#...#", "#...#", "####.", "#....", "#...."],
    "r": [".....", ".....", "#.##.", "##..#", "#....", "#....", "#....", "....."],
    "s": [".....", ".....", ".###.", "#....", ".###.", "....#", "####.", "....."],
    "t": [".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##.", "....."],
    "u": [".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#", "....."],
    "v": [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#..", "....."],
    "w": [".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#.", "....."],
    "x": [".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "....."],
    "j": ["...#.", ".....", "..##.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "q": [".....", ".....", ".####", "#...#", "#...#", ".####", "....#", "....#"],
    "y": [".....", ".....", "#...#", "#...#", "#...#", ".####", "....#", ".###."],
    "z": [".....", ".....", "#####", "...#.", "..#..", ".#...", "#####", "....."],
    "ä": [".#.#.", ".....", ".###.", "....#", ".####", "#...#", ".####", "....."],
    "ö": [".#.#.", ".....", ".###.", "#...#", "#...#", "#...#", ".###.", "....."],
    "ü": [".#.#.", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#", "....."],
    "ß": [".##..", "#..#.", "#.#..", "#..#.", "#...#", "#...#", "#.##.", "#...."],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###.", "....."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###.", "....."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####", "....."],
    "3": ["#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###.", "....."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#.", "....."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###.", "....."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###.", "....."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#...", "....."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###.", "....."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##..", "....."],
    ".": [".....", ".....", ".....", ".....", ".....", ".##..", ".##..", "....."],
    ",": [".....", ".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."],
    "-": [".....", ".....", ".....", ".###.", ".....", ".....", ".....", "....."],
    "–": [".....", ".....", ".....", "#####", ".....", ".....", ".....", "....."],
    "(": ["...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#.", "....."],
    ")": [".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#...", "....."],
    "/": [".....", "....#", "...#.", "..#..", ".#...", "#....", ".....", "....."],
    ":": [".....", ".##..", ".##..", ".....", ".##..", ".##..", ".....", "....."],
}

GLYPH_ADVANCE = 6
LINE_HEIGHT = 9
TEXT_COLOUR = (72, 50, 30)


def draw_text(img, x, y, text, scale=2, colour=TEXT_COLOUR):
    for ch in text:
        glyph = FONT[ch]
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit == "#":
                    img.fill_rect(x + gx * scale, y + gy * scale, scale, scale, colour)
        x += GLYPH_ADVANCE * scale


def draw_frame(img, x, y, w, h, colour=(200, 180, 130)):
    """One-pixel frame just outside a picture, so white edges stay visible."""
    img.fill_rect(x - 1, y - 1, w + 2, 1, colour)
    img.fill_rect(x - 1, y + h, w + 2, 1, colour)
    img.fill_rect(x - 1, y, 1, h, colour)
    img.fill_rect(x + w, y, 1, h, colour)


def make_contact_sheet(bricks, ball, paddle, panel, icon32, icon_pngs, editor_pngs):
    zoom, margin = 4, 28
    width, height = 1080, 1720
    sheet = Image(width, height, CREAM)
    draw_text(sheet, margin, 22, "Tessaroll 3000 – Grafiken", scale=3)
    draw_text(sheet, margin, 56, "alle Bilder 4-fach vergrößert, außer den PNG-Symbolen (1-fach)")

    top, row_step, col_step = 96, 100, 520
    for kind, brick in enumerate(bricks):
        x = margin + (kind // 6) * col_step
        y = top + (kind % 6) * row_step
        sheet.blit(brick, x, y, zoom)
        draw_text(sheet, x + BRICK_W * zoom + 18, y + 18, "STEIN%d" % kind)
        draw_text(sheet, x + BRICK_W * zoom + 18, y + 46, BRICK_LABELS[kind])

    y = top + 6 * row_step + 20
    draw_text(sheet, margin, y, "ball.bmp – Ball")
    sheet.blit(ball, margin, y + 26, zoom)
    draw_frame(sheet, margin, y + 26, BALL_SIZE * zoom, BALL_SIZE * zoom)
    paddle_x = margin + 260
    draw_text(sheet, paddle_x, y, "paddle.bmp – Schläger")
    sheet.blit(paddle, paddle_x, y + 26 + 16, zoom)

    y += 26 + BALL_SIZE * zoom + 30
    draw_text(sheet, margin, y, "panel.bmp – Anzeigetafel")
    sheet.blit(panel, margin, y + 26, zoom)

    big_x = margin + PANEL_W * zoom + 30
    draw_text(sheet, big_x, y, "icon-256.png")
    sheet.blit(icon_pngs[256], big_x, y + 26)
    ico_x = big_x + 256 + 30
    draw_text(sheet, ico_x, y, "icon.ico")
    sheet.blit(icon32, ico_x, y + 26, zoom)
    draw_text(sheet, ico_x, y + 26 + 32 * zoom + 8, "32x32, 4x")

    y_small = y + 26 + 256 + 30
    draw_text(sheet, big_x, y_small, "icon-32, -48, -64, -128.png")
    x = big_x
    for size in (32, 48, 64, 128):
        sheet.blit(icon_pngs[size], x, y_small + 26 + 128 - size)
        x += size + 20

    # The icons of the desktop's menus and panels: the game's small sizes, the level editor's own.
    y = y_small + 26 + 128 + 40
    draw_text(sheet, margin, y, "Symbole des Level-Editors und kleine Symbole des Spiels")
    y += 34
    draw_text(sheet, margin, y, "editor-icon-256.png")
    sheet.blit(editor_pngs[256], margin, y + 26)
    small_x = margin + 256 + 40
    draw_text(sheet, small_x, y, "editor-icon-16, -22, -24, -32, -48, -64, -128.png")
    x = small_x
    for size in (16, 22, 24, 32, 48, 64, 128):
        sheet.blit(editor_pngs[size], x, y + 26 + 128 - size)
        x += size + 20
    y += 26 + 128 + 30
    draw_text(sheet, small_x, y, "icon-16, -22, -24.png")
    x = small_x
    for size in (16, 22, 24):
        sheet.blit(icon_pngs[size], x, y + 26 + 24 - size)
        x += size + 20
    return sheet


# ---------------------------------------------------------------------------
# Main
# ---------------------------------------------------------------------------


def asset(name):
    return os.path.join(ASSETS_DIR, name)


def main():
    os.makedirs(ASSETS_DIR, exist_ok=True)
    os.makedirs(DOCS_DIR, exist_ok=True)

    bricks = [make_brick(kind) for kind in range(len(BRICK_PAINTERS))]
    for kind, brick in enumerate(bricks):
        write_file(asset("STEIN%d.bmp" % kind), bmp_8bit(brick))

    ball, paddle, panel = make_ball(), make_paddle(), make_panel()
    write_file(asset("ball.bmp"), bmp_24bit(ball))
    write_file(asset("paddle.bmp"), bmp_24bit(paddle))
    write_file(asset("panel.bmp"), bmp_24bit(panel))

    icon_indices, _ = rasterise_icon(32)
    write_file(asset("icon.ico"), ico_4bit(32, icon_indices))
    icon32 = Image(32, 32)
    icon32.pixels = [ICON_PALETTE[i] for i in icon_indices]
    icon_pngs = {}
    editor_pngs = {}
    for size in ICON_PNG_SIZES:
        icon_pngs[size] = rasterise_icon(size)[1]
        write_file(asset("icon-%d.png" % size), png(icon_pngs[size], alpha=True))
        editor_pngs[size] = rasterise_icon(size, editor_icon_shapes(), EDITOR_ICON_PALETTE)[1]
        write_file(asset("editor-icon-%d.png" % size), png(editor_pngs[size], alpha=True))

    write_wav(asset("chop.wav"), make_chop())
    write_wav(asset("button.wav"), make_button())
    write_wav(asset("alert.wav"), make_alert())

    sheet = make_contact_sheet(bricks, ball, paddle, panel, icon32, icon_pngs, editor_pngs)
    write_file(os.path.join(DOCS_DIR, "assets.png"), png(sheet))


if __name__ == "__main__":
    main()
