"""Preview every frame of one or more sheets on a checkerboard, labelled.

Developer aid, not part of the build:
  python3 contact_sheet.py OUT.png SHEET.plist [SHEET.plist ...] [--scale 2]
A .png argument is shown as one frame named after its file.
"""

import argparse
import os

from PIL import Image, ImageDraw, ImageFont

import sheet


def checker(w, h, cell=8):
    im = Image.new("RGBA", (w, h), (200, 200, 200, 255))
    d = ImageDraw.Draw(im)
    for y in range(0, h, cell):
        for x in range(0, w, cell):
            if (x // cell + y // cell) % 2:
                d.rectangle([x, y, x + cell - 1, y + cell - 1], fill=(150, 150, 150, 255))
    return im


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("plists", nargs="+", help="sheets (.plist) or single pictures (.png)")
    ap.add_argument("--scale", type=int, default=1)
    ap.add_argument("--columns", type=int, default=8)
    a = ap.parse_args()
    frames = []
    for p in a.plists:
        if p.endswith(".png"):
            found = {os.path.basename(p): Image.open(p).convert("RGBA")}
        else:
            found = sheet.read_sheet(p)
        for name, im in sorted(found.items()):
            frames.append((name, im.resize((im.width * a.scale, im.height * a.scale), Image.Resampling.NEAREST)))
    cell_w = max(max(im.width for _, im in frames), 110) + 10
    cell_h = max(im.height for _, im in frames) + 24
    cols = min(a.columns, len(frames))
    rows = (len(frames) + cols - 1) // cols
    out = Image.new("RGBA", (cols * cell_w, rows * cell_h), (250, 250, 250, 255))
    d = ImageDraw.Draw(out)
    f = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 10)
    for i, (name, im) in enumerate(frames):
        x, y = (i % cols) * cell_w, (i // cols) * cell_h
        bg = checker(im.width, im.height)
        bg.alpha_composite(im)
        out.paste(bg, (x + (cell_w - im.width) // 2, y + 4))
        d.text((x + 4, y + cell_h - 16), name, fill=(0, 0, 0), font=f)
    os.makedirs(os.path.dirname(os.path.abspath(a.out)), exist_ok=True)
    out.save(a.out)


if __name__ == "__main__":
    main()
