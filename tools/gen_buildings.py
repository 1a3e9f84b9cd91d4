"""Every building picture of the shop, by kind, with its mirrored twin.

  game_assets/factory/<type>_<level>.png   levels 1..5
  game_assets/rnd/<type>.png, training/<type>.png, res/<type>.png, rc/<type>.png
  shop/rc/<type>.png                       recreation structures drawn larger for the shop boxes

The types and footprints come from the content tables, so a new shop row
gets a picture without touching this script: a known line or house keeps its
own design, an unknown one gets the kind's standard design in a colour of its
own. Run with --list to print the files it writes.
"""

import argparse
import csv
import math
import multiprocessing
import os


import art
from art import Canvas, Shape
import icons
import iso
from iso import IsoPicture, shade, TW, TH

IMAGES = os.path.join("art_assets", "1280x720_v3", "Resources", "images")
KIND_TABLES = [
    ("factory", "ShopFactories.tsv", "_factory"),
    ("rnd", "ShopResearchCenters.tsv", "_rnd"),
    ("training", "ShopTrainingCenters.tsv", "_training"),
    ("res", "ShopHouses.tsv", "_res"),
    ("rc", "ShopRecreationalStructures.tsv", "_rc"),
]
LEVELS = 5

# The production lines: wall colour and the product on the sign.
LINES = {
    "fruit": ((232, 84, 62), icons.apple),
    "snack": ((242, 178, 46), icons.cookie),
    "textile": ((150, 104, 214), icons.spool),
    "tea": ((76, 176, 88), icons.teacup),
    "coffee": ((150, 100, 66), icons.bean),
    "rubber": ((92, 108, 128), icons.tyre),
    "nut": ((240, 146, 44), icons.acorn),
    "dairy": ((96, 176, 232), icons.milk_bottle),
    "detergent": ((44, 182, 174), icons.bubbles),
    "artifacts": ((66, 98, 186), icons.vase),
    "jewellery": ((222, 84, 164), icons.gem),
}

CONCRETE = ((214, 210, 200), (188, 184, 176))
PAVING = ((226, 214, 190), (200, 186, 160))
GRASS = ((132, 206, 92), (96, 172, 66))
ROOF_GREY = (104, 114, 134)
WHITE_WALL = (238, 240, 246)


def base_of(type_name, suffix):
    return type_name[: -len(suffix)] if type_name.endswith(suffix) else type_name


def line_colour(base):
    if base in LINES:
        return LINES[base][0]
    r = iso.seeded(base)
    return art.mix((r.randint(60, 230), r.randint(60, 230), r.randint(60, 230)), (128, 128, 128), 0.15)


def line_icon(base):
    return LINES[base][1] if base in LINES else (lambda c, x, y, s, w=2.5: art.crate(c, x, y, s * 0.8, width=w))


# -- shared pieces -------------------------------------------------------------

def sign_board(icon, colour, w=78, h=56, text=None):
    """Front-facing board with the product on it."""
    c = Canvas(w, h)
    c.draw(Shape().rrect(3, 3, w - 3, h - 6, 10), ((255, 252, 240), (236, 226, 200)), width=2.6, gloss=0.3,
           shadow=(2.5, 1.0, 0.35))
    c.flat(art.ring(Shape().rrect(7, 7, w - 7, h - 10, 7), 3), colour)
    icon(c, w / 2, (h - 3) / 2, min(w, h) * 0.62, w=2.0)
    return c.result()


def level_plate(level, gold=False):
    c = Canvas(34, 30)
    fill = art.GOLD if gold else ((90, 140, 230), (40, 80, 180))
    c.draw(Shape().rrect(2, 2, 32, 26, 6), fill, width=2.2, gloss=0.5, shadow=(2, 0.8, 0.35))
    c.text((17, 14), str(level), "Arial Bold", 19, fill=art.WHITE, width=2.2)
    return c.result()


def plot(pic, p1, q1, fill=CONCRETE, inset=0.06, kerb=(150, 146, 140)):
    """The paved plot under a building, with a soft kerb edge."""
    pic.ground(inset, p1 - inset, inset, q1 - inset, (shade(kerb, 0.1), kerb), z=0, width=1.4)
    pic.ground(inset + 0.1, p1 - inset - 0.1, inset + 0.1, q1 - inset - 0.1, fill, z=2.5, width=1.0)


def shadow_for(pic, p0, p1, q0, q1, h):
    k = min(0.5, h / 120.0)
    pts = [pic.P(p0, q0), pic.P(p1, q0), pic.P(p1 + 0.2, q1 + 0.2 + k), pic.P(p0, q1 + k)]
    pic.soft_shadow(pts, blur=5, strength=0.28, offset=(6, -2))


def chimney(pic, p, q, z0, z1, r=0.3):
    pic.cylinder(p, q, r, z0, z1, (212, 72, 56), stripes=((250, 250, 250), [(0.62, 0.72), (0.84, 0.92)]),
                 hollow=True, cap=(190, 60, 50))


def crates(pic, p, q, n):
    for k in range(n):
        pp, qq = p + (k % 2) * 0.32, q + (k // 2) * 0.32
        pic.box(pp, pp + 0.28, qq, qq + 0.28, 3, 3 + 14, art.WOOD[0], width=1.4)


def tree(pic, p, q, r=16, col=(96, 190, 70), trunk=(140, 90, 55), h=24):
    x, y = pic.P(p, q, 0)
    pic.poly([(x + 4 + r * 0.8 * math.cos(t / 8.0), y + r * 0.35 * math.sin(t / 8.0)) for t in range(51)],
             (30, 50, 30), outline=None, alpha=90)
    pic.poly([(x - 3, y), (x + 3, y), (x + 3, y - h), (x - 3, y - h)], (shade(trunk, 0.1), trunk), width=1.4)
    pic.blob(x - r * 0.45, y - h - r * 0.2, r * 0.7, col, 1.6, gloss=False)
    pic.blob(x + r * 0.45, y - h - r * 0.1, r * 0.7, shade(col, -0.08), 1.6, gloss=False)
    pic.blob(x, y - h - r * 0.7, r * 0.8, shade(col, 0.05), 1.6)


def bush(pic, p, q, r=7, col=(90, 180, 70)):
    x, y = pic.P(p, q, 0)
    pic.blob(x, y - r * 0.8, r, col, 1.4)


def flag(pic, p, q, z, colour, h=40):
    x, y = pic.P(p, q, z)
    pic.line([(x, y), (x, y - h)], (90, 90, 100), 2.2)
    pic.poly([(x, y - h), (x + 22, y - h + 5), (x, y - h + 12)], (shade(colour, 0.2), colour), width=1.6)


# -- factories -------------------------------------------------------------------

FACTORY_HEIGHT = [330, 346, 364, 392, 420]


def factory(type_name, level):
    base = base_of(type_name, "_factory")
    colour = line_colour(base)
    L = max(1, min(level, LEVELS))
    pic = IsoPicture(4, 4, FACTORY_HEIGHT[L - 1])
    plot(pic, 4, 4)
    hall_h = 58 + 8 * L
    hp0, hp1, hq0, hq1 = 0.5, 3.25, 0.45, 2.55
    shadow_for(pic, hp0, hp1, hq0, hq1, hall_h)

    # Behind the hall: chimneys, and from level 4 a tank.
    spots = [(3.62, 1.0), (3.62, 1.75), (3.55, 2.6), (3.0, 3.45)]
    count = [1, 2, 2, 3, 4][L - 1]
    ch = hall_h + 70 + 12 * L
    for (p, q) in sorted(spots[:count], key=lambda s: -(s[0] + s[1])):
        chimney(pic, p, q, 0, ch)
    if L >= 4:
        pic.cylinder(2.35, 3.35, 0.55, 2, 70 + 10 * (L - 4), (200, 206, 216), stripes=(colour, [(0.55, 0.7)]))
        pic.dome(2.35, 3.35, 0.55, 70 + 10 * (L - 4), (200, 206, 216), hscale=0.35)

    # The hall with its saw-tooth roof.
    pic.box(hp0, hp1, hq0, hq1, 2, hall_h, colour)
    floors = 1 if L < 3 else 2
    pic.windows(hp0, hp1, hq0, hq1, 2, floors, (hall_h - 6) / floors, 4, 3,
                skip={("R", 0, 1)} | ({("R", 0, 0), ("R", 0, 2)} if floors == 1 else set()))
    # Loading door on the right face.
    pic.poly(pic.face_right(hq0, hq1, hp0, 2, 0, 0.3, 0.7, 0, min(40, hall_h * 0.62)), ((180, 186, 196), (130, 136, 150)),
             width=1.6)
    for k in range(1, 6):
        t = k * min(40, hall_h * 0.62) / 6
        pic.line([pic.face_right(hq0, hq1, hp0, 2, 0, 0.31, 0.69, t, t)[0],
                  pic.face_right(hq0, hq1, hp0, 2, 0, 0.31, 0.69, t, t)[1]], (100, 106, 120), 1.0)
    teeth = 3
    dp = (hp1 - hp0) / teeth
    for k in range(teeth - 1, -1, -1):
        pa = hp0 + k * dp
        pic.gable(pa, pa + dp, hq0, hq1, hall_h, 20, ROOF_GREY, colour, along="q", width=1.8)
        # Skylight strip on the visible slope.
        pm = pa + dp / 2
        pts = [pic.P(pa + dp * 0.18, hq0 + 0.12, hall_h + 20 * 0.36), pic.P(pa + dp * 0.18, hq1 - 0.12, hall_h + 20 * 0.36),
               pic.P(pm - dp * 0.08, hq1 - 0.12, hall_h + 20 * 0.84), pic.P(pm - dp * 0.08, hq0 + 0.12, hall_h + 20 * 0.84)]
        pic.poly(pts, ((200, 235, 255), (120, 180, 230)), width=1.0)

    # Office block beside the hall, taller with every level.
    if L >= 2:
        of = L - 1
        fh = 26
        op0, op1, oq0, oq1 = 0.45, 1.75, 2.75, 3.7
        pic.box(op0, op1, oq0, oq1, 2, 2 + of * fh + 6, shade(colour, 0.45), top=((190, 196, 206), (170, 176, 188)))
        pic.windows(op0, op1, oq0, oq1, 2, of, fh, 3, 2, glass=(130, 200, 250))
        if L >= 5:
            flag(pic, 1.2, 3.3, 2 + of * fh + 6, colour, h=36)
    else:
        crates(pic, 0.6, 2.95, 3)
        bush(pic, 1.6, 3.5)
    if 2 <= L <= 4:
        crates(pic, 0.25, 2.75, min(L, 2))

    # Sign on the roof and the level plate by the door.
    sx, sy = pic.P(1.25, 1.5, hall_h + 30)
    bx, by = pic.P(1.25, 1.5, hall_h + 8)
    pic.line([(sx - 18, sy), (bx - 18, by)], (80, 80, 92), 2.4)
    pic.line([(sx + 18, sy), (bx + 18, by)], (80, 80, 92), 2.4)
    pic.overlay(sign_board(line_icon(base), colour, 84, 60), (sx, sy - 16))
    plate = pic.face_left(hp0, hp1, hq0, 2, 0, 0.08, 0.18, hall_h * 0.35, hall_h * 0.35)
    px, py = (plate[0][0] + plate[1][0]) / 2, (plate[0][1] + plate[1][1]) / 2
    pic.overlay(level_plate(L, gold=L == 5), (px, py - 10))
    return pic


# -- research centres -----------------------------------------------------------------

def research_centre(type_name):
    base = base_of(type_name, "_rnd")
    colour = line_colour(base)
    pic = IsoPicture(4, 4, 330)
    plot(pic, 4, 4, PAVING)
    shadow_for(pic, 0.5, 3.4, 0.5, 2.6, 80)
    # Antenna mast at the back.
    x, y = pic.P(3.6, 3.4, 0)
    pic.line([(x, y), (x, y - 150)], (120, 126, 140), 3)
    pic.line([(x - 10, y - 120), (x + 10, y - 120)], (120, 126, 140), 2)
    pic.ellipse(x, y - 152, 4, 4, art.RED[1], iso.INK, 1.2)
    h = 74
    pic.box(0.5, 3.4, 0.5, 2.6, 2, h, WHITE_WALL)
    # A band in the line's colour and a strip of tall windows.
    pic.poly(pic.face_left(0.5, 3.4, 0.5, 2, 0, 0, 1, h - 16, h - 6), (shade(colour, 0.1), colour), width=1.4)
    pic.poly(pic.face_right(0.5, 2.6, 0.5, 2, 0, 0, 1, h - 16, h - 6), (shade(colour, -0.15), shade(colour, -0.3)), width=1.4)
    pic.windows(0.5, 3.4, 0.5, 2.6, 2, 1, h - 18, 5, 3, glass=(140, 210, 250), hfrac=0.72, wfrac=0.6,
                skip={("R", 0, 1)})
    pic.door_right(0.5, 2.6, 0.5, 2, 0.38, 0.62, 34, (120, 180, 230))
    # The dome.
    pic.cylinder(2.35, 1.75, 0.95, h, h + 22, colour, stripes=((255, 255, 255), [(0.35, 0.5)]))
    dx, dy, rx, hh = pic.dome(2.35, 1.75, 0.95, h + 22, (196, 226, 248), hscale=0.9)
    pic.poly([(dx - 5, dy - hh * 0.98), (dx + 5, dy - hh * 0.98), (dx + 6, dy - 2), (dx - 6, dy - 2)], (60, 70, 90),
             width=1.4)
    # Side lab wing with a dish.
    pic.box(0.45, 1.75, 2.8, 3.7, 2, 46, shade(WHITE_WALL, -0.05))
    pic.windows(0.45, 1.75, 2.8, 3.7, 2, 1, 40, 3, 2, glass=(140, 210, 250))
    sx, sy = pic.P(1.1, 3.25, 46)
    pic.line([(sx, sy), (sx + 4, sy - 16)], (110, 116, 130), 2.4)
    pic.ellipse(sx + 6, sy - 22, 14, 8, ((245, 248, 252), (200, 206, 216)), iso.INK, 1.6)
    pic.overlay(sign_board(lambda c, x, y, s, w=2.5: icons.flask(c, x, y, s, (art.lighter(colour, 0.3), colour), w),
                           colour, 62, 56), pic.P(3.05, 0.5, h + 26))
    bush(pic, 0.25, 3.3)
    bush(pic, 3.4, 0.25)
    return pic


# -- training centres -------------------------------------------------------------------

def training_centre(type_name):
    base = base_of(type_name, "_training")
    colour = line_colour(base)
    pic = IsoPicture(4, 4, 320)
    plot(pic, 4, 4, PAVING)
    wall = (246, 226, 178)
    shadow_for(pic, 0.7, 3.5, 0.5, 3.3, 60)
    tree(pic, 3.6, 3.5, r=18, h=26)
    h = 56
    pic.box(0.7, 3.5, 0.5, 3.3, 2, h, wall)
    pic.windows(0.7, 3.5, 0.5, 3.3, 2, 1, h - 6, 5, 5, glass=(150, 215, 255), hfrac=0.6, skip={("R", 0, 2)})
    pic.gable(0.7, 3.5, 0.5, 3.3, h, 46, shade(colour, -0.1), wall, along="q")
    pic.door_right(0.5, 3.3, 0.7, 2, 0.42, 0.58, 32, (160, 90, 50))
    # Bell tower over the entrance.
    tp0, tp1, tq0, tq1 = 0.35, 1.05, 1.55, 2.25
    pic.box(tp0, tp1, tq0, tq1, 2, 96, shade(wall, -0.05))
    pic.poly(pic.face_left(tp0, tp1, tq0, 2, 0, 0.2, 0.8, 66, 88), (70, 60, 60), width=1.4)
    bx, by = pic.P((tp0 + tp1) / 2, tq0, 70)
    pic.ellipse(bx, by, 6, 7, art.GOLD, iso.INK, 1.4)
    pic.hip(tp0, tp1, tq0, tq1, 96, 34, colour)
    pic.door_right(tq0, tq1, tp0, 2, 0.25, 0.75, 36, (160, 90, 50))
    flag(pic, 3.3, 0.6, h, colour, 34)
    # Clock face and the graduation-cap sign.
    cx, cy = pic.P(tp0, (tq0 + tq1) / 2, 50)
    clock = Canvas(26, 26)
    clock.draw(Shape().ellipse(13, 13, 10.5), ((255, 255, 255), (220, 225, 235)), width=2, gloss=0.3)
    clock.flat(Shape().capsule((13, 13), (13, 6.5), 1.6).capsule((13, 13), (17.5, 14), 1.6), art.INK)
    pic.overlay(clock.result(), (cx, cy))
    pic.overlay(sign_board(lambda c, x, y, s, w=2.5: icons.mortarboard(c, x, y, s, (art.lighter(colour, 0.3), colour), w),
                           colour, 62, 52), pic.P(1.9, 0.5, h + 30))
    # A little schoolyard fence and bushes.
    for k in range(5):
        a = pic.P(0.25 + k * 0.05, 3.0 + k * 0.18, 2)
        pic.line([a, (a[0], a[1] - 12)], (255, 255, 255), 2.6)
    bush(pic, 0.3, 0.4)
    bush(pic, 3.7, 0.4, 8)
    return pic


# -- houses ------------------------------------------------------------------------------

def simple_house(pic, p0, p1, q0, q1, h, wall, roof, rh=34, along="q", floors=1, door="R", chimney_at=None):
    shadow_for(pic, p0, p1, q0, q1, h)
    pic.box(p0, p1, q0, q1, 2, h, wall)
    fh = (h - 4) / floors
    nl = max(1, int(round((p1 - p0) * 1.6)))
    nr = max(1, int(round((q1 - q0) * 1.6)))
    skip = {("R", 0, nr // 2)} if door == "R" else {("L", 0, nl // 2)}
    pic.windows(p0, p1, q0, q1, 2, floors, fh, nl, nr, glass=(150, 215, 255), skip=skip)
    if door == "R":
        s = (nr // 2 + 0.3) / nr
        pic.door_right(q0, q1, p0, 2, s, s + 0.4 / nr, min(26, fh * 0.85), (170, 100, 60))
    else:
        s = (nl // 2 + 0.3) / nl
        pic.door_left(p0, p1, q0, 2, s, s + 0.4 / nl, min(26, fh * 0.85), (170, 100, 60))
    if chimney_at:
        pc, qc = chimney_at
        pic.box(pc, pc + 0.2, qc, qc + 0.2, h, h + rh * 0.9, (190, 110, 90), width=1.5)
    if along == "hip":
        pic.hip(p0 - 0.05, p1 + 0.05, q0 - 0.05, q1 + 0.05, h, rh, roof)
    else:
        pic.gable(p0 - 0.04, p1 + 0.04, q0 - 0.06, q1 + 0.06, h, rh, roof, wall, along=along)


def tower_block(pic, p0, p1, q0, q1, floors, fh, wall, glass, top=None, nl=4, nr=4):
    shadow_for(pic, p0, p1, q0, q1, floors * fh)
    h = 2 + floors * fh
    pic.box(p0, p1, q0, q1, 2, h, wall, top=top)
    pic.windows(p0, p1, q0, q1, 2, floors, fh, nl, nr, glass=glass, skip={("R", 0, nr // 2)})
    s = (nr // 2 + 0.2) / nr
    pic.door_right(q0, q1, p0, 2, s, s + 0.6 / nr, min(24, fh * 0.9), (120, 160, 200))
    return h


def house_picture(type_name, rows, cols):
    base = base_of(type_name, "_res")
    r = iso.seeded(type_name)
    if base == "cottage":
        pic = IsoPicture(2, 2, 130)
        plot(pic, 2, 2, GRASS, kerb=(110, 160, 80))
        tree(pic, 1.75, 1.7, r=13, h=18)
        simple_house(pic, 0.3, 1.6, 0.35, 1.5, 40, (250, 244, 230), (220, 80, 60), rh=34, along="p",
                     chimney_at=(1.0, 0.5))
        bush(pic, 0.2, 1.75, 6, (230, 120, 160))
    elif base == "bungalow":
        pic = IsoPicture(2, 2, 112)
        plot(pic, 2, 2, GRASS, kerb=(110, 160, 80))
        simple_house(pic, 0.3, 1.7, 0.25, 1.7, 34, (252, 226, 150), (70, 150, 210), rh=26, along="hip")
        bush(pic, 0.15, 0.2, 6)
    elif base == "townhouse":
        pic = IsoPicture(rows, cols, 220)
        plot(pic, rows, cols, PAVING)
        walls = [(236, 140, 120), (250, 214, 140), (150, 196, 236)]
        n = 3
        span = (cols - 0.5) / n
        for k in range(n - 1, -1, -1):
            q0 = 0.25 + k * span
            simple_house(pic, 0.35, rows - 0.3, q0, q0 + span - 0.05, 64, walls[k % 3], (110, 90, 120), rh=30,
                         along="p", floors=2)
    elif base == "ranch":
        pic = IsoPicture(rows, cols, 150)
        plot(pic, rows, cols, GRASS, kerb=(110, 160, 80))
        tree(pic, rows - 0.3, cols - 0.35, r=15, h=22)
        simple_house(pic, 0.4, rows - 0.3, 0.3, cols - 1.1, 36, (214, 160, 110), (150, 70, 50), rh=30, along="q")
        for k in range(6):
            a = pic.P(0.15, cols - 1.0 + k * 0.15, 2)
            pic.line([a, (a[0], a[1] - 12)], (250, 250, 245), 2.6)
        bush(pic, 0.2, 0.2, 6, (240, 200, 80))
    elif base == "apartment":
        pic = IsoPicture(4, 4, 330)
        plot(pic, 4, 4, PAVING)
        tower_block(pic, 0.6, 3.4, 0.6, 3.4, 5, 28, (236, 190, 150), (150, 210, 250), top=((200, 196, 190), (180, 176, 170)))
        pic.box(1.6, 2.4, 1.6, 2.4, 142, 158, (200, 196, 190), width=1.5)
        tree(pic, 0.3, 3.7, r=14, h=20)
        tree(pic, 3.7, 0.3, r=14, h=20)
    elif base == "villa":
        pic = IsoPicture(4, 4, 250)
        plot(pic, 4, 4, GRASS, kerb=(110, 160, 80))
        tree(pic, 3.7, 3.6, r=16, h=24)
        # A small pool in the garden.
        pic.ground(0.35, 1.35, 2.5, 3.6, (212, 236, 246), z=3, width=1.5)
        pic.ground(0.45, 1.25, 2.6, 3.5, ((120, 210, 250), (60, 160, 230)), z=3.5, width=1.0)
        simple_house(pic, 1.6, 3.5, 0.5, 3.2, 64, (252, 250, 244), (226, 110, 70), rh=34, along="hip", floors=2)
        tree(pic, 0.3, 0.3, r=12, h=18, col=(80, 170, 80))
    elif base == "tower":
        pic = IsoPicture(4, 4, 430)
        plot(pic, 4, 4, PAVING)
        h = tower_block(pic, 0.9, 3.1, 0.9, 3.1, 10, 22, (200, 210, 226), (120, 200, 250),
                        top=((190, 196, 206), (170, 176, 188)), nl=3, nr=3)
        pic.box(1.5, 2.5, 1.5, 2.5, h, h + 14, (170, 176, 188), width=1.5)
        tree(pic, 0.4, 3.5, r=14, h=20)
        tree(pic, 3.5, 0.4, r=14, h=20)
        bush(pic, 0.4, 0.5)
    elif base == "mansion":
        pic = IsoPicture(4, 4, 300)
        plot(pic, 4, 4, GRASS, kerb=(110, 160, 80))
        tree(pic, 3.7, 3.6, r=16, h=26)
        simple_house(pic, 2.2, 3.6, 0.5, 3.4, 70, (248, 240, 226), (80, 110, 170), rh=36, along="q", floors=2,
                     chimney_at=(3.0, 1.0))
        simple_house(pic, 0.5, 2.1, 0.5, 1.6, 64, (248, 240, 226), (80, 110, 170), rh=34, along="p", floors=2,
                     door="L")
        bush(pic, 0.3, 2.2, 8)
        bush(pic, 0.3, 3.2, 8)
    elif base == "skyscraper":
        pic = IsoPicture(4, 4, 560)
        plot(pic, 4, 4, PAVING)
        h = tower_block(pic, 1.0, 3.0, 1.0, 3.0, 16, 20, (120, 170, 220), (170, 225, 255),
                        top=((150, 190, 230), (120, 160, 210)), nl=3, nr=3)
        pic.box(1.5, 2.5, 1.5, 2.5, h, h + 20, (150, 190, 230), width=1.6)
        x, y = pic.P(2.0, 2.0, h + 20)
        pic.line([(x, y), (x, y - 40)], (120, 126, 140), 2.6)
        pic.ellipse(x, y - 41, 3.5, 3.5, art.RED[1], iso.INK, 1.0)
        tree(pic, 0.4, 3.5, r=14, h=20)
        tree(pic, 3.5, 0.4, r=14, h=20)
    else:
        # An unknown house: a gabled house sized to its footprint in its own colours.
        wall = art.mix((r.randint(150, 255), r.randint(150, 255), r.randint(150, 255)), (255, 255, 255), 0.3)
        roof = (r.randint(60, 200), r.randint(50, 120), r.randint(50, 160))
        pic = IsoPicture(rows, cols, 90 + 40 * max(rows, cols))
        plot(pic, rows, cols, GRASS, kerb=(110, 160, 80))
        floors = 1 if max(rows, cols) <= 2 else 2
        simple_house(pic, 0.3, rows - 0.3, 0.3, cols - 0.3, 32 * floors + 4, wall, roof, rh=30, along="q", floors=floors)
    return pic


# -- recreation structures -------------------------------------------------------------

TREE_STYLE = {
    "oak_tree": "oak", "pine_tree": "pine", "birch_tree": "birch", "palm_tree": "palm",
    "cypress_tree": "cypress", "acacia_tree": "acacia",
}


def map_tree(pic, kind, p, q, scale=1.0):
    x, y = pic.P(p, q, 0)
    s = scale
    pic.poly([(x + 5 * s + 22 * s * math.cos(a / 8.0), y - 2 * s + 9 * s * math.sin(a / 8.0)) for a in range(51)],
             (30, 50, 30), outline=None, alpha=90)
    trunk = (150, 96, 58)
    if kind == "pine":
        pic.poly([(x - 4 * s, y), (x + 4 * s, y), (x + 4 * s, y - 20 * s), (x - 4 * s, y - 20 * s)], trunk, width=1.5)
        for k, (wd, top, bot) in enumerate(((30, 70, 16), (24, 92, 44), (17, 112, 70))):
            pic.poly([(x - wd * s, y - bot * s), (x + wd * s, y - bot * s), (x, y - top * s - 10 * s)],
                     ((70, 170, 90), (30, 120, 70)), width=1.8)
    elif kind == "cypress":
        pic.poly([(x - 3 * s, y), (x + 3 * s, y), (x + 3 * s, y - 14 * s), (x - 3 * s, y - 14 * s)], trunk, width=1.5)
        pic.ellipse(x, y - 58 * s, 15 * s, 48 * s, ((80, 150, 80), (40, 100, 60)), iso.INK, 1.8)
        pic.ellipse(x - 5 * s, y - 78 * s, 4 * s, 12 * s, (130, 190, 120), None, 0)
    elif kind == "palm":
        pts = [(x - 4 * s, y), (x + 4 * s, y), (x + 14 * s, y - 70 * s), (x + 6 * s, y - 72 * s)]
        pic.poly(pts, ((200, 150, 90), (160, 110, 60)), width=1.6)
        tx, ty = x + 10 * s, y - 72 * s
        for ang in (200, 240, 290, 330, 20, 160):
            a = math.radians(ang)
            ex, ey = tx + 34 * s * math.cos(a), ty + 14 * s * math.sin(a) + 12 * s
            mx, my = (tx + ex) / 2, (ty + ey) / 2 - 10 * s
            pic.poly([(tx, ty), (mx, my - 5 * s), (ex, ey), (mx, my + 4 * s)], ((120, 210, 90), (50, 150, 60)), width=1.5)
        pic.ellipse(tx, ty + 2 * s, 5 * s, 4 * s, (130, 90, 50), iso.INK, 1.2)
    elif kind == "acacia":
        pic.poly([(x - 4 * s, y), (x + 4 * s, y), (x + 2 * s, y - 40 * s), (x - 2 * s, y - 40 * s)], trunk, width=1.5)
        pic.line([(x, y - 30 * s), (x - 16 * s, y - 52 * s)], iso.INK, 5 * s)
        pic.line([(x, y - 30 * s), (x - 16 * s, y - 52 * s)], trunk, 3 * s)
        pic.line([(x, y - 34 * s), (x + 18 * s, y - 54 * s)], iso.INK, 5 * s)
        pic.line([(x, y - 34 * s), (x + 18 * s, y - 54 * s)], trunk, 3 * s)
        pic.ellipse(x, y - 60 * s, 40 * s, 13 * s, ((170, 200, 90), (110, 150, 60)), iso.INK, 1.8)
        pic.ellipse(x - 10 * s, y - 66 * s, 16 * s, 4 * s, (200, 225, 130), None, 0)
    elif kind == "birch":
        pic.poly([(x - 3.5 * s, y), (x + 3.5 * s, y), (x + 3 * s, y - 40 * s), (x - 3 * s, y - 40 * s)],
                 ((255, 255, 255), (220, 220, 220)), width=1.5)
        for k in range(3):
            yy = y - (10 + 10 * k) * s
            pic.line([(x - 3 * s, yy), (x + 1 * s, yy - 1 * s)], iso.INK, 1.6)
        pic.ellipse(x, y - 62 * s, 20 * s, 28 * s, ((190, 230, 110), (120, 190, 70)), iso.INK, 1.8)
        pic.ellipse(x - 7 * s, y - 74 * s, 6 * s, 8 * s, (220, 245, 170), None, 0)
    else:  # oak
        pic.poly([(x - 5 * s, y), (x + 5 * s, y), (x + 4 * s, y - 28 * s), (x - 4 * s, y - 28 * s)], trunk, width=1.6)
        col = (96, 190, 70)
        pic.blob(x - 14 * s, y - 40 * s, 16 * s, shade(col, -0.08), 1.8, gloss=False)
        pic.blob(x + 14 * s, y - 40 * s, 16 * s, shade(col, -0.12), 1.8, gloss=False)
        pic.blob(x, y - 58 * s, 20 * s, col, 1.8)


def rc_picture(type_name, rows, cols, scale=1.0):
    base = base_of(type_name, "_rc")
    S = scale

    def mk(h):
        w = max(rows, cols) * TW
        return IsoPicture(rows, cols, h, width=w, k=S)

    if base in TREE_STYLE:
        pic = mk(172)
        map_tree(pic, TREE_STYLE[base], 0.5, 0.5, 1.25)
    elif base == "bench":
        pic = mk(80)
        pic.ground(0.15, 0.85, 0.15, 1.85, (212, 200, 176), z=0, width=1.2)
        for q in (0.45, 1.55):
            pic.box(0.4, 0.6, q, q + 0.08, 2, 12, (90, 90, 100), width=1.2)
        pic.box(0.55, 0.7, 0.35, 1.75, 12, 30, art.WOOD[0], width=1.5)
        pic.box(0.3, 0.65, 0.35, 1.75, 11, 15, art.WOOD[0], width=1.5)
    elif base == "statue":
        pic = mk(140)
        pic.box(0.2, 0.8, 0.2, 0.8, 0, 14, (200, 200, 196), width=1.6)
        pic.box(0.3, 0.7, 0.3, 0.7, 14, 40, (220, 220, 214), width=1.6)
        x, y = pic.P(0.5, 0.5, 40)
        stone = ((236, 236, 240), (170, 176, 188))
        pic.poly([(x - 9, y), (x + 9, y), (x + 7, y - 40), (x - 7, y - 40)], stone, width=1.6)
        pic.ellipse(x, y - 48, 8, 9, stone, iso.INK, 1.6)
        pic.poly([(x + 6, y - 34), (x + 20, y - 60), (x + 15, y - 62), (x + 2, y - 38)], stone, width=1.4)
        pic.ellipse(x + 18, y - 64, 4, 4, stone, iso.INK, 1.2)
    elif base == "flower_garden":
        pic = mk(110)
        pic.ground(0.1, 1.9, 0.1, 1.9, ((150, 115, 80), (120, 90, 60)), z=2, width=1.4)
        r = iso.seeded(type_name)
        cols_ = [(255, 90, 110), (255, 210, 60), (200, 120, 255), (255, 255, 255), (255, 150, 60)]
        spots = [(0.3 + 0.24 * i, 0.3 + 0.24 * j) for i in range(7) for j in range(7)]
        for (p, q) in sorted(spots, key=lambda s: -(s[0] + s[1])):
            x, y = pic.P(p, q, 3)
            pic.line([(x, y), (x, y - 8)], (60, 140, 50), 1.6)
            pic.blob(x, y - 10, 4.2, cols_[r.randrange(len(cols_))], 1.1, gloss=False)
    elif base == "fountain":
        pic = mk(140)
        pic.ground(0.1, 1.9, 0.1, 1.9, PAVING, z=0, width=1.2)
        pic.cylinder(1.0, 1.0, 1.6, 0, 16, (214, 216, 224))
        x, y = pic.P(1.0, 1.0, 16)
        pic.ellipse(x, y, 1.6 * TW / math.sqrt(2) / 2 * 0.85, 1.6 * TH / math.sqrt(2) / 2 * 0.85,
                    ((120, 210, 250), (60, 160, 230)), iso.INK, 1.4)
        pic.cylinder(1.0, 1.0, 0.25, 12, 46, (214, 216, 224))
        pic.cylinder(1.0, 1.0, 0.7, 46, 52, (214, 216, 224))
        x2, y2 = pic.P(1.0, 1.0, 52)
        pic.ellipse(x2, y2, 0.7 * TW / math.sqrt(2) / 2 * 0.8, 0.7 * TH / math.sqrt(2) / 2 * 0.8, (110, 200, 245), None, 0)
    elif base == "clock":
        pic = mk(300)
        pic.ground(0.1, 1.9, 0.1, 1.9, PAVING, z=0, width=1.2)
        pic.box(0.5, 1.5, 0.5, 1.5, 0, 180, (214, 150, 110))
        pic.box(0.42, 1.58, 0.42, 1.58, 180, 196, (236, 220, 196))
        pic.hip(0.42, 1.58, 0.42, 1.58, 196, 60, (70, 110, 160))
        cxl, cyl = pic.P(1.0, 0.5, 150)
        cxr, cyr = pic.P(0.5, 1.0, 150)
        for (cx_, cy_) in ((cxl, cyl), (cxr, cyr)):
            cl = Canvas(40, 40)
            cl.draw(Shape().ellipse(20, 20, 16), ((255, 255, 250), (225, 225, 220)), width=2.2, gloss=0.3)
            cl.flat(Shape().capsule((20, 20), (20, 9), 2).capsule((20, 20), (27, 22), 2), art.INK)
            pic.overlay(cl.result(), (cx_, cy_))
        pic.door_left(0.5, 1.5, 0.5, 0, 0.35, 0.65, 30, (150, 90, 50))
    elif base == "gazebo":
        pic = mk(170)
        pic.ground(0.1, 1.9, 0.1, 1.9, PAVING, z=0, width=1.2)
        pic.box(0.2, 1.8, 0.2, 1.8, 0, 8, (230, 222, 206), width=1.5)
        for (p, q) in ((1.65, 1.65), (1.65, 0.35), (0.35, 1.65), (0.35, 0.35)):
            x, y = pic.P(p, q, 8)
            pic.poly([(x - 3, y), (x + 3, y), (x + 3, y - 52), (x - 3, y - 52)], ((255, 255, 255), (220, 220, 225)), width=1.4)
        pic.hip(0.1, 1.9, 0.1, 1.9, 60, 50, (200, 80, 70))
        x, y = pic.P(1.0, 1.0, 110)
        pic.ellipse(x, y - 4, 5, 5, art.GOLD, iso.INK, 1.4)
    elif base == "windmill":
        pic = mk(290)
        pic.ground(0.1, 1.9, 0.1, 1.9, ((150, 200, 90), (110, 170, 70)), z=0, width=1.2)
        pic.cone(1.0, 1.0, 1.1, 0, 150, (236, 226, 206))
        pic.door_left(0.6, 1.4, 0.35, 0, 0.35, 0.65, 26, (150, 90, 50))
        x, y = pic.P(1.0, 1.0, 150)
        pic.ellipse(x, y - 6, 18, 14, (200, 90, 70), iso.INK, 1.8)
        hx, hy = x - 6, y - 2
        for k in range(4):
            a = math.radians(30 + 90 * k)
            ex, ey = hx + 95 * math.cos(a), hy + 95 * math.sin(a)
            nx, ny = -math.sin(a) * 12, math.cos(a) * 12
            mx, my = hx + 20 * math.cos(a), hy + 20 * math.sin(a)
            pic.poly([(mx, my), (ex, ey), (ex + nx, ey + ny), (mx + nx * 0.6, my + ny * 0.6)],
                     ((255, 255, 250), (225, 220, 210)), width=1.5)
            pic.line([(hx, hy), (ex, ey)], (130, 90, 60), 3)
        pic.ellipse(hx, hy, 6, 6, (120, 80, 50), iso.INK, 1.4)
    elif base == "bandstand":
        pic = mk(180)
        pic.ground(0.1, 1.9, 0.1, 1.9, PAVING, z=0, width=1.2)
        pic.cylinder(1.0, 1.0, 1.5, 0, 14, (236, 226, 206))
        for k in range(6):
            a = math.radians(60 * k + 15)
            p, q = 1.0 + 0.6 * math.cos(a), 1.0 + 0.6 * math.sin(a)
            x, y = pic.P(p, q, 14)
            pic.poly([(x - 2.5, y), (x + 2.5, y), (x + 2.5, y - 56), (x - 2.5, y - 56)],
                     ((255, 255, 255), (220, 220, 225)), width=1.2)
        pic.cone(1.0, 1.0, 1.6, 70, 120, (90, 160, 110))
        x, y = pic.P(1.0, 1.0, 120)
        pic.ellipse(x, y, 4, 4, art.GOLD, iso.INK, 1.3)
    elif base == "golden_monument":
        pic = mk(260)
        pic.box(0.15, 1.85, 0.15, 1.85, 0, 12, (220, 214, 200), width=1.6)
        pic.box(0.4, 1.6, 0.4, 1.6, 12, 26, (236, 230, 216), width=1.6)
        x, y = pic.P(1.0, 1.0, 26)
        pic.poly([(x - 22, y - 4), (x, y + 8), (x + 22, y - 4), (x + 8, y - 150), (x, y - 162), (x - 8, y - 150)],
                 art.GOLD, width=2)
        pic.poly([(x, y + 8), (x + 22, y - 4), (x + 8, y - 150), (x, y - 162)], ((226, 160, 30), (190, 120, 10)), width=2)
        st = Canvas(40, 40)
        art.draw_star(st, 20, 21, 16, art.GOLD, width=2.2)
        pic.overlay(st.result(), (x, y - 170))
    elif base == "pool":
        pic = mk(150)
        pic.ground(0.05, rows - 0.05, 0.05, cols - 0.05, ((236, 232, 222), (212, 206, 196)), z=0, width=1.4)
        pic.ground(0.3, rows - 0.3, 0.3, cols - 0.3, (200, 226, 236), z=3, width=1.6)
        pic.ground(0.4, rows - 0.4, 0.4, cols - 0.4, ((110, 210, 250), (50, 150, 225)), z=3.5, width=1.0)
        for k in range(3):
            a, b = pic.P(0.5 + k * 0.4, 0.6, 4), pic.P(0.5 + k * 0.4, cols - 0.6, 4)
            pic.line([a, b], (255, 255, 255), 1.2, alpha=120)
        # Ladder and two deck chairs.
        lx, ly = pic.P(rows - 0.4, 1.0, 4)
        pic.line([(lx - 4, ly), (lx - 4, ly - 14)], (200, 204, 214), 2)
        pic.line([(lx + 4, ly + 2), (lx + 4, ly - 12)], (200, 204, 214), 2)
        for q in (cols - 1.2, cols - 0.8):
            pic.box(0.1, 0.25, q, q + 0.3, 2, 6, (255, 160, 80), width=1.2)
    elif base == "park":
        pic = mk(260)
        pic.ground(0.05, 3.95, 0.05, 3.95, ((150, 214, 100), (110, 180, 70)), z=0, width=1.4)
        pic.ground(1.7, 2.3, 0.05, 3.95, PAVING, z=1, width=1.0)
        pic.ground(0.05, 3.95, 1.7, 2.3, PAVING, z=1.2, width=1.0)
        x, y = pic.P(2.0, 2.0, 2)
        pic.ellipse(x, y, 28, 14, ((120, 210, 250), (60, 160, 230)), iso.INK, 1.6)
        for (p, q, k) in ((3.4, 3.4, "oak"), (3.3, 0.8, "pine"), (0.8, 3.3, "birch"), (3.2, 2.6, "oak"),
                          (2.6, 3.3, "oak"), (0.7, 0.8, "oak")):
            map_tree(pic, k, p, q, 0.8)
        pic.box(1.2, 1.35, 0.6, 1.3, 2, 12, art.WOOD[0], width=1.3)
        bush(pic, 0.5, 2.6, 7, (240, 120, 160))
        bush(pic, 2.6, 0.5, 7, (255, 210, 80))
    elif base == "ferris_wheel":
        pic = mk(440)
        pic.ground(0.05, 3.95, 0.05, 3.95, PAVING, z=0, width=1.4)
        x, y = pic.P(2.0, 2.0, 0)
        hub = (x, y - 186)
        R = 140
        for side in (-1, 1):
            pic.line([(x + side * 60, y + 10), hub], (120, 126, 140), 6)
            pic.line([(x + side * 60, y + 10), hub], (200, 206, 216), 3)
        ring = [(hub[0] + R * math.cos(math.radians(a)), hub[1] + R * math.sin(math.radians(a))) for a in range(0, 361, 6)]
        pic.line(ring, iso.INK, 6)
        pic.line(ring, (255, 120, 110), 3.5)
        for k in range(12):
            a = math.radians(k * 30)
            e = (hub[0] + R * math.cos(a), hub[1] + R * math.sin(a))
            pic.line([hub, e], (230, 230, 240), 2)
        cabins = [(150, 200, 255), (255, 210, 80), (140, 220, 120), (255, 140, 180)]
        for k in range(12):
            a = math.radians(k * 30)
            e = (hub[0] + R * math.cos(a), hub[1] + R * math.sin(a))
            pic.poly([(e[0] - 10, e[1] + 2), (e[0] + 10, e[1] + 2), (e[0] + 8, e[1] + 18), (e[0] - 8, e[1] + 18)],
                     cabins[k % 4], width=1.5)
        pic.ellipse(hub[0], hub[1], 10, 10, art.GOLD, iso.INK, 1.8)
        pic.box(0.3, 0.9, 2.8, 3.6, 2, 26, (255, 220, 150), width=1.5)
        pic.hip(0.3, 0.9, 2.8, 3.6, 26, 14, (220, 80, 80))
    elif base == "botanical_garden":
        pic = mk(280)
        pic.ground(0.05, 3.95, 0.05, 3.95, ((150, 214, 100), (110, 180, 70)), z=0, width=1.4)
        pic.cylinder(2.2, 2.2, 2.6, 0, 30, (220, 236, 240))
        dx, dy, rx, hh = pic.dome(2.2, 2.2, 2.6, 30, (170, 225, 235), hscale=0.75)
        for k in range(1, 6):
            xx = dx - rx + k * rx * 2 / 6
            t = (xx - dx) / rx
            yy = dy - hh * math.sqrt(max(0.0, 1 - t * t))
            pic.line([(xx, dy + 4), (xx, yy)], (255, 255, 255), 1.6, alpha=170)
        for k in range(1, 3):
            yy = dy - hh * k / 3
            wx = rx * math.sqrt(max(0.0, 1 - (k / 3) ** 2))
            pic.line([(dx - wx, yy), (dx + wx, yy)], (255, 255, 255), 1.6, alpha=170)
        for (p, q, c) in ((0.4, 0.6, (255, 90, 110)), (0.5, 1.4, (255, 210, 60)), (1.2, 0.45, (200, 120, 255)),
                          (0.35, 2.6, (255, 255, 255)), (2.6, 0.35, (255, 150, 60))):
            for k in range(5):
                x, y = pic.P(p + 0.1 * (k % 2), q + 0.12 * k, 1)
                pic.blob(x, y - 5, 4.5, c, 1.1, gloss=False)
    elif base == "amphitheatre":
        pic = mk(240)
        pic.ground(0.05, 3.95, 0.05, 3.95, PAVING, z=0, width=1.4)
        # Tiers: nested quarter rings around the back corner, the highest at the back.
        for k in range(4, -1, -1):
            r0 = 1.2 + k * 0.5
            z = 8 + k * 14
            outer = [pic.P(3.7 - r0 * math.cos(math.radians(a)), 3.7 - r0 * math.sin(math.radians(a)), z) for a in range(0, 91, 5)]
            inner = [pic.P(3.7 - (r0 - 0.5) * math.cos(math.radians(a)), 3.7 - (r0 - 0.5) * math.sin(math.radians(a)), z)
                     for a in range(90, -1, -5)]
            pic.poly(outer + inner, ((236, 226, 206), (214, 200, 176)), width=1.5)
            front = [pic.P(3.7 - r0 * math.cos(math.radians(a)), 3.7 - r0 * math.sin(math.radians(a)), z) for a in range(0, 91, 5)]
            base_ = [pic.P(3.7 - r0 * math.cos(math.radians(a)), 3.7 - r0 * math.sin(math.radians(a)), 0) for a in range(90, -1, -5)]
            pic.poly(front + base_, ((200, 186, 160), (170, 156, 130)), width=1.5)
        pic.box(0.3, 1.4, 0.3, 1.4, 0, 10, (180, 120, 80), width=1.6)
        pic.gable(0.3, 1.4, 0.3, 1.4, 60, 20, (200, 70, 70), (236, 226, 206), along="p")
        for (p, q) in ((0.35, 0.35), (0.35, 1.35), (1.35, 0.35)):
            x, y = pic.P(p, q, 10)
            pic.poly([(x - 2.5, y), (x + 2.5, y), (x + 2.5, y - 50), (x - 2.5, y - 50)], ((255, 255, 255), (220, 220, 225)), width=1.2)
    else:
        # An unknown decoration: a hedge bed with a small tree per tile.
        pic = mk(60 + 50 * max(rows, cols))
        pic.ground(0.05, rows - 0.05, 0.05, cols - 0.05, ((150, 214, 100), (110, 180, 70)), z=0, width=1.4)
        for i in range(rows):
            for j in range(cols):
                map_tree(pic, "oak", rows - 0.5 - i, cols - 0.5 - j, 0.7)
    return pic


# -- the jobs -----------------------------------------------------------------------

def read_types(tables):
    out = []
    for kind, table, suffix in KIND_TABLES:
        path = os.path.join(tables, table)
        with open(path, newline="", encoding="utf-8") as f:
            for row in csv.DictReader(f, delimiter="\t"):
                t = (row.get("Type") or "").strip()
                if not t:
                    continue
                out.append((kind, t, int(row.get("RowOccp") or 1), int(row.get("ColOccp") or 1)))
    return out


def jobs_for(types):
    jobs = []
    for kind, t, rows, cols in types:
        if kind == "factory":
            for lv in range(1, LEVELS + 1):
                jobs.append((kind, t, rows, cols, lv, "%s_%d.png" % (t, lv)))
        else:
            jobs.append((kind, t, rows, cols, -1, t + ".png"))
        if kind == "rc":
            jobs.append(("shop_rc", t, rows, cols, -1, t + ".png"))
    return jobs


def job_outputs(job):
    kind, t, rows, cols, lv, name = job
    if kind == "shop_rc":
        return [os.path.join(IMAGES, "shop", "rc", name)]
    folder = os.path.join(IMAGES, "game_assets", kind)
    return [os.path.join(folder, name), os.path.join(folder, name[:-4] + "_flip.png")]


def render(job):
    kind, t, rows, cols, lv, name = job
    if kind == "factory":
        return factory(t, lv)
    if kind == "rnd":
        return research_centre(t)
    if kind == "training":
        return training_centre(t)
    if kind == "res":
        return house_picture(t, rows, cols)
    if kind == "rc":
        return rc_picture(t, rows, cols)
    if kind == "shop_rc":
        # Small structures are drawn larger so they fill the shop box.
        k = {1: 2.0, 2: 1.35}.get(max(rows, cols), 0.8)
        return rc_picture(t, rows, cols, scale=k)
    raise ValueError(kind)


_OUT = None


def _init(out, fonts):
    global _OUT
    _OUT = out
    art.use_fonts(fonts)


def run_job(job):
    pic = render(job)
    paths = job_outputs(job)
    full = os.path.join(_OUT, paths[0])
    os.makedirs(os.path.dirname(full), exist_ok=True)
    art.save_png(pic.result(), full)
    if len(paths) > 1:
        art.save_png(pic.result(flipped=True), os.path.join(_OUT, paths[1]))
    return job[-1]


def run_jobs(jobs, work, init, initargs, processes, chunksize=1):
    """Run work(job) for every job, in a pool of processes each set up by init(*initargs)."""
    if processes <= 1:
        init(*initargs)
        for j in jobs:
            work(j)
        return
    with multiprocessing.Pool(processes, initializer=init, initargs=initargs) as pool:
        for _ in pool.imap_unordered(work, jobs, chunksize=chunksize):
            pass


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", help="asset root (Resources)")
    ap.add_argument("--fonts", help="folder with the copied game fonts")
    ap.add_argument("--tables", required=True, help="content/db/tables")
    ap.add_argument("--list", action="store_true", help="print the files written, relative to the asset root")
    ap.add_argument("--jobs", type=int, default=0)
    ap.add_argument("--only", help="draw only the types containing this text")
    a = ap.parse_args()
    jobs = jobs_for(read_types(a.tables))
    if a.list:
        for j in jobs:
            for p in job_outputs(j):
                print(p.replace(os.sep, "/"))
        return
    if a.only:
        jobs = [j for j in jobs if a.only in j[1]]
    n = a.jobs or min(4, os.cpu_count() or 1)
    # Big pictures first so the pool ends evenly.
    jobs.sort(key=lambda j: (j[0] != "factory", j[1], j[4]))
    run_jobs(jobs, run_job, _init, (a.out, a.fonts), n, chunksize=2)


if __name__ == "__main__":
    main()
