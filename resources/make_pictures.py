#!/usr/bin/env python3
"""Draws the about box's pictures and the program icon.

    aboutback.bmp  300 x 200, 8 bits, 256-colour palette: an old parchment map
                   (the credits scroll over it)
    emblem.bmp     32 x 32, 4 bits, 16 colours: a shield with a sword
    aboutback@2x.bmp, emblem@2x.bmp
                   the same two drawn at twice the size, for screens of 192
                   dots per inch (every shape drawn anew, not enlarged)
    saveedit-N.png N x N RGBA, N = 16, 32, 48, 128, 256: the program icon
    saveedit.svg   the same icon drawn as vector shapes
    saveedit.ico   16, 32 and 48 pixels as 32-bit BMP entries and 256 as a PNG
                   entry: the icon of both Windows programs
    saveedit-icon.argb.zlib
                   the icon in the same sizes as the PNG files, in the form X
                   takes a window's icon in (_NET_WM_ICON), packed: the
                   editor compiles it in and sets it as it is

Only the standard library is used and every file is written byte by byte, so
the output is the same on every machine. Run it from anywhere:

    python3 resources/make_pictures.py           # writes the files
    python3 resources/make_pictures.py --check   # fails if a file differs
"""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


# --- small helpers ---------------------------------------------------------

def clamp(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    return tuple(int(round(lerp(a, b, t))) for a, b in zip(c1, c2))


def luminance(c):
    r, g, b = c
    return 0.299 * r + 0.587 * g + 0.114 * b


def hash2(x, y, seed):
    """A repeatable pseudo-random value in [0, 1) for an integer lattice point."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h ^= h >> 16
    return h / 4294967296.0


def value_noise(x, y, seed):
    """Smooth noise in [0, 1): bilinear between lattice values, eased."""
    xi, yi = math.floor(x), math.floor(y)
    fx, fy = x - xi, y - yi
    fx = fx * fx * (3 - 2 * fx)
    fy = fy * fy * (3 - 2 * fy)
    a = hash2(xi, yi, seed)
    b = hash2(xi + 1, yi, seed)
    c = hash2(xi, yi + 1, seed)
    d = hash2(xi + 1, yi + 1, seed)
    return lerp(lerp(a, b, fx), lerp(c, d, fx), fy)


def fractal(x, y, seed, octaves):
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        total += amp * value_noise(x, y, seed + o * 101)
        norm += amp
        amp *= 0.5
        x *= 2.0
        y *= 2.0
    return total / norm


# --- file formats ----------------------------------------------------------

PIXELS_PER_METRE = 3780  # 96 dots per inch


def bmp_indexed(width, height, bits, palette, rows):
    """An uncompressed BMP with a palette; rows[y][x] are indices, top row first."""
    stride = ((width * bits + 31) // 32) * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray(stride)
        for x, index in enumerate(rows[y]):
            if bits == 8:
                line[x] = index
            else:  # 4 bits: the high nibble is the left pixel
                line[x // 2] |= index << (4 if x % 2 == 0 else 0)
        data += line
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(pal)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data),
                       PIXELS_PER_METRE, PIXELS_PER_METRE, len(palette), 0)
    head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return head + info + pal + bytes(data)


def png_rgba(width, height, pixels):
    """A PNG of RGBA pixels (pixels[y][x] = (r, g, b, a))."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for p in row:
            raw += bytes(p)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def ico(images, png_sizes=()):
    """An icon file of 32-bit BMP entries, those of png_sizes as PNG entries
    (which Windows reads from Vista on); images is a list of (size, pixels)."""
    entries, bodies = [], []
    offset = 6 + 16 * len(images)
    for size, pixels in images:
        if size in png_sizes:
            body = png_rgba(size, size, pixels)
            entries.append(struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(body), offset))
            bodies.append(body)
            offset += len(body)
            continue
        xor = bytearray()
        for y in range(size - 1, -1, -1):
            for (r, g, b, a) in pixels[y]:
                xor += bytes((b, g, r, a))
        mask_stride = ((size + 31) // 32) * 4
        mask = bytearray()
        for y in range(size - 1, -1, -1):
            line = bytearray(mask_stride)
            for x, p in enumerate(pixels[y]):
                if p[3] == 0:
                    line[x // 8] |= 0x80 >> (x % 8)
            mask += line
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                             len(xor) + len(mask), 0, 0, 0, 0)
        body = header + bytes(xor) + bytes(mask)
        entries.append(struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                                   len(body), offset))
        bodies.append(body)
        offset += len(body)
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(bodies)


def x11_icon(images):
    """The window icon as the property _NET_WM_ICON holds it: for each image
    its width, its height and its pixels as ARGB, each a 32-bit number, here
    little-endian. Packed by zlib, after the number of bytes it unpacks to
    (32 bits, little-endian); images is a list of (size, pixels)."""
    cardinals = bytearray()
    for size, pixels in images:
        cardinals += struct.pack("<II", size, size)
        for row in pixels:
            for (r, g, b, a) in row:
                cardinals += struct.pack("<I", a << 24 | r << 16 | g << 8 | b)
    return struct.pack("<I", len(cardinals)) + zlib.compress(bytes(cardinals), 9)


# --- the scroll background -------------------------------------------------

# A sepia ramp from ink to cream: index 255 is the lightest parchment.
RAMP = [(0.00, (52, 34, 22)), (0.50, (148, 110, 70)), (0.80, (214, 190, 150)),
        (1.00, (251, 244, 226))]


def ramp_colour(t):
    for (t0, c0), (t1, c1) in zip(RAMP, RAMP[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0))
    return RAMP[-1][1]


BACK_PALETTE = [ramp_colour(i / 255.0) for i in range(256)]
BACK_W, BACK_H = 300, 200
# Where the credits are drawn: the text's left edge is at 20, its shadow
# lies 3 pixels further right and down, and the lines rise through the whole
# height, entering at the bottom edge and leaving at the top.
TEXT_AREA = (16, 0, 284, 200)


def ridge(x, base, height, seed, scale):
    """Height of a mountain ridge at column x (pixels from the top)."""
    n = fractal(x / scale, 0.5, seed, 4)
    peaks = abs(math.sin(x / scale * 1.7 + seed)) * 0.6 + n * 0.8
    return base - height * peaks


def castle_mask(x, y):
    """A small castle on the right-hand hill: keep, two towers, crenels.

    x and y are in the picture's 300 x 200 units and may lie between pixels."""
    ground = 168
    parts = [
        (226, 238, 140, ground),   # left tower
        (262, 274, 136, ground),   # right tower
        (236, 264, 150, ground),   # curtain wall
        (244, 256, 128, ground),   # keep
    ]
    for (x0, x1, top, bottom) in parts:
        if x0 <= x < x1 and top <= y < bottom:
            # Crenels: notches along the top edge.
            if y < top + 3 and (x - x0) % 4 >= 2:
                return False
            # Window slits in the keep and the towers.
            if 249 <= x < 251 and top + 6 <= y < top + 11:
                return False
            return True
    # Pointed roofs on the towers.
    for (x0, x1, top) in ((226, 238, 140), (262, 274, 136)):
        cx = (x0 + x1) / 2.0
        if top - 10 <= y < top and abs(x + 0.5 - cx) <= (y - (top - 10)) * 0.6:
            return True
    return False


def compass(x, y):
    """Darkening of a faint compass rose in the upper right, 0 to 1."""
    cx, cy, r = 248, 48, 30
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    d = math.hypot(dx, dy)
    if d > r + 1:
        return 0.0
    shade = 0.0
    # Two rings.
    for ring in (r, r * 0.72):
        shade = max(shade, clamp(1.0 - abs(d - ring) / 0.8, 0, 1) * 0.7)
    # An eight-pointed star: long points on the axes, short ones between,
    # each a kite with a light and a dark half.
    for k in range(8):
        ang = k * math.pi / 4
        length = r * (0.98 if k % 2 == 0 else 0.62)
        widest = 4.0 if k % 2 == 0 else 2.6
        along = dx * math.cos(ang) + dy * math.sin(ang)
        across = -dx * math.sin(ang) + dy * math.cos(ang)
        if 0 <= along <= length and abs(across) <= widest * (1 - along / length):
            shade = max(shade, 0.5 if across > 0 else 0.9)
    return shade


def design_unit(p, scale):
    """Where pixel p of a picture drawn at Scale lies in the design's units:
    the design's own pixel at scale 1, between two of them at 2."""
    return (p + 0.5) / scale - 0.5


def background(scale=1):
    far = [ridge(design_unit(x, scale), 160, 26, 3, 55) for x in range(BACK_W * scale)]
    near = [ridge(design_unit(x, scale), 176, 14, 11, 30) for x in range(BACK_W * scale)]
    rows = []
    for py in range(BACK_H * scale):
        y = design_unit(py, scale)
        row = []
        for px in range(BACK_W * scale):
            x = design_unit(px, scale)
            # Parchment: a warm light tone with fibres and blotches.
            fibre = fractal(x / 3.0, y / 14.0, 7, 3)
            blotch = fractal(x / 40.0, y / 40.0, 19, 3)
            v = 236 + (fibre - 0.5) * 10 + (blotch - 0.5) * 16
            # Age towards the edges, less at the top and bottom, where the
            # credits come and go.
            ex = clamp(min(x, BACK_W - 1 - x) / 40.0, 0, 1)
            ey = clamp(min(y, BACK_H - 1 - y) / 36.0, 0, 1)
            v -= max((1 - ex) ** 2 * 34, (1 - ey) ** 2 * 18)
            # Distant hills, a nearer ridge and the castle, all pale.
            if y > far[px]:
                v -= 9
            if y > near[px]:
                v -= 8
            if abs(x - 250) < 40 and y > 164 + ((x - 250) / 40.0) ** 2 * 16:
                v -= 7  # the castle's mound
            if castle_mask(x, y):
                v -= 16
            v -= compass(x, y) * 26
            # A double rule down each side, clear of the text; none across
            # the top and bottom, which the rising lines pass through.
            inset = min(x, BACK_W - 1 - x)
            for rule, shade in ((3, 150), (6, 172)):
                if abs(inset - rule) < 0.5:
                    v = min(v, shade)
            # Small diamonds between the rules at their ends and middles.
            for cy in (8, BACK_H // 2, BACK_H - 9):
                for cx in (4, BACK_W - 5):
                    if abs(x - cx) + abs(y - cy) <= 2:
                        v = min(v, 150)
            row.append(int(clamp(round(v), 0, 255)))
        rows.append(row)
    return rows


def check_background(rows, scale=1):
    """Black text and its gray shadow must stay readable everywhere they run."""
    x0, y0, x1, y1 = (v * scale for v in TEXT_AREA)
    darkest = min(luminance(BACK_PALETTE[rows[y][x]])
                  for y in range(y0, y1) for x in range(x0, x1))
    if darkest < 170:
        raise SystemExit("aboutback.bmp: the background is too dark for the credits "
                         "(luminance %.0f)" % darkest)


# --- the emblem and the icon -----------------------------------------------

EMBLEM_PALETTE = [
    (251, 244, 226),  # 0 cream
    (226, 208, 172),  # 1 parchment shade
    (150, 112, 72),   # 2 sepia
    (88, 60, 36),     # 3 dark sepia
    (20, 28, 70),     # 4 navy dark
    (40, 60, 130),    # 5 navy
    (80, 110, 190),   # 6 navy light
    (120, 90, 20),    # 7 dark gold
    (200, 156, 48),   # 8 gold
    (246, 214, 110),  # 9 light gold
    (110, 116, 130),  # 10 steel dark
    (176, 184, 198),  # 11 steel
    (236, 240, 248),  # 12 steel light
    (150, 30, 36),    # 13 crimson
    (72, 44, 28),     # 14 grip brown
    (0, 0, 0),        # 15 black
]


def shield_half_width(y, inset):
    """Half width of the shield at height y (0..1 units), or -1 outside it."""
    top, shoulder, tip = 0.10 + inset, 0.52, 0.93 - inset * 1.4
    w = 0.36 - inset
    if y < top or y > tip:
        return -1.0
    if y <= shoulder:
        return w
    t = (y - shoulder) / (tip - shoulder)
    return w * math.sqrt(max(0.0, 1 - t * t)) ** 0.9


def inside_shield(x, y, inset=0.0):
    hw = shield_half_width(y, inset)
    return hw >= 0 and abs(x - 0.5) <= hw


def sword(x, y):
    """The part of the sword at (x, y) (0..1 units), or None."""
    dx = x - 0.5
    if 0.16 <= y < 0.62:  # the blade, pointed at the top
        half = 0.045 * min(1.0, (y - 0.16) / 0.08)
        if abs(dx) <= half:
            if abs(dx) > half - 0.018:
                return "edge"
            return "blade_light" if dx < 0 else "blade"
    if 0.62 <= y < 0.67 and abs(dx) <= 0.20:
        return "guard_end" if abs(dx) > 0.16 else "guard"
    if 0.67 <= y < 0.79 and abs(dx) <= 0.032:
        return "grip"
    if math.hypot(dx, y - 0.82) <= 0.045:
        return "pommel"
    return None


def emblem_index(x, y):
    """Palette index of the emblem at (x, y) in 0..1 units."""
    part = sword(x, y)
    if part:
        return {"edge": 10, "blade_light": 12, "blade": 11, "guard": 8, "guard_end": 7,
                "grip": 14, "pommel": 13}[part]
    if inside_shield(x, y):
        if not inside_shield(x, y, 0.035):
            return 4  # outline
        if not inside_shield(x, y, 0.085):
            return 9 if x < 0.5 and y < 0.45 else 8  # gold rim, lit from the top left
        # The field, lighter in its upper left quarter.
        return 6 if (x < 0.5 and y < 0.40) else 5
    return 0


def emblem(scale=1):
    size = 32 * scale
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            if min(px, py, size - 1 - px, size - 1 - py) < scale:
                row.append(2)  # a sepia frame around the tile
                continue
            row.append(emblem_index((px + 0.5) / size, (py + 0.5) / size))
        rows.append(row)
    return rows


def icon(size):
    """The icon: the shield and sword on a transparent ground, smoothed."""
    sub = 4
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            cover = 0
            for sy in range(sub):
                for sx in range(sub):
                    x = (px + (sx + 0.5) / sub) / size
                    y = (py + (sy + 0.5) / sub) / size
                    # Shift the drawing up a little so the shield fills the square.
                    y = 0.04 + y * 0.94
                    index = emblem_index(x, y)
                    if index == 0:
                        continue
                    r, g, b = EMBLEM_PALETTE[index]
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    cover += 1
            if cover == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(c / cover)) for c in acc) +
                           (int(round(255 * cover / (sub * sub))),))
        pixels.append(row)
    return pixels


# The sizes of the icon theme's raster folders (share/icons/hicolor/NxN).
ICON_SIZES = (16, 32, 48, 128, 256)


def icon_svg():
    """The icon as SVG: the shapes emblem_index() tests, painted bottom up."""
    size = 256

    def pt(x, y):
        # The same shift as in icon(): drawing y = 0.04 + icon y * 0.94.
        return "%.2f,%.2f" % (x * size, (y - 0.04) / 0.94 * size)

    def colour(index):
        return "#%02x%02x%02x" % EMBLEM_PALETTE[index]

    def polygon(points, index):
        return '  <polygon fill="%s" points="%s"/>' % (
            colour(index), " ".join(pt(x, y) for x, y in points))

    def rect(x0, y0, x1, y1, index):
        return polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], index)

    def shield(inset, index):
        top, shoulder, tip = 0.10 + inset, 0.52, 0.93 - inset * 1.4
        right = [(0.5 + shield_half_width(top, inset), top)]
        steps = 32
        for k in range(steps + 1):
            # Closer points towards the tip, where the curve turns fastest.
            t = math.sin(k / steps * math.pi / 2)
            y = shoulder + t * (tip - shoulder)
            hw = (0.36 - inset) * math.sqrt(max(0.0, 1 - t * t)) ** 0.9
            right.append((0.5 + hw, y))
        left = [(1 - x, y) for x, y in reversed(right)]
        return polygon(right + left, index)

    def lit_corner(inset, bottom, index):
        """The shield's upper left quarter down to `bottom`, in a lighter colour."""
        return rect(0.5 - (0.36 - inset), 0.10 + inset, 0.5, bottom, index)

    px, py, pr = 0.5 * size, (0.82 - 0.04) / 0.94 * size, 0.045 * size
    shapes = [
        shield(0.0, 4),
        shield(0.035, 8), lit_corner(0.035, 0.45, 9),
        shield(0.085, 5), lit_corner(0.085, 0.40, 6),
        # The pommel lies under the grip, the rest of the sword side by side.
        '  <ellipse fill="%s" cx="%.2f" cy="%.2f" rx="%.2f" ry="%.2f"/>' % (
            colour(13), px, py, pr, pr / 0.94),
        rect(0.468, 0.67, 0.532, 0.79, 14),
        rect(0.30, 0.62, 0.70, 0.67, 7), rect(0.34, 0.62, 0.66, 0.67, 8),
        polygon([(0.5, 0.16), (0.545, 0.24), (0.545, 0.62), (0.455, 0.62), (0.455, 0.24)], 10),
        polygon([(0.5, 0.192), (0.5, 0.62), (0.473, 0.62), (0.473, 0.24)], 12),
        polygon([(0.5, 0.192), (0.527, 0.24), (0.527, 0.62), (0.5, 0.62)], 11),
    ]
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n' % (size, size, size, size) +
            "\n".join(shapes) + "\n</svg>\n").encode("ascii")


# --- output ------------------------------------------------------------------

def build():
    icons = {s: icon(s) for s in ICON_SIZES}
    files = {}
    for scale, suffix in ((1, ""), (2, "@2x")):
        back = background(scale)
        check_background(back, scale)
        files["aboutback%s.bmp" % suffix] = bmp_indexed(BACK_W * scale, BACK_H * scale, 8, BACK_PALETTE, back)
        files["emblem%s.bmp" % suffix] = bmp_indexed(32 * scale, 32 * scale, 4, EMBLEM_PALETTE, emblem(scale))
    files.update({
        "saveedit.ico": ico([(s, icons[s]) for s in (16, 32, 48, 256)], png_sizes=(256,)),
        "saveedit.svg": icon_svg(),
    })
    for s in ICON_SIZES:
        files["saveedit-%d.png" % s] = png_rgba(s, s, icons[s])
    files["saveedit-icon.argb.zlib"] = x11_icon([(s, icons[s]) for s in ICON_SIZES])
    return files


def main(argv):
    check = "--check" in argv[1:]
    out_dir = HERE
    stale = []
    for name, data in build().items():
        path = os.path.join(out_dir, name)
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                stale.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("out of date (run resources/make_pictures.py): " + ", ".join(stale),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
