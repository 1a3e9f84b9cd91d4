"""Title screen: images/main_menu/splash_screen.jpg (1280 x 720).

A sunny cartoon industrial town under the game's name. The bottom strip
(below y = 612) stays plain grass because the menu buttons sit there.
"""

import argparse
import math
import os
import random

from PIL import Image, ImageChops

import art
from art import INK, Canvas, Shape

W, H = 1280, 720
GROUND = 578          # where buildings stand
CALM = 612            # nothing busy below this line
SS = 2                # the splash is big: 2x supersampling is plenty

SKY_TOP = (64, 170, 238)
SKY_LOW = (196, 238, 255)
GRASS = ((132, 214, 86), (78, 170, 58))
BRICK = ((236, 110, 84), (184, 64, 52))
TEAL = ((96, 206, 200), (40, 150, 160))
CREAM = ((255, 244, 214), (236, 214, 170))
YELLOW_WALL = ((255, 226, 120), (238, 180, 60))
ROOF_RED = ((244, 96, 80), (190, 52, 48))
ROOF_BLUE = ((110, 160, 240), (58, 100, 200))
ROOF_GREY = ((170, 180, 196), (118, 128, 148))
GLASS = ((210, 244, 255), (120, 196, 236))
LEAF = ((140, 220, 90), (58, 160, 60))
LEAF_DARK = ((104, 196, 84), (40, 136, 62))
TRUNK = ((170, 110, 70), (120, 72, 44))


def sky(c):
    grad = art.vgradient(W * SS, 560 * SS, SKY_TOP, SKY_LOW)
    c.img.paste(grad, (0, 0))
    # Warm glow round the sun.
    c.soft(Shape().ellipse(1130, 105, 150), (255, 248, 200), 60, 0.55)


def sun(c, cx, cy, r):
    rays = Shape()
    for i in range(12):
        a = math.radians(i * 30 + 8)
        a1, a2 = a - 0.11, a + 0.11
        rays.poly([(cx + r * 1.15 * math.cos(a1), cy + r * 1.15 * math.sin(a1)),
                   (cx + r * 1.75 * math.cos(a), cy + r * 1.75 * math.sin(a)),
                   (cx + r * 1.15 * math.cos(a2), cy + r * 1.15 * math.sin(a2))])
    c.flat(rays, (255, 240, 150), 0.7)
    c.draw(Shape().ellipse(cx, cy, r), ((255, 246, 140), (255, 186, 40)), width=3, gloss=0.5)


def cloud(c, cx, cy, s, alpha=1.0):
    sh = Shape()
    sh.ellipse(cx - 0.55 * s, cy + 0.1 * s, 0.42 * s, 0.32 * s)
    sh.ellipse(cx - 0.1 * s, cy - 0.18 * s, 0.5 * s, 0.45 * s)
    sh.ellipse(cx + 0.45 * s, cy - 0.02 * s, 0.42 * s, 0.36 * s)
    sh.rrect(cx - 0.85 * s, cy, cx + 0.85 * s, cy + 0.38 * s, 0.18 * s)
    c.draw(sh, ((255, 255, 255), (214, 234, 250)), outline=(92, 128, 170), width=2.5, gloss=0.3, alpha=alpha)


def hills(c, base, amp, color, outline, phase, freq, alpha=1.0):
    pts = [(-10, H)]
    for x in range(-10, W + 21, 10):
        y = base - amp * (0.6 * math.sin(x * freq + phase) + 0.4 * math.sin(x * freq * 2.3 + phase * 1.7))
        pts.append((x, y))
    pts.append((W + 20, H))
    c.draw(Shape().poly(pts), color, outline=outline, width=2.5, gloss=0.0, rim=False, alpha=alpha)


def far_skyline(c, rng):
    """Pale flat silhouettes for depth between the hills and the town."""
    col = (176, 214, 232)
    sh = Shape()
    x = -20
    while x < W + 20:
        w = rng.randint(40, 90)
        h = rng.randint(40, 110)
        sh.rrect(x, GROUND - 40 - h, x + w, GROUND, 4)
        if rng.random() < 0.45:
            cx = x + w * rng.uniform(0.3, 0.7)
            sh.rrect(cx - 7, GROUND - 40 - h - rng.randint(40, 70), cx + 7, GROUND, 3)
        x += w + rng.randint(-10, 12)
    c.flat(sh, col)


def window(c, x0, y0, x1, y1, lit=False):
    c.draw(Shape().rrect(x0, y0, x1, y1, 3), ((255, 240, 170), (255, 200, 90)) if lit else GLASS,
           width=2, gloss=0.4, rim=False)
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    c.flat(Shape().rrect(mx - 1, y0 + 1, mx + 1, y1 - 1).rrect(x0 + 1, my - 1, x1 - 1, my + 1), INK, 0.8)


def house(c, x, w, h, wall, roof, rng):
    base = GROUND
    body = Shape().rrect(x, base - h, x + w, base, 3)
    c.draw(body, wall, width=2.5, gloss=0.3, grad_box=(base - h, base))
    rh = h * 0.62
    rf = art.rounded_poly([(x - 8, base - h + 2), (x + w / 2, base - h - rh), (x + w + 8, base - h + 2)], 3)
    c.draw(rf, roof, width=2.5, gloss=0.35)
    # Chimney on the roof slope.
    c.draw(Shape().rrect(x + w * 0.7, base - h - rh * 0.75, x + w * 0.7 + 10, base - h - rh * 0.35, 2), BRICK,
           width=2, gloss=0.2, rim=False)
    dw = w * 0.24
    c.draw(Shape().rrect(x + w * 0.18, base - h * 0.52, x + w * 0.18 + dw, base, 3), ((180, 120, 80), (130, 80, 50)),
           width=2, gloss=0.2, rim=False)
    window(c, x + w * 0.56, base - h * 0.72, x + w * 0.86, base - h * 0.38, lit=rng.random() < 0.3)


def tree(c, x, s, rng, base=GROUND):
    c.draw(Shape().rrect(x - s * 0.09, base - s * 0.55, x + s * 0.09, base, s * 0.05), TRUNK, width=2.5, gloss=0.0,
           rim=False)
    crown = Shape()
    crown.ellipse(x, base - s * 0.95, s * 0.42, s * 0.4)
    crown.ellipse(x - s * 0.3, base - s * 0.68, s * 0.3, s * 0.27)
    crown.ellipse(x + s * 0.3, base - s * 0.7, s * 0.32, s * 0.28)
    c.draw(crown, LEAF if rng.random() < 0.6 else LEAF_DARK, width=2.5, gloss=0.4)


def chimney(c, cx, top, w, base=GROUND, bands=True):
    body = Shape().rrect(cx - w / 2, top, cx + w / 2, base, 2)
    c.draw(body, BRICK, width=3, gloss=0.35, grad_box=(top, base), rim=False)
    if bands:
        for k in range(2):
            y = top + 14 + k * 26
            c.draw(Shape().rrect(cx - w / 2, y, cx + w / 2, y + 11, 1), ((255, 255, 255), (222, 226, 236)), width=2,
                   gloss=0.0, rim=False)
    c.draw(Shape().rrect(cx - w / 2 - 5, top - 4, cx + w / 2 + 5, top + 8, 3), ROOF_GREY, width=3, gloss=0.4,
           rim=False)


def smoke(c, cx, top, rng, n=6):
    """Puffs rising from a stack top, growing as a light wind carries them
    to the left. The trail is drawn opaque (fresh puffs in front) and then
    thinned as a whole, so no outline shows through another puff."""
    x, y = cx, top - 8
    puffs = []
    for i in range(n):
        r = 11 + i * 5.5
        x -= 10 + i * 7 + rng.uniform(-3, 3)
        y -= 9 + i * 4.5 + rng.uniform(-2, 2)
        puffs.append((x, y, r))
    trail = Canvas(W, H, ss=SS)
    for x, y, r in reversed(puffs):
        puff = Shape().ellipse(x, y, r).ellipse(x - r * 0.6, y + r * 0.25, r * 0.65)
        puff.ellipse(x + r * 0.6, y + r * 0.2, r * 0.7)
        trail.draw(puff, ((255, 255, 255), (212, 222, 234)), outline=(120, 132, 156), width=2.5, gloss=0.25)
    reach = math.hypot(cx - puffs[-1][0], top - puffs[-1][1]) + puffs[-1][2]
    fade = Image.new("L", (W // 8, H // 8))
    fp = fade.load()
    for j in range(fade.height):
        for i in range(fade.width):
            d = math.hypot(i * 8 - cx, j * 8 - top) / reach
            fp[i, j] = int(255 * max(0.35, 1.0 - 0.6 * d))
    fade = fade.resize(trail.img.size, Image.Resampling.BILINEAR)
    trail.img.putalpha(ImageChops.multiply(trail.img.getchannel("A"), fade))
    c.img.alpha_composite(trail.img)


def sawtooth_factory(c, x, w, h, wall, sign, rng):
    base = GROUND
    teeth = 4
    tw = w / teeth
    roof = Shape()
    for i in range(teeth):
        x0 = x + i * tw
        roof.poly([(x0, base - h), (x0 + tw * 0.78, base - h - 42), (x0 + tw * 0.78, base - h), ])
        roof.rrect(x0 + tw * 0.78 - 1, base - h - 42, x0 + tw + 1, base - h, 0)
    c.draw(roof, ROOF_GREY, width=3, gloss=0.2, rim=False)
    for i in range(teeth):
        x0 = x + i * tw
        c.draw(Shape().rrect(x0 + tw * 0.80, base - h - 36, x0 + tw - 3, base - h - 4, 1), GLASS, width=2, gloss=0.5,
               rim=False)
    body = Shape().rrect(x, base - h, x + w, base, 4)
    c.draw(body, wall, width=3, gloss=0.25, grad_box=(base - h, base))
    # Window row and a big sliding door.
    n = 5
    gap = (w - 40) / n
    for i in range(n):
        wx = x + 20 + i * gap
        window(c, wx + 4, base - h + 18, wx + gap - 6, base - h + 48, lit=rng.random() < 0.35)
    dx = x + w * 0.36
    c.draw(Shape().rrect(dx, base - h * 0.42, dx + w * 0.28, base, 3), ((120, 134, 160), (78, 88, 112)), width=2.5,
           gloss=0.2, rim=False)
    for k in range(1, 5):
        yy = base - h * 0.42 + k * h * 0.42 / 5
        c.flat(Shape().rrect(dx + 3, yy - 1, dx + w * 0.28 - 3, yy + 1), INK, 0.5)
    c.draw(Shape().rrect(x + 8, base - h - 20, x + 8 + w * 0.42, base - h + 2, 4), ((255, 230, 110), (246, 184, 40)),
           width=2.5, gloss=0.4, rim=False)
    c.text((x + 8 + w * 0.21, base - h - 8.5), sign, "Arial Bold", 14, fill=INK, outline=None, width=0)


def arch_warehouse(c, x, w, h, wall, rng):
    base = GROUND
    body = Shape().rrect(x, base - h, x + w, base, 4)
    roof = Shape().ellipse(x + w / 2, base - h + 4, w / 2 + 8, h * 0.45).rrect(x - 8, base - h, x + w + 8, base - h + 10, 2)
    c.draw(roof, ROOF_BLUE, width=3, gloss=0.45)
    # Ribs on the roof.
    for k in range(1, 6):
        xx = x - 8 + k * (w + 16) / 6
        dy = math.sqrt(max(0.0, 1 - ((xx - x - w / 2) / (w / 2 + 8)) ** 2)) * h * 0.45
        c.flat(Shape().capsule((xx, base - h - dy + 6), (xx, base - h + 6), 2), (40, 74, 160), 0.6)
    c.draw(body, wall, width=3, gloss=0.25, grad_box=(base - h, base))
    for i in range(3):
        wx = x + 16 + i * (w - 32) / 3
        window(c, wx + 4, base - h + 16, wx + (w - 32) / 3 - 4, base - h + 42, lit=rng.random() < 0.4)
    c.draw(Shape().rrect(x + w * 0.3, base - h * 0.45, x + w * 0.7, base, 3), ((255, 214, 90), (230, 150, 30)),
           width=2.5, gloss=0.3, rim=False)
    for k in range(1, 4):
        xx = x + w * 0.3 + k * w * 0.4 / 4
        c.flat(Shape().rrect(xx - 1, base - h * 0.45 + 3, xx + 1, base - 2), INK, 0.45)


def tall_plant(c, x, w, h, wall, rng):
    """A tall block with a stepped top."""
    base = GROUND
    c.draw(Shape().rrect(x + w * 0.15, base - h - 34, x + w * 0.85, base - h + 4, 4), wall, width=3, gloss=0.3)
    c.draw(Shape().rrect(x, base - h, x + w, base, 4), wall, width=3, gloss=0.25, grad_box=(base - h, base))
    rows, cols = 3, 3
    for r in range(rows):
        for k in range(cols):
            wx = x + 12 + k * (w - 24) / cols
            wy = base - h + 16 + r * 38
            window(c, wx + 3, wy, wx + (w - 24) / cols - 3, wy + 24, lit=rng.random() < 0.3)
    c.draw(Shape().rrect(x + w * 0.35, base - 44, x + w * 0.65, base, 3), ((150, 110, 80), (110, 76, 52)), width=2.5,
           gloss=0.2, rim=False)


def water_tower(c, cx, top):
    base = GROUND
    legs = Shape()
    for dx in (-22, 22):
        legs.capsule((cx + dx * 0.7, top + 60), (cx + dx, base), 6)
    legs.capsule((cx - 19, top + 100), (cx + 19, top + 100), 4)
    legs.capsule((cx - 17, top + 130), (cx + 17, top + 130), 4)
    c.draw(legs, ROOF_GREY, width=2.5, gloss=0.0, rim=False)
    tank = Shape().rrect(cx - 32, top + 10, cx + 32, top + 64, 14)
    c.draw(tank, ((120, 200, 255), (50, 128, 222)), width=3, gloss=0.5)
    cap = art.rounded_poly([(cx - 36, top + 14), (cx, top - 14), (cx + 36, top + 14)], 3)
    c.draw(cap, ROOF_RED, width=3, gloss=0.4)
    c.text((cx, top + 40), "S", "Marker Felt", 28, fill=art.ICON_WHITE, width=2.5)


def road(c):
    c.draw(Shape().rrect(-20, GROUND - 2, W + 20, GROUND + 26, 0), ((150, 156, 170), (116, 122, 138)), width=3,
           gloss=0.0, rim=False)
    for x in range(10, W, 70):
        c.flat(Shape().rrect(x, GROUND + 10, x + 36, GROUND + 14, 2), (255, 236, 150), 0.95)
    c.flat(Shape().rrect(-20, GROUND + 25, W + 20, GROUND + 29), (60, 132, 52), 0.5)


def tufts(c, rng):
    """A few grass tufts and flowers at the far edges; the menu buttons take
    the rest of the calm strip."""
    for side in (0, 1):
        for _ in range(3):
            x = rng.uniform(12, 72) if side == 0 else rng.uniform(W - 140, W - 14)
            y = rng.uniform(CALM + 20, H - 16)
            t = Shape()
            for k in (-1, 0, 1):
                t.poly([(x + k * 6 - 3, y), (x + k * 9, y - 14 - (k == 0) * 6), (x + k * 6 + 3, y)])
            c.flat(t, (64, 150, 50), 0.9)
        for _ in range(2):
            x = rng.uniform(16, 68) if side == 0 else rng.uniform(W - 130, W - 18)
            y = rng.uniform(CALM + 24, H - 20)
            col = rng.choice([(255, 255, 255), (255, 220, 80), (255, 140, 170)])
            petals = Shape()
            for k in range(5):
                a = math.radians(k * 72)
                petals.ellipse(x + 5 * math.cos(a), y + 5 * math.sin(a), 3.6)
            c.draw(petals, col, width=1.5, gloss=0.0, rim=False)
            c.flat(Shape().ellipse(x, y, 2.6), (250, 170, 40))


def title(c):
    """The name in big friendly letters on a gentle arch."""
    text = "Smokestack"
    px = 150
    fnt = art.font("Marker Felt", px)
    widths = [fnt.getlength(ch) for ch in text]
    total = sum(widths) + 4 * (len(text) - 1)
    x = W / 2 - total / 2
    cy = 138
    # A soft cloud-white halo keeps the letters apart from the sky.
    c.soft(Shape().rrect(W / 2 - total / 2 - 10, cy - 70, W / 2 + total / 2 + 10, cy + 70, 60), (255, 255, 255), 26, 0.5)
    for ch, w in zip(text, widths):
        mid = x + w / 2
        t = (mid - W / 2) / (total / 2)
        lift = 26 * (1 - t * t)
        angle = -t * 9
        img, (ax, ay) = art.text_layer(ch, "Marker Felt", px, fill=((255, 240, 120), (255, 140, 30)), width=7,
                                       shadow=(6, 2, 0.55), gloss=0.55, ss=SS, anchor="ms")
        rot = img.rotate(angle, resample=Image.Resampling.BICUBIC, expand=False, center=(ax, ay))
        dx = rot.width / 2 - ax
        dy = rot.height / 2 - ay
        c.paste_ss(rot, (mid + dx / SS, cy + 48 - lift + dy / SS))
        x += w + 4


def build(out):
    rng = random.Random(1187)
    c = Canvas(W, H, ss=SS)
    sky(c)
    sun(c, 1130, 105, 54)
    for (cx, cy, s, a) in ((80, 66, 58, 0.95), (420, 250, 52, 0.9), (1215, 262, 62, 0.9), (980, 58, 50, 0.85),
                           (60, 340, 46, 0.8), (850, 330, 44, 0.8)):
        cloud(c, cx, cy, s, a)
    hills(c, 470, 30, ((176, 226, 150), (150, 208, 128)), (108, 160, 110), 0.7, 0.006, 1.0)
    far_skyline(c, rng)
    hills(c, 540, 22, ((150, 218, 112), (118, 194, 88)), (78, 140, 80), 2.1, 0.009)

    # Chimneys stand behind their buildings, so they go first.
    stacks = [(222, 262, 30, 6), (300, 300, 26, 4), (700, 282, 34, 5), (1040, 318, 28, 5), (560, 330, 22, 4)]
    for cx, top, w, _ in stacks:
        chimney(c, cx, top, w)
    for cx, top, w, n in stacks:
        smoke(c, cx, top, rng, n)

    # Town, left to right.
    house(c, 24, 70, 60, CREAM, ROOF_RED, rng)
    tree(c, 122, 64, rng)
    sawtooth_factory(c, 160, 260, 130, BRICK, "FACTORY", rng)
    water_tower(c, 470, 388)
    tall_plant(c, 520, 110, 150, YELLOW_WALL, rng)
    tree(c, 648, 70, rng)
    sawtooth_factory(c, 676, 210, 118, TEAL, "WORKS", rng)
    house(c, 906, 62, 54, YELLOW_WALL, ROOF_BLUE, rng)
    arch_warehouse(c, 990, 160, 100, CREAM, rng)
    tree(c, 1172, 72, rng)
    house(c, 1196, 70, 62, ((190, 226, 255), (130, 180, 236)), ROOF_RED, rng)
    tree(c, 890, 50, rng)
    tree(c, 20, 46, rng)

    # Ground, road and the calm strip under the buttons.
    grass = art.vgradient(W * SS, (H - GROUND) * SS, GRASS[0], GRASS[1])
    c.img.paste(grass, (0, GROUND * SS))
    road(c)
    tufts(c, rng)
    title(c)

    img = c.result().convert("RGB")
    folder = os.path.join(out, "art_assets", "1280x720_v3", "Resources", "images", "main_menu")
    os.makedirs(folder, exist_ok=True)
    img.save(os.path.join(folder, "splash_screen.jpg"), quality=92, subsampling=0, optimize=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True, help="asset root (Resources)")
    ap.add_argument("--fonts", required=True, help="folder with the copied game fonts")
    a = ap.parse_args()
    art.use_fonts(a.fonts)
    build(a.out)


if __name__ == "__main__":
    main()
