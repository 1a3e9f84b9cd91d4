"""Product and sign icons shared by the buildings, the shop and the HUD.

Each function paints one icon into a box of size s centred at (cx, cy) on an
art.Canvas, in the common style (ink outline, gloss).
"""

import math

import art
from art import Shape, rounded_poly

RED_APPLE = ((255, 110, 90), (205, 40, 40))
LEAF = ((150, 230, 100), (60, 160, 50))
BROWN = ((190, 130, 80), (120, 72, 40))
DARK_BROWN = ((140, 90, 55), (85, 50, 25))
TAN = ((245, 210, 140), (210, 160, 80))
GLASS = ((220, 245, 255), (150, 205, 240))
MILK = ((255, 255, 255), (220, 232, 245))
GOLD = art.GOLD
STEEL = ((220, 226, 235), (140, 150, 168))


def _u(cx, cy, s):
    u = s / 100.0
    return u, (lambda x, y: (cx + (x - 50) * u, cy + (y - 50) * u))


def apple(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    body = Shape().ellipse(*P(38, 58), 28 * u, 30 * u).ellipse(*P(62, 58), 28 * u, 30 * u)
    c.draw(Shape().capsule(P(50, 30), P(54, 12), 6 * u), DARK_BROWN, width=w * 0.8, gloss=0, rim=False)
    c.draw(body, RED_APPLE, width=w, gloss=0.5)
    c.draw(rounded_poly([P(54, 24), P(80, 10), P(70, 30)], 3 * u), LEAF, width=w * 0.8, gloss=0.3, rim=False)


def cookie(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    c.draw(Shape().ellipse(*P(50, 52), 40 * u), TAN, width=w, gloss=0.4)
    for (x, y) in ((36, 40), (60, 36), (52, 58), (34, 64), (68, 62), (48, 76)):
        c.flat(Shape().ellipse(*P(x, y), 5.5 * u), (110, 62, 30))


def spool(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    c.draw(Shape().rrect(*P(18, 12), *P(82, 24), 4 * u), BROWN, width=w, gloss=0.3)
    c.draw(Shape().rrect(*P(26, 22), *P(74, 80), 4 * u), ((200, 150, 255), (130, 80, 210)), width=w, gloss=0.4)
    for y in range(30, 78, 8):
        c.flat(Shape().capsule(P(28, y), P(72, y + 4), 2 * u), (110, 60, 180))
    c.draw(Shape().rrect(*P(18, 78), *P(82, 90), 4 * u), BROWN, width=w, gloss=0.3)


def teacup(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    c.draw(Shape().ellipse(*P(50, 84), 38 * u, 9 * u), ((255, 255, 255), (200, 210, 225)), width=w, gloss=0)
    handle = art.ring(Shape().ellipse(*P(78, 52), 12 * u, 12 * u), 7 * u)
    c.draw(handle, MILK, width=w * 0.8, gloss=0, rim=False)
    cup = rounded_poly([P(16, 32), P(84, 32), P(72, 78), P(28, 78)], 6 * u)
    c.draw(cup, MILK, width=w, gloss=0.4)
    c.flat(Shape().ellipse(*P(50, 35), 30 * u, 5 * u), (120, 170, 70))
    c.draw(rounded_poly([P(40, 16), P(62, 4), P(58, 22)], 3 * u), LEAF, width=w * 0.7, gloss=0.2, rim=False)


def bean(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    c.draw(Shape().ellipse(*P(50, 50), 30 * u, 40 * u), DARK_BROWN, width=w, gloss=0.45)
    c.flat(Shape().capsule(P(48, 16), P(52, 50), 5 * u).capsule(P(52, 50), P(48, 84), 5 * u), (60, 32, 14))


def tyre(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    c.draw(art.ring(Shape().ellipse(*P(50, 50), 32 * u), 24 * u), ((95, 100, 112), (40, 42, 50)), width=w, gloss=0.3)
    c.draw(Shape().ellipse(*P(50, 50), 16 * u), STEEL, width=w * 0.8, gloss=0.5)
    for k in range(8):
        a = k * math.pi / 4
        c.flat(Shape().capsule(P(50 + 38 * math.cos(a), 50 + 38 * math.sin(a)),
                               P(50 + 29 * math.cos(a), 50 + 29 * math.sin(a)), 4 * u), (30, 30, 36))


def acorn(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    c.draw(Shape().ellipse(*P(50, 62), 26 * u, 30 * u), ((240, 180, 100), (200, 120, 50)), width=w, gloss=0.45)
    c.draw(Shape().ellipse(*P(50, 38), 32 * u, 16 * u), DARK_BROWN, width=w, gloss=0.2)
    c.draw(Shape().capsule(P(50, 26), P(56, 10), 6 * u), DARK_BROWN, width=w * 0.8, gloss=0, rim=False)


def milk_bottle(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    b = Shape().rrect(*P(28, 40), *P(72, 92), 10 * u).poly([P(28, 44), P(40, 24), P(60, 24), P(72, 44)])
    c.draw(b, MILK, width=w, gloss=0.45)
    c.draw(Shape().rrect(*P(38, 10), *P(62, 26), 4 * u), ((120, 190, 255), (40, 120, 220)), width=w * 0.8, gloss=0.4)
    c.flat(Shape().rrect(*P(34, 56), *P(66, 74), 4 * u), (90, 170, 240))


def bubbles(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    bottle = Shape().rrect(*P(22, 36), *P(62, 92), 10 * u).rrect(*P(34, 20), *P(50, 40), 3 * u)
    c.draw(bottle, ((120, 230, 220), (30, 160, 160)), width=w, gloss=0.45)
    c.flat(Shape().rrect(*P(28, 54), *P(56, 74), 4 * u), (255, 255, 255))
    for (x, y, r) in ((74, 30, 13), (84, 58, 9), (66, 10, 8)):
        c.draw(Shape().ellipse(*P(x, y), r * u), ((240, 252, 255), (170, 220, 245)), width=w * 0.7, gloss=0.6)


def vase(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    v = Shape().ellipse(*P(50, 62), 30 * u, 28 * u).rrect(*P(38, 14), *P(62, 40), 4 * u).rrect(*P(30, 10), *P(70, 18), 3 * u)
    c.draw(v, ((245, 150, 95), (200, 95, 50)), width=w, gloss=0.45)
    c.flat(Shape().capsule(P(26, 62), P(74, 62), 5 * u), (120, 50, 25))
    c.flat(Shape().rrect(*P(40, 88), *P(60, 92), 2 * u), (120, 50, 25))


def gem(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    g = rounded_poly([P(22, 36), P(36, 16), P(64, 16), P(78, 36), P(50, 88)], 2 * u)
    c.draw(g, ((255, 190, 240), (225, 60, 170)), width=w, gloss=0.5)
    c.flat(Shape().capsule(P(24, 36), P(76, 36), 2.4 * u), (255, 235, 250))
    c.flat(Shape().capsule(P(40, 36), P(50, 84), 2 * u).capsule(P(60, 36), P(50, 84), 2 * u), (200, 50, 150))
    art.draw_sparkle(c, *P(70, 18), 12 * u)


def flask(c, cx, cy, s, liquid, w=2.5):
    u, P = _u(cx, cy, s)
    body = rounded_poly([P(40, 12), P(60, 12), P(60, 40), P(84, 86), P(16, 86), P(40, 40)], 5 * u)
    c.draw(body, GLASS, width=w, gloss=0.3)
    c.draw(rounded_poly([P(30, 58), P(70, 58), P(82, 84), P(18, 84)], 4 * u), liquid, outline=None, width=0, gloss=0.3, rim=False)
    c.draw(Shape().rrect(*P(34, 6), *P(66, 14), 3 * u), STEEL, width=w * 0.8, gloss=0.3)
    for (x, y, r) in ((44, 70, 4), (58, 66, 3), (52, 50, 3)):
        c.flat(Shape().ellipse(*P(x, y), r * u), (255, 255, 255))


def mortarboard(c, cx, cy, s, tassel, w=2.5):
    u, P = _u(cx, cy, s)
    c.draw(Shape().rrect(*P(30, 46), *P(70, 74), 6 * u), ((80, 86, 110), (40, 42, 60)), width=w, gloss=0.3)
    c.draw(Shape().poly([P(50, 20), P(94, 38), P(50, 56), P(6, 38)]), ((90, 96, 125), (45, 48, 68)), width=w, gloss=0.4)
    c.draw(Shape().capsule(P(50, 38), P(84, 46), 3 * u).capsule(P(84, 46), P(84, 70), 3 * u), tassel,
           width=w * 0.6, gloss=0, rim=False)
    c.draw(Shape().ellipse(*P(84, 74), 6 * u, 8 * u), tassel, width=w * 0.6, gloss=0.3, rim=False)


# -- production materials ----------------------------------------------------

def grain(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    c.draw(Shape().capsule(P(50, 90), P(50, 30), 5 * u), ((200, 170, 90), (150, 120, 50)), width=w * 0.8, gloss=0, rim=False)
    for k in range(4):
        y = 24 + k * 14
        c.draw(Shape().ellipse(*P(40, y + 6), 9 * u, 6 * u), ((255, 225, 120), (225, 170, 50)), width=w * 0.7, gloss=0.3)
        c.draw(Shape().ellipse(*P(60, y + 6), 9 * u, 6 * u), ((255, 225, 120), (225, 170, 50)), width=w * 0.7, gloss=0.3)
    c.draw(Shape().ellipse(*P(50, 18), 7 * u, 9 * u), ((255, 225, 120), (225, 170, 50)), width=w * 0.7, gloss=0.3)


def cotton(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    c.draw(Shape().rrect(*P(44, 60), *P(56, 92), 3 * u), BROWN, width=w * 0.8, gloss=0, rim=False)
    puff = Shape()
    for (x, y, r) in ((34, 44, 18), (66, 44, 18), (50, 30, 20), (50, 56, 18)):
        puff.ellipse(*P(x, y), r * u)
    c.draw(puff, MILK, width=w, gloss=0.4)


def leaf(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    c.draw(Shape().ellipse(*P(50, 50), 26 * u, 40 * u), LEAF, width=w, gloss=0.4)
    c.flat(Shape().capsule(P(50, 16), P(50, 86), 3 * u), (50, 130, 40))
    for y in (34, 50, 66):
        c.flat(Shape().capsule(P(50, y + 6), P(34, y - 4), 2 * u).capsule(P(50, y + 6), P(66, y - 4), 2 * u), (50, 130, 40))


def droplet(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    d = Shape().ellipse(*P(50, 62), 28 * u).poly([P(28, 50), P(50, 8), P(72, 50)])
    c.draw(d, MILK, width=w, gloss=0.5)


def sack(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    b = Shape().ellipse(*P(50, 62), 36 * u, 30 * u).rrect(*P(30, 20), *P(70, 50), 10 * u)
    c.draw(b, ((245, 235, 210), (205, 190, 155)), width=w, gloss=0.35)
    c.flat(Shape().capsule(P(34, 24), P(66, 24), 5 * u), (150, 120, 80))
    c.text(P(50, 64), "Na", "Arial Bold", 24 * u, fill=(90, 140, 200), outline=None, width=0)


def bricks(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    col = ((240, 130, 90), (190, 80, 50))
    for (x0, y0) in ((10, 60), (50, 60), (30, 32)):
        c.draw(Shape().rrect(*P(x0, y0), *P(x0 + 40, y0 + 26), 3 * u), col, width=w, gloss=0.35)


def nugget(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    n = rounded_poly([P(14, 60), P(30, 30), P(60, 22), P(86, 46), P(78, 78), P(36, 84)], 10 * u)
    c.draw(n, GOLD, width=w, gloss=0.5)
    art.draw_sparkle(c, *P(66, 34), 14 * u)


def worker(c, cx, cy, s, w=2.5, shirt=None):
    """Head and shoulders of a worker in a yellow helmet."""
    u, P = _u(cx, cy, s)
    c.draw(Shape().ellipse(*P(50, 98), 40 * u, 30 * u), shirt or ((110, 180, 255), (40, 110, 210)), width=w, gloss=0.3)
    c.draw(Shape().ellipse(*P(50, 50), 22 * u, 24 * u), ((255, 220, 185), (235, 175, 135)), width=w, gloss=0.3)
    c.draw(Shape().ellipse(*P(50, 36), 27 * u, 17 * u).rrect(*P(18, 36), *P(82, 44), 4 * u), art.ORANGE, width=w, gloss=0.45)
    c.flat(Shape().ellipse(*P(42, 54), 3 * u), art.INK)
    c.flat(Shape().ellipse(*P(58, 54), 3 * u), art.INK)
    c.flat(Shape().capsule(P(43, 64), P(57, 64), 2.5 * u), (190, 90, 70))


def house(c, cx, cy, s, w=2.5):
    u, P = _u(cx, cy, s)
    c.draw(Shape().rrect(*P(20, 46), *P(80, 90), 4 * u), ((255, 245, 220), (235, 210, 170)), width=w, gloss=0.3)
    c.draw(rounded_poly([P(8, 50), P(50, 12), P(92, 50)], 4 * u), art.RED, width=w, gloss=0.4)
    c.draw(Shape().rrect(*P(42, 62), *P(58, 90), 2 * u), BROWN, width=w * 0.8, gloss=0.2, rim=False)


def bricks_trowel(c, cx, cy, s, w=2.5):
    """Construction material: a brick stack with a trowel."""
    u, P = _u(cx, cy, s)
    col = ((255, 150, 100), (205, 85, 50))
    for (x0, y0) in ((8, 62), (46, 62), (27, 36)):
        c.draw(Shape().rrect(*P(x0, y0), *P(x0 + 38, y0 + 24), 3 * u), col, width=w, gloss=0.35)
    c.draw(Shape().capsule(P(60, 30), P(84, 8), 8 * u), WOOD_HANDLE, width=w * 0.8, gloss=0.3)
    c.draw(rounded_poly([P(48, 44), P(72, 20), P(86, 40)], 3 * u), STEEL, width=w * 0.8, gloss=0.5)


WOOD_HANDLE = art.WOOD
