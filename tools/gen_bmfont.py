"""Bitmap font fonts/font.fnt + font.png (AngelCode BMFont, text format).

White glyphs with an ink outline so notices read over the map, the sky or
a popup alike. ASCII 32-126, 48 px line height.
"""

import argparse
import os

from PIL import Image, ImageDraw

import art
import sheet

FACE = "Arial Bold"
LINE_HEIGHT = 48
OUTLINE = 3
FIRST, LAST = 32, 126


def pick_size():
    """Largest size whose ascent + descent + outline fits the line height."""
    size = 60
    while size > 8:
        a, d = art.font(FACE, size).getmetrics()
        if a + d + 2 * OUTLINE <= LINE_HEIGHT:
            return size
        size -= 1
    raise SystemExit("no font size fits the line height")


def glyph(fnt, ch):
    l, t, r, b = fnt.getbbox(ch, anchor="ls", stroke_width=OUTLINE)
    w, h = r - l, b - t
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.text((-l, -t), ch, font=fnt, anchor="ls", fill=(255, 255, 255, 255), stroke_width=OUTLINE,
           stroke_fill=art.INK + (255,))
    # PIL's box reaches down to the baseline even for "'" or "-": crop to ink.
    x0, y0, x1, y1 = im.getbbox()
    return im.crop((x0, y0, x1, y1)), l + x0, t + y0


def build(out):
    folder = os.path.join(out, "fonts")
    os.makedirs(folder, exist_ok=True)
    size = pick_size()
    fnt = art.font(FACE, size)
    ascent, descent = fnt.getmetrics()
    base = OUTLINE + ascent
    frames, meta = {}, {}
    for code in range(FIRST, LAST + 1):
        ch = chr(code)
        # The outline widens every glyph; advancing by part of it keeps
        # neighbours' outlines from eating each other's fill.
        adv = int(round(fnt.getlength(ch))) + OUTLINE - 2
        if ch == " ":
            meta[code] = (0, 0, adv)
            continue
        im, l, t = glyph(fnt, ch)
        frames[code] = im
        meta[code] = (l, base + t, adv)
    width, height, rects = sheet.pack(frames)
    page = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for code, (x, y, w, h) in rects.items():
        page.paste(frames[code], (x, y))
    art.save_png(page, os.path.join(folder, "font.png"))

    lines = [
        'info face="%s" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
        'padding=0,0,0,0 spacing=%d,%d outline=%d' % (FACE, size, sheet.PAD, sheet.PAD, OUTLINE),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0 alphaChnl=1 redChnl=0 "
        "greenChnl=0 blueChnl=0" % (LINE_HEIGHT, base, width, height),
        'page id=0 file="font.png"',
        "chars count=%d" % (LAST - FIRST + 1),
    ]
    for code in range(FIRST, LAST + 1):
        xo, yo, adv = meta[code]
        x, y, w, h = rects.get(code, (0, 0, 0, 0))
        lines.append("char id=%-4d x=%-5d y=%-5d width=%-5d height=%-5d xoffset=%-5d yoffset=%-5d xadvance=%-5d "
                     "page=0  chnl=15" % (code, x, y, w, h, xo, yo, adv))
    with open(os.path.join(folder, "font.fnt"), "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True, help="asset root (Resources)")
    ap.add_argument("--fonts", required=True, help="folder with the copied game fonts")
    a = ap.parse_args()
    art.use_fonts(a.fonts)
    build(a.out)


if __name__ == "__main__":
    main()
