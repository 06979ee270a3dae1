"""The surface of each gun part, as a normal map beside its colour sheet.

A part's surface is a height field made from its drawing: its silhouette (the colour's alpha)
gives rounded bevels at its edges, its hint says what the part is (a flat plate, or a round
barrel or cylinder across one axis), fine detail of the colours (wood grain, checkering, screws)
is pressed in lightly, and an optional companion picture (greys as height: black a recess, white
raised) adds what the silhouette cannot say. The normal map's RGB is 0.5 + 0.5 * n (x to the
sprite's right, y up the sprite, z to the viewer), its alpha the shininess (0 matt, 1 polished).

make_art.py calls `sprite_surface` for each part of a sheet; the PNG reading and writing here
keep it to Python and numpy.
"""
import struct
import zlib
from dataclasses import dataclass

import numpy as np

# Shininess of the materials a hint names.
MATERIALS = {"steel": 0.8, "bright": 0.95, "brass": 0.7, "wood": 0.2, "rubber": 0.3,
             "plastic": 0.3, "matt": 0.1}

FLAT = (128, 128, 255, 0)  # a texel outside every part: facing the viewer, matt
FRINGE = 2  # px beyond a part's silhouette that carry its normals, so that filtering at its edge samples them


@dataclass(frozen=True)
class Hint:
    """What a part is. `bevel`: the rounded edge's width in source units. `round`: "x" or "y",
    the axis across which the part is round (a barrel lying along x is round across y), each run
    of drawn texels across it a cylinder of its own; `bands`: where given, (low, high) source
    ranges across that axis holding the round tubes (and, as a third and fourth value, the range
    along the part where a tube lies), the rest of the part a plate. `grain`: how
    much of the colours' fine detail is pressed in (0 none). `material`: its shininess."""

    material: str = "steel"
    bevel: float = 0.025
    round: str = ""
    bands: tuple = ()
    grain: float = 0.5

    @property
    def shine(self):
        return MATERIALS[self.material]


# ---- PNG ----

def read_png(data):
    """An 8-bit RGBA or RGB PNG as a (height, width, 4) uint8 array."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, head = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
    if head is None:
        raise ValueError("PNG without a header")
    width, height, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"PNG kind not read here (depth {depth}, colour type {colour})")
    bpp = 4 if colour == 6 else 3
    raw = np.frombuffer(zlib.decompress(b"".join(idat)), np.uint8).reshape(height, width * bpp + 1)
    out = np.zeros((height, width * bpp), np.uint8)
    prior = np.zeros(width * bpp, np.int32)
    for y in range(height):
        kind, row = raw[y, 0], raw[y, 1:].astype(np.int32)
        if kind == 0:
            line = row
        elif kind == 1:
            line = np.cumsum(row.reshape(width, bpp), axis=0).reshape(-1) & 255
        elif kind == 2:
            line = (row + prior) & 255
        elif kind in (3, 4):
            line = _unfilter_left(row.tolist(), prior.tolist(), bpp, kind)
        else:
            raise ValueError(f"PNG row filter {kind} unknown")
        out[y] = line
        prior = np.asarray(line, np.int32)
    pixels = out.reshape(height, width, bpp)
    if bpp == 3:
        pixels = np.concatenate([pixels, np.full((height, width, 1), 255, np.uint8)], axis=2)
    return pixels


def _unfilter_left(row, up, bpp, kind):
    """The average and Paeth filters, which need each byte's decoded left neighbour."""
    line = [0] * len(row)
    for i, value in enumerate(row):
        a = line[i - bpp] if i >= bpp else 0
        b = up[i]
        if kind == 3:
            line[i] = (value + ((a + b) >> 1)) & 255
            continue
        c = up[i - bpp] if i >= bpp else 0
        p = a + b - c
        pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
        line[i] = (value + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    return line


def write_png(pixels):
    """A (height, width, 4) uint8 array as an RGBA PNG, each row filtered the way that packs best."""
    height, width, _ = pixels.shape
    rows = pixels.reshape(height, width * 4).astype(np.int16)
    up = np.vstack([np.zeros((1, width * 4), np.int16), rows[:-1]])
    left = np.hstack([np.zeros((height, 4), np.int16), rows[:, :-4]])
    corner = np.hstack([np.zeros((height, 4), np.int16), up[:, :-4]])
    guess = left + up - corner
    pa, pb, pc = np.abs(guess - left), np.abs(guess - up), np.abs(guess - corner)
    paeth = np.where((pa <= pb) & (pa <= pc), left, np.where(pb <= pc, up, corner))
    candidates = [rows, (rows - left) & 255, (rows - up) & 255, (rows - ((left + up) >> 1)) & 255,
                  (rows - paeth) & 255]
    cost = np.stack([np.where(c < 128, c, 256 - c).sum(axis=1) for c in candidates])
    best = cost.argmin(axis=0)
    filtered = np.choose(best[:, None], candidates).astype(np.uint8)
    raw = np.hstack([best[:, None].astype(np.uint8), filtered]).tobytes()

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# ---- the height field ----

def inner_distance(mask, reach):
    """Each drawn texel's distance (px) to the nearest undrawn one, up to `reach`."""
    far = float(reach * reach + 1)
    h, w = mask.shape
    rows = np.where(mask, far, 0.0)
    r = int(np.ceil(reach))
    padded = np.pad(rows, ((0, 0), (r, r)), constant_values=far)
    across = rows.copy()
    for dx in range(-r, r + 1):
        shifted = padded[:, r + dx:r + dx + w]
        across = np.minimum(across, np.where(shifted == 0.0, dx * dx, far))
    padded = np.pad(across, ((r, r), (0, 0)), constant_values=far)
    d2 = across.copy()
    for dy in range(-r, r + 1):
        d2 = np.minimum(d2, padded[r + dy:r + dy + h, :] + dy * dy)
    return np.minimum(np.sqrt(d2), reach)


def bevel_height(mask, width):
    """A rounded edge `width` px wide: a quarter circle from the silhouette up to the flat top."""
    d = inner_distance(mask, width)
    # the silhouette lies half a texel outside the outermost drawn texel's centre
    t = np.clip((d - 0.5) / width, 0.0, 1.0) * mask
    return width * np.sqrt(1.0 - (1.0 - t) ** 2) * mask


def runs(mask, axis):
    """For each drawn texel, the first and last index of its run of drawn texels along `axis`."""
    m = np.moveaxis(mask, axis, 0)
    n = m.shape[0]
    index = np.arange(n).reshape((n,) + (1,) * (m.ndim - 1)) * np.ones_like(m, dtype=np.int64)
    before = np.vstack([np.zeros_like(m[:1]), m[:-1]])
    after = np.vstack([m[1:], np.zeros_like(m[:1])])
    start = np.maximum.accumulate(np.where(m & ~before, index, -1), axis=0)
    end = np.minimum.accumulate(np.where(m & ~after, index, n)[::-1], axis=0)[::-1]
    return np.moveaxis(start, 0, axis), np.moveaxis(end, 0, axis)


def round_height(mask, axis, bands=()):
    """A cylinder across `axis` (0: rows, the part round across its height): the height of each
    texel over the plane and where it applies. Each run of drawn texels along `axis` is a tube
    of its own, or, where `bands` are given, each band: (first, last) texel indices along `axis`,
    and optionally (first, last) along the other axis where the tube lies."""
    shape = (-1, 1) if axis == 0 else (1, -1)
    index = np.arange(mask.shape[axis]).reshape(shape).astype(float)
    if not bands:
        start, end = runs(mask, axis)
        centre, radius = (start + end) / 2.0, (end - start + 1) / 2.0
        t = np.clip(np.abs(index - centre) / radius, 0.0, 1.0)
        return np.where(mask, radius * np.sqrt(1.0 - t * t), 0.0), mask
    along = np.arange(mask.shape[1 - axis]).reshape(shape[::-1])
    height, where = np.zeros(mask.shape), np.zeros(mask.shape, bool)
    for band in bands:
        lo, hi = band[:2]
        first, last = band[2:] if len(band) == 4 else (0, mask.shape[1 - axis])
        centre, radius = (lo + hi) / 2.0, (hi - lo + 1) / 2.0
        t = np.clip(np.abs(index - centre) / radius, 0.0, 1.0)
        inside = (index >= lo) & (index <= hi) & (along >= first) & (along <= last) & mask
        height = np.where(inside, radius * np.sqrt(1.0 - t * t), height)
        where |= inside
    return height, where


def blur(image, radius):
    """Two passes of a box blur `radius` px wide each way (near a Gaussian), edges repeated."""
    r = int(round(radius))
    if r < 1:
        return image
    out = image
    for _ in range(2):
        for axis in (0, 1):
            padded = np.pad(out, [(r + 1, r) if a == axis else (0, 0) for a in (0, 1)], mode="edge")
            total = np.cumsum(padded, axis=axis)
            hi = total.take(range(2 * r + 1, total.shape[axis]), axis=axis)
            lo = total.take(range(0, total.shape[axis] - 2 * r - 1), axis=axis)
            out = (hi - lo) / (2 * r + 1)
    return out


def luminance(rgba):
    return (0.3 * rgba[..., 0] + 0.59 * rgba[..., 1] + 0.11 * rgba[..., 2]) / 255.0


def surface_height(rgba, hint, ppu, relief=None, bands=()):
    """The part's height field (px) from its colours (float RGBA 0-255, edges already continued
    where the part goes on beyond its rectangle), its hint, an optional relief picture (RGBA) and
    the hint's bands as texel indices."""
    mask = rgba[..., 3] >= 128
    scale = ppu / 200.0  # detail that looks the same at every density
    width = max(1.5, hint.bevel * ppu)
    height = blur(bevel_height(mask, width), 1) * mask  # no stairs along a slanting edge
    if hint.round:
        axis = 0 if hint.round == "y" else 1
        tube, where = round_height(mask, axis, bands)
        height = np.where(where, tube + 0.35 * height, height)
    if hint.grain:
        lum = luminance(rgba)
        fine = lum - blur(lum, 3 * scale)
        fine = np.sign(fine) * np.maximum(np.abs(fine) - 0.04, 0.0)  # edges and lines, not soft shading
        height = height + hint.grain * 6 * scale * blur(fine, scale) * mask
    if relief is not None:
        cover = relief[..., 3] / 255.0
        grey = luminance(relief)
        detail = (grey - 0.5) * 2 * cover * width
        height = height + blur(detail, max(1.0, 0.8 * scale)) * mask
    return height, mask


def normals_of(height):
    """Unit normals (x right, y up, z to the viewer) of a height field whose rows run downwards."""
    dx = np.zeros_like(height)
    dy = np.zeros_like(height)
    dx[:, 1:-1] = (height[:, 2:] - height[:, :-2]) / 2
    dy[1:-1, :] = (height[2:, :] - height[:-2, :]) / 2
    n = np.stack([-dx, dy, np.ones_like(height)], axis=-1)
    return n / np.linalg.norm(n, axis=-1, keepdims=True)


def spread(values, mask, steps):
    """`values` carried `steps` texels beyond `mask` (each new texel the mean of its drawn
    neighbours); returns the values and the grown mask."""
    values, mask = values.copy(), mask.copy()
    for _ in range(steps):
        total = np.zeros_like(values)
        count = np.zeros(mask.shape)
        for dy, dx in ((-1, 0), (1, 0), (0, -1), (0, 1), (-1, -1), (-1, 1), (1, -1), (1, 1)):
            m = np.roll(mask, (dy, dx), axis=(0, 1))
            v = np.roll(values, (dy, dx), axis=(0, 1))
            if dy:
                m[0 if dy > 0 else -1, :] = False
            if dx:
                m[:, 0 if dx > 0 else -1] = False
            total += v * m[..., None]
            count += m
        new = ~mask & (count > 0)
        values[new] = total[new] / count[new][:, None]
        mask = mask | new
    return values, mask


def encode(normals, shine, mask):
    """uint8 RGBA: 0.5 + 0.5 * n and the shininess where `mask`, FLAT elsewhere."""
    n = normals / np.linalg.norm(normals, axis=-1, keepdims=True)
    n[..., 2] = np.maximum(n[..., 2], 0.0)
    rgb = np.clip(np.rint((0.5 + 0.5 * n) * 255), 0, 255)
    a = np.clip(np.rint(shine * 255), 0, 255)[..., None]
    out = np.concatenate([rgb, a], axis=-1).astype(np.uint8)
    out[~mask] = FLAT
    return out


def sprite_surface(rgba, hint, ppu, keep, relief=None, gloss=None, bands=()):
    """The encoded normal map (uint8 RGBA) of one part. `rgba`: its colours on the sheet, its
    rectangle and bleed with `keep` px more on each side continued from the bleed's edge (so
    that a part cut at its rectangle, the barrel going on under the frame, gets no edge there);
    `relief` and `gloss`: its companion pictures over the same texels, or None; `bands`: the
    hint's bands as (first, last) texel indices across its round axis. The result covers the
    rectangle and bleed only."""
    rgba = rgba.astype(float)
    relief = None if relief is None else relief.astype(float)
    height, mask = surface_height(rgba, hint, ppu, relief, bands)
    normals = normals_of(height)
    shine = np.full(mask.shape, hint.shine)
    if gloss is not None:
        cover = gloss[..., 3] / 255.0
        shine = shine * (1 - cover) + luminance(gloss.astype(float)) * cover
    values, grown = spread(np.concatenate([normals, shine[..., None]], axis=-1), mask, FRINGE)
    inner = (slice(keep, -keep or None), slice(keep, -keep or None))
    return encode(values[inner][..., :3], values[inner][..., 3], grown[inner])


def shade(albedo, encoded, light=(-1.0, 1.0, 1.2), ambient=0.35):
    """A picture lit from `light` (x right, y up, z to the viewer): Lambert plus a highlight whose
    strength is the shininess. `albedo`, `encoded`: uint8 RGBA of the same size."""
    n = encoded[..., :3] / 255.0 * 2 - 1
    shine = encoded[..., 3] / 255.0
    l = np.asarray(light) / np.linalg.norm(light)
    half = l + np.array([0.0, 0.0, 1.0])
    half /= np.linalg.norm(half)
    diffuse = np.clip((n * l).sum(-1), 0, 1)
    highlight = shine * np.clip((n * half).sum(-1), 0, 1) ** (4 + 28 * shine)
    colour = albedo[..., :3] / 255.0
    lit = colour * (ambient + (1 - ambient) * diffuse)[..., None] + (0.9 * highlight)[..., None]
    out = albedo.copy()
    out[..., :3] = np.clip(np.rint(lit * 255), 0, 255).astype(np.uint8)
    return out
