"""The products of the production lines and the research items, as pictures.

Each product function paints into a box of size s centred at (cx, cy) on an
art.Canvas, on a 100-unit grid like icons.py, in its line's colour (the
factory walls' colour, gen_buildings.LINES). Research items are small
icons drawn the same way.
"""

import math

import art
from art import Shape, rounded_poly
import icons
from icons import GLASS, MILK, STEEL, LEAF

JUICE = ((255, 178, 90), (236, 96, 44))
COFFEE = ((130, 86, 54), (62, 38, 22))
TEA = ((244, 180, 90), (204, 112, 40))
KRAFT = ((236, 214, 170), (208, 176, 120))
DENIM_STITCH = (246, 208, 120)
CHEESE = ((255, 214, 96), (244, 156, 34))
BUTTER = ((255, 240, 150), (244, 206, 86))
WOODEN = ((228, 168, 104), (164, 102, 52))
BRONZE = ((236, 178, 110), (160, 98, 48))
PEARL = ((255, 255, 255), (222, 226, 240))
ICE = ((240, 252, 255), (190, 228, 248))


def tone(col, up=0.3, down=0.12):
    """A line colour as a top-lit gradient."""
    return art.lighter(col, up), art.darker(col, down)


def oval(cx, cy, rx, ry, ang=0.0, n=28):
    a = math.radians(ang)
    pts = []
    for k in range(n):
        t = 2 * math.pi * k / n
        x, y = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a)))
    return pts


def label(c, P, u, x0, y0, x1, y1, col, r=4):
    """Cream label with a ring in the line's colour."""
    c.draw(Shape().rrect(*P(x0, y0), *P(x1, y1), r * u), ((255, 252, 238), (240, 228, 200)), width=1.8, gloss=0.2, rim=False)
    c.flat(art.ring(Shape().rrect(*P(x0 + 2.5, y0 + 2.5), *P(x1 - 2.5, y1 - 2.5), max(1, r - 2) * u), 1.6 * u), col)


def carton(c, P, u, x0, y0, x1, y1, col, w, dx=12, dy=10):
    """A box seen from the front-left: front face x0..x1, y0..y1, its top and right side behind."""
    side = (art.darker(col, 0.1), art.darker(col, 0.3))
    c.draw(Shape().poly([P(x1, y0), P(x1 + dx, y0 - dy), P(x1 + dx, y1 - dy - 2), P(x1, y1)]), side, width=w, gloss=0,
           rim=False)
    c.draw(Shape().poly([P(x0, y0), P(x0 + dx, y0 - dy), P(x1 + dx, y0 - dy), P(x1, y0)]), tone(col, 0.45), width=w, gloss=0,
           rim=False)
    c.draw(Shape().rrect(*P(x0, y0), *P(x1, y1), 2 * u), tone(col), width=w, gloss=0.35)


def ice_cube(c, P, u, x, y, k=7):
    c.draw(rounded_poly([P(x - k, y - k), P(x + k, y - k * 0.8), P(x + k * 0.9, y + k), P(x - k * 0.9, y + k * 0.9)], 2 * u),
           ICE, outline=(120, 170, 210), width=1.4, gloss=0.6, rim=False, alpha=0.9)


def steam(c, P, u, x, y):
    for dx in (-8, 0, 8):
        s = Shape().capsule(P(x + dx, y), P(x + dx + 4, y - 8), 3 * u).capsule(P(x + dx + 4, y - 8), P(x + dx, y - 16), 3 * u)
        c.flat(s, (255, 255, 255), 0.75)


# -- fruit ------------------------------------------------------------------------------

def apple_juice(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    bottle = Shape().rrect(*P(26, 36), *P(60, 94), 10 * u).poly([P(27, 40), P(37, 18), P(49, 18), P(59, 40)])
    c.draw(bottle, GLASS, width=w, gloss=0.3)
    c.draw(Shape().rrect(*P(29, 48), *P(57, 91), 8 * u), JUICE, outline=None, width=0, gloss=0.25, rim=False)
    c.draw(Shape().rrect(*P(35, 8), *P(51, 20), 3 * u), tone(col), width=w * 0.8, gloss=0.4)
    label(c, P, u, 28, 58, 58, 82, col)
    icons.apple(c, *P(43, 70), 18 * u, w=1.6)
    glass = rounded_poly([P(64, 58), P(88, 58), P(85, 94), P(67, 94)], 3 * u)
    c.draw(glass, GLASS, width=w, gloss=0.3)
    c.draw(rounded_poly([P(66.5, 68), P(85.5, 68), P(83.5, 91.5), P(68.5, 91.5)], 2 * u), JUICE, outline=None, width=0,
           gloss=0.3, rim=False)
    icons.apple(c, *P(14, 82), 24 * u, w=1.8)


def fruit_jam(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().rrect(*P(20, 36), *P(80, 94), 14 * u), GLASS, width=w, gloss=0.3)
    c.draw(Shape().rrect(*P(24, 46), *P(76, 90), 11 * u), ((236, 62, 84), (150, 20, 44)), outline=None, width=0, gloss=0.35,
           rim=False)
    # Gingham cloth over the lid, tied with a string.
    cloth = rounded_poly([P(12, 38), P(88, 38), P(80, 16), P(20, 16)], 4 * u)
    c.draw(cloth, tone(col, 0.2), width=w, gloss=0.3)
    for row in range(2):
        for k in range(5):
            x = 23 + k * 12 + (6 if row else 0)
            c.flat(Shape().rrect(*P(x, 20 + row * 8), *P(x + 5, 25 + row * 8), 1 * u), (255, 240, 236), 0.85)
    c.draw(Shape().capsule(P(16, 36), P(84, 36), 3.5 * u), ((246, 232, 200), (206, 182, 140)), width=1.4, gloss=0, rim=False)
    c.draw(Shape().ellipse(*P(50, 66), 17 * u, 13 * u), ((255, 252, 238), (240, 228, 200)), width=1.8, gloss=0.2, rim=False)
    icons.apple(c, *P(50, 66), 18 * u, w=1.5)


def canned_peaches(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().rrect(*P(22, 26), *P(78, 92), 6 * u).ellipse(*P(50, 92), 28 * u, 6 * u), STEEL, width=w, gloss=0.35)
    c.draw(Shape().rrect(*P(22, 40), *P(78, 80), 0), tone(col), width=w * 0.7, gloss=0.3, rim=False)
    c.draw(Shape().ellipse(*P(50, 26), 28 * u, 7 * u), ((240, 244, 250), (170, 178, 194)), width=w, gloss=0.3, rim=False)
    c.flat(art.ring(Shape().ellipse(*P(50, 26), 20 * u, 4.5 * u), 1.4 * u), (130, 138, 156))
    c.flat(art.ring(Shape().ellipse(*P(62, 26), 5 * u, 2.4 * u), 1.4 * u), (120, 128, 146))
    for x in (40, 60):
        c.draw(Shape().ellipse(*P(x, 60), 10 * u, 11 * u), ((255, 206, 120), (244, 140, 60)), width=1.6, gloss=0.4, rim=False)
        c.flat(Shape().ellipse(*P(x, 61), 3.5 * u, 4.5 * u), (170, 80, 40))
    c.draw(Shape().ellipse(*P(86, 86), 11 * u, 10 * u), ((255, 206, 120), (244, 140, 60)), width=w * 0.8, gloss=0.4)
    c.flat(Shape().ellipse(*P(86, 87), 4 * u, 4 * u), (170, 80, 40))


# -- snack ------------------------------------------------------------------------------

def potato_chips(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    bag = rounded_poly([P(24, 10), P(76, 10), P(84, 50), P(80, 92), P(20, 92), P(16, 50)], 6 * u)
    c.draw(bag, tone(col, 0.35), width=w, gloss=0.4)
    for y in (12, 86):
        c.flat(Shape().rrect(*P(24, y), *P(76, y + 5), 1 * u), art.darker(col, 0.2))
    c.draw(Shape().rrect(*P(24, 22), *P(76, 36), 5 * u), art.RED, width=1.6, gloss=0.3, rim=False)
    c.text(P(50, 29.5), "CHIPS", "Arial Bold", 11 * u, fill=art.WHITE, outline=art.INK, width=1.6)
    c.draw(Shape().ellipse(*P(50, 60), 22 * u, 17 * u), ((255, 255, 250), (244, 236, 214)), width=1.6, gloss=0, rim=False)
    for (x, y, a) in ((42, 58, -20), (56, 56, 15), (48, 66, 40), (60, 66, -10)):
        c.draw(Shape().poly(oval(*P(x, y), 9 * u, 6 * u, a)), ((255, 228, 130), (236, 180, 70)), width=1.4, gloss=0.3,
               rim=False)
    for (x, y, a) in ((12, 90, 10), (88, 92, -25)):
        c.draw(Shape().poly(oval(*P(x, y), 10 * u, 6 * u, a)), ((255, 228, 130), (236, 180, 70)), width=1.8, gloss=0.3,
               rim=False)


def pretzels(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().ellipse(*P(50, 84), 46 * u, 12 * u), tone(col), width=w, gloss=0.3)
    dough = ((226, 152, 80), (160, 88, 36))
    # The loop, and both ends twisted once across the middle down onto the bottom of it.
    knot = art.ring(Shape().ellipse(*P(50, 50), 38 * u, 32 * u), 11 * u)
    c.draw(knot, dough, width=w, gloss=0.35)
    arms = Shape().capsule(P(26, 76), P(58, 46), 11 * u).capsule(P(58, 46), P(50, 22), 11 * u)
    arms.capsule(P(74, 76), P(42, 46), 11 * u).capsule(P(42, 46), P(50, 22), 11 * u)
    c.draw(arms, dough, width=w, gloss=0.35, rim=False)
    for (x, y) in ((16, 46), (30, 26), (68, 26), (82, 48), (48, 40), (36, 62), (62, 62), (50, 80)):
        c.flat(Shape().rrect(*P(x, y), *P(x + 3, y + 2), 0.6 * u), (255, 255, 255))


def granola_bars(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    wrap = tone(col, 0.3)
    ends = Shape().poly([P(8, 26), P(18, 30), P(18, 54), P(8, 58), P(12, 42)]).poly(
        [P(92, 26), P(82, 30), P(82, 54), P(92, 58), P(88, 42)])
    c.draw(ends, wrap, width=w * 0.8, gloss=0.2, rim=False)
    c.draw(Shape().rrect(*P(16, 28), *P(84, 56), 5 * u), wrap, width=w, gloss=0.4)
    label(c, P, u, 30, 33, 70, 51, art.darker(col, 0.25))
    icons.grain(c, *P(50, 42), 16 * u, w=1.3)
    bar = Shape().rrect(*P(18, 64), *P(82, 88), 6 * u)
    c.draw(bar, ((236, 190, 120), (186, 126, 62)), width=w, gloss=0.3)
    for (x, y) in ((26, 70), (38, 78), (50, 70), (62, 80), (74, 70), (30, 83), (56, 84), (70, 78)):
        c.flat(Shape().poly(oval(*P(x, y), 3.6 * u, 2.2 * u, 30)), (250, 226, 170))
    c.flat(Shape().capsule(P(24, 66), P(44, 72), 2 * u).capsule(P(44, 72), P(66, 65), 2 * u).capsule(P(66, 65), P(78, 70), 2 * u),
           (110, 62, 30))


# -- textile ----------------------------------------------------------------------------

def cotton_shirts(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    back = rounded_poly([P(40, 6), P(72, 6), P(96, 22), P(88, 40), P(80, 36), P(80, 80), P(50, 80)], 4 * u)
    c.draw(back, tone(art.lighter(col, 0.35)), width=w, gloss=0.2)
    shirt = rounded_poly([P(30, 14), P(62, 14), P(86, 30), P(76, 48), P(68, 42), P(68, 94), P(24, 94), P(24, 42), P(16, 48),
                          P(6, 30)], 4 * u)
    c.draw(shirt, tone(col), width=w, gloss=0.35)
    c.draw(Shape().ellipse(*P(46, 15), 10 * u, 6 * u), art.darker(col, 0.3), width=1.6, gloss=0, rim=False)
    c.flat(art.ring(Shape().rrect(*P(50, 50), *P(62, 62), 2 * u), 1.4 * u), art.lighter(col, 0.45))
    for (a, b) in (((16, 44), (24, 38)), ((76, 44), (68, 38))):
        c.flat(Shape().capsule(P(*a), P(*b), 1.2 * u), art.lighter(col, 0.45))


def denim_jeans(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    denim = (art.mix(col, (70, 110, 220), 0.45), art.darker(art.mix(col, (40, 70, 170), 0.45), 0.15))
    legs = rounded_poly([P(24, 18), P(76, 18), P(84, 94), P(58, 94), P(50, 42), P(42, 94), P(16, 94)], 3 * u)
    c.draw(legs, denim, width=w, gloss=0.3)
    c.draw(Shape().rrect(*P(23, 8), *P(77, 20), 2 * u), denim, width=w, gloss=0.35)
    c.flat(Shape().capsule(P(50, 20), P(50, 40), 1.2 * u), DENIM_STITCH)
    for (a, b) in (((26, 26), (40, 34)), ((74, 26), (60, 34)), ((20, 88), (42, 88)), ((58, 88), (80, 88))):
        c.flat(Shape().capsule(P(*a), P(*b), 1.2 * u), DENIM_STITCH)
    c.draw(Shape().ellipse(*P(50, 14), 3 * u), art.GOLD, width=1.2, gloss=0.4, rim=False)
    for x in (30, 42, 58, 70):
        c.flat(Shape().rrect(*P(x - 1.5, 7), *P(x + 1.5, 21), 1 * u), art.darker(denim[1], 0.2))


def wool_sweaters(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    body = rounded_poly([P(34, 8), P(66, 8), P(88, 20), P(96, 82), P(84, 86), P(76, 40), P(76, 92), P(24, 92), P(24, 40),
                         P(16, 86), P(4, 82), P(12, 20)], 5 * u)
    c.draw(body, tone(col), width=w, gloss=0.3)
    c.draw(Shape().ellipse(*P(50, 10), 14 * u, 6 * u), art.darker(col, 0.2), width=1.8, gloss=0.2, rim=False)
    light = art.lighter(col, 0.5)
    for y in (40, 52):
        zig = Shape()
        for k in range(6):
            x = 28 + k * 8
            zig.capsule(P(x, y), P(x + 4, y - 5), 1.8 * u).capsule(P(x + 4, y - 5), P(x + 8, y), 1.8 * u)
        c.flat(zig, light)
    for x in (32, 44, 56, 68):
        c.flat(Shape().ellipse(*P(x, 66), 2.4 * u), light)
    c.flat(Shape().rrect(*P(24, 84), *P(76, 90), 1 * u), art.darker(col, 0.2))
    for (x0, x1) in ((5, 16), (84, 95)):
        c.flat(Shape().rrect(*P(x0, 78), *P(x1, 84), 1 * u), art.darker(col, 0.2))


# -- tea --------------------------------------------------------------------------------

def green_tea(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    carton(c, P, u, 12, 30, 66, 92, col, w)
    label(c, P, u, 18, 40, 60, 82, art.darker(col, 0.2))
    icons.leaf(c, *P(39, 56), 22 * u, w=1.5)
    c.text(P(39, 74), "TEA", "Arial Bold", 10 * u, fill=art.darker(col, 0.3), outline=None, width=0)
    c.flat(Shape().capsule(P(74, 40), P(84, 62), 0.8 * u), (250, 250, 250))
    c.draw(Shape().rrect(*P(70, 62), *P(94, 90), 3 * u), KRAFT, width=w * 0.8, gloss=0.2)
    c.draw(Shape().rrect(*P(78, 34), *P(90, 44), 1.5 * u), art.ICON_WHITE, width=1.4, gloss=0, rim=False)


def masala_chai(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().ellipse(*P(50, 86), 40 * u, 9 * u), tone(col), width=w, gloss=0.2)
    c.draw(art.ring(Shape().ellipse(*P(80, 56), 11 * u), 6 * u), tone(col), width=w * 0.8, gloss=0, rim=False)
    c.draw(rounded_poly([P(18, 38), P(82, 38), P(72, 82), P(28, 82)], 6 * u), tone(col), width=w, gloss=0.4)
    c.draw(Shape().ellipse(*P(50, 40), 31 * u, 6 * u), ((222, 170, 120), (188, 126, 76)), width=1.6, gloss=0.2, rim=False)
    c.flat(Shape().rrect(*P(22, 56), *P(78, 60), 1 * u), art.lighter(col, 0.45))
    steam(c, P, u, 46, 30)
    for (a, b) in (((4, 94), (26, 82)), ((8, 97), (30, 86))):
        c.draw(Shape().capsule(P(*a), P(*b), 5 * u), ((196, 120, 70), (140, 76, 38)), width=1.4, gloss=0.2, rim=False)
    c.draw(rounded_poly(art.star_points(*P(88, 92), 8 * u, 3.5 * u, 8), 0.8 * u), ((176, 100, 56), (120, 62, 30)), width=1.4,
           gloss=0.2, rim=False)


def iced_tea(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().capsule(P(48, 52), P(62, 2), 5 * u), tone(col), width=1.8, gloss=0.3, rim=False)
    glass = rounded_poly([P(26, 16), P(74, 16), P(68, 94), P(32, 94)], 4 * u)
    c.draw(glass, GLASS, width=w, gloss=0.2)
    c.draw(rounded_poly([P(29, 30), P(71, 30), P(66, 91), P(34, 91)], 3 * u), TEA, outline=None, width=0, gloss=0.3,
           rim=False, alpha=0.9)
    for (x, y) in ((40, 38), (58, 42), (48, 56), (40, 72), (58, 70)):
        ice_cube(c, P, u, x, y)
    c.draw(Shape().ellipse(*P(74, 20), 13 * u), ((255, 246, 140), (246, 206, 40)), width=w * 0.8, gloss=0.3)
    c.draw(Shape().ellipse(*P(74, 20), 9.5 * u), ((255, 252, 200), (252, 232, 120)), outline=None, width=0, gloss=0, rim=False)
    for k in range(6):
        a = k * math.pi / 3
        c.flat(Shape().capsule(P(74, 20), P(74 + 9 * math.cos(a), 20 + 9 * math.sin(a)), 1 * u), (246, 206, 40))
    c.draw(Shape().poly(oval(*P(24, 26), 10 * u, 5 * u, -30)), LEAF, width=1.6, gloss=0.3, rim=False)


# -- coffee -----------------------------------------------------------------------------

def espresso_beans(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    sack = Shape().ellipse(*P(50, 64), 38 * u, 30 * u).rrect(*P(22, 24), *P(78, 60), 12 * u)
    c.draw(sack, KRAFT, width=w, gloss=0.3)
    c.draw(Shape().ellipse(*P(50, 26), 26 * u, 8 * u), COFFEE, width=1.8, gloss=0.2, rim=False)
    for (x, y) in ((40, 24), (50, 22), (60, 25), (46, 28), (56, 29)):
        c.draw(Shape().poly(oval(*P(x, y), 4 * u, 3 * u, 20)), COFFEE, width=1.2, gloss=0.4, rim=False)
    c.draw(Shape().rrect(*P(24, 50), *P(76, 72), 3 * u), tone(col), width=1.8, gloss=0.3, rim=False)
    icons.bean(c, *P(50, 61), 16 * u, w=1.2)
    for (x, y) in ((14, 88), (86, 90), (74, 96)):
        icons.bean(c, *P(x, y), 13 * u, w=1.4)


def instant_coffee(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().rrect(*P(24, 30), *P(76, 94), 10 * u), GLASS, width=w, gloss=0.3)
    c.draw(Shape().rrect(*P(28, 40), *P(72, 90), 8 * u), COFFEE, outline=None, width=0, gloss=0.2, rim=False)
    c.draw(Shape().rrect(*P(22, 14), *P(78, 32), 5 * u), tone(col), width=w, gloss=0.45)
    for x in range(28, 76, 6):
        c.flat(Shape().rrect(*P(x, 17), *P(x + 2, 29), 1 * u), art.darker(col, 0.25))
    label(c, P, u, 27, 50, 73, 80, col)
    cup = rounded_poly([P(38, 58), P(60, 58), P(57, 74), P(41, 74)], 2 * u)
    c.draw(art.ring(Shape().ellipse(*P(61, 64), 4 * u), 2.4 * u), MILK, width=1.2, gloss=0, rim=False)
    c.draw(cup, MILK, width=1.4, gloss=0.2, rim=False)
    c.flat(Shape().ellipse(*P(49, 59), 10 * u, 2 * u), (110, 70, 40))


def cold_brew(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    bottle = Shape().rrect(*P(20, 34), *P(56, 94), 12 * u).rrect(*P(30, 16), *P(46, 36), 4 * u)
    c.draw(bottle, GLASS, width=w, gloss=0.3)
    c.draw(Shape().rrect(*P(23, 44), *P(53, 91), 10 * u), COFFEE, outline=None, width=0, gloss=0.3, rim=False)
    c.draw(Shape().rrect(*P(28, 6), *P(48, 18), 3 * u), tone(col), width=w * 0.8, gloss=0.4)
    label(c, P, u, 22, 56, 54, 78, col)
    c.text(P(38, 67.5), "COLD", "Arial Bold", 9 * u, fill=art.darker(col, 0.2), outline=None, width=0)
    for (x, y) in ((72, 78), (86, 86), (76, 92)):
        ice_cube(c, P, u, x, y, 8)
    icons.bean(c, *P(80, 60), 14 * u, w=1.4)


# -- rubber -----------------------------------------------------------------------------

def glove(c, P, u, dx, col, w, ang=0.0):
    """A rubber glove, fingers up, tilted by ang degrees about its cuff."""
    ox, oy = 50 + dx, 92
    a = math.radians(ang)

    def R(x, y):
        x, y = x - 50, y - 92
        return P(ox + x * math.cos(a) - y * math.sin(a), oy + x * math.sin(a) + y * math.cos(a))
    g = Shape().rrect(*R(36, 66), *R(64, 94), 6 * u)  # cuff (axis-aligned, small tilt is fine)
    hand = Shape().poly([R(30, 34), R(70, 34), R(68, 70), R(32, 70)])
    for (x0, top) in ((34, 14), (44, 8), (54, 10), (64, 18)):
        hand.capsule(R(x0, top), R(x0, 40), 9 * u)
    hand.capsule(R(30, 58), R(16, 40), 9 * u)
    c.draw(Shape().extend(hand).extend(g), col, width=w, gloss=0.45)
    c.flat(Shape().capsule(R(37, 74), R(63, 74), 2 * u), art.darker(col[1], 0.15))


def rubber_gloves(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    glove(c, P, u, 14, tone(art.lighter(col, 0.25)), w, ang=14)
    glove(c, P, u, -12, tone(art.mix(col, (70, 140, 230), 0.35), 0.35), w, ang=-10)


def garden_hoses(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    hose = tone(art.mix(col, (60, 170, 90), 0.35), 0.3)
    for (rx, ry) in ((40, 32), (29, 23), (18, 14)):
        c.draw(art.ring(Shape().ellipse(*P(46, 56), rx * u, ry * u), 8 * u), hose, width=w, gloss=0.35)
    c.draw(Shape().capsule(P(80, 66), P(90, 88), 8 * u), hose, width=w, gloss=0.3, rim=False)
    c.draw(rounded_poly([P(84, 86), P(96, 86), P(98, 98), P(82, 98)], 2 * u), art.GOLD, width=w * 0.8, gloss=0.45)


def car_tyres(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    dark = ((96, 102, 116), (40, 42, 50))
    c.draw(Shape().ellipse(*P(30, 86), 30 * u, 11 * u).rrect(*P(0, 74), *P(60, 86), 0), dark, width=w, gloss=0.2)
    c.draw(Shape().ellipse(*P(30, 74), 30 * u, 11 * u), dark, width=w, gloss=0.2, rim=False)
    c.draw(Shape().ellipse(*P(30, 74), 14 * u, 5 * u), (30, 30, 36), width=1.6, gloss=0, rim=False)
    icons.tyre(c, *P(60, 52), 84 * u, w=w)
    c.draw(Shape().ellipse(*P(60, 52), 8 * u), tone(col), width=1.6, gloss=0.4, rim=False)


# -- nut --------------------------------------------------------------------------------

ALMOND = ((214, 146, 90), (150, 86, 42))


def bowl(c, P, u, col, w, y=58):
    c.draw(rounded_poly([P(8, y), P(92, y), P(76, 94), P(24, 94)], 8 * u), tone(col), width=w, gloss=0.35)
    c.flat(Shape().rrect(*P(16, y + 12), *P(84, y + 16), 1 * u), art.lighter(col, 0.4))


def roasted_almonds(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    spots = [(22, 54, 20), (34, 48, -30), (48, 44, 10), (62, 48, 40), (76, 54, -15), (40, 56, 70), (56, 56, -60),
             (30, 60, 0), (70, 60, 30)]
    for (x, y, a) in spots:
        c.draw(rounded_poly(oval(*P(x, y), 10 * u, 6 * u, a, 16), 2 * u), ALMOND, width=1.6, gloss=0.35, rim=False)
    bowl(c, P, u, col, w, 60)
    c.draw(rounded_poly(oval(*P(88, 92), 9 * u, 5.5 * u, -20, 16), 2 * u), ALMOND, width=1.8, gloss=0.35, rim=False)


def peanut(c, P, u, x, y, k=1.0, w=1.6):
    pea = Shape().ellipse(*P(x, y - 6 * k), 7 * k * u, 8 * k * u).ellipse(*P(x, y + 6 * k), 7.5 * k * u, 8.5 * k * u)
    c.draw(pea, ((240, 204, 140), (200, 150, 80)), width=w, gloss=0.3, rim=False)
    for dy in (-8, -2, 4, 10):
        c.flat(Shape().ellipse(*P(x - 2, y + dy * k), 1.2 * u), (170, 120, 60))


def peanut_butter(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().rrect(*P(18, 34), *P(82, 94), 12 * u), GLASS, width=w, gloss=0.3)
    c.draw(Shape().rrect(*P(22, 40), *P(78, 90), 10 * u), ((226, 166, 96), (176, 106, 48)), outline=None, width=0, gloss=0.3,
           rim=False)
    c.draw(Shape().rrect(*P(16, 16), *P(84, 36), 6 * u), tone(col), width=w, gloss=0.45)
    label(c, P, u, 26, 50, 74, 82, col)
    peanut(c, P, u, 50, 66, 1.1)


def cashew(c, P, u, x, y, ang, k=1.0):
    s = Shape()
    for i in range(6):
        t = math.radians(ang + 200 + i * 28)
        s.ellipse(*P(x + 10 * k * math.cos(t), y + 10 * k * math.sin(t)), (5.2 - abs(i - 2.5) * 0.6) * k * u)
    c.draw(s, ((250, 224, 170), (214, 170, 100)), width=1.5, gloss=0.35, rim=False)


def cashew_mix(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    pouch = rounded_poly([P(20, 14), P(80, 14), P(84, 94), P(16, 94)], 6 * u)
    c.draw(pouch, tone(col), width=w, gloss=0.4)
    c.flat(Shape().rrect(*P(20, 14), *P(80, 20), 1 * u), art.darker(col, 0.2))
    c.draw(Shape().ellipse(*P(50, 58), 24 * u, 22 * u), ((255, 252, 240), (240, 230, 206)), width=1.6, gloss=0, rim=False)
    cashew(c, P, u, 44, 52, 0)
    cashew(c, P, u, 58, 62, 90)
    peanut(c, P, u, 42, 66, 0.6, w=1.2)
    c.draw(rounded_poly(oval(*P(58, 46), 6 * u, 3.6 * u, 30, 14), 1 * u), ALMOND, width=1.2, gloss=0.3, rim=False)
    cashew(c, P, u, 12, 86, 40, 0.9)
    cashew(c, P, u, 90, 88, 160, 0.9)


# -- dairy ------------------------------------------------------------------------------

def yoghurt(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    c.draw(rounded_poly([P(22, 32), P(78, 32), P(70, 92), P(30, 92)], 4 * u), MILK, width=w, gloss=0.35)
    c.draw(rounded_poly([P(24, 48), P(76, 48), P(73, 72), P(27, 72)], 1 * u), tone(col), width=1.4, gloss=0.3, rim=False)
    c.text(P(50, 60.5), "YOG", "Arial Bold", 11 * u, fill=art.WHITE, outline=art.darker(col, 0.3), width=1.4)
    c.draw(Shape().ellipse(*P(50, 32), 29 * u, 7 * u), ((255, 255, 255), (236, 240, 246)), width=w, gloss=0.2, rim=False)
    c.draw(Shape().poly([P(54, 26), P(84, 12), P(90, 22), P(64, 33)]), STEEL, width=1.6, gloss=0.5, rim=False)
    for (x, y) in ((38, 30), (46, 32), (42, 27)):
        c.draw(Shape().ellipse(*P(x, y), 4 * u), ((120, 120, 220), (60, 50, 150)), width=1.2, gloss=0.6, rim=False)
    c.draw(Shape().ellipse(*P(86, 88), 6 * u), ((120, 120, 220), (60, 50, 150)), width=1.6, gloss=0.6, rim=False)
    c.draw(Shape().ellipse(*P(92, 80), 5 * u), ((120, 120, 220), (60, 50, 150)), width=1.6, gloss=0.6, rim=False)


def butter(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().ellipse(*P(50, 78), 46 * u, 16 * u), tone(col), width=w, gloss=0.3)
    c.flat(art.ring(Shape().ellipse(*P(50, 77), 36 * u, 11 * u), 1.6 * u), art.lighter(col, 0.45))
    c.draw(Shape().poly([P(18, 50), P(34, 38), P(86, 38), P(70, 50)]), ((255, 250, 200), (255, 236, 150)), width=w, gloss=0,
           rim=False)
    c.draw(Shape().poly([P(70, 50), P(86, 38), P(86, 64), P(70, 78)]), (BUTTER[1], art.darker(BUTTER[1], 0.1)), width=w,
           gloss=0, rim=False)
    c.draw(Shape().rrect(*P(18, 50), *P(70, 78), 1 * u), BUTTER, width=w, gloss=0.3)
    # Paper wrapper over the left half.
    c.draw(Shape().poly([P(18, 50), P(44, 50), P(40, 78), P(18, 78)]), ((255, 255, 255), (226, 236, 248)), width=1.8, gloss=0.2,
           rim=False)
    c.flat(Shape().rrect(*P(22, 58), *P(38, 70), 1 * u), art.lighter(col, 0.1))
    c.draw(Shape().capsule(P(54, 34), P(68, 30), 6 * u), BUTTER, width=1.6, gloss=0.4, rim=False)


def cheddar_cheese(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().rrect(*P(4, 72), *P(96, 92), 6 * u), tone(col), width=w, gloss=0.3)
    # A wedge: the point at the left, the cut end with its rind at the right.
    c.draw(Shape().poly([P(8, 56), P(80, 22), P(94, 40)]), ((255, 236, 150), (255, 214, 96)), width=w, gloss=0, rim=False)
    c.draw(Shape().poly([P(80, 22), P(94, 40), P(94, 70), P(80, 50)]), ((250, 180, 60), (226, 130, 20)), width=w, gloss=0,
           rim=False)
    c.draw(Shape().poly([P(8, 56), P(94, 40), P(94, 70), P(8, 76)]), CHEESE, width=w, gloss=0.2, rim=False)
    for (x, y, r) in ((40, 62, 4), (64, 56, 5), (84, 54, 3), (22, 66, 3), (70, 36, 3)):
        c.flat(Shape().ellipse(*P(x, y), r * u, r * 0.8 * u), (214, 130, 20))


# -- detergent --------------------------------------------------------------------------

def bubble_cluster(c, P, u, spots):
    for (x, y, r) in spots:
        c.draw(Shape().ellipse(*P(x, y), r * u), ((240, 252, 255), (170, 220, 245)), width=1.5, gloss=0.6, alpha=0.95)


def dish_soap(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    body = Shape().ellipse(*P(42, 80), 24 * u, 16 * u).rrect(*P(24, 30), *P(60, 82), 10 * u)
    c.draw(Shape().rrect(*P(34, 10), *P(50, 30), 3 * u).poly([P(38, 10), P(46, 2), P(48, 10)]), art.ICON_WHITE, width=w * 0.8,
           gloss=0.3)
    c.draw(body, tone(col, 0.35), width=w, gloss=0.45)
    label(c, P, u, 28, 50, 56, 76, col)
    c.draw(Shape().ellipse(*P(42, 63), 7 * u), ((240, 252, 255), (170, 220, 245)), width=1.2, gloss=0.6, rim=False)
    bubble_cluster(c, P, u, ((76, 40, 10), (86, 62, 8), (72, 78, 12), (88, 90, 6), (12, 40, 6)))


def laundry_powder(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    c.draw(art.ring(Shape().rrect(*P(30, 6), *P(58, 26), 6 * u), 5 * u), art.ICON_WHITE, width=w * 0.8, gloss=0.2, rim=False)
    carton(c, P, u, 12, 22, 62, 86, col, w, dy=8)
    label(c, P, u, 18, 34, 56, 74, art.darker(col, 0.2))
    bubble_cluster(c, P, u, ((30, 50, 7), (42, 58, 9), (34, 64, 5)))
    c.draw(Shape().ellipse(*P(82, 86), 16 * u, 8 * u).rrect(*P(66, 78), *P(98, 86), 0), art.ICON_WHITE, width=w * 0.8, gloss=0.2)
    c.draw(Shape().ellipse(*P(82, 78), 16 * u, 6 * u).ellipse(*P(82, 74), 10 * u, 6 * u), ((255, 255, 255), (220, 232, 246)),
           width=1.6, gloss=0.2, rim=False)


def fabric_softener(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    soft = tone(art.lighter(col, 0.35), 0.3)
    jug = Shape().rrect(*P(18, 28), *P(74, 94), 14 * u).poly([P(20, 34), P(36, 18), P(60, 18), P(72, 34)])
    c.draw(art.ring(Shape().rrect(*P(54, 20), *P(86, 60), 12 * u), 8 * u), soft, width=w, gloss=0.3)
    c.draw(jug, soft, width=w, gloss=0.45)
    c.draw(Shape().rrect(*P(30, 6), *P(50, 20), 3 * u), tone(col), width=w * 0.8, gloss=0.4)
    c.draw(Shape().ellipse(*P(46, 64), 20 * u, 18 * u), ((255, 255, 255), (236, 244, 250)), width=1.6, gloss=0.2, rim=False)
    cloud = Shape().ellipse(*P(40, 66), 8 * u).ellipse(*P(50, 62), 9 * u).ellipse(*P(56, 68), 6 * u).rrect(*P(34, 66), *P(60, 72), 3 * u)
    c.draw(cloud, ((200, 240, 255), (150, 210, 240)), width=1.2, gloss=0.3, rim=False)
    art.draw_sparkle(c, *P(88, 78), 8 * u, color=(255, 255, 255))


# -- artifacts --------------------------------------------------------------------------

def clay_vases(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    icons.vase(c, *P(36, 52), 86 * u, w=w)
    v = Shape().ellipse(*P(76, 76), 16 * u, 16 * u).rrect(*P(70, 50), *P(82, 64), 2 * u).rrect(*P(66, 46), *P(86, 52), 2 * u)
    c.draw(v, tone(col, 0.35), width=w, gloss=0.45)
    c.flat(Shape().capsule(P(62, 76), P(90, 76), 2.4 * u), art.lighter(col, 0.6))
    c.flat(Shape().capsule(P(64, 84), P(88, 84), 1.6 * u), art.lighter(col, 0.6))


def wooden_masks(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().poly([P(30, 24), P(22, 2), P(42, 16)]).poly([P(70, 24), P(78, 2), P(58, 16)]), tone(col), width=w,
           gloss=0.3, rim=False)
    c.draw(Shape().ellipse(*P(50, 52), 28 * u, 42 * u), WOODEN, width=w, gloss=0.35)
    band = tone(col, 0.2)
    c.draw(Shape().rrect(*P(26, 26), *P(74, 32), 2 * u), band, width=1.2, gloss=0, rim=False)
    for x in (38, 62):
        c.flat(Shape().poly(oval(*P(x, 46), 8 * u, 4 * u, 10 if x < 50 else -10)), (60, 34, 20))
        c.flat(Shape().capsule(P(x - 4, 58), P(x + 4, 58), 2.4 * u), band[1])
    c.draw(Shape().capsule(P(50, 48), P(50, 66), 6 * u), WOODEN, width=1.6, gloss=0.2, rim=False)
    c.flat(Shape().rrect(*P(40, 74), *P(60, 82), 3 * u), (60, 34, 20))
    for x in (44, 50, 56):
        c.flat(Shape().rrect(*P(x - 1.5, 74), *P(x + 1.5, 78), 0.5 * u), (250, 244, 230))


def bronze_statues(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().rrect(*P(20, 74), *P(80, 96), 3 * u), tone(col), width=w, gloss=0.3)
    c.draw(Shape().rrect(*P(26, 68), *P(74, 76), 2 * u), tone(col, 0.45), width=w, gloss=0.3, rim=False)
    c.draw(Shape().ellipse(*P(50, 68), 26 * u, 14 * u).rrect(*P(24, 60), *P(76, 68), 8 * u), BRONZE, width=w, gloss=0.35)
    c.draw(Shape().rrect(*P(43, 42), *P(57, 60), 4 * u), BRONZE, width=w, gloss=0.2, rim=False)
    c.draw(Shape().ellipse(*P(50, 30), 16 * u, 19 * u), BRONZE, width=w, gloss=0.45)
    c.draw(Shape().ellipse(*P(50, 16), 16 * u, 8 * u).ellipse(*P(37, 24), 5 * u, 9 * u), ((210, 150, 84), (140, 84, 40)), width=1.8,
           gloss=0.3, rim=False)
    c.flat(Shape().ellipse(*P(56, 30), 1.8 * u), (110, 64, 30))
    c.flat(Shape().rrect(*P(38, 82), *P(62, 88), 1 * u), art.GOLD[0])


# -- jewellery --------------------------------------------------------------------------

GEM_PINK = ((255, 190, 240), (225, 60, 170))
GEM_WHITE = ((255, 255, 255), (160, 220, 250))


def jewel_box(c, P, u, col, w):
    c.draw(Shape().rrect(*P(14, 14), *P(86, 54), 8 * u), tone(col), width=w, gloss=0.3)
    c.draw(Shape().rrect(*P(20, 20), *P(80, 50), 5 * u), tone(art.darker(col, 0.35), 0.1), width=1.4, gloss=0, rim=False)
    c.draw(Shape().rrect(*P(8, 56), *P(92, 94), 8 * u), tone(col), width=w, gloss=0.35)
    c.draw(Shape().rrect(*P(16, 56), *P(84, 70), 4 * u), tone(art.darker(col, 0.35), 0.1), width=1.4, gloss=0, rim=False)


def cut_gem(c, P, u, x, y, r, fill, w):
    g = rounded_poly([P(x - r, y - r * 0.3), P(x - r * 0.5, y - r), P(x + r * 0.5, y - r), P(x + r, y - r * 0.3), P(x, y + r * 1.1)],
                     0.8 * u)
    c.draw(g, fill, width=w, gloss=0.5)
    c.flat(Shape().capsule(P(x - r * 0.9, y - r * 0.3), P(x + r * 0.9, y - r * 0.3), 0.8 * u), (255, 255, 255))


def silver_rings(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    jewel_box(c, P, u, col, w)
    c.draw(art.ring(Shape().ellipse(*P(50, 60), 16 * u, 14 * u), 5 * u), STEEL, width=w, gloss=0.5)
    cut_gem(c, P, u, 50, 40, 9, GEM_PINK, w * 0.8)
    c.draw(art.ring(Shape().ellipse(*P(82, 84), 9 * u, 8 * u), 3.4 * u), STEEL, width=w * 0.8, gloss=0.5)
    art.draw_sparkle(c, *P(64, 30), 9 * u)


def pearl_necklaces(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().ellipse(*P(50, 56), 42 * u, 38 * u), tone(col), width=w, gloss=0.3)
    c.draw(Shape().ellipse(*P(50, 56), 32 * u, 28 * u), tone(art.darker(col, 0.3), 0.1), width=1.4, gloss=0, rim=False)
    n = 15
    for k in range(n):
        t = math.radians(200 - k * (220 / (n - 1)))
        x, y = 50 + 24 * math.cos(t), 50 - 24 * math.sin(t)
        c.draw(Shape().ellipse(*P(x, y), 4.6 * u), PEARL, width=1.4, gloss=0.6, rim=False)
    cut_gem(c, P, u, 50, 80, 7, GEM_PINK, w * 0.8)
    art.draw_sparkle(c, *P(80, 26), 9 * u)


def diamond_earrings(c, cx, cy, s, col, w=2.6):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().ellipse(*P(50, 80), 46 * u, 16 * u), tone(col), width=w, gloss=0.35)
    for x in (30, 70):
        c.draw(art.ring(Shape().ellipse(*P(x, 22), 7 * u, 9 * u), 2.4 * u), art.GOLD, width=1.4, gloss=0.4, rim=False)
        c.draw(Shape().ellipse(*P(x, 38), 4 * u), GEM_PINK, width=1.4, gloss=0.5, rim=False)
        c.flat(Shape().capsule(P(x, 30), P(x, 42), 1.2 * u), art.GOLD[1])
        cut_gem(c, P, u, x, 58, 12, GEM_WHITE, w * 0.9)
    art.draw_sparkle(c, *P(84, 44), 10 * u)
    art.draw_sparkle(c, *P(16, 52), 7 * u)


PRODUCTS = {
    "apple_juice": apple_juice, "fruit_jam": fruit_jam, "canned_peaches": canned_peaches,
    "potato_chips": potato_chips, "pretzels": pretzels, "granola_bars": granola_bars,
    "cotton_shirts": cotton_shirts, "denim_jeans": denim_jeans, "wool_sweaters": wool_sweaters,
    "green_tea": green_tea, "masala_chai": masala_chai, "iced_tea": iced_tea,
    "espresso_beans": espresso_beans, "instant_coffee": instant_coffee, "cold_brew": cold_brew,
    "rubber_gloves": rubber_gloves, "garden_hoses": garden_hoses, "car_tyres": car_tyres,
    "roasted_almonds": roasted_almonds, "peanut_butter": peanut_butter, "cashew_mix": cashew_mix,
    "yoghurt": yoghurt, "butter": butter, "cheddar_cheese": cheddar_cheese,
    "dish_soap": dish_soap, "laundry_powder": laundry_powder, "fabric_softener": fabric_softener,
    "clay_vases": clay_vases, "wooden_masks": wooden_masks, "bronze_statues": bronze_statues,
    "silver_rings": silver_rings, "pearl_necklaces": pearl_necklaces, "diamond_earrings": diamond_earrings,
}


def packet(c, cx, cy, s, col, w=2.6, icon=None):
    """A product nobody drew yet: a carton in the line's colour with the line's sign on it."""
    u, P = icons._u(cx, cy, s)
    carton(c, P, u, 18, 26, 70, 92, col, w)
    label(c, P, u, 24, 38, 64, 80, art.darker(col, 0.2))
    if icon:
        icon(c, *P(44, 59), 30 * u, w=1.8)


# -- research items ---------------------------------------------------------------------

def citric_acid(c, cx, cy, s, w=2.2):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().ellipse(*P(40, 44), 34 * u), ((255, 246, 130), (240, 200, 30)), width=w, gloss=0.3)
    c.draw(Shape().ellipse(*P(40, 44), 27 * u), ((255, 252, 206), (252, 232, 120)), outline=None, width=0, gloss=0, rim=False)
    for k in range(8):
        a = k * math.pi / 4
        c.flat(Shape().capsule(P(40, 44), P(40 + 26 * math.cos(a), 44 + 26 * math.sin(a)), 2.2 * u), (240, 200, 30))
    for (x, y) in ((74, 72), (86, 84), (66, 88)):
        c.draw(rounded_poly([P(x, y - 9), P(x + 8, y), P(x, y + 9), P(x - 8, y)], 1 * u), GEM_WHITE, width=1.4, gloss=0.5,
               rim=False)


def spice_blend(c, cx, cy, s, w=2.2):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().ellipse(*P(50, 84), 44 * u, 12 * u).poly([P(8, 84), P(50, 40), P(92, 84)]),
           ((250, 150, 70), (206, 70, 30)), width=w, gloss=0.3)
    chili = Shape().capsule(P(30, 30), P(70, 20), 14 * u).poly([P(64, 14), P(92, 36), P(70, 28)])
    c.draw(chili, art.RED, width=w, gloss=0.5)
    c.draw(Shape().capsule(P(22, 34), P(14, 20), 5 * u), LEAF, width=w * 0.8, gloss=0.2, rim=False)


def dropper_bottle(c, P, u, liquid, w):
    c.draw(Shape().rrect(*P(26, 40), *P(74, 94), 12 * u), GLASS, width=w, gloss=0.3)
    c.draw(Shape().rrect(*P(30, 54), *P(70, 90), 9 * u), liquid, outline=None, width=0, gloss=0.3, rim=False)
    c.draw(Shape().rrect(*P(36, 24), *P(64, 42), 3 * u), ((90, 96, 112), (40, 44, 56)), width=w, gloss=0.3)
    c.draw(Shape().ellipse(*P(50, 14), 10 * u, 12 * u), ((90, 96, 112), (40, 44, 56)), width=w, gloss=0.4)


def fabric_dye(c, cx, cy, s, w=2.2):
    u, P = icons._u(cx, cy, s)
    dropper_bottle(c, P, u, ((200, 140, 255), (120, 60, 210)), w)
    c.draw(Shape().ellipse(*P(84, 82), 10 * u).poly([P(75, 78), P(84, 58), P(93, 78)]), ((200, 140, 255), (120, 60, 210)),
           width=w * 0.8, gloss=0.5)


def herbal_extract(c, cx, cy, s, w=2.2):
    u, P = icons._u(cx, cy, s)
    dropper_bottle(c, P, u, ((170, 240, 120), (60, 170, 60)), w)
    icons.leaf(c, *P(82, 74), 34 * u, w=w * 0.8)


def roast_catalyst(c, cx, cy, s, w=2.2):
    u, P = icons._u(cx, cy, s)
    icons.flask(c, *P(44, 54), 84 * u, ((250, 170, 80), (210, 90, 30)), w=w)
    flame = Shape().ellipse(*P(80, 82), 12 * u, 12 * u).poly([P(68, 80), P(82, 50), P(92, 80)])
    c.draw(flame, ((255, 230, 90), (250, 110, 30)), width=w * 0.8, gloss=0.3)


def latex_binder(c, cx, cy, s, w=2.2):
    u, P = icons._u(cx, cy, s)
    c.draw(art.ring(Shape().ellipse(*P(50, 30), 30 * u, 18 * u), 4 * u), STEEL, width=w * 0.8, gloss=0.2, rim=False)
    c.draw(rounded_poly([P(18, 36), P(82, 36), P(76, 92), P(24, 92)], 5 * u), ((150, 170, 200), (80, 96, 120)), width=w, gloss=0.4)
    c.draw(Shape().ellipse(*P(50, 36), 32 * u, 8 * u), MILK, width=w, gloss=0.2, rim=False)
    c.flat(Shape().capsule(P(64, 38), P(66, 60), 4 * u), (250, 250, 252))
    c.flat(Shape().rrect(*P(30, 58), *P(70, 76), 3 * u), (250, 250, 252))


def nut_oil(c, cx, cy, s, w=2.2):
    u, P = icons._u(cx, cy, s)
    body = Shape().rrect(*P(24, 40), *P(64, 94), 10 * u).rrect(*P(38, 14), *P(50, 42), 3 * u)
    c.draw(body, ((255, 220, 120), (226, 150, 30)), width=w, gloss=0.5)
    c.draw(Shape().rrect(*P(36, 4), *P(52, 16), 2 * u), art.RED, width=w * 0.8, gloss=0.3)
    icons.acorn(c, *P(76, 72), 40 * u, w=w * 0.8)


def roasting_salt(c, cx, cy, s, w=2.2):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().rrect(*P(24, 36), *P(72, 94), 12 * u), GLASS, width=w, gloss=0.3)
    c.draw(Shape().rrect(*P(28, 54), *P(68, 90), 9 * u), MILK, outline=None, width=0, gloss=0, rim=False)
    c.draw(Shape().ellipse(*P(48, 28), 24 * u, 14 * u).rrect(*P(24, 26), *P(72, 38), 3 * u), STEEL, width=w, gloss=0.45)
    for (x, y) in ((40, 22), (48, 18), (56, 22)):
        c.flat(Shape().ellipse(*P(x, y), 2 * u), art.INK)
    for (x, y) in ((80, 50), (86, 64), (78, 74), (90, 82)):
        c.draw(Shape().rrect(*P(x - 3, y - 3), *P(x + 3, y + 3), 1 * u), MILK, width=1.0, gloss=0, rim=False)


def culture_starter(c, cx, cy, s, w=2.2):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().ellipse(*P(50, 62), 44 * u, 26 * u), GLASS, width=w, gloss=0.3)
    c.draw(Shape().ellipse(*P(50, 60), 36 * u, 19 * u), ((255, 250, 230), (238, 226, 190)), outline=None, width=0, gloss=0,
           rim=False)
    for (x, y, r, col) in ((36, 56, 6, (120, 200, 255)), (58, 52, 5, (255, 170, 200)), (62, 66, 7, (150, 230, 120)),
                           (42, 68, 4, (255, 200, 90))):
        c.draw(Shape().ellipse(*P(x, y), r * u, r * 0.7 * u), col, width=1.0, gloss=0.4, rim=False)
    c.draw(Shape().ellipse(*P(50, 62), 44 * u, 26 * u), GLASS, width=w, gloss=0.0, rim=False, alpha=0.25)


def rennet(c, cx, cy, s, w=2.2):
    u, P = icons._u(cx, cy, s)
    dropper_bottle(c, P, u, ((255, 236, 190), (230, 190, 120)), w)
    c.draw(Shape().poly([P(62, 92), P(96, 92), P(96, 70)]), CHEESE, width=w * 0.8, gloss=0.3)
    c.flat(Shape().ellipse(*P(88, 86), 2.4 * u), (214, 130, 20))


def surfactant(c, cx, cy, s, w=2.2):
    u, P = icons._u(cx, cy, s)
    for (x, y, r) in ((38, 58, 28), (70, 38, 18), (72, 76, 14), (20, 24, 10)):
        c.draw(Shape().ellipse(*P(x, y), r * u), ((200, 250, 244), (80, 200, 190)), width=w, gloss=0.6)
        art.draw_sparkle(c, *P(x - r * 0.35, y - r * 0.4), r * 0.3 * u, glow=False)


def enzyme_blend(c, cx, cy, s, w=2.2):
    u, P = icons._u(cx, cy, s)
    for (a, b, c1, c2) in (((20, 70), (56, 34), art.ICON_WHITE, ((120, 232, 214), (30, 168, 150))),
                           ((50, 84), (86, 50), art.ICON_WHITE, ((255, 180, 120), (230, 100, 50)))):
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        c.draw(Shape().capsule(P(*a), P(*mid), 24 * u), c2, width=w, gloss=0.5, rim=False)
        c.draw(Shape().capsule(P(*mid), P(*b), 24 * u), c1, width=w, gloss=0.5, rim=False)


def ceramic_glaze(c, cx, cy, s, w=2.2):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().rrect(*P(18, 30), *P(82, 92), 8 * u), STEEL, width=w, gloss=0.4)
    c.draw(Shape().ellipse(*P(50, 30), 32 * u, 10 * u), ((120, 160, 255), (50, 80, 200)), width=w, gloss=0.5, rim=False)
    drip = Shape().capsule(P(30, 32), P(30, 54), 8 * u).capsule(P(52, 34), P(52, 46), 7 * u).capsule(P(70, 32), P(70, 62), 7 * u)
    c.draw(drip, ((120, 160, 255), (50, 80, 200)), width=w * 0.8, gloss=0.5, rim=False)
    c.draw(Shape().capsule(P(74, 24), P(94, 2), 7 * u), art.WOOD, width=w * 0.8, gloss=0.3, rim=False)


def gold_leaf(c, cx, cy, s, w=2.2):
    u, P = icons._u(cx, cy, s)
    for k, (dx, dy) in enumerate(((-10, 12), (-2, 4), (6, -4))):
        sheet = rounded_poly([P(20 + dx, 30 + dy), P(76 + dx, 26 + dy), P(80 + dx, 80 + dy), P(24 + dx, 84 + dy)], 3 * u)
        c.draw(sheet, art.GOLD, width=w, gloss=0.5)
    art.draw_sparkle(c, *P(72, 26), 16 * u)


def polishing_paste(c, cx, cy, s, w=2.2):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().ellipse(*P(46, 74), 40 * u, 16 * u).rrect(*P(6, 56), *P(86, 74), 0), STEEL, width=w, gloss=0.3)
    c.draw(Shape().ellipse(*P(46, 56), 40 * u, 16 * u), ((255, 220, 236), (240, 160, 200)), width=w, gloss=0.3, rim=False)
    c.draw(Shape().ellipse(*P(46, 54), 22 * u, 7 * u), ((255, 244, 250), (250, 210, 230)), outline=None, width=0, gloss=0,
           rim=False)
    cloth = rounded_poly([P(56, 10), P(92, 18), P(86, 44), P(62, 36)], 4 * u)
    c.draw(cloth, ((200, 230, 255), (120, 170, 230)), width=w * 0.8, gloss=0.3)
    art.draw_sparkle(c, *P(20, 24), 12 * u)


def gem_dust(c, cx, cy, s, w=2.2):
    u, P = icons._u(cx, cy, s)
    c.draw(Shape().ellipse(*P(50, 80), 44 * u, 14 * u).poly([P(8, 80), P(50, 44), P(92, 80)]), GEM_PINK, width=w, gloss=0.5)
    for (x, y, r) in ((40, 62, 6), (60, 66, 5), (50, 52, 4), (30, 74, 4), (72, 76, 5)):
        c.flat(Shape().poly(art.star_points(*P(x, y), r * u, r * 0.3 * u, 4, 0)), (255, 255, 255))
    art.draw_sparkle(c, *P(76, 26), 14 * u)
    art.draw_sparkle(c, *P(26, 34), 9 * u)


ITEMS = {
    "citric_acid": citric_acid, "spice_blend": spice_blend, "fabric_dye": fabric_dye, "herbal_extract": herbal_extract,
    "roast_catalyst": roast_catalyst, "latex_binder": latex_binder, "nut_oil": nut_oil, "roasting_salt": roasting_salt,
    "culture_starter": culture_starter, "rennet": rennet, "surfactant": surfactant, "enzyme_blend": enzyme_blend,
    "ceramic_glaze": ceramic_glaze, "gold_leaf": gold_leaf, "polishing_paste": polishing_paste, "gem_dust": gem_dust,
}


def item_flask(c, cx, cy, s, colour, w=2.2):
    """An item nobody drew yet: a flask of its own colour."""
    icons.flask(c, cx, cy, s, tone(colour), w=w)
