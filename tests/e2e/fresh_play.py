#!/usr/bin/env python3
"""The README's first command on a fresh clone: scripts/play builds into an empty folder and
the game it starts has its whole catalogue and draws its background picture.

Run by `scripts/test --fresh-play` (and CI). Builds only what scripts/play builds, into a new
temporary folder (or the empty folder given as the first argument), then talks to
`scripts/play --headless --driver`. Non-zero, with the reason, on any failure.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def fail(message):
    print("fresh-play: FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    if header is None:
        fail(path + " has no header")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        fail("%s: unexpected PNG form (depth %d, colour %d, interlace %d)" %
             (path, depth, colour, interlace))
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, bpp)])
        prev = line
    return width, height, rows


def background_is_drawn(width, height, rows):
    """The background picture is a radial gradient with pin marks: lighter at the middle than in
    the corners, and many different colours. A frame without it is one flat colour."""
    def lum(p):
        return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]
    colours = {rows[y][x] for y in range(0, height, 7) for x in range(0, width, 7)}
    centre = lum(rows[height * 3 // 10][width // 5])  # left of the title, near the glow
    corner = lum(rows[height - 3][2])
    return len(colours) >= 50 and centre - corner >= 12, len(colours), centre, corner


def main():
    made = len(sys.argv) < 2
    build = tempfile.mkdtemp(prefix="tarvok-fresh-") if made else sys.argv[1]
    if os.listdir(build):
        fail(build + " is not empty")
    shot = os.path.join(build, "fresh-play.png")
    try:
        with open(os.path.join(ROOT, "content", "puzzles.json"), encoding="utf-8") as f:
            expected = len(json.load(f))
        commands = [{"cmd": "advance", "ms": 1000}, {"cmd": "state"},
                    {"cmd": "screenshot", "path": shot}]
        env = dict(os.environ, TARVOK_BUILD_DIR=build)
        run = subprocess.run([os.path.join(ROOT, "scripts", "play"), "--headless", "--driver"],
                             input="".join(json.dumps(c) + "\n" for c in commands),
                             capture_output=True, text=True, env=env, cwd=ROOT)
        if run.returncode != 0:
            fail("scripts/play exited %d:\n%s%s" % (run.returncode, run.stdout, run.stderr))
        answers = [json.loads(line) for line in run.stdout.splitlines() if line.strip()]
        if len(answers) != len(commands) or not all(a.get("ok") for a in answers):
            fail("the driver's answers: %s\n%s" % (run.stdout, run.stderr))
        records = answers[1].get("catalogue", {}).get("records")
        if records != expected:
            fail("the catalogue has %s records, content/puzzles.json %d\n%s" %
                 (records, expected, run.stderr))
        drawn, colours, centre, corner = background_is_drawn(*read_png(shot))
        if not drawn:
            fail("the background picture is not drawn (%d colours, middle %.0f, corner %.0f)\n%s"
                 % (colours, centre, corner, run.stderr))
        print("fresh-play: a fresh build plays: %d records, the background drawn" % records)
    finally:
        if made:
            shutil.rmtree(build, ignore_errors=True)


if __name__ == "__main__":
    main()
