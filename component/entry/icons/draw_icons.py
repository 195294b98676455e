#!/usr/bin/env python3
"""Draws the component's two icons and writes them as 24-bit icon files.

    python3 draw_icons.py                      # rewrites manufacturer.ico and device.ico here
    python3 draw_icons.py --out DIR            # writes them to DIR instead
    python3 draw_icons.py --preview DIR        # also writes enlarged PNG previews to DIR

Each picture is a list of layers (shape, paint), rendered with 8 x 8 samples per
pixel. The icons are 24 bits per pixel with a 1-bit transparency mask, so there
is no alpha: a pixel less than half covered is transparent, and the edge pixels
that stay are blended with a light window colour, which is what a host shows
them on. The previews are decoded back from the written files, so they show
what the component embeds.

Standard library only.
"""

import argparse
import math
import pathlib
import struct
import zlib

SAMPLES = 8                   # samples per pixel along each axis
WINDOW = (0xF0, 0xF0, 0xF0)   # the background edge pixels are blended with


# ---- shapes: callables (x, y) -> bool, in pixel units, y down ----------------

def round_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        dx = max(x0 + r - x, 0.0, x - (x1 - r))
        dy = max(y0 + r - y, 0.0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r
    return inside


def grown_round_rect(x0, y0, x1, y1, r, by):
    """The same rounded rectangle, larger by `by` on every side (an outline)."""
    return round_rect(x0 - by, y0 - by, x1 + by, y1 + by, r + by)


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def polygon(points, grow=0.0):
    """A polygon (even-odd), optionally grown by `grow` (rounded offset)."""
    edges = list(zip(points, points[1:] + points[:1]))

    def distance_to_edges(x, y):
        best = math.inf
        for (ax, ay), (bx, by) in edges:
            ex, ey = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(x - ax - t * ex, y - ay - t * ey))
        return best

    def inside(x, y):
        crossings = False
        for (ax, ay), (bx, by) in edges:
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                crossings = not crossings
        return crossings or (grow > 0 and distance_to_edges(x, y) <= grow)
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


def shifted(shape, dx, dy):
    return lambda x, y: shape(x - dx, y - dy)


# ---- paints: callables (x, y) -> (r, g, b) ------------------------------------

def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def mix(a, b, t):
    return tuple(ca + (cb - ca) * t for ca, cb in zip(a, b))


def solid(colour):
    c = hex_colour(colour)
    return lambda x, y: c


def gradient(stops, along, start, end):
    """Linear gradient through (fraction, colour) stops along 'x' or 'y'."""
    stops = [(f, hex_colour(c)) for f, c in stops]

    def paint(x, y):
        t = ((x if along == 'x' else y) - start) / (end - start)
        t = max(0.0, min(1.0, t))
        for (f0, c0), (f1, c1) in zip(stops, stops[1:]):
            if t <= f1:
                return mix(c0, c1, (t - f0) / (f1 - f0) if f1 > f0 else 0.0)
        return stops[-1][1]
    return paint


def cylinder(colour, along, start, end, light=0.3):
    """A cylinder seen from the side: shadowed rims, a highlight near `light`."""
    base = hex_colour(colour)
    dark = mix(base, (0, 0, 0), 0.45)
    bright = mix(base, (255, 255, 255), 0.55)

    def paint(x, y):
        t = max(0.0, min(1.0, ((x if along == 'x' else y) - start) / (end - start)))
        if t < light:
            shade = mix(mix(base, dark, 0.6), bright, math.sin(t / light * math.pi / 2))
        else:
            shade = mix(bright, dark, ((t - light) / (1 - light)) ** 1.4)
        return shade
    return paint


# ---- rendering -----------------------------------------------------------------

def render(size, layers):
    """Rows top-down of (colour, opaque) per pixel; later layers lie on top."""
    offsets = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0.0, 0.0, 0.0]
            covered = 0
            for oy in offsets:
                for ox in offsets:
                    x, y = px + ox, py + oy
                    colour = None
                    for shape, paint, alpha in layers:
                        if shape(x, y):
                            c = paint(x, y)
                            colour = c if colour is None or alpha >= 1 else mix(colour, c, alpha)
                    if colour is not None:
                        covered += 1
                        for i in range(3):
                            total[i] += colour[i]
            coverage = covered / (SAMPLES * SAMPLES)
            if coverage < 0.5:
                row.append(((0, 0, 0), False))
                continue
            mean = [t / covered for t in total]
            blended = mix(WINDOW, mean, coverage)
            row.append((tuple(int(round(max(0, min(255, c)))) for c in blended), True))
        rows.append(row)
    return rows


def layer(shape, paint, alpha=1.0):
    return (shape, paint, alpha)


# ---- the maker's mark: a bold "K" in a rounded badge, 32 x 32 ------------------

def manufacturer_layers():
    navy, badge_top, badge_bottom = '#0B1F3F', '#3C86D6', '#123C78'
    badge_paint = gradient([(0, badge_top), (0.55, '#1F5BA6'), (1, badge_bottom)], 'y', 2, 30)

    arm_outline = [(13.5, 12.0), (19.5, 6.5), (26.5, 6.5), (13.5, 19.6)]
    stem = polygon([(7.5, 6.5), (13.5, 6.5), (13.5, 25.5), (7.5, 25.5)])
    letter = union(stem, polygon(arm_outline))
    leg = polygon([(15.8, 18.2), (20.6, 13.2), (27.4, 25.5), (19.8, 25.5)])
    sheen = both(ellipse(16, 4, 20, 11), round_rect(2.6, 2.6, 29.4, 15.0, 5.4))

    return [
        layer(round_rect(0.5, 0.5, 31.5, 31.5, 7.5), solid(navy)),           # rim
        layer(round_rect(1.6, 1.6, 30.4, 30.4, 6.4), badge_paint),           # badge face
        layer(sheen, solid('#FFFFFF'), 0.13),
        layer(shifted(union(letter, leg), 0.9, 1.1), solid(navy), 0.55),     # drop shadow
        layer(leg, gradient([(0, '#FFC24A'), (1, '#F08A12')], 'y', 13, 25.5)),  # accent leg
        layer(polygon(arm_outline, grow=1.0), badge_paint),                  # gap before the leg
        layer(letter, gradient([(0, '#FFFFFF'), (1, '#DCE7F5')], 'y', 6.5, 25.5)),
    ]


# ---- the device: a flanged flow meter with its transmitter head, 48 x 48 --------

def device_layers():
    ink = '#1B222C'
    layers = []

    def part(x0, y0, x1, y1, r, paint):
        layers.append(layer(grown_round_rect(x0, y0, x1, y1, r, 0.9), solid(ink)))
        layers.append(layer(round_rect(x0, y0, x1, y1, r), paint))

    pipe_top, pipe_bottom = 23.0, 45.0
    # Meter body between the flanges: the painted sensor housing round the tube.
    part(7.5, 26.0, 40.5, 42.0, 2.5, cylinder('#2F74C0', 'y', 26.0, 42.0))
    # Flow arrow on the housing.
    layers.append(layer(polygon([(13, 32.9), (29, 32.9), (29, 30.4), (34.5, 34), (29, 37.6),
                                 (29, 35.1), (13, 35.1)]), solid('#FFFFFF'), 0.9))
    # The two flanges, each with a nut at top and bottom on its outer face.
    for x0, x1, nut_x0, nut_x1 in ((2.5, 8.0, 0.9, 2.5), (40.0, 45.5, 45.5, 47.1)):
        for ny in (pipe_top + 2.5, pipe_bottom - 5.0):
            part(nut_x0, ny, nut_x1, ny + 2.5, 0.4, cylinder('#9AA3AE', 'y', ny, ny + 2.5))
        part(x0, pipe_top, x1, pipe_bottom, 1.2, cylinder('#B9C1CB', 'y', pipe_top, pipe_bottom))
    # Neck from the housing up to the head.
    part(20.0, 16.5, 28.0, 26.5, 0.6, cylinder('#AEB6C0', 'x', 20.0, 28.0))
    # Cable gland on the head's side.
    part(38.0, 8.0, 41.5, 12.5, 0.5, cylinder('#5B6470', 'y', 8.0, 12.5))
    # Transmitter head and its display.
    part(8.5, 2.0, 39.5, 18.0, 3.5,
         gradient([(0, '#F4F6F9'), (0.5, '#D5DBE3'), (1, '#A9B3C0')], 'y', 2.0, 18.0))
    layers.append(layer(round_rect(12.0, 4.8, 36.0, 14.6, 1.2), solid('#2A3440')))   # bezel
    layers.append(layer(round_rect(13.2, 6.0, 34.8, 13.4, 0.6),
                        gradient([(0, '#BFF5DF'), (1, '#7FD7B5')], 'y', 6.0, 13.4)))
    # A reading on the display: three digits, a decimal point and a unit mark.
    for x in (15.2, 19.4, 23.6):
        layers.append(layer(minus(round_rect(x, 7.3, x + 3.0, 12.1, 0.5),
                                  round_rect(x + 1.0, 8.3, x + 2.0, 11.1, 0.2)),
                            solid('#184D3C')))
    layers.append(layer(round_rect(18.45, 11.2, 19.15, 12.1, 0.1), solid('#184D3C')))  # point
    layers.append(layer(round_rect(28.4, 9.6, 33.2, 12.1, 0.4), solid('#184D3C')))
    layers.append(layer(round_rect(28.4, 7.3, 33.2, 8.5, 0.3), solid('#184D3C'), 0.6))
    return layers


ICONS = {
    'manufacturer.ico': (32, manufacturer_layers),
    'device.ico': (48, device_layers),
}


# ---- icon file: ICONDIR, one ICONDIRENTRY, BITMAPINFOHEADER, XOR and AND bitmaps --

def row_bytes(bits):
    return (bits + 31) // 32 * 4


def encode_ico(size, rows):
    colour = bytearray()
    mask = bytearray()
    for row in reversed(rows):                       # bitmaps run bottom-up
        line = bytearray()
        bits = 0
        for x, (rgb, opaque) in enumerate(row):
            line += bytes((rgb[2], rgb[1], rgb[0]) if opaque else (0, 0, 0))
            if not opaque:
                bits |= 1 << (size - 1 - x)          # 1 = transparent
        colour += line + bytes(row_bytes(24 * size) - len(line))
        mask_bits = bits.to_bytes((size + 7) // 8, 'big')
        mask += mask_bits + bytes(row_bytes(size) - len(mask_bits))
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 24, 0, 0, 0, 0, 0, 0)
    image = header + colour + mask
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', size, size, 0, 0, 1, 24, len(image), 6 + 16)
    return directory + entry + image


def decode_ico(data):
    """(size, rows) of a one-image 24-bit icon as written above; raises on anything else."""
    reserved, kind, count = struct.unpack_from('<HHH', data, 0)
    if (reserved, kind, count) != (0, 1, 1):
        raise ValueError('not a one-image icon file')
    w, h, _, _, planes, bpp, length, offset = struct.unpack_from('<BBBBHHII', data, 6)
    size = w
    expected = 40 + size * row_bytes(24 * size) + size * row_bytes(size)
    if w != h or planes != 1 or bpp != 24 or length != expected or offset != 22 \
            or len(data) != offset + length:
        raise ValueError(f'unexpected icon entry {w}x{h} {bpp} bpp, {length} bytes at {offset}')
    hsize, bw, bh, bplanes, bbpp, compression = struct.unpack_from('<IiiHHI', data, offset)
    if (hsize, bw, bh, bplanes, bbpp, compression) != (40, size, 2 * size, 1, 24, 0):
        raise ValueError('unexpected bitmap header')
    colour_at = offset + 40
    mask_at = colour_at + size * row_bytes(24 * size)
    rows = []
    for y in range(size):
        src = size - 1 - y
        c = colour_at + src * row_bytes(24 * size)
        m = mask_at + src * row_bytes(size)
        row = []
        for x in range(size):
            b, g, r = data[c + 3 * x:c + 3 * x + 3]
            transparent = data[m + x // 8] >> (7 - x % 8) & 1
            row.append(((r, g, b), not transparent))
        rows.append(row)
    return size, rows, length


def write_png(path, rows, scale, backdrop):
    """Enlarged preview, transparent pixels shown on `backdrop(x, y)`."""
    raw = bytearray()
    for y, row in enumerate(rows):
        line = bytearray()
        for x, (rgb, opaque) in enumerate(row):
            for sx in range(scale):
                line += bytes(rgb if opaque else backdrop(x * scale + sx, y))
        for _ in range(scale):
            raw += b'\0' + line
    width = len(rows[0]) * scale
    height = len(rows) * scale

    def chunk(tag, body):
        return struct.pack('>I', len(body)) + tag + body + struct.pack('>I', zlib.crc32(tag + body))

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b'')
    pathlib.Path(path).write_bytes(png)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--out', type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent)
    parser.add_argument('--preview', type=pathlib.Path, help='folder for enlarged PNG previews')
    parser.add_argument('--scale', type=int, default=8)
    args = parser.parse_args()

    for name, (size, make_layers) in ICONS.items():
        args.out.mkdir(parents=True, exist_ok=True)
        path = args.out / name
        path.write_bytes(encode_ico(size, render(size, make_layers())))
        decoded_size, rows, image_bytes = decode_ico(path.read_bytes())
        print(f'{path}: {decoded_size} x {decoded_size}, 24 bpp, image data {image_bytes} bytes')
        if args.preview:
            args.preview.mkdir(parents=True, exist_ok=True)
            stem = pathlib.Path(name).stem
            checker = lambda x, y: (0xCC,) * 3 if (x // 8 + y // 8) % 2 else (0xFF,) * 3  # noqa: E731
            write_png(args.preview / f'{stem}.png', rows, args.scale, checker)
            write_png(args.preview / f'{stem}_dark.png', rows, args.scale, lambda x, y: (0x30, 0x30, 0x38))
            write_png(args.preview / f'{stem}_1x.png', rows, 1, lambda x, y: WINDOW)


if __name__ == '__main__':
    main()
