"""The normal maps' generator (scripts/art/normals.py) and the normal maps the atlases name."""
import json
import struct
import sys
import unittest
import zlib
from pathlib import Path

import numpy as np

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "scripts" / "art"))
import normals  # noqa: E402
from normals import Hint  # noqa: E402

PPU = 200


def decode(encoded):
    """Normals (x right, y up, z to the viewer) and shininess from the encoded RGBA."""
    return encoded[..., :3] / 255.0 * 2 - 1, encoded[..., 3] / 255.0


def picture(mask, keep, colour=(90, 100, 110)):
    """RGBA of one colour where `mask`, padded by `keep` the way make_art.py continues a part's
    edges (edge texels repeated)."""
    rgba = np.zeros(mask.shape + (4,), np.uint8)
    rgba[mask] = colour + (255,)
    return np.pad(rgba, ((keep, keep), (keep, keep), (0, 0)), mode="edge")


class Shapes(unittest.TestCase):
    def test_a_disc_faces_out_at_its_rim_and_the_viewer_at_its_centre(self):
        size, radius = 81, 30
        y, x = np.mgrid[0:size, 0:size] - size // 2
        disc = x * x + y * y <= radius * radius
        n, shine = decode(normals.sprite_surface(picture(disc, 0), Hint("steel", bevel=0.05), PPU, 0))
        c = size // 2
        np.testing.assert_allclose(n[c, c], (0, 0, 1), atol=0.01)
        rim = radius - 1
        # right, top (row above the centre: y up), left, bottom
        for (row, col), (ex, ey) in (((c, c + rim), (1, 0)), ((c - rim, c), (0, 1)),
                                     ((c, c - rim), (-1, 0)), ((c + rim, c), (0, -1))):
            with self.subTest(at=(row, col)):
                self.assertGreater(n[row, col, 0] * ex + n[row, col, 1] * ey, 0.6)
        self.assertAlmostEqual(shine[c, c], 0.8, places=2)
        self.assertEqual(tuple(normals.encode(n[:1, :1], shine[:1, :1], np.zeros((1, 1), bool))[0, 0]),
                         normals.FLAT)
        far = normals.sprite_surface(picture(disc, 0), Hint(), PPU, 0)[0, 0]
        self.assertEqual(tuple(far), normals.FLAT)

    def test_a_bar_round_across_its_height_turns_across_it_only(self):
        mask = np.zeros((40, 120), bool)
        mask[5:35, :] = True  # cut at both ends of its rectangle, as a barrel under the frame is
        keep = 12
        enc = normals.sprite_surface(picture(mask, keep), Hint("steel", round="y", grain=0), PPU, keep)
        n, _ = decode(enc)
        middle = n[5:35, 20:100]
        self.assertLess(np.abs(middle[..., 0]).max(), 0.02, "no turn along the bar")
        column = n[5:35, 60, 1]
        self.assertTrue(np.all(np.diff(column) <= 1e-9), "y falls from the top edge to the bottom")
        self.assertGreater(column[0], 0.7)
        self.assertLess(column[-1], -0.7)
        self.assertLess(abs(n[20, 60, 1]), 0.05, "the middle faces the viewer")
        # the ends run on beyond the rectangle: no edge there
        self.assertLess(np.abs(n[5:35, 0, 0]).max(), 0.02)

    def test_bands_make_only_their_range_round(self):
        mask = np.zeros((40, 100), bool)
        mask[5:35, :] = True
        n, _ = decode(normals.sprite_surface(picture(mask, 0), Hint("steel", round="y", grain=0),
                                             PPU, 0, bands=[(10, 29, 50, 99)]))
        self.assertGreater(n[11, 75, 1], 0.5, "inside the band: round")
        self.assertLess(abs(n[11, 25, 1]), 0.02, "beside it: the plate's flat top")

    def test_the_bleed_and_the_fringe_carry_the_parts_normals(self):
        # the picture is the rectangle with its bleed: the bar goes on through the bleed's columns
        mask = np.zeros((40, 60), bool)
        mask[5:35, :] = True
        keep = 8
        enc = normals.sprite_surface(picture(mask, keep), Hint("steel", round="y", grain=0), PPU, keep)
        n, shine = decode(enc)
        for col in (0, 1, 58, 59):
            # (within one step of the encoding: the blurs' sums round a little differently)
            np.testing.assert_allclose(enc[:, col].astype(int), enc[:, 30].astype(int), atol=1)
        # FRINGE texels beyond the silhouette carry its rim's normal and shininess, then flat
        for row in (3, 4):
            self.assertGreater(n[row, 30, 1], 0.5)
            self.assertAlmostEqual(shine[row, 30], 0.8, places=2)
        self.assertEqual(tuple(enc[2, 30]), normals.FLAT)

    def test_relief_and_gloss_pictures(self):
        mask = np.ones((40, 40), bool)
        relief = np.zeros((40, 40, 4), np.uint8)
        relief[15:25, 15:25] = (0, 0, 0, 255)  # a square recess
        gloss = np.zeros((40, 40, 4), np.uint8)
        gloss[:, :20] = (51, 51, 51, 255)  # the left half matt, as wood

        def pad(image):
            return np.pad(image, ((8, 8), (8, 8), (0, 0)), mode="edge")

        enc = normals.sprite_surface(picture(mask, 8), Hint("steel", grain=0), PPU, 8, pad(relief),
                                     pad(gloss))
        n, shine = decode(enc)
        self.assertGreater(n[20, 15, 0], 0.2, "the recess's left wall faces right")
        self.assertLess(n[20, 24, 0], -0.2, "its right wall faces left")
        self.assertLess(abs(n[20, 5, 0]), 0.02, "away from it the plate is flat")
        self.assertAlmostEqual(shine[5, 5], 0.2, places=2)
        self.assertAlmostEqual(shine[5, 35], 0.8, places=2)


class Encoding(unittest.TestCase):
    def test_range_and_axes(self):
        n = np.array([[[1, 0, 0], [-1, 0, 0], [0, 1, 0], [0, -1, 0], [0, 0, 1], [3, 4, 0]]], float)
        enc = normals.encode(n, np.array([[0, 1, 0.5, 0.2, 0.8, 1]]), np.ones((1, 6), bool))
        self.assertEqual(enc.dtype, np.uint8)
        self.assertEqual([tuple(t) for t in enc[0]],
                         [(255, 128, 128, 0), (0, 128, 128, 255), (128, 255, 128, 128),
                          (128, 0, 128, 51), (128, 128, 255, 204), (204, 230, 128, 255)])

    def test_png_round_trip_through_every_row_filter(self):
        rng = np.random.default_rng(7)
        y, x = np.mgrid[0:60, 0:64]
        pixels = np.repeat(((x * 3 + y * 5) % 256)[..., None], 4, axis=-1).astype(np.uint8)
        pixels[:12] = rng.integers(0, 256, (12, 64, 4), dtype=np.uint8)  # noise: no filter helps
        pixels[12:24] = (x[12:24, :, None] * 4) % 256  # ramps along the row: Sub
        pixels[24:36] = pixels[23]  # repeated rows: Up
        pixels[36:48] = ((x * x + y * y) // 7 % 256)[36:48, :, None]  # curves: Average or Paeth
        data = normals.write_png(pixels)
        raw = zlib.decompress(data[data.index(b"IDAT") + 4:-16])
        used = {raw[row * (64 * 4 + 1)] for row in range(60)}
        self.assertTrue({0, 1, 2, 4} <= used, used)
        np.testing.assert_array_equal(normals.read_png(data), pixels)


def png_size(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise AssertionError(f"{path.name} is not a PNG")
    return struct.unpack(">II", data[16:24])


class Sheets(unittest.TestCase):
    def test_every_normal_map_matches_its_image(self):
        art = ROOT / "game" / "assets" / "art"
        named = 0
        for path in sorted(art.glob("*.json")):
            doc = json.loads(path.read_text())
            if "normals" not in doc:
                continue
            named += 1
            with self.subTest(atlas=path.name):
                self.assertEqual(png_size(art / doc["image"]), png_size(art / doc["normals"]))
        self.assertGreater(named, 0)


if __name__ == "__main__":
    unittest.main()
