"""Building-site art: the construction site and its workers, the smoke puff,
the repair animation, the water of the fountain and the pool, and the small
pictures the buildings show over the map.

  animations/construction_animation.plist/.png
  animations/building_transition_effects.plist/.png
  animations/water_animation.plist/.png
  common_assets/: speed-up button, repair icon, loading bars, bubbles, cloud...
  game_assets/production_icon.png
"""

import argparse
import math
import os

import art
from art import Canvas, Shape, rounded_poly
import icons
import iso
from iso import IsoPicture
import sheet

IMAGES = os.path.join("art_assets", "1280x720_v3", "Resources", "images")
SKIN = ((255, 222, 188), (236, 178, 138))
OVERALL = ((110, 170, 255), (40, 100, 210))
HELMET = art.ORANGE
STEEL = ((214, 220, 230), (130, 140, 158))
YELLOW = ((255, 220, 80), (236, 160, 20))


# -- the site ----------------------------------------------------------------------

SITE_W, SITE_H = 320, 250


def site_picture():
    """Fenced plot with a half-built frame, scaffolding and material stacks."""
    # Drawn on a 4 x 4 plan shrunk to the site's width: one site serves every size.
    pic = IsoPicture(4, 4, SITE_H, width=SITE_W)
    k = SITE_W / (4 * iso.TW)
    P0 = pic.P
    pic.P = lambda p, q, z=0.0: P0(p * k, q * k, z)
    pic.ground(0, 4, 0, 4, ((200, 170, 120), (170, 140, 96)), width=1.6)
    pic.ground(0.2, 3.8, 0.2, 3.8, ((214, 186, 136), (190, 160, 110)), z=1, width=1.0)
    # Mast of the crane whose jib the lift animation shows at the top.
    mx, my = SITE_W / 2 - 12, SITE_H - 150
    for dx in (-6, 6):
        pic.line([(mx + dx, my), (mx + dx, 24)], art.INK, 4.2)
        pic.line([(mx + dx, my), (mx + dx, 24)], YELLOW[1], 2.4)
    for yy in range(int(my), 30, -16):
        pic.line([(mx - 6, yy), (mx + 6, yy - 16)], YELLOW[1], 1.6)
    # Floor slab and the concrete frame.
    pic.box(0.8, 3.2, 0.8, 3.2, 1, 10, (200, 200, 196), width=1.6)
    cols_ = [(3.0, 3.0), (3.0, 0.9), (0.9, 3.0), (3.0, 1.95), (1.95, 3.0)]
    for (p, q) in cols_:
        pic.box(p - 0.1, p + 0.1, q - 0.1, q + 0.1, 10, 130, (210, 210, 206), width=1.4)
    pic.box(0.8, 3.2, 2.9, 3.2, 120, 132, (210, 210, 206), width=1.4)
    pic.box(2.9, 3.2, 0.8, 3.2, 120, 132, (210, 210, 206), width=1.4)
    # A brick wall coming up at the front.
    pic.box(0.9, 2.6, 0.85, 1.05, 10, 52, (226, 120, 84), width=1.6)
    for z in range(18, 52, 9):
        a, b = pic.P(0.9, 0.85, z), pic.P(2.6, 0.85, z)
        pic.line([a, b], (170, 80, 56), 1.0)
    for (p, q) in ((0.9, 3.0), (0.9, 1.95)):
        pic.box(p - 0.1, p + 0.1, q - 0.1, q + 0.1, 10, 130, (210, 210, 206), width=1.4)
    # Scaffolding on the right side.
    yellow = (250, 196, 60)
    for z in (40, 80, 120):
        pic.line([pic.P(0.55, 1.2, z), pic.P(0.55, 3.2, z)], art.INK, 4)
        pic.line([pic.P(0.55, 1.2, z), pic.P(0.55, 3.2, z)], yellow, 2.2)
    for q in (1.2, 2.2, 3.2):
        pic.line([pic.P(0.55, q, 10), pic.P(0.55, q, 128)], art.INK, 4)
        pic.line([pic.P(0.55, q, 10), pic.P(0.55, q, 128)], (150, 156, 170), 2.2)
    pic.poly([pic.P(0.45, 1.2, 80), pic.P(0.45, 3.2, 80), pic.P(0.7, 3.2, 80), pic.P(0.7, 1.2, 80)], art.WOOD, width=1.2)
    # Stacks of bricks and planks.
    for (p, q) in ((3.4, 0.4), (3.55, 0.75)):
        pic.box(p, p + 0.3, q, q + 0.25, 1, 14, (226, 120, 84), width=1.3)
    pic.box(0.25, 0.55, 3.4, 3.75, 1, 8, art.WOOD[0], width=1.3)
    pic.box(0.25, 0.55, 3.4, 3.75, 8, 15, art.WOOD[0], width=1.3)
    # The fence with warning stripes along the front edges.
    for (a, b) in (((0.05, 0.05), (3.95, 0.05)), ((0.05, 0.05), (0.05, 3.95))):
        pa = pic.P(a[0], a[1], 6)
        pb = pic.P(b[0], b[1], 6)
        pic.line([pa, pb], art.INK, 5)
        pic.line([pa, pb], (255, 210, 60), 3)
        for t in (0.12, 0.37, 0.62, 0.87):
            x = pa[0] + (pb[0] - pa[0]) * t
            y = pa[1] + (pb[1] - pa[1]) * t
            pic.line([(x, y + 6), (x, y - 14)], art.INK, 3.4)
            pic.line([(x, y + 6), (x, y - 14)], (230, 80, 60), 2)
    return pic.result()


def figure(c, x, y, s=1.0, arm=0.0, arm2=None, leg=0.0, back=False, tool=None, shirt=OVERALL):
    """A worker standing at (x, y) = feet; about 46*s px tall. Angles in degrees."""
    def P(dx, dy):
        return (x + dx * s, y + dy * s)
    # Legs.
    for side, ph in ((-1, leg), (1, -leg)):
        hip = P(side * 4, -18)
        foot = (hip[0] + math.sin(math.radians(ph)) * 14 * s, hip[1] + math.cos(math.radians(ph)) * 17 * s)
        c.draw(Shape().capsule(hip, foot, 6.5 * s), ((80, 96, 150), (50, 60, 110)), width=1.6, gloss=0, rim=False)
        c.draw(Shape().ellipse(foot[0] + 1.5 * s, foot[1], 4 * s, 2.6 * s), (70, 50, 40), width=1.4, gloss=0, rim=False)
    body = Shape().rrect(*P(-8, -36), *P(8, -16), 5 * s)
    c.draw(body, shirt, width=1.8, gloss=0.3)
    def limb(a):
        sh = P(0 if back else 5, -32)
        end = (sh[0] + math.sin(math.radians(a)) * 15 * s, sh[1] + math.cos(math.radians(a)) * 15 * s)
        c.draw(Shape().capsule(sh, end, 5.5 * s), shirt, width=1.6, gloss=0, rim=False)
        c.draw(Shape().ellipse(*end, 3.2 * s), SKIN, width=1.3, gloss=0, rim=False)
        return end
    hand = limb(arm)
    if arm2 is not None:
        limb(arm2)
    c.draw(Shape().ellipse(*P(0, -43), 7.5 * s), SKIN, width=1.8, gloss=0.2)
    if not back:
        c.flat(Shape().ellipse(*P(2.5, -43), 1.2 * s), art.INK)
    c.draw(Shape().ellipse(*P(0, -47), 8.5 * s, 5.5 * s).rrect(*P(-9.5, -47), *P(9.5, -44), 1.5 * s), HELMET, width=1.6,
           gloss=0.5, rim=False)
    return hand


def frames_lift(n=14):
    """A tower-crane jib with a load of bricks going up and down."""
    out = []
    for i in range(n):
        c = Canvas(130, 120)
        t = 0.5 - 0.5 * math.cos(2 * math.pi * i / n)
        c.draw(Shape().rrect(8, 8, 122, 16, 2), YELLOW, width=2, gloss=0.3, rim=False)
        for k in range(6):
            x = 14 + k * 18
            c.flat(Shape().capsule((x, 9), (x + 9, 15), 1.4), (180, 120, 20))
        c.draw(Shape().rrect(8, 4, 26, 24, 3), ((120, 126, 140), (80, 86, 100)), width=2, gloss=0.3)
        hx = 70 + 30 * t
        hy = 40 + 50 * (1 - t)
        c.flat(Shape().capsule((hx, 16), (hx, hy), 1.6), art.INK)
        c.draw(Shape().rrect(hx - 6, 14, hx + 6, 20, 2), STEEL, width=1.4, gloss=0, rim=False)
        c.draw(Shape().rrect(hx - 16, hy, hx + 16, hy + 16, 2), ((255, 150, 100), (205, 85, 50)), width=1.8, gloss=0.3)
        c.flat(Shape().capsule((hx - 16, hy + 8), (hx + 16, hy + 8), 1.0), (150, 60, 40))
        out.append(c.result())
    return out


def frames_mixer(n=14):
    out = []
    for i in range(n):
        c = Canvas(90, 80)
        c.draw(Shape().rrect(10, 56, 70, 64, 3), ((120, 126, 140), (80, 86, 100)), width=1.8, gloss=0.2)
        for wx in (20, 60):
            c.draw(Shape().ellipse(wx, 68, 7), ((90, 90, 100), (40, 40, 48)), width=1.6, gloss=0.3)
        a = 2 * math.pi * i / n
        drum = rounded_poly([(16, 26), (60, 14), (72, 40), (26, 54)], 8)
        c.draw(drum, ((255, 140, 120), (210, 60, 50)), width=2, gloss=0.4)
        for k in range(3):
            ph = a + k * 2 * math.pi / 3
            x = 44 + 16 * math.cos(ph)
            if math.sin(ph) > -0.2:
                c.flat(Shape().capsule((x - 6, 22 + 4 * math.sin(ph)), (x + 4, 46 + 4 * math.sin(ph)), 3), (255, 240, 200))
        c.draw(Shape().ellipse(70, 30, 6, 11), ((90, 90, 100), (50, 50, 60)), width=1.6, gloss=0, rim=False)
        out.append(c.result())
    return out


def frames_shovel(n=10):
    out = []
    for i in range(n):
        c = Canvas(70, 76)
        t = math.sin(2 * math.pi * i / n)
        c.draw(Shape().ellipse(50, 66, 16, 6), ((200, 200, 196), (150, 150, 146)), width=1.6, gloss=0.2)
        hand = figure(c, 26, 70, 1.0, arm=60 + 40 * t, leg=6 * t)
        tip = (hand[0] + 14, hand[1] + 16 - 8 * t)
        c.draw(Shape().capsule(hand, tip, 3), art.WOOD, width=1.2, gloss=0, rim=False)
        c.draw(Shape().ellipse(tip[0] + 2, tip[1] + 2, 6, 4), STEEL, width=1.4, gloss=0.3, rim=False)
        out.append(c.result())
    return out


def sparks(c, x, y, i, col=(255, 240, 120), n=6, r=14):
    rnd = iso.seeded("spark%d" % i)
    for _ in range(n):
        a = rnd.uniform(0, 2 * math.pi)
        L = rnd.uniform(r * 0.4, r)
        c.flat(Shape().capsule((x, y), (x + L * math.cos(a), y + L * math.sin(a)), 1.6), col)
    art.draw_sparkle(c, x, y, r * 0.7, color=(255, 255, 230))


def frames_cutting(n=10):
    out = []
    for i in range(n):
        c = Canvas(80, 76)
        t = math.sin(2 * math.pi * i / n)
        c.draw(Shape().rrect(36, 54, 76, 62, 2), art.WOOD, width=1.6, gloss=0.3)
        hand = figure(c, 20, 70, 1.0, arm=80 + 10 * t, arm2=70 - 10 * t)
        saw = (hand[0] + 10 + 4 * t, hand[1] + 6)
        c.draw(Shape().ellipse(saw[0], saw[1], 9), STEEL, width=1.6, gloss=0.4)
        c.flat(Shape().ellipse(saw[0], saw[1], 2.5), art.INK)
        if i % 2 == 0:
            sparks(c, saw[0] + 8, saw[1] + 6, i, n=5, r=12)
        out.append(c.result())
    return out


def frames_welding(n=10):
    out = []
    for i in range(n):
        c = Canvas(80, 76)
        c.draw(Shape().rrect(44, 20, 52, 72, 2), ((170, 176, 190), (110, 116, 130)), width=1.6, gloss=0.3)
        hand = figure(c, 22, 70, 1.0, arm=70, shirt=((140, 140, 150), (90, 90, 100)))
        c.draw(Shape().rrect(13, 22, 29, 34, 3), ((90, 96, 110), (50, 54, 66)), width=1.4, gloss=0.3, rim=False)
        tip = (44, hand[1] - 2)
        c.draw(Shape().capsule(hand, tip, 3.5), ((90, 96, 110), (50, 54, 66)), width=1.2, gloss=0, rim=False)
        if i % 3 != 2:
            c.soft(Shape().ellipse(tip[0], tip[1], 9), (180, 230, 255), 4, 0.9)
            sparks(c, tip[0], tip[1], i + 40, col=(200, 240, 255), n=7, r=13)
        out.append(c.result())
    return out


def frames_truck(n=6):
    out = []
    for i in range(n):
        c = Canvas(130, 80)
        c.draw(Shape().rrect(6, 46, 118, 58, 3), ((120, 126, 140), (80, 86, 100)), width=1.8, gloss=0.2)
        c.draw(rounded_poly([(88, 22), (112, 22), (122, 44), (122, 58), (88, 58)], 4), YELLOW, width=2, gloss=0.4)
        c.draw(rounded_poly([(94, 27), (110, 27), (116, 42), (94, 42)], 2), ((210, 240, 255), (140, 200, 240)), width=1.4,
               gloss=0.4, rim=False)
        a = 2 * math.pi * i / n
        drum = rounded_poly([(10, 28), (74, 12), (84, 40), (18, 52)], 12)
        c.draw(drum, ((255, 250, 240), (200, 196, 186)), width=2, gloss=0.4)
        for k in range(3):
            ph = a + k * 2 * math.pi / 3
            x = 46 + 26 * math.cos(ph)
            if math.sin(ph) > -0.3:
                c.flat(Shape().capsule((x - 8, 18 + 5 * math.sin(ph)), (x + 2, 48 + 3 * math.sin(ph)), 4), (236, 84, 60))
        for wx in (24, 64, 104):
            c.draw(Shape().ellipse(wx, 64, 9), ((90, 90, 100), (40, 40, 48)), width=1.8, gloss=0.3)
            c.draw(Shape().ellipse(wx, 64, 3.5), STEEL, width=1.0, gloss=0, rim=False)
        out.append(c.result())
    return out


def frames_walk(n=13, back=False):
    """Worker pushing a wheelbarrow: towards the viewer, or away (seen from behind)."""
    out = []
    for i in range(n):
        c = Canvas(70, 70)
        ph = 2 * math.pi * i / n
        bob = abs(math.sin(ph)) * 1.5
        if back:
            barrow(c, 46, 48 - bob)
            figure(c, 24, 66 - bob, 0.95, arm=40, arm2=50, leg=20 * math.sin(ph), back=True)
        else:
            figure(c, 22, 66 - bob, 0.95, arm=50, arm2=40, leg=20 * math.sin(ph))
            barrow(c, 48, 50 - bob)
        out.append(c.result())
    return out


def barrow(c, x, y):
    c.draw(Shape().ellipse(x + 8, y + 10, 6), ((90, 90, 100), (40, 40, 48)), width=1.6, gloss=0.3)
    c.draw(rounded_poly([(x - 16, y - 8), (x + 18, y - 8), (x + 12, y + 6), (x - 10, y + 6)], 3), ((120, 200, 120), (50, 140, 70)),
           width=1.8, gloss=0.4)
    c.draw(Shape().ellipse(x + 1, y - 9, 13, 4), ((220, 200, 170), (180, 160, 130)), width=1.2, gloss=0, rim=False)
    c.flat(Shape().capsule((x - 16, y - 4), (x - 24, y - 10), 2.5), art.INK)


def construction_sheet():
    frames = {"constructionBuilding.png": site_picture()}
    for prefix, fs in (("ConstructionLift_000", frames_lift()), ("CementMixingMachine_000", frames_mixer()),
                       ("ConstructionWorker_MixingCement_000", frames_shovel()), ("CuttingWork_000", frames_cutting()),
                       ("WeldingWork_000", frames_welding()), ("CementMixingTruck_000", frames_truck()),
                       ("Walk_Front_Troley_000", frames_walk(back=False)), ("Walk_Back_Troley_000", frames_walk(back=True))):
        for k, im in enumerate(fs, 1):
            frames["%s%d.png" % (prefix, k)] = im
    return frames


# -- smoke and repair -------------------------------------------------------------------

def smoke_frames(n=8):
    out = []
    rnd = iso.seeded("smoke")
    puffs = [(rnd.uniform(-110, 110), rnd.uniform(-10, 30), rnd.uniform(26, 44)) for _ in range(14)]
    for i in range(n):
        t = i / (n - 1)
        c = Canvas(300, 240)
        grow = 0.5 + 0.8 * t
        alpha = 1.0 if t < 0.55 else max(0.0, 1.0 - (t - 0.55) / 0.45)
        for (dx, dy, r) in puffs:
            x = 150 + dx * (0.5 + 0.6 * t)
            y = 200 - dy - 120 * t * (0.6 + abs(dx) / 220)
            col = ((255, 255, 255), (200, 204, 214)) if i < 5 else ((240, 240, 244), (190, 194, 204))
            c.draw(Shape().ellipse(x, y, r * grow), col, outline=(120, 124, 140), width=2.0, gloss=0.3, alpha=alpha,
                   rim=False)
        if i < 3:
            for k in range(6):
                a = math.radians(200 + k * 28)
                c.flat(Shape().capsule((150 + 60 * math.cos(a), 210 + 20 * math.sin(a)),
                                       (150 + (90 + 30 * i) * math.cos(a), 210 + (30 + 10 * i) * math.sin(a)), 4),
                       (255, 255, 255), 0.8)
        out.append(c.result())
    return out


def tools_icon(c, cx, cy, s, angle=0.0, alpha=1.0, bg=(255, 255, 255)):
    """A spanner and a hammer crossed; the hammer swings about its grip by angle degrees."""
    u = s / 100.0
    # Spanner: handle from lower left to upper right, open jaw at the top.
    p0 = (cx - 30 * u, cy + 30 * u)
    p1 = (cx + 22 * u, cy - 22 * u)
    c.draw(Shape().capsule(p0, p1, 13 * u).ellipse(p1[0] + 4 * u, p1[1] - 4 * u, 17 * u), STEEL, width=2.2, gloss=0.4,
           alpha=alpha)
    jx, jy = p1[0] + 4 * u, p1[1] - 4 * u
    notch = Shape().poly([(jx - 2 * u, jy + 2 * u), (jx + 8 * u, jy - 22 * u), (jx + 22 * u, jy - 8 * u)])
    c.flat(notch, bg, alpha)
    c.flat(Shape().ellipse(p0[0] + 4 * u, p0[1] - 4 * u, 4 * u), (120, 128, 146), alpha)
    # Hammer: wooden handle from lower right to upper left, steel head across its end.
    g = (cx + 30 * u, cy + 30 * u)
    ang = math.radians(-135 + angle)
    end = (g[0] + 62 * u * math.cos(ang), g[1] + 62 * u * math.sin(ang))
    c.draw(Shape().capsule(g, end, 11 * u), art.WOOD, width=2.2, gloss=0.3, alpha=alpha)
    nx, ny = -math.sin(ang), math.cos(ang)
    h0 = (end[0] - nx * 18 * u, end[1] - ny * 18 * u)
    h1 = (end[0] + nx * 14 * u, end[1] + ny * 14 * u)
    c.draw(Shape().capsule(h0, h1, 22 * u), ((150, 156, 172), (76, 82, 98)), width=2.2, gloss=0.45, alpha=alpha)


def maintenance_frames():
    frames = {}
    S = 140
    for i in range(1, 6):
        t = i / 5
        c = Canvas(S, S)
        bubble(c, S / 2, S / 2, 52 * t, alpha=min(1.0, t * 1.3))
        tools_icon(c, S / 2, S / 2 - 2, 80 * t, alpha=min(1.0, t * 1.3))
        frames["maintainance_appear_%02d.png" % i] = c.result()
    for i in range(1, 10):
        c = Canvas(S, S)
        ph = math.sin(2 * math.pi * (i - 1) / 9)
        bubble(c, S / 2, S / 2, 52)
        tools_icon(c, S / 2, S / 2 - 2, 80, angle=-30 * ph)
        if ph > 0.6:
            sparks(c, S / 2 + 26, S / 2 + 24, i + 80, n=6, r=16)
        frames["maintainance_loop_%02d.png" % i] = c.result()
    for i in range(1, 7):
        t = 1 - i / 6
        c = Canvas(S, S)
        if t > 0:
            bubble(c, S / 2, S / 2 - (1 - t) * 20, 52 * (0.6 + 0.4 * t), alpha=t)
            tools_icon(c, S / 2, S / 2 - 2 - (1 - t) * 20, 80 * (0.6 + 0.4 * t), alpha=t)
        if i <= 3:
            art.draw_sparkle(c, S / 2 + 30, S / 2 - 30, 14 * (1 - i / 4))
        frames["maintainance_disappear_%02d.png" % i] = c.result()
    return frames


def bubble(c, cx, cy, r, alpha=1.0):
    if r <= 1:
        return
    c.draw(Shape().ellipse(cx, cy, r), ((255, 255, 255), (214, 226, 242)), width=2.6, gloss=0.4,
           shadow=(3, 1.5, 0.35), alpha=alpha)


def transition_sheet():
    frames = {}
    for k, im in enumerate(smoke_frames(), 1):
        frames["BuildingTransition_effects_0000%d.png" % k] = im
    frames.update(maintenance_frames())
    return frames


# -- water of the fountain and the pool -------------------------------------------------------

def water_frames(rc_fountain_size, rc_pool_size):
    """Frames as large as the structure's picture, so that centred on it they line up."""
    frames = {}
    fw, fh = rc_fountain_size
    for i in range(1, 4):
        c = Canvas(fw, fh)
        # Basin centre as the building picture draws it: the footprint's middle, 16 up.
        cx, base = fw / 2, fh - 48 - 52
        ph = (i - 1) / 3.0
        for k in range(6):
            a = math.radians(k * 60 + ph * 60)
            ex = cx + math.cos(a) * 34
            ey = fh - 48 - 18 + math.sin(a) * 12
            c.draw(Shape().capsule((cx, base - 4), ((cx + ex) / 2, base - 20 - 4 * math.sin(ph * 6.28 + k)), 4),
                   ((230, 248, 255), (150, 210, 245)), outline=(60, 140, 200), width=1.2, gloss=0, rim=False, alpha=0.85)
            c.draw(Shape().capsule(((cx + ex) / 2, base - 20 - 4 * math.sin(ph * 6.28 + k)), (ex, ey), 3.5),
                   ((230, 248, 255), (150, 210, 245)), outline=(60, 140, 200), width=1.2, gloss=0, rim=False, alpha=0.85)
        c.draw(Shape().ellipse(cx, base - 10 - 4 * math.sin(ph * 6.28), 5, 12), ((255, 255, 255), (180, 225, 250)),
               outline=(60, 140, 200), width=1.2, gloss=0.3, rim=False)
        for k in range(4):
            a = math.radians(k * 90 + ph * 90 + 45)
            art.draw_sparkle(c, cx + math.cos(a) * 30, fh - 48 - 16 + math.sin(a) * 10, 4 + 2 * ((k + i) % 2), glow=False)
        frames["fountain_%02d.png" % i] = c.result()
    pw, ph_ = rc_pool_size
    for i in range(1, 7):
        pic = IsoPicture(2, 4, ph_, width=pw)
        t = (i - 1) / 6.0
        for k in range(5):
            p = 0.55 + 0.22 * k
            q0 = 0.6 + ((t + k * 0.37) % 1.0) * 2.2
            pic.line([pic.P(p, q0, 4), pic.P(p, min(3.55, q0 + 0.5), 4)], (255, 255, 255), 2.4, alpha=220)
        out = pic.result()
        c = Canvas(pw, ph_)
        c.paste(out, (0, 0))
        for k in range(3):
            q = 0.7 + ((t * 2 + k * 0.33) % 1.0) * 2.6
            x, y = pic.P(1.0 + 0.3 * (k - 1), q, 4)
            art.draw_sparkle(c, x, y, 5, glow=False)
        frames["pool_%02d.png" % i] = c.result()
    return frames


# -- small pictures ------------------------------------------------------------------

def speedup(active):
    w, h = 110, 56
    colors = ((255, 236, 120), (245, 170, 20)) if not active else ((255, 246, 170), (250, 196, 60))
    c = art.glossy_button(w, h, colors, radius=18)
    bolt = rounded_poly([(30, 8), (14, 30), (25, 30), (18, 48), (38, 22), (27, 22), (34, 8)], 1.5)
    c.draw(bolt, ((255, 255, 255), (220, 232, 250)), width=2.2, gloss=0.3)
    # Room for the price label at (62, 33) from the bottom-left: a pale plate.
    c.draw(Shape().rrect(44, 12, 102, 40, 9), ((255, 255, 240), (250, 232, 190)), width=1.8, gloss=0.2, rim=False)
    banknote_small(c, 94, 14, 0.55)
    return c.result()


def banknote_small(c, x, y, k):
    art.banknote(c, x, y, 26 * k * 2, 14 * k * 2, width=1.4, tilt=2)


def repair_icon(active):
    c = Canvas(80, 80)
    col = ((255, 120, 100), (215, 45, 40)) if not active else ((255, 150, 130), (235, 75, 60))
    c.draw(Shape().ellipse(40, 37, 32), col, width=3, gloss=0.5, shadow=(3.5, 1.2, 0.45))
    tools_icon(c, 40, 37, 44)
    return c.result()


def bar_frame():
    c = Canvas(140, 22)
    c.draw(Shape().rrect(2, 2, 138, 19, 8), ((80, 70, 60), (50, 44, 40)), width=2.2, gloss=0.2, shadow=(2, 0.8, 0.4))
    c.flat(Shape().rrect(5, 5, 135, 16, 6), (40, 34, 30))
    return c.result()


def bar_fill(w=134, h=16):
    c = Canvas(w, h)
    c.draw(Shape().rrect(0.5, 0.5, w - 0.5, h - 0.5, h / 2 - 1), ((150, 240, 100), (60, 180, 50)), outline=None, width=0,
           gloss=0.5, rim=False)
    return c.result()


def long_bar_bg():
    c = Canvas(400, 34)
    c.draw(Shape().rrect(3, 3, 397, 29, 13), ((90, 80, 70), (56, 48, 42)), width=2.6, gloss=0.2, shadow=(2.5, 1, 0.4))
    c.flat(Shape().rrect(7, 7, 393, 25, 9), (40, 34, 30))
    return c.result()


def worker_bubble():
    w, h = 220, 90
    c = Canvas(w, h)
    body = Shape().rrect(4, 4, w - 4, h - 22, 18).poly([(40, h - 24), (66, h - 24), (44, h - 4)])
    c.draw(body, ((255, 255, 255), (226, 234, 246)), width=2.6, gloss=0.4, shadow=(3, 1.2, 0.35))
    icons.worker(c, 34, 36, 44, w=2.0)
    return c.result()


def cloud():
    c = Canvas(420, 220)
    parts = Shape()
    for (x, y, r) in ((110, 140, 70), (190, 110, 90), (280, 130, 78), (340, 155, 55), (70, 170, 44), (220, 165, 70)):
        parts.ellipse(x, y, r, r * 0.82)
    parts.rrect(60, 150, 370, 200, 30)
    c.soft(parts, (255, 255, 255), 6, 0.95)
    c.draw(parts, ((255, 255, 255), (226, 236, 248)), outline=None, width=0, gloss=0.3, rim=False)
    return c.result()


def round_icon(draw, state, base=art.BLUE, size=72):
    cols = {"normal": base, "active": (art.lighter(base[0], 0.25), art.lighter(base[1], 0.2)), "disable": art.GREY}[state]
    c, (cx, cy, r) = art.round_button(size, cols)
    draw(c, cx, cy, r * 1.25)
    return c.result()


def ring_icons():
    out = {}

    def produce(c, x, y, s):
        art.crate(c, x, y + s * 0.05, s * 0.62, width=2.2)

    def upgrade(c, x, y, s):
        arrow = rounded_poly([(x, y - s * 0.42), (x + s * 0.36, y), (x + s * 0.14, y), (x + s * 0.14, y + s * 0.4),
                              (x - s * 0.14, y + s * 0.4), (x - s * 0.14, y), (x - s * 0.36, y)], s * 0.04)
        c.draw(arrow, ((150, 255, 120), (50, 190, 60)), width=2.4, gloss=0.4)

    def assign(c, x, y, s):
        icons.worker(c, x, y - s * 0.05, s * 0.8, w=2.0)

    def train(c, x, y, s):
        icons.mortarboard(c, x, y, s * 0.85, art.GOLD, w=2.0)

    def info(c, x, y, s):
        c.text((x, y + 1), "i", "Arial Bold", s * 0.8, fill=art.ICON_WHITE, width=2.6)

    ring = {"icon_05": (produce, art.ORANGE), "icon_01": (upgrade, art.GREEN), "icon_11": (assign, art.BLUE),
            "icon_02": (train, art.STAR_BLUE), "icon_07": (info, art.SKY_CYAN)}
    for name, (fn, col) in ring.items():
        out[name + ".png"] = round_icon(fn, "normal", col)
        out[name + "_active.png"] = round_icon(fn, "active", col)
        out[name + "_disable.png"] = round_icon(fn, "disable", col)
    return out


def point_arrow():
    c = Canvas(60, 80)
    arrow = rounded_poly([(30, 76), (56, 44), (40, 44), (40, 6), (20, 6), (20, 44), (4, 44)], 3)
    c.draw(arrow, ((255, 236, 120), (245, 150, 20)), width=3, gloss=0.5, shadow=(3, 1.2, 0.4))
    return c.result()


def simple_icon(fn, size=48, **kw):
    c = Canvas(size, size)
    fn(c, size / 2, size / 2, size * 0.86, **kw)
    return c.result()


def production_icon():
    c = Canvas(64, 64)
    art.crate(c, 32, 34, 44, width=2.4, shadow=(2.5, 1, 0.35))
    art.draw_sparkle(c, 50, 14, 9)
    return c.result()


# -- outputs ------------------------------------------------------------------------

def common_pictures():
    out = {
        "speedup_icon_normal.png": speedup(False),
        "speedup_icon_active.png": speedup(True),
        "icon_04.png": repair_icon(False),
        "icon_04_active.png": repair_icon(True),
        "common_bar.png": bar_frame(),
        "common_bar_fill.png": bar_fill(),
        "progressBarBG.png": long_bar_bg(),
        "progressBar.png": bar_fill(392, 26),
        "construction_icon.png": simple_icon(icons.bricks_trowel),
        "coin_icon.png": coin_icon(),
        "worker_house.png": worker_bubble(),
        "cloud.png": cloud(),
        "point_arrow.png": point_arrow(),
    }
    out.update(ring_icons())
    return out


def coin_icon(size=48):
    c = Canvas(size, size)
    art.coin_face(c, size / 2, size / 2, size * 0.42, width=2.4)
    return c.result()


def outputs():
    a = os.path.join(IMAGES, "animations")
    common = os.path.join(IMAGES, "common_assets")
    out = []
    for n in ("construction_animation", "building_transition_effects", "water_animation"):
        out += [os.path.join(a, n + ".plist"), os.path.join(a, n + ".png")]
    out += [os.path.join(common, n) for n in sorted(common_pictures_names())]
    out.append(os.path.join(IMAGES, "game_assets", "production_icon.png"))
    return out


def common_pictures_names():
    names = ["speedup_icon_normal.png", "speedup_icon_active.png", "icon_04.png", "icon_04_active.png", "common_bar.png",
             "common_bar_fill.png", "progressBarBG.png", "progressBar.png", "construction_icon.png", "coin_icon.png",
             "worker_house.png", "cloud.png", "point_arrow.png"]
    for n in ("icon_05", "icon_01", "icon_11", "icon_02", "icon_07"):
        names += [n + ".png", n + "_active.png", n + "_disable.png"]
    return names


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out")
    ap.add_argument("--fonts")
    ap.add_argument("--list", action="store_true")
    a = ap.parse_args()
    if a.list:
        for p in outputs():
            print(p.replace(os.sep, "/"))
        return
    art.use_fonts(a.fonts)
    anim = os.path.join(a.out, IMAGES, "animations")
    common = os.path.join(a.out, IMAGES, "common_assets")
    os.makedirs(anim, exist_ok=True)
    os.makedirs(common, exist_ok=True)
    sheet.write_sheet(construction_sheet(), os.path.join(anim, "construction_animation.plist"))
    sheet.write_sheet(transition_sheet(), os.path.join(anim, "building_transition_effects.plist"))
    # The fountain is 2 x 2 tiles, 140 high; the pool 2 x 4, 150 high (see gen_buildings.py).
    sheet.write_sheet(water_frames((192, 140), (384, 150)), os.path.join(anim, "water_animation.plist"))
    pics = common_pictures()
    assert sorted(pics) == sorted(common_pictures_names())
    for name, im in pics.items():
        art.save_png(im, os.path.join(common, name))
    gdir = os.path.join(a.out, IMAGES, "game_assets")
    os.makedirs(gdir, exist_ok=True)
    art.save_png(production_icon(), os.path.join(gdir, "production_icon.png"))


if __name__ == "__main__":
    main()
