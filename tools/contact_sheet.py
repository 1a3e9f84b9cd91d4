"""Preview every frame of one or more sheets on a checkerboard, labelled.

Developer aid, not part of the build:
  python3 contact_sheet.py OUT.png SHEET.plist [SHEET.plist ...] [--scale 2]
A .png argument is shown as one frame named after its file.

Screenshots of the game's screens are shown the same way, scaled down and split into pages:
  python3 contact_sheet.py OUT.png shots/*.png --thumb 400 --per-page 12 --columns 3
writes OUT-1.png, OUT-2.png, ... (in the order given; "01_title.png" is labelled "01 title"),
each reduced to a palette so that git can hold them.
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


def load(paths, scale, thumb):
    frames = []
    for p in paths:
        if p.endswith(".png"):
            name = os.path.splitext(os.path.basename(p))[0].replace("_", " ") if thumb else os.path.basename(p)
            found = [(name, Image.open(p).convert("RGBA"))]
        else:
            found = sorted(sheet.read_sheet(p).items())
        for name, im in found:
            if thumb:
                im = im.resize((thumb, max(1, round(im.height * thumb / im.width))), Image.Resampling.LANCZOS)
            else:
                im = im.resize((im.width * scale, im.height * scale), Image.Resampling.NEAREST)
            frames.append((name, im))
    return frames


def page(frames, columns, font_size):
    cell_w = max(max(im.width for _, im in frames), 110) + 10
    cell_h = max(im.height for _, im in frames) + font_size + 14
    cols = min(columns, len(frames))
    rows = (len(frames) + cols - 1) // cols
    out = Image.new("RGBA", (cols * cell_w, rows * cell_h), (250, 250, 250, 255))
    d = ImageDraw.Draw(out)
    f = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", font_size)
    for i, (name, im) in enumerate(frames):
        x, y = (i % cols) * cell_w, (i // cols) * cell_h
        bg = checker(im.width, im.height)
        bg.alpha_composite(im)
        out.paste(bg, (x + (cell_w - im.width) // 2, y + 4))
        d.text((x + 4, y + cell_h - font_size - 6), name, fill=(0, 0, 0), font=f)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("plists", nargs="+", help="sheets (.plist) or single pictures (.png)")
    ap.add_argument("--scale", type=int, default=1)
    ap.add_argument("--columns", type=int, default=8)
    ap.add_argument("--thumb", type=int, default=0, help="scale every picture to this width, keep its order")
    ap.add_argument("--per-page", type=int, default=0, help="split into OUT-1.png, OUT-2.png, ...")
    a = ap.parse_args()
    frames = load(a.plists, a.scale, a.thumb)
    os.makedirs(os.path.dirname(os.path.abspath(a.out)), exist_ok=True)
    font_size = 13 if a.thumb else 10
    if not a.per_page:
        out = page(frames, a.columns, font_size)
        (out.convert("RGB").quantize(256) if a.thumb else out).save(a.out, optimize=True)
        return
    stem = os.path.splitext(a.out)[0]
    for n, start in enumerate(range(0, len(frames), a.per_page), 1):
        out = page(frames[start:start + a.per_page], a.columns, font_size)
        out.convert("RGB").quantize(256).save(f"{stem}-{n}.png", optimize=True)


if __name__ == "__main__":
    main()
