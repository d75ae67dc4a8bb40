#!/usr/bin/env python3
"""zorvo-panel's picture with a key bubble and a tip: the printed rectangles, and pixel probes
of the glow over the key, the tip bubble and the words in the choice bar.

Usage: PanelShotTest.py TOOL DATA WORK SUPPRESSIONS
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib


def read_png(path):
    """Width, height and a pixel function (x, y) -> (r, g, b) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is no PNG")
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
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("unsupported PNG form %r" % (header,))
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, prior = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = prior[i]
            c = prior[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                best = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + best) & 255
        rows.append(line)
        prior = line

    def pixel(x, y):
        line = rows[y]
        return tuple(line[x * step:x * step + 3])

    return width, height, pixel


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def main():
    tool, data, work, suppressions = (os.path.abspath(arg) for arg in sys.argv[1:5])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":fast_unwind_on_malloc=0").lstrip(":")
    env["LSAN_OPTIONS"] = "suppressions=" + suppressions
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    out = os.path.join(work, "panel.png")
    tip = "Trace a word without lifting your finger"
    # The data folder given relative to the working folder, as a user types it.
    run = subprocess.run(
        [tool, "--data", os.path.basename(data), "--user", os.path.join(work, "user"), "--out", out,
         "--choices", "hello,help,held", "--key-bubble", "g", "--tip", tip],
        env=env, cwd=os.path.dirname(data), capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        fail("zorvo-panel gave %d:\n%s%s" % (run.returncode, run.stdout, run.stderr))
    lines = run.stdout.splitlines()

    def line(pattern):
        for text in lines:
            found = re.fullmatch(pattern, text)
            if found:
                return [int(v) for v in found.groups()]
        fail("no line %r in:\n%s" % (pattern, run.stdout))

    keyboard = line(r"keyboard (\d+),(\d+) (\d+)x(\d+)")
    top = line(r"top (\d+),(\d+) (\d+)x(\d+)")
    key = line(r"key bubble Key:0:(\d+) (-?\d+),(-?\d+),(-?\d+),(-?\d+)")
    line(r"tip style (2)")
    bubble = line(r"tip bubble (-?\d+),(-?\d+) (\d+)x(\d+)")
    width, height, pixel = read_png(out)

    # The glow lies over g's key in the trace colour (orange); the key beside it is plain.
    _, left, top_edge, right, bottom = key
    if not (0 <= left < right <= keyboard[2] and 0 <= top_edge < bottom <= keyboard[3]):
        fail("the key bubble %r lies outside the keyboard %r" % (key, keyboard))
    cx = keyboard[0] + (left + right) // 2
    cy = keyboard[1] + (top_edge + bottom) // 2
    glow = pixel(cx, cy)
    beside = pixel(keyboard[0] + right + 10, cy)
    if not (glow[0] > 200 and glow[0] - glow[2] > 120):
        fail("no glow over g at %d,%d: %r" % (cx, cy, glow))
    if beside[0] - beside[2] > 40:
        fail("the glow spreads past g's bubble: %r" % (beside,))

    # The tip is centred across the keyboard with its top 5 % below the keyboard's, framed by a
    # light edge, its text light on the dark bubble.
    bx, by, bw, bh = bubble
    if abs((bx + bw / 2) - (keyboard[0] + keyboard[2] / 2)) > 1:
        fail("the tip %r is not centred over the keyboard %r" % (bubble, keyboard))
    if abs(by - (keyboard[1] + keyboard[3] * 5 // 100)) > 1:
        fail("the tip %r is not 5 %% below the keyboard's top %r" % (bubble, keyboard))
    middle = by + bh // 2
    # Outside is the darkest of a few pixels left of the edge: the key under them may show
    # part of its label there.
    edge, inside = pixel(bx, middle), pixel(bx + 6, middle)
    outside = min((pixel(x, middle) for x in range(bx - 8, bx - 2)), key=sum)
    if not (sum(edge) > sum(inside) + 90 and sum(edge) > sum(outside) + 90):
        fail("no tip edge at x %d: edge %r inside %r outside %r" % (bx, edge, inside, outside))
    text = sum(1 for y in range(by, by + bh) for x in range(bx + 4, bx + bw - 4)
               if min(pixel(x, y)) > 180)
    if text < 100:
        fail("the tip shows no text (%d light pixels)" % text)

    # The bar holds the words: the default one in orange in the first cell, the others white.
    row = top[1] + top[3] - 24
    cell = top[2] // 3
    default = sum(1 for x in range(top[0], top[0] + cell)
                  if pixel(x, row)[0] > 200 and pixel(x, row)[2] < 80)
    others = sum(1 for x in range(top[0] + cell, top[0] + top[2]) if min(pixel(x, row)) > 200)
    if default < 10 or others < 10:
        fail("the choice bar shows no words (%d default, %d other pixels)" % (default, others))
    print("ok %dx%d glow %r tip edge %r" % (width, height, glow, edge))


if __name__ == "__main__":
    main()
