"""Reward animation frames: images/animations/coin_animation.plist/.png.

Every frame of one animation has the same size so the sprite stays centred
while the frames play (the sheet is not trimmed).
"""

import argparse
import math
import os

from PIL import Image

import art
from art import Canvas, Shape
import sheet



def coin_small():
    c = Canvas(36, 36)
    art.coin_face(c, 18, 17.5, 14.5, width=2.2)
    return c.result()


def coin_spin():
    """Frames 1-7 turn the coin once round; 8-11 flash a sparkle on its face."""
    frames = []
    for i in range(1, 8):
        squash = math.cos(math.radians(45 * i))
        c = Canvas(48, 48)
        art.coin_face(c, 24, 24, 17, squash=squash, width=2.4)
        frames.append(c.result())
    for shine, glow in ((0.55, 0.25), (1.0, 0.5), (0.8, 0.35), (0.35, 0.12)):
        c = Canvas(48, 48)
        c.soft(Shape().ellipse(24, 24, 18), (255, 240, 150), 4, glow)
        art.coin_face(c, 24, 24, 17, width=2.4, shine=shine)
        art.draw_sparkle(c, 9, 33, 6 * shine, alpha=shine)
        frames.append(c.result())
    return frames


def coin_minus():
    frames = []
    for i, a in enumerate((1.0, 0.62, 0.28)):
        c = Canvas(48, 48)
        dy = -3 * i
        art.coin_face(c, 21, 27 + dy, 15, width=2.3, alpha=a)
        art.minus_badge(c, 37, 11 + dy, 16, 7, alpha=min(1.0, a + 0.2))
        frames.append(c.result())
    return frames


def star_layer(scale, glow):
    """The XP star as a supersampled image (so it can be scaled per frame)."""
    c = Canvas(64, 64)
    if glow > 0:
        c.soft(Shape().ellipse(32, 33, 24), (150, 225, 255), 5, glow)
    r = 21 * scale
    art.draw_star(c, 32, 33, r, art.STAR_BLUE, width=2.6, gloss=0.5, inner=0.52)
    c.text((32, 35), "XP", "Arial Bold", 13 * scale, fill=((255, 255, 255), (215, 235, 255)), width=2.2)
    return c.result()


def xp_pulse():
    scales = (0.86, 0.96, 1.06, 1.14, 1.18, 1.14, 1.06, 0.98, 0.94, 0.97, 1.0)
    glows = (0.0, 0.2, 0.45, 0.7, 0.85, 0.7, 0.5, 0.3, 0.15, 0.05, 0.0)
    frames = []
    for i, (s, g) in enumerate(zip(scales, glows)):
        im = star_layer(s, g)
        if i in (7, 8, 9):
            c = Canvas(64, 64)
            c.paste(im, (0, 0))
            k = (1.0, 0.7, 0.35)[i - 7]
            art.draw_sparkle(c, 51, 14, 7 * k, alpha=k)
            art.draw_sparkle(c, 12, 46, 5 * k, alpha=k)
            im = c.result()
        frames.append(im)
    return frames


def rs_minus():
    frames = []
    for i in range(9):
        t = i / 8.0
        a = 1.0 - 0.85 * t ** 1.3
        dy = -16 * t
        c = Canvas(64, 64)
        art.banknote(c, 34, 42 + dy, 44, 25, alpha=a, tilt=2.0)
        art.minus_badge(c, 12, 26 + dy, 15, 7, alpha=min(1.0, a + 0.15))
        frames.append(c.result())
    return frames


def glints():
    frames = []
    for r, a, rot in ((9, 0.9, 0), (17, 1.0, 8), (27, 1.0, 15), (25, 0.7, 22), (20, 0.35, 28)):
        c = Canvas(64, 64)
        art.draw_sparkle(c, 32, 32, r, alpha=a, thin=0.16)
        art.draw_sparkle(c, 32 + r * 0.55, 32 - r * 0.6, r * 0.25, alpha=a * 0.8, glow=False)
        im = c.result()
        frames.append(im.rotate(rot, resample=Image.Resampling.BICUBIC))
    return frames


def production_icon():
    c = Canvas(64, 64)
    art.crate(c, 32, 32, 50, width=2.6, shadow=(2.5, 1.0, 0.35))
    return c.result()


def build(out):
    folder = os.path.join(out, "art_assets", "1280x720_v3", "Resources", "images", "animations")
    frames = {"coin_small.png": coin_small(), "production_icon.png": production_icon()}
    for i, im in enumerate(coin_spin(), 1):
        frames["coin_anim%02d.png" % i] = im
    for i, im in enumerate(coin_minus(), 1):
        frames["coin_minus%02d.png" % i] = im
    for i, im in enumerate(xp_pulse(), 1):
        frames["xp_anim%02d.png" % i] = im
    for i, im in enumerate(rs_minus(), 1):
        frames["rs_minus%d.png" % i] = im
    for i, im in enumerate(art.glitter_frames(), 1):
        frames["quest_animation_%02d.png" % i] = im
    for i, im in enumerate(glints(), 1):
        frames["glint_%d.png" % i] = im
    sheet.write_sheet(frames, os.path.join(folder, "coin_animation.plist"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True, help="asset root (Resources)")
    ap.add_argument("--fonts", required=True, help="folder with the copied game fonts")
    a = ap.parse_args()
    art.use_fonts(a.fonts)
    build(a.out)


if __name__ == "__main__":
    main()
