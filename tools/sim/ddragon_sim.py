#!/usr/bin/env python3
"""Riot's Data Dragon, simulated: versions, the item catalogue and icons.

  GET /api/versions.json                         ["16.22.1", "16.21.1", ...] newest first
  GET /cdn/<version>/data/en_US/item.json        {"type": "item", "version", "data":
                                                  {"3074": {"name": "Ravenous Hydra", ...}, ...}}
  GET /cdn/<version>/img/<champion|item>/<key>.png

<version> must be one of the listed versions (else 404, as for a key the
simulator does not have). Icons are PNGs generated at start with the
standard library only:

  champion/Ahri      120 x 120, a disc: fully transparent corners, a half
                     transparent ring (204, 102, 51, alpha 128), an opaque
                     inside with a pattern
  champion/Garen     120 x 120 opaque RGB, a pattern
  champion/Kaisa     64 x 64 opaque
  item/3074, item/1001, item/3006
                     64 x 64 opaque, one colour each
  champion/Huge      600 x 600 (small file; the dimensions are what is wrong)
  champion/Heavy     512 x 512 random pixels: over 512 KiB
  champion/Garbage   not a PNG at all
  anything else      404

Misbehaviour through the rules file of simbase.py, per path, plus one switch
of this simulator:

  {"path": "/api/versions.json", "versions": "bad"}
      a version list whose first element is not three dot-separated numbers
  {"prefix": "/cdn/", "status": 500}                  and the other base keys
"""
import os
import re
import struct
import sys
import threading
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from simbase import Behaviour, Rules, SimServer, json_answer  # noqa: E402

VERSIONS = ["16.22.1", "16.21.1", "16.20.1", "15.24.1"]
BAD_VERSIONS = ["lolpatch_16.22", "16.22.1", "16.21.1"]

ITEMS = {
    "1001": "Boots",
    "3006": "Berserker's Greaves",
    "3074": "Ravenous Hydra",
}

_rule = threading.local()  # the rule that matched the request being served


def png(width, height, pixels, alpha=True):
    """A PNG (8-bit RGBA or RGB, no interlace) from rows of pixel bytes."""
    row = width * (4 if alpha else 3)
    raw = b"".join(b"\x00" + pixels[y * row:(y + 1) * row] for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def disc_icon(side=120):
    """Transparent corners, a half transparent ring, an opaque patterned inside."""
    out = bytearray()
    c = (side - 1) / 2.0
    for y in range(side):
        for x in range(side):
            d2 = (x - c) ** 2 + (y - c) ** 2
            if d2 > (side / 2.0) ** 2:
                out += bytes((0, 0, 0, 0))
            elif d2 > (side / 2.0 - 6) ** 2:
                out += bytes((204, 102, 51, 128))
            else:
                out += bytes(((x * 2) & 0xFF, (y * 2) & 0xFF, (x + y) & 0xFF, 255))
    return png(side, side, bytes(out))


def pattern_icon(side, alpha=False):
    out = bytearray()
    for y in range(side):
        for x in range(side):
            px = ((x * 7) & 0xFF, (y * 5) & 0xFF, (x ^ y) & 0xFF)
            out += bytes(px + ((255,) if alpha else ()))
    return png(side, side, bytes(out), alpha=alpha)


def flat_icon(side, rgb):
    return png(side, side, bytes(rgb) * (side * side), alpha=False)


def make_images():
    return {
        "champion/Ahri": disc_icon(120),
        "champion/Garen": pattern_icon(120),
        "champion/Kaisa": pattern_icon(64, alpha=True),
        "item/1001": flat_icon(64, (120, 90, 60)),
        "item/3006": flat_icon(64, (60, 90, 120)),
        "item/3074": flat_icon(64, (180, 40, 40)),
        "champion/Huge": flat_icon(600, (10, 200, 10)),
        "champion/Heavy": png(512, 512, os.urandom(512 * 512 * 4)),
        "champion/Garbage": b"<html><body>not an image</body></html>\n",
    }


class _Rules(Rules):
    """Rules that also tell the simulator which rule matched (for "versions")."""

    def match(self, method, path):
        rule = super().match(method, path)
        _rule.current = rule
        return rule


IMAGE_PATH = re.compile(r"/cdn/([^/]+)/img/((?:champion|item)/[^/]+)\.png")
ITEMS_PATH = re.compile(r"/cdn/([^/]+)/data/en_US/item\.json")


class Simulator(SimServer):
    kind = "ddragon"

    def __init__(self, **options):
        super().__init__(**options)
        self.rules = _Rules(self.rules.path)
        self.images = make_images()

    def handle(self, req):
        rule = getattr(_rule, "current", None) or {}
        if req.method != "GET":
            return Behaviour(status=405, body=b"method not allowed")
        if req.path == "/api/versions.json":
            return json_answer(BAD_VERSIONS if rule.get("versions") == "bad" else VERSIONS)
        m = ITEMS_PATH.fullmatch(req.path)
        if m and m.group(1) in VERSIONS:
            data = {k: {"name": v, "gold": {"total": 1000}, "tags": []} for k, v in ITEMS.items()}
            return json_answer({"type": "item", "version": m.group(1), "data": data})
        m = IMAGE_PATH.fullmatch(req.path)
        if m and m.group(1) in VERSIONS and m.group(2) in self.images:
            body = self.images[m.group(2)]
            kind = "image/png" if body.startswith(b"\x89PNG") else "text/html"
            return Behaviour(status=200, body=body, content_type=kind)
        return Behaviour(status=404, body=b"<Error>NoSuchKey</Error>", content_type="application/xml")


if __name__ == "__main__":
    s = Simulator(port=int(sys.argv[1]) if len(sys.argv) > 1 else 0).start()
    print("READY ddragon %d" % s.port, flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        s.stop()
