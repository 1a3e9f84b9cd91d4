"""Pictures of the commodity minigame, its power-up popup and its certificate-unlock popup.

  minigame/minigame_bg.jpg                  the board: a trading floor with a mat on each usable cell
  minigame/commodities/comodities.plist     the board's sheet: price box, arrows, result banners,
                                            sale badges, countdown digits and one frame per commodity
  minigame/commodities/pop_up.png           the countdown panel
  minigame/HUD/bar_ring.png                 the ring round a running power-up's indicator
  minigame/money_bar/<line>/<productImage>  the milestone pictures, one per Product row
  power_up/                                 the power-ups, the popup's box and its check boxes
  reciepe_unlock/certificate_bg.png         a certificate card
  reciepe_unlock/<line>/<key>.png           the certificate of every Product row
  tutorial_new_2/tutorial_10.png, tutorial_11.png   the minigame's tutorial pages

Commodities and products come from the content tables (RawMaterial, Product), drawn by the
same functions as the economy screens' pictures, so a new row gets its pictures here too.
Run with --list to print the files it writes.
"""

import argparse
import math
import os

from PIL import Image

import art
from art import Canvas, Shape, rounded_poly
import gen_buildings
import gen_construction
import iso
import gen_economy
import gen_hud
import products
import sheet

IMAGES = gen_economy.IMAGES
INK = art.INK
STEEL = gen_construction.STEEL
BROWN_INK = gen_economy.BROWN_INK

# -- the board -----------------------------------------------------------------------------

W, H = 1280, 720
COLS, ROWS = 12, 7
CW, CH = W / COLS, H / ROWS
WALL = ((70, 96, 150), (44, 62, 110))
CARPET = ((78, 140, 136), (42, 96, 100))
MAT = ((255, 252, 240), (242, 230, 200))
DESK = ((214, 150, 84), (150, 90, 40))


def usable_cells():
    """The 25 cells a commodity or power-up can pop on: a staggered pattern, row 0 at the bottom."""
    cells = [(c, r) for r in (1, 3, 5) for c in (1, 3, 5, 7, 9)]
    cells += [(c, r) for r in (2, 4) for c in (0, 2, 4, 6, 8)]
    return cells


def cell_centre(col, row):
    """Centre of a cell in picture pixels (y down)."""
    return CW * (col + 0.5), H - CH * (row + 0.5)


def chart_line(c, pts, colour, width):
    line = Shape()
    for a, b in zip(pts, pts[1:]):
        line.capsule(a, b, width)
    c.flat(line, colour)


def monitor(c, cx, top, seed):
    """A trading desk's screen with a price chart, standing on the desk."""
    c.draw(Shape().rrect(cx - 8, top + 44, cx + 8, top + 64, 2), ((150, 156, 172), (84, 90, 106)), width=2, gloss=0,
           rim=False)
    c.draw(Shape().rrect(cx - 40, top, cx + 40, top + 50, 7), ((70, 76, 92), (40, 44, 56)), width=2.6, gloss=0.3)
    c.flat(Shape().rrect(cx - 33, top + 6, cx + 33, top + 43, 4), (24, 34, 48))
    rnd = iso.seeded("monitor%d" % seed)
    pts, y = [], top + 30
    for k in range(7):
        y = min(top + 38, max(top + 11, y + rnd.uniform(-9, 9)))
        pts.append((cx - 28 + k * 9.3, y))
    chart_line(c, pts, (110, 240, 120) if pts[-1][1] < pts[0][1] else (255, 110, 90), 2.2)


def board():
    c = Canvas(W, H, ss=2)
    # The back wall with the quotes board; the HUD's minigame face covers most of it.
    c.draw(Shape().rrect(-10, -10, W + 10, 106, 0), WALL, outline=None, width=0, gloss=0, rim=False)
    c.draw(Shape().rrect(18, 8, W - 18, 90, 14), ((34, 40, 58), (18, 22, 34)), width=2.6, gloss=0.15)
    rnd = iso.seeded("ticker")
    for k in range(16):
        x = 56 + k * 75
        up = rnd.random() < 0.55
        col = (110, 240, 120) if up else (255, 120, 96)
        c.flat(Shape().rrect(x, 24, x + 44, 32, 3), (90, 100, 124), 0.7)
        tip = (x + 56, 22) if up else (x + 56, 34)
        base = 32 if up else 24
        c.flat(Shape().poly([tip, (x + 50, base), (x + 62, base)]), col, 0.9)
    pts, y = [], 70
    for k in range(30):
        y = min(80, max(44, y + rnd.uniform(-8, 7)))
        pts.append((40 + k * 41.5, y))
    chart_line(c, pts, (110, 240, 120), 2.6)
    # The carpet of the trading floor, with a faint diamond weave.
    c.draw(Shape().rrect(-10, 102, W + 10, H + 10, 0), CARPET, outline=None, width=0, gloss=0, rim=False)
    weave = Shape()
    for k in range(-8, 26):
        x = k * 90
        weave.capsule((x, 102), (x + 600, H + 10), 2.2)
        weave.capsule((x + 600, 102), (x, H + 10), 2.2)
    c.flat(weave, (255, 255, 255), 0.06)
    c.draw(Shape().rrect(-10, 96, W + 10, 107, 0), ((236, 190, 120), (176, 116, 56)), width=2.2, gloss=0.4, rim=False)
    # The right-hand columns: the board the HUD's power-up indicators stand on.
    x0 = CW * 10 + 10
    c.draw(Shape().rrect(x0, 124, W - 12, 700, 22), ((64, 86, 136), (34, 48, 88)), width=3, gloss=0.2,
           shadow=(4, 2, 0.4))
    c.flat(art.ring(Shape().rrect(x0 + 10, 134, W - 22, 690, 14), 2), (255, 255, 255), 0.25)
    for x, y in ((x0 + 20, 144), (W - 32, 144), (x0 + 20, 680), (W - 32, 680)):
        c.draw(Shape().ellipse(x, y, 4), STEEL, width=1.4, gloss=0.5, rim=False)
    # The bottom row: the traders' desk, its screens in the gaps of the staggered cells.
    c.draw(Shape().rrect(-10, 652, CW * 10 + 4, H + 10, 10), DESK, width=3, gloss=0.35, shadow=(-3, 2, 0.35))
    c.flat(Shape().rrect(-10, 664, CW * 10 + 4, 668, 2), art.lighter(DESK[0], 0.3), 0.8)
    # One screen at the desk's left end: the money bar's milestones and their labels stand over
    # the rest of it and must read clearly.
    monitor(c, cell_centre(0, 1)[0], 590, 0)
    # A mat under every usable cell: the price labels read black on it.
    for col, row in usable_cells():
        x, y = cell_centre(col, row)
        c.draw(Shape().rrect(x - 46, y - 44, x + 46, y + 44, 16), MAT, outline=(36, 60, 64), width=2.4, gloss=0.2,
               shadow=(3, 2, 0.35))
        c.flat(art.ring(Shape().rrect(x - 39, y - 37, x + 39, y + 37, 11), 1.8), (222, 196, 140), 0.8)
    return c.result().convert("RGB")


# -- the sheet: price box, arrows, banners, badges, digits, commodities ---------------------

BOX = 120
FRAME = 96
PRICE_Y = 28            # the price label's centre from the top of the box: 32 above the middle
PLATE = ((255, 255, 255), (236, 240, 246))


def price_box():
    """Behind a bought commodity: a golden frame round the picture, a white plate for the
    black price at the top, room at its right for the arrow."""
    c = Canvas(BOX, BOX)
    c.draw(Shape().rrect(4, 4, BOX - 4, BOX - 6, 18), ((255, 232, 140), (240, 172, 40)), width=3, gloss=0.4,
           shadow=(2.5, 1.2, 0.35))
    c.draw(Shape().rrect(11, 11, BOX - 11, BOX - 13, 12), ((255, 252, 236), (246, 234, 200)), outline=None, width=0,
           gloss=0, rim=False)
    c.draw(Shape().rrect(29, PRICE_Y - 13, 93, PRICE_Y + 13, 9), PLATE, outline=BROWN_INK, width=2, gloss=0.3,
           rim=False)
    return c.result()


ARROW_UP = ((150, 245, 110), (40, 170, 50))
ARROW_DOWN = ((255, 130, 110), (210, 40, 34))


def price_arrow(up):
    w, h = 26, 34
    c = Canvas(w, h)
    pts = [(13, 2.5), (24, 16), (17.5, 16), (17.5, 31.5), (8.5, 31.5), (8.5, 16), (2, 16)]
    if not up:
        pts = [(x, h - y) for x, y in pts]
    c.draw(rounded_poly(pts, 1.2), ARROW_UP if up else ARROW_DOWN, width=2.2, gloss=0.45)
    return c.result()


PROFIT = ((92, 196, 72), (32, 124, 38))
LOSS = ((236, 96, 80), (172, 32, 28))


def result_banner(colours):
    """A ribbon for the white result text (Arial Bold 18) across its middle."""
    w, h = 150, 64
    c = Canvas(w, h)
    dark = (art.darker(colours[0], 0.2), art.darker(colours[1], 0.25))
    for side in (-1, 1):
        x = w / 2 + side * 62
        tail = [(x, 20), (x + side * 11, 20), (x + side * 3, 38), (x + side * 11, 56), (x, 56)]
        c.draw(rounded_poly(tail, 1.5), dark, width=2.4, gloss=0, rim=False)
    c.draw(Shape().rrect(9, 6, w - 9, 50, 12), colours, width=2.8, gloss=0.3, shadow=(3, 1.2, 0.35))
    c.flat(art.ring(Shape().rrect(15, 12, w - 15, 44, 8), 1.4), (255, 255, 255), 0.45)
    return c.result()


BRONZE = products.BRONZE
SILVER = ((250, 252, 255), (150, 160, 180))
MULTIPLIERS = (("x1.5", BRONZE), ("x2", SILVER), ("x2.5", art.GOLD))


def sale_badge(label, metal):
    """The sticker over a profit made under a multiplier."""
    s = 56
    c = Canvas(s, s)
    c.draw(rounded_poly(art.star_points(28, 27.5, 26, 21.5, 12), 1.2), metal, width=2.2, gloss=0.45,
           shadow=(2, 0.8, 0.35))
    c.draw(Shape().ellipse(28, 27.5, 18), gen_hud.PURPLE, width=1.8, gloss=0.35, rim=False)
    c.text((28, 28.5), label, "Arial Bold", 15 if len(label) > 2 else 18, fill=art.GOLD, width=2.2)
    return c.result()


DIGIT_W, DIGIT_H = 170, 200


def countdown_digit(n):
    c = Canvas(DIGIT_W, DIGIT_H)
    c.text((DIGIT_W / 2, DIGIT_H / 2 + 4), str(n), "Arial Bold", 210, fill=((255, 240, 130), (250, 140, 20)), width=7,
           shadow=(5, 2, 0.45), gloss=0.45)
    return c.result()


def commodity_frame(image):
    """The commodity's own picture, smaller and lower than the 130-pixel one, so that the
    price label over it (32 above the middle) reads on the clear top."""
    c = Canvas(FRAME, FRAME)
    k = 0.58
    size = gen_economy.COMMODITY * k
    gen_economy.draw_commodity(c, image, (FRAME - size) / 2, FRAME - size - 1, k)
    return c.result()


FIXED_FRAMES = ("box.png", "green.png", "red.png", "profit.png", "loss.png", "powerUps1.png", "powerUps2.png",
                "powerUps3.png", "no_1.png", "no_2.png", "no_3.png")


def sheet_frames(tables):
    frames = {
        "box.png": price_box(),
        "green.png": price_arrow(True),
        "red.png": price_arrow(False),
        "profit.png": result_banner(PROFIT),
        "loss.png": result_banner(LOSS),
    }
    for i, (label, metal) in enumerate(MULTIPLIERS):
        frames["powerUps%d.png" % (i + 1)] = sale_badge(label, metal)
    for n in (1, 2, 3):
        frames["no_%d.png" % n] = countdown_digit(n)
    for image in gen_economy.commodity_files(tables):
        if image in frames:
            raise SystemExit("gen_minigame.py: commodity picture %s has the name of a fixed frame" % image)
        frames[image] = commodity_frame(image)
    return frames


def countdown_panel():
    """The panel the digits play in: they stand 25 above its middle, "Get ready!" below them."""
    w, h = 380, 320
    c = Canvas(w, h)
    c.draw(Shape().rrect(4, 4, w - 4, h - 8, 34), gen_hud.WOOD_RIM, width=3, gloss=0.35, shadow=(4, 1.6, 0.45))
    c.draw(Shape().rrect(16, 16, w - 16, h - 20, 24), gen_hud.PANEL, width=2.2, gloss=0.15)
    cx, cy = w / 2, h / 2 - 25
    for k in range(16):
        a0 = math.radians(k * 22.5 - 5)
        a1 = math.radians(k * 22.5 + 5)
        c.flat(Shape().poly([(cx, cy), (cx + 112 * math.cos(a0), cy + 112 * math.sin(a0)),
                             (cx + 112 * math.cos(a1), cy + 112 * math.sin(a1))]), (255, 214, 120), 0.35)
    c.soft(Shape().ellipse(cx, cy, 70), (255, 255, 236), 14, 0.9)
    rib = rounded_poly([(60, 246), (w - 60, 246), (w - 44, 270), (w - 60, 294), (60, 294), (44, 270)], 6)
    c.draw(rib, art.RED, width=2.8, gloss=0.45, shadow=(2.5, 1, 0.35))
    c.text((cx, 271), "Get ready!", "Arial Bold", 27, fill=art.WHITE, width=2.8)
    return c.result()


def power_ring():
    """Fills round the 72 x 72 indicator as the power-up runs out (a radial progress ring)."""
    s = 84
    c = Canvas(s, s)
    c.soft(art.ring(Shape().ellipse(s / 2, s / 2, 36.5), 7), (255, 244, 170), 1.5, 0.7)
    c.draw(art.ring(Shape().ellipse(s / 2, s / 2, 36.5), 6.5), ((255, 240, 130), (246, 156, 20)), width=1.6,
           gloss=0.4, rim=False)
    return c.result()


# -- power-ups ------------------------------------------------------------------------------

PU = 96
CYAN = art.SKY_CYAN


def glow(c, cx, cy, r):
    """The light burst behind a power-up, so that it stands out among the commodities."""
    c.soft(Shape().ellipse(cx, cy, r * 1.05), (255, 246, 190), r * 0.22, 0.95)
    for k in range(12):
        a0 = math.radians(k * 30 - 6)
        a1 = math.radians(k * 30 + 6)
        far = r * 1.34
        c.flat(Shape().poly([(cx, cy), (cx + far * math.cos(a0), cy + far * math.sin(a0)),
                             (cx + far * math.cos(a1), cy + far * math.sin(a1))]), (255, 226, 110), 0.45)


def medallion(c, cx, cy, r, metal, face):
    c.draw(Shape().ellipse(cx, cy, r), metal, width=2.8, gloss=0.5, shadow=(3, 1.2, 0.35))
    c.draw(Shape().ellipse(cx, cy, r * 0.8), face, width=2.0, gloss=0.35, rim=False)


def multiplier_picture(label, metal):
    c = Canvas(PU, PU)
    cx, cy, r = 48, 47, 34
    glow(c, cx, cy, r)
    medallion(c, cx, cy, r, metal, gen_hud.PURPLE)
    c.text((cx, cy + 1.5), label, "Arial Bold", 23 if len(label) > 2 else 30, fill=art.GOLD, width=2.8)
    return c.result()


def stopwatch(c, cx, cy, r, w=2.6):
    """A stopwatch with a green plus: more time."""
    u = r / 30
    c.draw(Shape().rrect(cx - 6 * u, cy - r - 10 * u, cx + 6 * u, cy - r + 2 * u, 2 * u), STEEL, width=w * 0.8,
           gloss=0.4, rim=False)
    c.draw(Shape().rrect(cx - 10 * u, cy - r - 15 * u, cx + 10 * u, cy - r - 8 * u, 3 * u), art.RED, width=w * 0.8,
           gloss=0.4, rim=False)
    c.draw(Shape().capsule((cx + r * 0.62, cy - r * 0.62), (cx + r * 0.86, cy - r * 0.86), 8 * u), STEEL,
           width=w * 0.8, gloss=0.3, rim=False)
    c.draw(Shape().ellipse(cx, cy, r), CYAN, width=w, gloss=0.5, shadow=(2.5, 1, 0.35))
    c.draw(Shape().ellipse(cx, cy, r * 0.76), ((255, 255, 255), (222, 230, 242)), width=w * 0.75, gloss=0.2, rim=False)
    for k in range(12):
        t = math.radians(k * 30)
        r0 = r * (0.58 if k % 3 == 0 else 0.64)
        c.flat(Shape().capsule((cx + r0 * math.sin(t), cy - r0 * math.cos(t)),
                               (cx + r * 0.7 * math.sin(t), cy - r * 0.7 * math.cos(t)), (2.2 if k % 3 == 0 else 1.4) * u),
               INK)
    c.flat(Shape().capsule((cx, cy), (cx, cy - r * 0.52), 3 * u), INK)
    c.flat(Shape().capsule((cx, cy), (cx + r * 0.36, cy + r * 0.1), 3 * u), INK)
    c.flat(Shape().ellipse(cx, cy, 3.4 * u), art.RED[1])
    px, py = cx + r * 0.72, cy + r * 0.7
    c.draw(Shape().ellipse(px, py, 12 * u), art.GREEN, width=w * 0.8, gloss=0.45)
    k = 7 * u
    t = 2.2 * u
    c.draw(Shape().rrect(px - k, py - t, px + k, py + t, t * 0.6).rrect(px - t, py - k, px + t, py + k, t * 0.6),
           art.ICON_WHITE, width=1.4, gloss=0, rim=False)


def watch_picture():
    """Extra time on the board."""
    c = Canvas(PU, PU)
    glow(c, 48, 50, 34)
    stopwatch(c, 46, 52, 29)
    return c.result()


def watch_hud_picture():
    """Extra time in the popup's first box: the stopwatch on a medallion, like the multipliers."""
    c = Canvas(PU, PU)
    cx, cy, r = 48, 47, 34
    glow(c, cx, cy, r)
    medallion(c, cx, cy, r, SILVER, CYAN)
    stopwatch(c, cx - 1, cy + 3, 19, w=2.0)
    return c.result()


INBOX_W, INBOX_H = 172, 156
NAVY = gen_hud.NAVY


def inbox():
    """One power-up's box in the popup. In its own coordinates (y up): the picture at (82, 80),
    the white price from (60, 21), the check box at (135, 35)."""
    w, h = INBOX_W, INBOX_H
    c = Canvas(w, h)
    gen_economy.box_body(c, w, h)
    c.draw(Shape().rrect(14, 13, w - 14, 104, 16), gen_economy.SKY, outline=None, width=0, gloss=0, rim=False)
    c.draw(Shape().rrect(13, 100, w - 13, h - 15, 14), NAVY, width=2.2, gloss=0.3, rim=False)
    art.coin_face(c, 42, h - 33, 10.5, width=1.8)
    return c.result()


def checkmark(ticked):
    s = 48
    c = Canvas(s, s)
    c.draw(Shape().rrect(6, 5, 42, 41, 9), ((255, 255, 255), (214, 224, 238)), width=2.6, gloss=0.4,
           shadow=(2.5, 1, 0.4))
    if ticked:
        gen_economy.tick(c, 26, 20, 40, fill=((160, 250, 110), (40, 170, 50)), width=2.2)
    return c.result()


# -- certificate cards ---------------------------------------------------------------------

CARD_W, CARD_H = 150, 170


def certificate_card():
    """A card of the certificate-unlock popup; a certificate stands on it at (80, 83) (y up)
    at scale 0.7. The spare cards are shown half transparent."""
    c = Canvas(CARD_W, CARD_H)
    c.draw(Shape().rrect(4, 4, CARD_W - 4, CARD_H - 7, 18), ((226, 242, 255), (164, 204, 240)), width=2.8, gloss=0.35,
           shadow=(3, 1.4, 0.4))
    cx, cy = 78, 86
    for k in range(12):
        a0 = math.radians(k * 30 - 7)
        a1 = math.radians(k * 30 + 7)
        c.flat(Shape().poly([(cx, cy), (cx + 62 * math.cos(a0), cy + 62 * math.sin(a0)),
                             (cx + 62 * math.cos(a1), cy + 62 * math.sin(a1))]), (255, 255, 255), 0.3)
    c.soft(Shape().ellipse(cx, cy, 40), (255, 255, 255), 10, 0.6)
    c.flat(art.ring(Shape().rrect(12, 12, CARD_W - 12, CARD_H - 15, 12), 2), (255, 255, 255), 0.75)
    for x, y in ((24, 24), (CARD_W - 24, 24), (24, CARD_H - 27), (CARD_W - 24, CARD_H - 27)):
        art.draw_star(c, x, y, 6, art.GOLD, width=1.4, gloss=0.3)
    return c.result()


# -- per product: milestone pictures and certificates --------------------------------------

def product_rows(tables):
    """(line, productImage, certificate key) of every Product row: the line is the research
    centre without "_rnd", the key the rCert without "_cert"."""
    out = []
    for r in gen_economy.read_rows(tables, "Product.tsv"):
        image = (r.get("productImage") or "").strip()
        centre = (r.get("researchCenter") or "").strip()
        cert = (r.get("rCert") or "").strip()
        if not (image and centre and cert):
            continue
        line = centre[:-4] if centre.endswith("_rnd") else centre
        key = cert[:-5] if cert.endswith("_cert") else cert
        if (line, image, key) not in out:
            out.append((line, image, key))
    return out


def draw_product(c, line, image, cx, cy, s, w):
    """A product as the economy screens draw it; one nobody drew yet is its line's packet."""
    colour = gen_buildings.line_colour(line)
    fn = products.PRODUCTS.get(os.path.splitext(image)[0])
    if fn:
        fn(c, cx, cy, s, colour, w=w)
    else:
        products.packet(c, cx, cy, s, colour, w=w, icon=gen_buildings.line_icon(line))


MILESTONE = 48


def milestone_picture(line, image):
    """The product over a white glow, so that it reads on the money bar's dark milestones."""
    c = Canvas(MILESTONE, MILESTONE)
    c.soft(Shape().ellipse(24, 24, 17), art.WHITE, 3.5, 0.85)
    draw_product(c, line, image, 24, 24, 44, 1.5)
    return c.result()


CERT_W, CERT_H = 140, 150
SEAL = ((255, 110, 96), (196, 30, 30))


def certificate_picture(line, image):
    """A scroll on two wooden rods, bordered in the line's colour, with the product, two lines
    of writing and a red seal with ribbons."""
    c = Canvas(CERT_W, CERT_H)
    colour = gen_buildings.line_colour(line)
    c.draw(Shape().rrect(20, 14, CERT_W - 20, CERT_H - 16, 4), art.PAPER, width=2.4, gloss=0.15,
           shadow=(3, 1.4, 0.4))
    c.flat(art.ring(Shape().rrect(27, 24, CERT_W - 27, CERT_H - 26, 4), 2.2), colour)
    c.flat(art.ring(Shape().rrect(31, 28, CERT_W - 31, CERT_H - 30, 3), 1), art.darker(art.PAPER[1], 0.15))
    for y in (14, CERT_H - 16):
        c.draw(Shape().capsule((16, y), (CERT_W - 16, y), 11), art.WOOD, width=2.2, gloss=0.4)
        for x in (12, CERT_W - 12):
            c.draw(Shape().ellipse(x, y, 6.5), art.GOLD, width=2, gloss=0.5, rim=False)
    draw_product(c, line, image, CERT_W / 2, 64, 66, 1.9)
    for y, x1 in ((104, 92), (112, 84)):
        c.flat(Shape().capsule((40, y), (x1, y), 2.4), (190, 160, 110))
    sx, sy = 100, 108
    for dx in (-6, 6):
        c.draw(rounded_poly([(sx + dx - 5, sy), (sx + dx + 5, sy), (sx + dx * 1.6 + 5, sy + 24),
                             (sx + dx * 1.6, sy + 19), (sx + dx * 1.6 - 5, sy + 24)], 1), SEAL, width=1.6, gloss=0,
               rim=False)
    c.draw(rounded_poly(art.star_points(sx, sy, 14, 11.5, 14), 1), SEAL, width=2, gloss=0.4)
    art.draw_star(c, sx, sy, 6.5, ((255, 200, 190), (236, 120, 100)), width=1.2, gloss=0.2)
    return c.result()


# -- the minigame's tutorial pages ----------------------------------------------------------

SKIN = ((255, 224, 194), (240, 186, 150))
CAPTION = (120, 62, 44)


def title_ribbon(c, cx, cy, w, text, px=28):
    rib = rounded_poly([(cx - w / 2, cy - 24), (cx + w / 2, cy - 24), (cx + w / 2 + 18, cy), (cx + w / 2, cy + 24),
                        (cx - w / 2, cy + 24), (cx - w / 2 - 18, cy)], 6)
    c.draw(rib, art.RED, width=3, gloss=0.45, shadow=(3, 1.2, 0.4))
    c.text((cx, cy + 1), text, "Arial Bold", px, fill=art.WHITE, width=3)


def tutorial_intro():
    """Step 10 over the board: a veil, the advisor at the left, her speech panel; the game
    writes the text into 400..840 x 202..402 (from the top) and puts "Ok" at (625, 420)."""
    c = Canvas(W, H, ss=2)
    c.flat(Shape().rrect(-10, -10, W + 10, H + 10, 0), (16, 20, 36), 0.62)
    her = gen_hud.advisor(1.5)
    c.paste(her, (222 - her.width // 2, 446 - her.height // 2))
    body = Shape().rrect(364, 168, 876, 490, 30).poly([(370, 300), (318, 352), (370, 352)])
    c.draw(body, gen_hud.WOOD_RIM, width=3, gloss=0.3, shadow=(4, 1.6, 0.45))
    c.draw(Shape().rrect(376, 180, 864, 478, 20), gen_hud.PANEL, width=2.2, gloss=0.1)
    title_ribbon(c, 620, 168, 250, "Market game")
    return c.result()


def pointing_hand(c, x, y, s=1.0):
    """A hand below-right of (x, y), its finger tip on that point."""
    u = s
    c.draw(Shape().rrect(x + 2 * u, y + 40 * u, x + 30 * u, y + 56 * u, 4 * u), art.BLUE, width=2.2, gloss=0.3)
    hand = Shape().capsule((x, y + 4 * u), (x + 2 * u, y + 26 * u), 11 * u)
    hand.rrect(x - 4 * u, y + 18 * u, x + 30 * u, y + 44 * u, 9 * u)
    c.draw(hand, SKIN, width=2.4, gloss=0.3)
    for k in range(2):
        c.flat(Shape().capsule((x + (12 + 8 * k) * u, y + 20 * u), (x + (12 + 8 * k) * u, y + 28 * u), 1.4 * u),
               art.darker(SKIN[1], 0.2))
    for r, a in ((16, 0.9), (24, 0.5)):
        c.flat(art.ring(Shape().ellipse(x, y, r * u), 2.2 * u), art.WHITE, a)


def step_badge(c, x, y, n):
    c.draw(Shape().ellipse(x, y, 17), art.ORANGE, width=2.4, gloss=0.5, shadow=(2, 0.8, 0.35))
    c.text((x, y + 1), str(n), "Arial Bold", 22, fill=art.WHITE, width=2.4)


def tutorial_howto():
    """Step 11, centred: how to play, in three steps; the bottom is left for "Ok" at (356, 404)
    from the top-left."""
    w, h = 720, 460
    c = Canvas(w, h)
    c.draw(Shape().rrect(4, 28, w - 4, h - 8, 30), gen_hud.WOOD_RIM, width=3, gloss=0.3, shadow=(4, 1.6, 0.45))
    c.draw(Shape().rrect(16, 40, w - 16, h - 20, 20), gen_hud.PANEL, width=2.2, gloss=0.1)
    title_ribbon(c, w / 2, 34, 260, "How to play")
    cols = (128, 360, 592)
    for i, x in enumerate(cols):
        c.draw(Shape().rrect(x - 100, 78, x + 100, 340, 18), ((255, 255, 250), (246, 238, 218)), outline=BROWN_INK,
               width=2, gloss=0.1, rim=False)
        step_badge(c, x - 84, 92, i + 1)
    black = (20, 20, 20)
    # 1: a commodity with its price, a finger on it.
    x, y = cols[0], 196
    gen_economy.draw_commodity(c, "apples.png", x - 48, y - 40, 0.74)
    c.text((x + 1, y - 62), "12", "Arial Bold", 24, fill=black, outline=None, width=0)
    pointing_hand(c, x + 14, y + 30)
    # 2: bought, in its box with the rising arrow, tapped again.
    x = cols[1]
    box = price_box()
    c.paste(box, (x - 60, y - 60))
    gen_economy.draw_commodity(c, "apples.png", x - 37.7, y - 28.4, 0.58)
    c.text((x + 1, y - 32), "18", "Arial Bold", 20, fill=black, outline=None, width=0)
    c.paste(price_arrow(True), (x + 33, y - 49))
    pointing_hand(c, x + 14, y + 30)
    # 3: the arrows.
    x = cols[2]
    for dx, up in ((-36, True), (36, False)):
        pts = [(26, 4), (48, 32), (35, 32), (35, 63), (17, 63), (17, 32), (4, 32)]
        if not up:
            pts = [(px, 68 - py) for px, py in pts]
        c.draw(rounded_poly([(x + dx - 26 + px, y - 40 + py) for px, py in pts], 2), ARROW_UP if up else ARROW_DOWN,
               width=3, gloss=0.45, shadow=(3, 1.2, 0.35))
    c.text((x - 36, y + 52), "rising", "Arial Bold", 18, fill=(40, 140, 40), outline=None, width=0)
    c.text((x + 36, y + 52), "falling", "Arial Bold", 18, fill=(196, 40, 34), outline=None, width=0)
    for x, text in zip(cols, ("Tap to buy", "Tap again to sell", "Watch the arrows")):
        c.text((x, 312), text, "Arial Bold", 21, fill=CAPTION, outline=None, width=0)
    return c.result()


# -- the jobs ------------------------------------------------------------------------------

def static_pictures():
    mg, pu = "minigame/", "power_up/"
    out = {
        mg + "commodities/pop_up.png": countdown_panel,
        mg + "HUD/bar_ring.png": power_ring,
        pu + "watch.png": watch_picture,
        pu + "watch_hud.png": watch_hud_picture,
        pu + "inbox.png": inbox,
        pu + "checkmark_normal.png": lambda: checkmark(False),
        pu + "checkmark_active.png": lambda: checkmark(True),
        "reciepe_unlock/certificate_bg.png": certificate_card,
    }
    for name, (label, metal) in zip(("2_15x.png", "1_2x.png", "3_25x.png"), MULTIPLIERS):
        out[pu + name] = lambda l=label, m=metal: multiplier_picture(l, m)
    return out


BOARD = "minigame/minigame_bg.jpg"
SHEET = "minigame/commodities/comodities.plist"
TUTORIAL_10 = "tutorial_new_2/tutorial_10.png"
TUTORIAL_11 = "tutorial_new_2/tutorial_11.png"
TUTORIAL_PAGES = {TUTORIAL_10: tutorial_intro, TUTORIAL_11: tutorial_howto}


def jobs_for(tables):
    jobs = [("board",), ("tutorial", TUTORIAL_10), ("sheet",)]
    jobs += [("static", n) for n in sorted(static_pictures())]
    jobs += [("tutorial", TUTORIAL_11)]
    for line, image, key in product_rows(tables):
        jobs += [("milestone", line, image), ("certificate", line, image, key)]
    return jobs


def job_outputs(job):
    kind = job[0]
    if kind == "board":
        return [BOARD]
    if kind == "sheet":
        return [SHEET, SHEET[: -len(".plist")] + ".png"]
    if kind == "milestone":
        return ["minigame/money_bar/%s/%s" % (job[1], job[2])]
    if kind == "certificate":
        return ["reciepe_unlock/%s/%s.png" % (job[1], job[3])]
    return [job[1]]


_OUT = None
_TABLES = None


def _init(out, fonts, tables):
    global _OUT, _TABLES
    _OUT, _TABLES = out, tables
    art.use_fonts(fonts)


def _path(rel):
    path = os.path.join(_OUT, IMAGES, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def run_job(job):
    kind, paths = job[0], job_outputs(job)
    if kind == "board":
        board().save(_path(paths[0]), quality=92, subsampling=0, optimize=True)
    elif kind == "sheet":
        sheet.write_sheet(sheet_frames(_TABLES), _path(paths[0]))
    elif kind == "tutorial":
        art.save_png(TUTORIAL_PAGES[job[1]](), _path(paths[0]))
    elif kind == "milestone":
        art.save_png(milestone_picture(job[1], job[2]), _path(paths[0]))
    elif kind == "certificate":
        art.save_png(certificate_picture(job[1], job[2]), _path(paths[0]))
    else:
        art.save_png(static_pictures()[job[1]](), _path(paths[0]))
    return paths


def main():
    ap = argparse.ArgumentParser(description="Draws the minigame's pictures.")
    ap.add_argument("--tables", required=True, help="content/db/tables (RawMaterial.tsv, Product.tsv)")
    ap.add_argument("--list", action="store_true", help="only print the files it writes, relative to the asset root")
    ap.add_argument("--out", help="asset root (Resources)")
    ap.add_argument("--fonts", help="folder with the copied game fonts")
    ap.add_argument("--jobs", type=int, default=0, help="worker processes (default: up to 4)")
    a = ap.parse_args()
    jobs = jobs_for(a.tables)
    if a.list:
        for j in jobs:
            for p in job_outputs(j):
                print(os.path.join(IMAGES, p).replace(os.sep, "/"))
        return
    gen_buildings.run_jobs(jobs, run_job, _init, (a.out, a.fonts, a.tables), a.jobs or min(4, os.cpu_count() or 1))


if __name__ == "__main__":
    main()
