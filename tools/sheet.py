"""Sprite-sheet packer: frames in, one PNG plus its .plist out.

The .plist is the Apple XML "format 2" layout the engine's frame cache
reads: no rotation, no trimming, pixel rectangles with y down from the
sheet's top-left corner, 2 px of clear space around every frame so that
filtering never bleeds a neighbour in.
"""

import math
import os
from xml.sax.saxutils import escape

from PIL import Image
import art

PAD = 2


def pack(frames, pad=PAD):
    """Shelf-pack {name: RGBA image}; returns (width, height, {name: (x, y, w, h)}).

    Tallest frames first, names as tie-break, so the layout only depends on
    the frames themselves.
    """
    if not frames:
        raise ValueError("no frames to pack")
    order = sorted(frames, key=lambda n: (-frames[n].height, -frames[n].width, n))
    area = sum((frames[n].width + pad) * (frames[n].height + pad) for n in order)
    widest = max(frames[n].width for n in order) + 2 * pad
    width = max(widest, int(math.ceil(math.sqrt(area) * 1.1)))
    width = (width + 3) // 4 * 4
    rects = {}
    x, y, shelf = pad, pad, 0
    for n in order:
        w, h = frames[n].size
        if x + w + pad > width:
            x, y = pad, y + shelf + pad
            shelf = 0
        rects[n] = (x, y, w, h)
        x += w + pad
        shelf = max(shelf, h)
    height = y + shelf + pad
    height = (height + 3) // 4 * 4
    return width, height, rects


def plist_text(rects, texture_name, size):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<plist version="1.0">', "<dict>", "  <key>frames</key>", "  <dict>"]
    for name in sorted(rects):
        x, y, w, h = rects[name]
        out += [
            "    <key>%s</key>" % escape(name),
            "    <dict>",
            "      <key>frame</key><string>{{%d,%d},{%d,%d}}</string>" % (x, y, w, h),
            "      <key>offset</key><string>{0,0}</string>",
            "      <key>rotated</key><false/>",
            "      <key>sourceColorRect</key><string>{{0,0},{%d,%d}}</string>" % (w, h),
            "      <key>sourceSize</key><string>{%d,%d}</string>" % (w, h),
            "    </dict>",
        ]
    out += [
        "  </dict>",
        "  <key>metadata</key>",
        "  <dict>",
        "    <key>format</key><integer>2</integer>",
        "    <key>realTextureFileName</key><string>%s</string>" % escape(texture_name),
        "    <key>textureFileName</key><string>%s</string>" % escape(texture_name),
        "    <key>size</key><string>{%d,%d}</string>" % size,
        "  </dict>",
        "</dict>",
        "</plist>",
        "",
    ]
    return "\n".join(out)


def write_sheet(frames, plist_path, pad=PAD):
    """Pack the frames and write <name>.png next to <name>.plist."""
    for n, im in frames.items():
        if im.mode != "RGBA":
            frames[n] = im.convert("RGBA")
    width, height, rects = pack(frames, pad)
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for n, (x, y, w, h) in rects.items():
        sheet.paste(frames[n], (x, y))
    png_name = os.path.splitext(os.path.basename(plist_path))[0] + ".png"
    os.makedirs(os.path.dirname(plist_path) or ".", exist_ok=True)
    art.save_png(sheet, os.path.join(os.path.dirname(plist_path), png_name))
    with open(plist_path, "w", encoding="utf-8") as f:
        f.write(plist_text(rects, png_name, (width, height)))
    return rects


def read_sheet(plist_path):
    """{name: frame image} from a written sheet (previews and checks)."""
    import plistlib
    import re

    with open(plist_path, "rb") as f:
        data = plistlib.load(f)
    png = os.path.join(os.path.dirname(plist_path), data["metadata"]["textureFileName"])
    sheet = Image.open(png).convert("RGBA")
    out = {}
    for name, fr in data["frames"].items():
        x, y, w, h = map(int, re.findall(r"-?\d+", fr["frame"]))
        out[name] = sheet.crop((x, y, x + w, y + h))
    return out
