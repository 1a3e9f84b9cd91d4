"""Pictures of the economy screens: production, research, warehouse.

  common_assets/      stars, plus / minus, the ten-segment fill bar, the worker bar, icons
  research_center/    product boxes, attribute tabs, upgrade buttons, the items panel and its parts
  research_center/<line>/<productImage> (+ "_grey")   every product of the Product table
  research_center/material_icon/<ItemId>.png          every research item of the Items table
  commodities/<ImageName>                              every commodity of the RawMaterial table
  game_assets/rnd_icon.png
  warehouse/          the stock box and the frame
  animations/         production_bubble, factory_upgrade, certification, quest_animation sheets

The products and items come from the content tables, so a new row gets a
picture without touching this script (a product or item nobody drew yet gets
a plain packet or flask in its own colour). Run with --list to print the
files it writes.
"""

import argparse
import csv
import math
import os

import art
from art import Canvas, Shape, rounded_poly
import icons
import iso
import gen_buildings
import gen_buttons
import gen_construction
import gen_hud
import products
import sheet

IMAGES = os.path.join("art_assets", "1280x720_v3", "Resources", "images")
BROWN_INK = (150, 110, 70)
SKY = ((200, 234, 255), (236, 248, 230))
SHELF = ((246, 232, 200), (228, 206, 160))
PURPLE = gen_hud.PURPLE
SPARK = (255, 214, 80)


def lit(colors, t=0.25):
    """The pressed / highlighted face of a gradient."""
    return art.lighter(colors[0], t), art.lighter(colors[1], t * 0.8)


# -- common_assets -----------------------------------------------------------------------

def star(on):
    c = Canvas(40, 40)
    art.draw_star(c, 20, 20.5, 17, art.GOLD if on else art.GREY, width=2.4, shadow=(2, 0.8, 0.35), inner=0.52)
    return c.result()


def sign_button(sign, active):
    """Round +/- button: green plus, red minus."""
    base = art.GREEN if sign == "+" else art.RED
    c, (cx, cy, r) = art.round_button(64, lit(base) if active else base, width=3, shadow_dy=4)
    k, t = r * 0.55, r * 0.17
    bar = Shape().rrect(cx - k, cy - t, cx + k, cy + t, t * 0.6)
    if sign == "+":
        bar.rrect(cx - t, cy - k, cx + t, cy + k, t * 0.6)
    c.draw(bar, art.ICON_WHITE, width=2.2, gloss=0, rim=False)
    return c.result()


SEGMENTS, SEG_W, SEG_H = 10, 50, 36


def fill_bar_bg():
    """Frame of the ten-segment bar: segment k sits at x = 10 + 50 k, y = 5."""
    w, h = 520, 46
    c = Canvas(w, h)
    c.draw(Shape().rrect(2, 1.5, w - 2, h - 2.5, 14), ((90, 80, 70), (56, 48, 42)), width=2.6, gloss=0.2,
           shadow=(2, 0.8, 0.4))
    c.flat(Shape().rrect(8, 5, w - 8, h - 6, 10), (40, 34, 30))
    for k in range(SEGMENTS):
        x0 = 10 + SEG_W * k
        c.flat(Shape().rrect(x0 + 3, 8, x0 + SEG_W - 3, h - 9, 5), (64, 56, 50))
    return c.result()


def fill_bar_segment():
    c = Canvas(SEG_W, SEG_H)
    c.draw(Shape().rrect(3, 3, SEG_W - 3, SEG_H - 3, 6), ((150, 240, 100), (60, 180, 50)), outline=(30, 90, 30),
           width=1.6, gloss=0.55, rim=False)
    return c.result()


def material_icon(c, x, y, s):
    gen_hud.g_material(c, x, y + s * 0.02, s * 1.15)


# -- research_center ---------------------------------------------------------------------

BOX = 400


def box_body(c, w, h):
    c.draw(Shape().rrect(4, 4, w - 4, h - 7, 26), ((255, 255, 255), (238, 232, 214)), outline=BROWN_INK, width=3,
           gloss=0.2, shadow=(3, 1.4, 0.35))


def product_box(grey=False):
    """Box of one product: its picture in the sky window, the buttons on the shelf below."""
    c = Canvas(BOX, BOX)
    box_body(c, BOX, BOX)
    c.draw(Shape().rrect(18, 18, BOX - 18, 318, 18), SKY, outline=None, width=0, gloss=0, rim=False)
    c.draw(Shape().rrect(18, 326, BOX - 18, BOX - 18, 14), SHELF, width=1.8, gloss=0.25, rim=False)
    im = c.result()
    return art.greyed(im, 0.35) if grey else im


ROW_STEP = 104  # the four attribute rows, centres at y = 50 + 104 k from the top


def research_box():
    """A researched product: picture at the left, a row per attribute at the right."""
    c = Canvas(BOX, BOX)
    box_body(c, BOX, BOX)
    c.draw(Shape().rrect(14, 14, 170, BOX - 17, 18), SKY, outline=None, width=0, gloss=0, rim=False)
    c.draw(Shape().rrect(158, 12, BOX - 12, BOX - 15, 16), SHELF, width=1.8, gloss=0.15, rim=False)
    for k in range(1, 4):
        y = 50 + ROW_STEP * k - ROW_STEP / 2
        c.flat(Shape().capsule((172, y), (BOX - 24, y), 2), (214, 190, 146))
    return c.result()


TAB_W, TAB_H = 170, 60


def notch_x(i):
    """Centre of level notch i on a tab: the screen lays them 13 points apart."""
    return 33.4 + 13 * i


def research_tab(state):
    """Attribute tab: the name in the top half, a track of ten level notches below."""
    face = {1: art.PAPER, 2: ((255, 250, 200), (255, 214, 120)), 3: art.GREY}[state]
    c = Canvas(TAB_W, TAB_H)
    c.draw(Shape().rrect(2.5, 2.5, TAB_W - 2.5, TAB_H - 2.5, 14), face, outline=BROWN_INK, width=2.4, gloss=0.35)
    track = (196, 170, 126) if state != 3 else (160, 164, 174)
    c.flat(Shape().rrect(notch_x(0) - 8, 33, notch_x(9) + 8, 55, 6), track)
    for i in range(10):
        x = notch_x(i)
        c.flat(Shape().rrect(x - 4.5, 36, x + 4.5, 52, 2.5), art.lighter(track, 0.25))
    return c.result()


def bar_img():
    c = Canvas(12, 26)
    c.draw(Shape().rrect(1.6, 4, 10.4, 22, 3), ((150, 240, 100), (50, 170, 45)), outline=(30, 90, 30), width=1.4,
           gloss=0.5, rim=False)
    return c.result()


def up_arrow(c, x, y, s, fill=art.ICON_WHITE, width=2.2):
    arrow = rounded_poly([(x, y - s * 0.46), (x + s * 0.4, y), (x + s * 0.15, y), (x + s * 0.15, y + s * 0.42),
                          (x - s * 0.15, y + s * 0.42), (x - s * 0.15, y), (x - s * 0.4, y)], s * 0.05)
    c.draw(arrow, fill, width=width, gloss=0.3)


def upgrade_button(can):
    c, (cx, cy, r) = art.round_button(60, art.GREEN if can else art.GREY, width=2.8, shadow_dy=4)
    up_arrow(c, cx, cy + 1, r * 1.3)
    return c.result()


def tick(c, cx, cy, s, fill=art.ICON_WHITE, width=2.4):
    u = s / 100
    t = Shape().capsule((cx - 30 * u, cy + 2 * u), (cx - 8 * u, cy + 24 * u), 17 * u)
    t.capsule((cx - 8 * u, cy + 24 * u), (cx + 32 * u, cy - 24 * u), 17 * u)
    c.draw(t, fill, width=width, gloss=0.2)


def correct_icon():
    c, (cx, cy, r) = art.round_button(64, art.GREEN, width=3, shadow_dy=4)
    tick(c, cx, cy, r * 1.45)
    return c.result()


def minigame_button(active):
    w, h = 176, 60
    c = art.glossy_button(w, h, lit(PURPLE) if active else PURPLE, radius=18)
    mid = (h - 4) / 2
    c.draw(Shape().rrect(10, mid - 17, 46, mid + 17, 6), ((255, 255, 255), (214, 226, 240)), width=2, gloss=0.3, rim=False)
    pts = [(15, mid + 9), (23, mid + 1), (30, mid + 5), (40, mid - 8)]
    line = Shape()
    for a, b in zip(pts, pts[1:]):
        line.capsule(a, b, 4)
    c.draw(line, ((120, 240, 100), (40, 170, 50)), width=1.4, gloss=0, rim=False)
    c.text((110, mid + 1), "Minigame", "Arial Bold", 22, fill=((255, 255, 255), (232, 226, 250)), width=2.5,
           shadow=(1.5, 0.5, 0.5))
    return c.result()


PANEL_W, PANEL_H = 420, 720


def research_popup():
    """The items panel sliding in from the left: title band, item rows, a foot for "Ask Friend"."""
    w, h = PANEL_W, PANEL_H
    c = Canvas(w, h)
    c.draw(Shape().rrect(-30, 2, w - 4, h - 6, 30), gen_hud.WOOD_RIM, width=3, gloss=0.3, shadow=(4, 1.6, 0.45))
    c.draw(Shape().rrect(-30, 14, w - 16, h - 18, 20), gen_hud.PANEL, width=2.2, gloss=0.1)
    band = ((250, 120, 96), (214, 60, 48))
    c.draw(Shape().rrect(-30, 14, w - 16, 50, 18).rrect(-30, 30, w - 16, 50, 0), band, width=2.2, gloss=0.45, rim=False)
    c.draw(Shape().rrect(-30, h - 50, w - 16, h - 18, 18).rrect(-30, h - 50, w - 16, h - 34, 0), band, width=2.2,
           gloss=0.45, rim=False)
    # The lane the item rows sit in (rows at y = 120 + 122 k).
    c.draw(Shape().rrect(14, 66, w - 32, h - 64, 16), SHELF, width=1.6, gloss=0, rim=False)
    return c.result()


def swipe_arrow():
    c = Canvas(60, 90)
    arrow = rounded_poly([(30, 4), (56, 38), (40, 38), (40, 84), (20, 84), (20, 38), (4, 38)], 3)
    c.draw(arrow, ((170, 250, 120), (60, 180, 50)), width=3, gloss=0.5, shadow=(3, 1.2, 0.4))
    return c.result()


def item_box(enough):
    w, h = 110, 100
    fill = ((236, 255, 220), (176, 232, 150)) if enough else ((255, 228, 220), (248, 160, 146))
    rim = (60, 150, 50) if enough else (200, 56, 44)
    c = Canvas(w, h)
    c.draw(Shape().rrect(4, 4, w - 4, h - 7, 16), fill, outline=rim, width=3, gloss=0.35, shadow=(3, 1.2, 0.35))
    c.flat(art.ring(Shape().rrect(11, 11, w - 11, h - 14, 10), 2), art.WHITE, 0.7)
    return c.result()


def rnd_icon():
    """Research done: a flask with a green tick."""
    c = Canvas(64, 64)
    c.soft(Shape().ellipse(30, 34, 26), art.WHITE, 4, 0.8)
    icons.flask(c, 28, 30, 52, ((150, 255, 120), (50, 190, 60)), w=2.4)
    c.draw(Shape().ellipse(47, 45, 14), art.GREEN, width=2.4, gloss=0.5)
    tick(c, 47, 45, 22, width=1.6)
    return c.result()


# -- warehouse ---------------------------------------------------------------------------

def warehouse_box():
    """Stock box: picture at the left, caption and count along the top, value and sell button at the right."""
    w, h = 380, 220
    c = Canvas(w, h)
    box_body(c, w, h)
    # The strip is centred on the caption's and count's line, 20 below the top.
    c.draw(Shape().rrect(14, 7, w - 14, 34, 11), ((255, 236, 170), (248, 206, 110)), width=2, gloss=0.4, rim=False)
    c.draw(Shape().rrect(16, 42, 176, h - 16, 16), SKY, outline=None, width=0, gloss=0, rim=False)
    # The value plate at (320, 105) from the top, a coin at its left end.
    c.draw(Shape().rrect(240, 88, w - 14, 122, 12), ((255, 255, 240), (250, 232, 190)), width=1.8, gloss=0.2, rim=False)
    art.coin_face(c, 252, 105, 12, width=1.6)
    return c.result()


# -- outputs ------------------------------------------------------------------------------

def static_pictures():
    ca, rc = "common_assets/", "research_center/"
    out = {
        ca + "star_on.png": lambda: star(True),
        ca + "star_off.png": lambda: star(False),
        ca + "fill_bar_bg.png": fill_bar_bg,
        ca + "fill_bar_segment.png": fill_bar_segment,
        ca + "worker_bar_bg.png": lambda: gen_hud.bar(300, 30, None),
        ca + "worker_bar_fill.png": lambda: gen_hud.bar(292, 22, art.BLUE, frame=False),
        ca + "worker_icon.png": lambda: gen_construction.simple_icon(icons.worker),
        ca + "material_icon.png": lambda: gen_construction.simple_icon(material_icon),
        rc + "small_box1.png": product_box,
        rc + "small_box2.png": lambda: product_box(grey=True),
        rc + "small_box1_research.png": research_box,
        rc + "bar_img.png": bar_img,
        rc + "correct_normal.png": correct_icon,
        rc + "upgrad_btn1.png": lambda: upgrade_button(False),
        rc + "upgrad_btn2.png": lambda: upgrade_button(True),
        rc + "button_minigame_normal.png": lambda: minigame_button(False),
        rc + "button_minigame_active.png": lambda: minigame_button(True),
        rc + "research_popup.png": research_popup,
        rc + "swip_arrow.png": swipe_arrow,
        rc + "item_box_green.png": lambda: item_box(True),
        rc + "item_box_red.png": lambda: item_box(False),
        rc + "f_connect1.png": lambda: gen_buttons.connect_button(art.FB_BLUE, False, (200, 60)),
        rc + "f_connect2.png": lambda: gen_buttons.connect_button(art.FB_BLUE_DOWN, True, (200, 60)),
        "game_assets/rnd_icon.png": rnd_icon,
        "warehouse/inside_box.png": warehouse_box,
        "warehouse/warehouse_bg.png": lambda: gen_hud.shop_bg(strip_top=80),
    }
    for sign, name in (("+", "plus"), ("-", "minus")):
        out[ca + name + "_normal.png"] = lambda s=sign: sign_button(s, False)
        out[ca + name + "_active.png"] = lambda s=sign: sign_button(s, True)
    for state in (1, 2, 3):
        out[rc + "research_tab%d.png" % state] = lambda s=state: research_tab(s)
    return out


# -- products and research items ---------------------------------------------------------

PRODUCT_W, PRODUCT_H = 220, 200
ITEM = 64


def read_rows(tables, name):
    with open(os.path.join(tables, name), newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def product_files(tables):
    """(line, picture name) of every Product row; the line is the research centre without "_rnd"."""
    out = []
    for r in read_rows(tables, "Product.tsv"):
        image = (r.get("productImage") or "").strip()
        centre = (r.get("researchCenter") or "").strip()
        if image and centre:
            line = centre[:-4] if centre.endswith("_rnd") else centre
            if (line, image) not in out:
                out.append((line, image))
    return out


def item_ids(tables):
    ids = []
    for r in read_rows(tables, "Items.tsv"):
        i = (r.get("ItemId") or "").strip()
        if i and i != "conmat" and i not in ids:
            ids.append(i)
    return ids


def commodity_files(tables):
    """Picture names of the RawMaterial rows (the minigame's commodities)."""
    names = []
    for r in read_rows(tables, "RawMaterial.tsv"):
        image = (r.get("ImageName") or "").strip()
        if image and image not in names:
            names.append(image)
    return names


COMMODITY = 130


def draw_commodity(c, image, x0=0.0, y0=0.0, k=1.0):
    """The commodity picture painted onto c with its top-left corner at (x0, y0), scaled by k
    (the ink thins more slowly than the shapes, so a small copy keeps its outline)."""
    name = os.path.splitext(image)[0]
    colour = gen_buildings.line_colour(name)
    ink = k ** 0.5

    def X(v):
        return x0 + k * v

    def Y(v):
        return y0 + k * v

    c.soft(Shape().ellipse(X(COMMODITY / 2), Y(118), 50 * k, 7 * k), (40, 50, 40), 4 * k, 0.3)
    heap = [(-30, 0), (-10, 0), (10, 0), (30, 0), (-20, -16), (0, -16), (20, -16), (-10, -30), (10, -30)]
    for dx, dy in heap:
        c.draw(Shape().ellipse(X(COMMODITY / 2 + dx), Y(58 + dy), 14 * k), (art.lighter(colour, 0.3), colour),
               width=2.0 * ink, gloss=0.5)
    art.crate(c, X(COMMODITY / 2), Y(90), 56 * k, width=2.4 * ink)


def commodity_picture(image):
    """A crate heaped with the commodity, in a colour of its own so that a line's three differ."""
    c = Canvas(COMMODITY, COMMODITY)
    draw_commodity(c, image)
    return c.result()


def product_picture(line, image):
    """The product above a soft shadow; the bottom 26 px stay clear, so that in the product
    box (scale 1.2, centred 160 up) it stands above the price buttons."""
    c = Canvas(PRODUCT_W, PRODUCT_H)
    c.soft(Shape().ellipse(PRODUCT_W / 2, 168, 76, 8), (40, 50, 40), 4, 0.3)
    colour = gen_buildings.line_colour(line)
    cx, cy, s = PRODUCT_W / 2, 88, 170
    draw = products.PRODUCTS.get(os.path.splitext(image)[0])
    if draw:
        draw(c, cx, cy, s, colour)
    else:
        products.packet(c, cx, cy, s, colour, icon=gen_buildings.line_icon(line))
    return c.result()


def item_picture(item):
    c = Canvas(ITEM, ITEM)
    draw = products.ITEMS.get(item)
    if draw:
        draw(c, ITEM / 2, ITEM / 2, ITEM * 0.88)
    else:
        products.item_flask(c, ITEM / 2, ITEM / 2, ITEM * 0.88, gen_buildings.line_colour(item))
    return c.result()


# -- the running-production bubble -----------------------------------------------------

def gear(c, cx, cy, r, teeth, angle, fill, width=2.0):
    pts = []
    for k in range(teeth):
        a0 = math.radians(angle) + 2 * math.pi * k / teeth
        step = 2 * math.pi / teeth
        for (da, rr) in ((-0.3, r * 0.78), (-0.2, r), (0.2, r), (0.3, r * 0.78)):
            a = a0 + da * step
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.draw(rounded_poly(pts, r * 0.05), fill, width=width, gloss=0.35)
    c.draw(Shape().ellipse(cx, cy, r * 0.34), ((150, 156, 172), (84, 90, 106)), width=width * 0.8, gloss=0.3, rim=False)


BUBBLE_W, BUBBLE_H = 170, 150


def production_frames(n=8):
    """A speech bubble over the factory: a crate and turning gears in the top half, the
    bottom half left clear for the countdown and the loading bar."""
    frames = {}
    for i in range(n):
        t = i / n
        c = Canvas(BUBBLE_W, BUBBLE_H)
        body = Shape().rrect(6, 5, BUBBLE_W - 6, 124, 26).poly([(72, 122), (98, 122), (85, 144)])
        c.draw(body, ((255, 255, 255), (222, 232, 246)), width=2.8, gloss=0.35, shadow=(3, 1.2, 0.35))
        art.crate(c, 52, 44, 44, width=2.2)
        gear(c, 106, 36, 21, 8, t * 45, gen_construction.STEEL)
        gear(c, 134, 60, 13, 6, -t * 60 + 30, art.ORANGE)
        # A glint running over the crate, once per loop.
        glint = math.sin(math.pi * t)
        if glint > 0.1:
            art.draw_sparkle(c, 36 + 32 * t, 30 + 6 * t, 9 * glint, color=SPARK, glow=False)
        frames["production_%02d.png" % (i + 1)] = c.result()
    return frames


# -- the certification bubble -------------------------------------------------------------

CERT = 170


def cert_face(c, k, phase, lift=0.0):
    """Round bubble with a certificate and a bubbling flask; k scales it about its tail."""
    if k <= 0.05:
        return
    cx, cy = CERT / 2, CERT - 8 - (CERT - 8 - 76) * k - lift
    R = 62 * k
    tail = Shape().poly([(cx - 14 * k, cy + R * 0.8), (cx + 14 * k, cy + R * 0.8), (cx, cy + R + 16 * k)])
    c.draw(Shape().ellipse(cx, cy, R).extend(tail), ((255, 255, 255), (214, 226, 242)), width=2.6, gloss=0.4,
           shadow=(3, 1.5, 0.35))
    u = k
    paper = rounded_poly([(cx - 40 * u, cy - 30 * u), (cx + 16 * u, cy - 34 * u), (cx + 20 * u, cy + 26 * u),
                          (cx - 36 * u, cy + 30 * u)], 3 * u)
    c.draw(paper, art.PAPER, width=2.0, gloss=0.2)
    for j in range(3):
        y = cy - 18 * u + j * 10 * u
        c.flat(Shape().capsule((cx - 30 * u, y + 0.5 * u), (cx + 6 * u, y - 1.5 * u), 2.2 * u), (190, 160, 110))
    c.draw(Shape().ellipse(cx - 22 * u, cy + 16 * u, 9 * u), art.RED, width=1.6, gloss=0.4, rim=False)
    icons.flask(c, cx + 20 * u, cy + 2 * u, 64 * u, ((150, 255, 120), (50, 190, 60)), w=2.2)
    for j in range(3):
        tt = (phase + j / 3) % 1.0
        c.draw(Shape().ellipse(cx + (14 + 8 * j) * u, cy + (20 - 26 * tt) * u, (2.5 + 2 * tt) * u),
               ((255, 255, 255), (210, 250, 200)), outline=(60, 150, 60), width=1.0, gloss=0.5, rim=False,
               alpha=1 - tt * 0.6)
    art.draw_sparkle(c, cx + 38 * u, cy - 34 * u, (6 + 5 * abs(math.sin(phase * math.pi * 2))) * u, color=SPARK)


def faded(im, alpha):
    if alpha < 1.0:
        im.putalpha(im.getchannel("A").point(lambda v: int(v * alpha)))
    return im


def certification_frames():
    frames = {}
    for i in range(1, 6):
        c = Canvas(CERT, CERT)
        t = i / 5
        cert_face(c, 0.35 + 0.65 * t + 0.08 * math.sin(t * math.pi), 0.0)
        frames["certification_appear_%02d.png" % i] = faded(c.result(), min(1.0, 0.3 + t))
    for i in range(1, 10):
        c = Canvas(CERT, CERT)
        cert_face(c, 1.0, (i - 1) / 9)
        frames["certification_loop_%02d.png" % i] = c.result()
    for i in range(1, 6):
        c = Canvas(CERT, CERT)
        t = i / 5
        cert_face(c, 1.0 - 0.4 * t, 0.0, lift=18 * t)
        if i <= 3:
            art.draw_sparkle(c, CERT / 2 + 40, 40, 12 * (1 - i / 4), color=SPARK)
        frames["certification_disappear_%02d.png" % i] = faded(c.result(), 1.0 - t * 0.85)
    # The tutorial plays one frame more of each part, named "_0%d" (so the tenth loop frame is
    # "_010"): a settled bubble, a loop frame between the ninth and the first, and a last trace.
    c = Canvas(CERT, CERT)
    cert_face(c, 1.0, 0.0)
    frames["certification_appear_06.png"] = c.result()
    c = Canvas(CERT, CERT)
    cert_face(c, 1.0, 17 / 18)
    frames["certification_loop_010.png"] = c.result()
    c = Canvas(CERT, CERT)
    cert_face(c, 0.52, 0.0, lift=21.6)
    frames["certification_disappear_06.png"] = faded(c.result(), 0.06)
    return frames


# -- the glitter burst -------------------------------------------------------------------

def quest_frames(n=10):
    return {"quest_animation_%02d.png" % i: im for i, im in enumerate(art.glitter_frames(n), 1)}


# -- scaffolding around a factory being upgraded ------------------------------------------

UP_W, UP_H = 384, 330
SC_P0, SC_P1, SC_Q0, SC_Q1, SC_TOP = 0.25, 3.6, 0.2, 3.85, 126
RAILS = (42, 84, SC_TOP)
POLE = (250, 196, 60)
RAIL = (170, 176, 190)


def _pole(pic, p, q, z0, z1, alpha):
    a, b = pic.P(p, q, z0), pic.P(p, q, z1)
    pic.line([a, b], art.INK, 4.4, alpha=alpha)
    pic.line([a, b], POLE, 2.6, alpha=alpha)


def _rail(pic, a, b, z, alpha):
    pa, pb = pic.P(a[0], a[1], z), pic.P(b[0], b[1], z)
    pic.line([pa, pb], art.INK, 3.6, alpha=alpha)
    pic.line([pa, pb], RAIL, 1.8, alpha=alpha)


def _plank(pic, a, b, inward, z, alpha):
    """A walkway board from a to b on the face, reaching `inward` toward the building."""
    (pa, qa), (pb, qb) = a, b
    di, dj = inward
    pts = [pic.P(pa, qa, z), pic.P(pb, qb, z), pic.P(pb + di, qb + dj, z), pic.P(pa + di, qa + dj, z)]
    pic.poly(pts, art.WOOD, width=1.4, alpha=alpha)
    pic.poly([pts[0], pts[1], (pts[1][0], pts[1][1] + 4), (pts[0][0], pts[0][1] + 4)], art.WOOD[1], width=1.2, alpha=alpha)


def scaffold(side, height, alpha=255):
    """The back or front half of the scaffolding, standing `height` px high."""
    pic = iso.IsoPicture(4, 4, UP_H)
    h = max(0.0, min(SC_TOP, height))
    if side == "back":
        poles = [(SC_P1, q) for q in (1.4, 2.6, SC_Q1)] + [(p, SC_Q1) for p in (1.4, 2.5)]
        faces = [((SC_P1, SC_Q0), (SC_P1, SC_Q1)), ((SC_P0, SC_Q1), (SC_P1, SC_Q1))]
    else:
        poles = [(SC_P1, SC_Q0), (2.5, SC_Q0), (1.4, SC_Q0), (SC_P0, SC_Q1), (SC_P0, 2.6), (SC_P0, 1.4), (SC_P0, SC_Q0)]
        faces = [((SC_P0, SC_Q0), (SC_P1, SC_Q0)), ((SC_P0, SC_Q0), (SC_P0, SC_Q1))]
    if h <= 0:
        return pic
    if side == "front":
        for z in RAILS[:2]:
            if z <= h:
                _plank(pic, (SC_P0, SC_Q0), (SC_P1, SC_Q0), (0, 0.24), z, alpha)
                _plank(pic, (SC_P0, SC_Q0), (SC_P0, SC_Q1), (0.24, 0), z, alpha)
    for (p, q) in poles:
        _pole(pic, p, q, 0, h, alpha)
    for z in RAILS:
        if z <= h:
            for a, b in faces:
                _rail(pic, a, b, z, alpha)
    if side == "front" and h >= RAILS[0]:
        for (a, b) in (((SC_P0, SC_Q0, 0), (1.4, SC_Q0, RAILS[0])), ((SC_P0, SC_Q0, 0), (SC_P0, 1.4, RAILS[0]))):
            pic.line([pic.P(*a), pic.P(*b)], art.INK, 3.2, alpha=alpha)
            pic.line([pic.P(*a), pic.P(*b)], RAIL, 1.4, alpha=alpha)
    return pic


def hammering(c, x, y, swing, spark_seed=None):
    """A worker on a plank swinging a hammer; sparks when it lands."""
    arm = 150 - 70 * swing
    hand = gen_construction.figure(c, x, y, 0.9, arm=arm, arm2=40)
    a = math.radians(arm)
    tip = (hand[0] + math.sin(a) * 13, hand[1] + math.cos(a) * 13)
    c.draw(Shape().capsule(hand, tip, 3), art.WOOD, width=1.4, gloss=0, rim=False)
    nx, ny = math.cos(a), -math.sin(a)
    c.draw(Shape().capsule((tip[0] - nx * 5, tip[1] - ny * 5), (tip[0] + nx * 5, tip[1] + ny * 5), 6), gen_construction.STEEL,
           width=1.4, gloss=0.4, rim=False)
    if spark_seed is not None:
        gen_construction.sparks(c, tip[0] + 4, tip[1] + 4, spark_seed, n=5, r=10)


def dust(c, pic, k, t):
    """Puffs of dust along the front edges as the scaffolding comes down."""
    for j, (p, q) in enumerate(((SC_P0, 1.0), (1.2, SC_Q0), (SC_P0, 3.0), (2.8, SC_Q0), (SC_P0, SC_Q0))):
        x, y = pic.P(p, q, 0)
        r = 7 + 10 * t + 3 * (j % 2)
        puff = Shape().ellipse(x - r * 0.7, y - r * 0.5, r * 0.75).ellipse(x + r * 0.6, y - r * 0.45, r * 0.7)
        puff.ellipse(x, y - r * 0.95, r)
        c.draw(puff, ((252, 250, 244), (222, 212, 194)), outline=(176, 166, 150), width=1.2, gloss=0.3, rim=False,
               alpha=max(0.0, k) * 0.85)


def upgrade_frames():
    frames = {}
    worker_a = (SC_P0 + 0.12, 2.0, RAILS[1])
    worker_b = (1.9, SC_Q0 + 0.12, RAILS[0])
    for i in range(1, 7):
        h = SC_TOP * i / 6
        frames["appearback_%d.png" % i] = scaffold("back", h).result()
        frames["appearfront_%d.png" % i] = scaffold("front", h).result()
    for i in range(1, 10):
        ph = (i - 1) / 9
        back = scaffold("back", SC_TOP)
        # A flag on the back corner pole.
        fx, fy = back.P(SC_P1, SC_Q1, SC_TOP)
        back.line([(fx, fy), (fx, fy - 24)], art.INK, 2.2)
        wave = 4 * math.sin(ph * 2 * math.pi)
        back.poly([(fx, fy - 24), (fx + 22, fy - 20 + wave), (fx, fy - 13)], ((255, 150, 110), (226, 70, 50)), width=1.4)
        frames["upgrade_backloop_%d.png" % i] = back.result()
        front = scaffold("front", SC_TOP)
        # A bucket going up and down on a rope at the left corner.
        rx, ry = front.P(SC_P1, SC_Q0, SC_TOP)
        bz = 20 + 80 * (0.5 - 0.5 * math.cos(ph * 2 * math.pi))
        bx, by = front.P(SC_P1 + 0.18, SC_Q0 - 0.12, bz)
        front.line([(rx, ry), (rx - 14, ry), (bx, by - 10)], (90, 80, 70), 1.6)
        front.poly([(bx - 7, by - 10), (bx + 7, by - 10), (bx + 5, by + 2), (bx - 5, by + 2)], gen_construction.STEEL, width=1.4)
        c = Canvas(UP_W, UP_H)
        for (p, q, z), off in ((worker_a, 0.0), (worker_b, 0.5)):
            swing = 0.5 - 0.5 * math.cos(2 * math.pi * ((ph + off) % 1.0))
            x, y = front.P(p, q, z)
            hammering(c, x, y, swing, spark_seed=(i * 7 + int(off * 10)) if swing > 0.92 else None)
        frames["upgrade_frontloop_%d.png" % i] = composite(front.result(), c.result())
    for i in range(1, 7):
        t = i / 6
        h = SC_TOP * (1 - t)
        alpha = int(255 * (1 - 0.5 * t))
        frames["disappearback_%d.png" % i] = scaffold("back", h, alpha).result()
        front = scaffold("front", h, alpha)
        c = Canvas(UP_W, UP_H)
        if i >= 3:
            dust(c, front, 1.0 - (i - 3) / 4, (i - 3) / 3)
        frames["disappearfront_%d.png" % i] = composite(front.result(), c.result())
    return frames


def composite(base, top):
    """top laid over base (same size)."""
    base.alpha_composite(top)
    return base


# -- the jobs -------------------------------------------------------------------------------

SHEETS = {
    "production_bubble": production_frames,
    "factory_upgrade": upgrade_frames,
    "certification": certification_frames,
    "quest_animation": quest_frames,
}


def jobs_for(tables):
    jobs = [("static", n) for n in sorted(static_pictures())]
    jobs += [("product", line, image) for line, image in product_files(tables)]
    jobs += [("item", i) for i in item_ids(tables)]
    jobs += [("commodity", n) for n in commodity_files(tables)]
    jobs += [("sheet", n) for n in SHEETS]
    return jobs


def job_outputs(job):
    kind = job[0]
    if kind == "static":
        return [job[1]]
    if kind == "product":
        line, image = job[1], job[2]
        base = "research_center/%s/%s" % (line, image)
        return [base, base[: -len(".png")] + "_grey.png" if base.endswith(".png") else base + "_grey.png"]
    if kind == "item":
        return ["research_center/material_icon/%s.png" % job[1]]
    if kind == "commodity":
        return ["commodities/%s" % job[1]]
    return ["animations/%s.plist" % job[1], "animations/%s.png" % job[1]]


_OUT = None


def _init(out, fonts):
    global _OUT
    _OUT = out
    art.use_fonts(fonts)


def _save(rel, im):
    path = os.path.join(_OUT, IMAGES, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    art.save_png(im, path)


def run_job(job):
    kind, paths = job[0], job_outputs(job)
    if kind == "static":
        _save(paths[0], static_pictures()[job[1]]())
    elif kind == "product":
        im = product_picture(job[1], job[2])
        _save(paths[0], im)
        _save(paths[1], art.greyed(im, 0.15))
    elif kind == "item":
        _save(paths[0], item_picture(job[1]))
    elif kind == "commodity":
        _save(paths[0], commodity_picture(job[1]))
    else:
        plist = os.path.join(_OUT, IMAGES, paths[0])
        os.makedirs(os.path.dirname(plist), exist_ok=True)
        sheet.write_sheet(SHEETS[job[1]](), plist)
    return paths


def main():
    ap = argparse.ArgumentParser(description="Draws the economy screens' pictures.")
    ap.add_argument("--tables", required=True, help="content/db/tables (Product.tsv, Items.tsv, RawMaterial.tsv)")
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
    # The long sheet first so that the pool ends evenly.
    jobs.sort(key=lambda j: (j != ("sheet", "factory_upgrade"), j[0] != "sheet"))
    gen_buildings.run_jobs(jobs, run_job, _init, (a.out, a.fonts), a.jobs or min(4, os.cpu_count() or 1))


if __name__ == "__main__":
    main()
