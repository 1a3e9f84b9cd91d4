"""HUD, shop and popup pictures.

  hud/                counters, icons, the round screen and mode buttons, zone
                      buttons, tooltip, free-cash panel and its offer buttons
  minigame/HUD/, minigame/money_bar/   the minigame's timer, money bar, power-ups
  shop/               the shop frame, tabs, item box, arrows and price buttons
  shop_raw_material/  the production materials shown in the shop
  common_assets/      the popup frame and the accept / cancel buttons
"""

import argparse
import csv
import math
import os

from PIL import Image

import art
from art import Canvas, Shape, rounded_poly
import icons

IMAGES = os.path.join("art_assets", "1280x720_v3", "Resources", "images")
NAVY = ((70, 96, 150), (36, 52, 96))
PANEL = ((255, 248, 226), (244, 226, 188))
WOOD_RIM = ((214, 150, 84), (160, 98, 44))
PURPLE = ((200, 150, 255), (130, 80, 220))
TEAL = ((120, 232, 214), (30, 168, 150))
PINK = ((255, 160, 200), (226, 70, 140))

# The product each production material shows; a material not named here gets a plain crate.
MATERIALS = {
    "fresh_fruit": icons.apple, "snack_grain": icons.grain, "cotton_bales": icons.cotton, "tea_leaves": icons.leaf,
    "coffee_beans": icons.bean, "latex_sap": icons.droplet, "raw_nuts": icons.acorn, "fresh_milk": icons.milk_bottle,
    "soda_ash": icons.sack, "clay_blocks": icons.bricks, "gold_ore": icons.nugget,
}


# -- small icons -------------------------------------------------------------------------

def coin(c, x, y, s):
    art.coin_face(c, x, y, s * 0.42, width=max(1.8, s * 0.05))


def bm(c, x, y, s):
    art.banknote(c, x + s * 0.06, y - s * 0.1, s * 0.78, s * 0.42, width=2.0, tilt=s * 0.04)
    art.banknote(c, x - s * 0.04, y + s * 0.08, s * 0.78, s * 0.42, width=2.0, tilt=s * 0.04)


def conmat(c, x, y, s):
    icons.bricks_trowel(c, x, y, s * 0.95, w=2.2)


def worker(c, x, y, s):
    icons.worker(c, x, y, s * 0.95, w=2.2)


def xp(c, x, y, s):
    art.draw_star(c, x, y, s * 0.45, art.STAR_BLUE, width=2.2)


def icon_pic(fn, size):
    c = Canvas(size, size)
    fn(c, size / 2, size / 2, size * 0.9)
    return c.result()


# -- round buttons: one drawing per meaning ------------------------------------------------------

def g_shop(c, x, y, s):
    u = s / 100
    c.draw(Shape().rrect(x - 34 * u, y - 6 * u, x + 34 * u, y + 34 * u, 4 * u), PANEL, width=2.4, gloss=0.3)
    c.draw(Shape().rrect(x - 10 * u, y + 6 * u, x + 10 * u, y + 34 * u, 2 * u), art.WOOD, width=2, gloss=0.2, rim=False)
    for k in range(4):
        x0 = x - 40 * u + k * 20 * u
        col = art.RED if k % 2 == 0 else ((255, 255, 255), (230, 230, 236))
        c.draw(rounded_poly([(x0, y - 34 * u), (x0 + 20 * u, y - 34 * u), (x0 + 20 * u, y - 6 * u), (x0, y - 6 * u)], 2 * u),
               col, width=2.2, gloss=0.3, rim=False)


def g_quest(c, x, y, s):
    u = s / 100
    c.draw(Shape().rrect(x - 26 * u, y - 36 * u, x + 26 * u, y + 36 * u, 6 * u), art.PAPER, width=2.4, gloss=0.3)
    c.draw(Shape().capsule((x - 32 * u, y - 36 * u), (x + 32 * u, y - 36 * u), 10 * u), art.WOOD, width=2, gloss=0.3)
    c.draw(Shape().capsule((x - 32 * u, y + 36 * u), (x + 32 * u, y + 36 * u), 10 * u), art.WOOD, width=2, gloss=0.3)
    c.text((x, y + 2 * u), "!", "Arial Bold", 50 * u, fill=art.RED, width=2.2)


def g_warehouse(c, x, y, s):
    u = s / 100
    c.draw(Shape().rrect(x - 36 * u, y - 8 * u, x + 36 * u, y + 34 * u, 3 * u), ((190, 200, 214), (130, 140, 158)), width=2.4,
           gloss=0.3)
    c.draw(rounded_poly([(x - 42 * u, y - 6 * u), (x, y - 38 * u), (x + 42 * u, y - 6 * u)], 3 * u), art.RED, width=2.4, gloss=0.4)
    art.crate(c, x - 12 * u, y + 18 * u, 26 * u, width=1.8)
    art.crate(c, x + 14 * u, y + 18 * u, 26 * u, width=1.8)


def g_minigame(c, x, y, s):
    u = s / 100
    c.draw(Shape().rrect(x - 36 * u, y - 30 * u, x + 36 * u, y + 30 * u, 6 * u), ((255, 255, 255), (214, 226, 240)), width=2.4,
           gloss=0.3)
    pts = [(x - 28 * u, y + 16 * u), (x - 10 * u, y - 2 * u), (x + 4 * u, y + 8 * u), (x + 26 * u, y - 18 * u)]
    for a, b in zip(pts, pts[1:]):
        c.draw(Shape().capsule(a, b, 7 * u), ((120, 240, 100), (40, 170, 50)), width=1.8, gloss=0, rim=False)
    c.draw(rounded_poly([(x + 16 * u, y - 24 * u), (x + 32 * u, y - 24 * u), (x + 30 * u, y - 8 * u)], 2 * u),
           ((120, 240, 100), (40, 170, 50)), width=1.8, gloss=0, rim=False)


def g_message(c, x, y, s):
    u = s / 100
    c.draw(Shape().rrect(x - 36 * u, y - 24 * u, x + 36 * u, y + 26 * u, 5 * u), ((255, 255, 255), (220, 228, 240)), width=2.4,
           gloss=0.3)
    c.flat(Shape().capsule((x - 32 * u, y - 20 * u), (x, y + 4 * u), 4 * u).capsule((x + 32 * u, y - 20 * u), (x, y + 4 * u), 4 * u),
           art.INK)


def g_edit(c, x, y, s):
    u = s / 100
    # A hammer over a little house: "build and change the town".
    icons.house(c, x - 8 * u, y + 6 * u, 66 * u, w=2.2)
    c.draw(Shape().capsule((x + 10 * u, y + 30 * u), (x + 34 * u, y - 16 * u), 9 * u), art.WOOD, width=2, gloss=0.2)
    c.draw(Shape().capsule((x + 20 * u, y - 26 * u), (x + 44 * u, y - 12 * u), 16 * u), ((170, 176, 190), (90, 96, 112)),
           width=2.2, gloss=0.4)


def g_done(c, x, y, s):
    u = s / 100
    tick = Shape().capsule((x - 30 * u, y + 2 * u), (x - 8 * u, y + 26 * u), 16 * u).capsule((x - 8 * u, y + 26 * u),
                                                                                          (x + 32 * u, y - 24 * u), 16 * u)
    c.draw(tick, art.ICON_WHITE, width=2.6, gloss=0.2)


def arrow(c, x0, y0, x1, y1, s, col=art.ICON_WHITE, w=2.4):
    ang = math.atan2(y1 - y0, x1 - x0)
    L = math.hypot(x1 - x0, y1 - y0)
    nx, ny = -math.sin(ang), math.cos(ang)
    hx, hy = x1 - math.cos(ang) * s * 0.9, y1 - math.sin(ang) * s * 0.9
    body = Shape().capsule((x0, y0), (hx, hy), s * 0.55)
    head = Shape().poly([(x1, y1), (hx + nx * s * 0.8, hy + ny * s * 0.8), (hx - nx * s * 0.8, hy - ny * s * 0.8)])
    c.draw(Shape().extend(body).extend(head), col, width=w, gloss=0.2, rim=False)


def g_move(c, x, y, s):
    u = s / 100
    for (dx, dy) in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        arrow(c, x, y, x + dx * 38 * u, y + dy * 38 * u, 16 * u)
    c.draw(Shape().ellipse(x, y, 10 * u), art.ICON_WHITE, width=2.2, gloss=0.3)


def g_flip(c, x, y, s):
    u = s / 100
    arrow(c, x - 4 * u, y - 12 * u, x + 36 * u, y - 12 * u, 14 * u)
    arrow(c, x + 4 * u, y + 14 * u, x - 36 * u, y + 14 * u, 14 * u)
    c.flat(Shape().rrect(x - 2 * u, y - 40 * u, x + 2 * u, y + 40 * u, 2 * u), art.INK)


def g_demolish(c, x, y, s):
    u = s / 100
    # A wrecking ball swinging into a brick wall.
    for (bx, by) in ((-38, 10), (-38, 26), (-22, 18), (-22, 34), (-38, 42)):
        c.draw(Shape().rrect(x + bx * u, y + by * u - 7 * u, x + (bx + 15) * u, y + by * u + 7 * u, 2 * u),
               ((255, 150, 100), (205, 85, 50)), width=1.8, gloss=0.3, rim=False)
    c.flat(Shape().capsule((x - 6 * u, y - 40 * u), (x + 10 * u, y - 2 * u), 4 * u), art.INK)
    c.draw(Shape().ellipse(x + 14 * u, y + 12 * u, 26 * u), ((140, 146, 160), (56, 60, 72)), width=2.4, gloss=0.5)


def g_road(c, x, y, s):
    u = s / 100
    road = rounded_poly([(x - 14 * u, y - 38 * u), (x + 14 * u, y - 38 * u), (x + 36 * u, y + 38 * u), (x - 36 * u, y + 38 * u)], 3 * u)
    c.draw(road, ((110, 114, 128), (70, 74, 88)), width=2.4, gloss=0.2)
    for k in range(3):
        y0 = y - 30 * u + k * 24 * u
        c.flat(Shape().rrect(x - 3 * u, y0, x + 3 * u, y0 + 12 * u, 1.5 * u), (255, 230, 120))


def g_sound(c, x, y, s, on=True):
    u = s / 100
    spk = Shape().rrect(x - 34 * u, y - 12 * u, x - 16 * u, y + 12 * u, 2 * u).poly(
        [(x - 18 * u, y - 12 * u), (x + 4 * u, y - 32 * u), (x + 4 * u, y + 32 * u), (x - 18 * u, y + 12 * u)])
    c.draw(spk, art.ICON_WHITE, width=2.4, gloss=0.2)
    if on:
        for r in (16, 30):
            band = Shape()
            for k in range(-3, 4):
                a = math.radians(k * 14)
                band.ellipse(x + 6 * u + r * u * math.cos(a), y + r * u * math.sin(a), 3.2 * u)
            c.draw(band, art.ICON_WHITE, width=1.8, gloss=0, rim=False)
    else:
        x2 = Shape().capsule((x + 12 * u, y - 14 * u), (x + 36 * u, y + 14 * u), 9 * u).capsule((x + 12 * u, y + 14 * u),
                                                                                           (x + 36 * u, y - 14 * u), 9 * u)
        c.draw(x2, art.RED, width=2.2, gloss=0.2, rim=False)


def g_material(c, x, y, s):
    u = s / 100
    art.crate(c, x, y + 8 * u, 62 * u, width=2.2)
    icons.apple(c, x - 14 * u, y - 26 * u, 32 * u, w=1.8)
    icons.grain(c, x + 16 * u, y - 28 * u, 36 * u, w=1.6)


def g_freecash(c, x, y, s):
    u = s / 100
    bm(c, x, y + 4 * u, 80 * u)
    art.draw_sparkle(c, x + 30 * u, y - 30 * u, 14 * u)


def g_gift(c, x, y, s):
    u = s / 100
    c.draw(Shape().rrect(x - 32 * u, y - 8 * u, x + 32 * u, y + 34 * u, 4 * u), PINK, width=2.4, gloss=0.3)
    c.draw(Shape().rrect(x - 36 * u, y - 20 * u, x + 36 * u, y - 4 * u, 4 * u), PINK, width=2.4, gloss=0.4)
    c.flat(Shape().rrect(x - 6 * u, y - 20 * u, x + 6 * u, y + 34 * u), (255, 230, 120))
    c.draw(Shape().ellipse(x - 12 * u, y - 28 * u, 12 * u, 8 * u).ellipse(x + 12 * u, y - 28 * u, 12 * u, 8 * u), art.GOLD,
           width=2, gloss=0.3, rim=False)


ROUND = {
    "shop": (g_shop, art.ORANGE), "quest": (g_quest, art.BLUE), "warehouse": (g_warehouse, art.ORANGE),
    "minigame": (g_minigame, PURPLE), "message": (g_message, art.BLUE), "edit": (g_edit, art.GREEN),
    "done": (g_done, art.GREEN), "move": (g_move, art.BLUE), "flip": (g_flip, art.BLUE), "demolish": (g_demolish, art.RED),
    "road": (g_road, art.ORANGE), "sound_on": (lambda c, x, y, s: g_sound(c, x, y, s, True), TEAL),
    "sound_off": (lambda c, x, y, s: g_sound(c, x, y, s, False), art.GREY), "material": (g_material, art.GREEN),
    "freecash": (g_freecash, art.GOLD), "freegift": (g_gift, art.SKY_CYAN),
}
WITH_DISABLE = ("move", "flip", "road", "demolish")


def round_button(fn, colors, state, size=96):
    if state == "active":
        colors = (art.lighter(colors[0], 0.3), art.lighter(colors[1], 0.25))
    if state == "disable":
        colors = art.GREY
    c, (cx, cy, r) = art.round_button(size, colors, width=3.2, shadow_dy=5)
    fn(c, cx, cy, r * 1.22)
    im = c.result()
    if state == "disable":
        grey = im.convert("LA").convert("RGBA")
        grey.putalpha(im.getchannel("A"))
        im = Image.blend(grey, im, 0.25)
    return im


# -- counters, bars, panels -----------------------------------------------------------------

def top_bar():
    w, h = 1280, 86
    c = Canvas(w, h)
    c.draw(Shape().rrect(-20, -20, w + 20, h - 10, 24), ((60, 110, 170), (30, 62, 110)), width=3, gloss=0.35,
           shadow=(4, 2, 0.4), alpha=0.82)
    return c.result()


def counter_bg():
    w, h = 200, 48
    c = Canvas(w, h)
    c.draw(Shape().rrect(3, 3, w - 3, h - 4, 15), ((30, 44, 76), (20, 30, 56)), outline=(16, 22, 40), width=2.2, gloss=0.15,
           alpha=0.92)
    return c.result()


def level_star():
    c = Canvas(72, 72)
    art.draw_star(c, 36, 38, 33, art.STAR_BLUE, width=3, shadow=(3, 1.2, 0.4), inner=0.56)
    return c.result()


def level_glow():
    # A soft golden halo behind the level star while a new level is celebrated.
    c = Canvas(128, 128)
    c.soft(Shape().ellipse(64, 64, 44), (255, 214, 90), 12)
    c.soft(Shape().ellipse(64, 64, 26), (255, 246, 190), 8, alpha=0.8)
    return c.result()


def bar(w, h, fill, frame=True):
    c = Canvas(w, h)
    if frame:
        c.draw(Shape().rrect(2, 2, w - 2, h - 2, h / 2 - 2), ((30, 40, 60), (20, 26, 44)), width=2.2, gloss=0.1, rim=False)
    else:
        c.draw(Shape().rrect(0.5, 0.5, w - 0.5, h - 0.5, h / 2 - 1), fill, outline=None, width=0, gloss=0.55, rim=False)
    return c.result()


def plus(active):
    c, (cx, cy, r) = art.round_button(40, art.GREEN_OVER if active else art.GREEN, width=2.4, shadow_dy=3)
    c.draw(Shape().rrect(cx - 10, cy - 3.2, cx + 10, cy + 3.2, 2).rrect(cx - 3.2, cy - 10, cx + 3.2, cy + 10, 2), art.ICON_WHITE,
           width=1.8, gloss=0, rim=False)
    return c.result()


def quest_notice():
    c = Canvas(64, 64)
    c.draw(Shape().ellipse(32, 31, 27), art.RED, width=3, gloss=0.5, shadow=(3, 1.2, 0.4))
    return c.result()


def tooltip():
    w, h = 280, 90
    c = Canvas(w, h)
    body = Shape().rrect(4, 14, w - 4, h - 6, 16).poly([(w / 2 - 14, 16), (w / 2, 2), (w / 2 + 14, 16)])
    c.draw(body, PANEL, width=2.6, gloss=0.3, shadow=(3, 1.2, 0.35))
    return c.result()


def panel(w, h, rim=WOOD_RIM, inner=PANEL, r=26):
    c = Canvas(w, h)
    c.draw(Shape().rrect(4, 4, w - 4, h - 8, r), rim, width=3, gloss=0.35, shadow=(4, 1.6, 0.45))
    c.draw(Shape().rrect(16, 16, w - 16, h - 20, r - 10), inner, width=2.2, gloss=0.15)
    return c.result()


def advisor(scale=1):
    """The friendly town advisor who offers free cash. scale > 1 draws her larger at the same
    sharpness (the canvas supersamples more and the result keeps the extra pixels)."""
    w, h = 180, 260
    ss = int(round(art.SS * scale))
    c = Canvas(w, h, ss=ss)
    skin = ((255, 224, 194), (240, 186, 150))
    hair = ((170, 100, 60), (110, 60, 30))
    jacket = ((110, 170, 255), (50, 100, 210))
    c.draw(Shape().ellipse(90, 74, 56, 58), hair, width=3, gloss=0.3)  # hair behind
    c.draw(Shape().rrect(30, 150, 150, 256, 40), jacket, width=3, gloss=0.3)
    c.draw(Shape().poly([(78, 150), (102, 150), (90, 190)]), ((255, 255, 255), (220, 226, 236)), width=2, gloss=0, rim=False)
    c.draw(Shape().rrect(78, 120, 102, 156, 8), skin, width=2.6, gloss=0, rim=False)
    c.draw(Shape().ellipse(90, 92, 44, 48), skin, width=3, gloss=0.25)
    c.draw(Shape().ellipse(90, 48, 46, 22).ellipse(56, 70, 14, 26).ellipse(126, 70, 14, 26), hair, width=2.6, gloss=0.35,
           rim=False)
    c.draw(Shape().ellipse(90, 24, 18), hair, width=2.6, gloss=0.3, rim=False)  # bun
    for ex in (74, 106):
        c.flat(Shape().ellipse(ex, 94, 5.5, 7), art.INK)
        c.flat(Shape().ellipse(ex + 1.8, 91.5, 1.8), art.WHITE)
    c.flat(Shape().ellipse(64, 110, 8, 5), (255, 160, 160), 0.6)
    c.flat(Shape().ellipse(116, 110, 8, 5), (255, 160, 160), 0.6)
    smile = Shape().capsule((78, 114), (90, 120), 3.2).capsule((90, 120), (102, 114), 3.2)
    c.flat(smile, (170, 70, 60))
    # A clipboard in her arm.
    c.draw(Shape().rrect(104, 176, 156, 246, 6), art.WOOD, width=2.6, gloss=0.3)
    c.draw(Shape().rrect(110, 186, 150, 240, 3), ((255, 255, 255), (236, 236, 240)), width=1.6, gloss=0, rim=False)
    for k in range(4):
        c.flat(Shape().capsule((116, 198 + k * 10), (144, 198 + k * 10), 1.6), (150, 160, 180))
    c.draw(Shape().ellipse(110, 214, 12, 14), skin, width=2.2, gloss=0, rim=False)
    if ss == art.SS:
        return c.result()
    return c.img.resize((w * ss // art.SS, h * ss // art.SS), Image.Resampling.BOX)


def offer_button(kind, state):
    w, h = 200, 64
    cols = {"fb_like": art.FB_BLUE, "twitter": art.SKY_CYAN, "google": art.GREEN, "amazon": art.ORANGE, "video": PURPLE}[kind]
    if state == "active":
        cols = (art.lighter(cols[0], 0.25), art.lighter(cols[1], 0.2))
    if state == "disable":
        cols = art.GREY
    c = art.glossy_button(w, h, cols, radius=20)
    mid = (h - 4) / 2
    tx = 44
    if kind == "fb_like":
        art.icon_thumbs_up(c, 30, mid, 34, width=2.2)
        label = "Like"
    elif kind == "twitter":
        art.icon_bird(c, 30, mid, 36, width=2.0)
        label = "Follow"
    elif kind == "google":
        art.draw_star(c, 30, mid, 15, art.GOLD, width=2)
        label = "Rate us"
    elif kind == "amazon":
        art.draw_star(c, 30, mid, 15, art.GOLD, width=2)
        label = "Rate us"
    else:
        c.draw(Shape().rrect(14, mid - 12, 46, mid + 12, 4), ((255, 255, 255), (220, 226, 236)), width=2, gloss=0.2, rim=False)
        c.draw(Shape().poly([(26, mid - 7), (38, mid), (26, mid + 7)]), art.RED, width=1.4, gloss=0, rim=False)
        label = "Watch"
    c.text(((tx + w - 10) / 2 + 4, mid), label, "Arial Bold", 24, fill=((255, 255, 255), (226, 234, 250)), width=2.6,
           shadow=(1.5, 0.5, 0.5))
    im = c.result()
    return im


def zone_button(zone, state):
    w, h = 120, 90
    locked = zone == "west_bw"
    c = Canvas(w, h)
    frame = art.GREY if locked else ((255, 236, 160), (230, 170, 60))
    if state == "active" and not locked:
        frame = (art.lighter(frame[0], 0.2), art.lighter(frame[1], 0.2))
    c.draw(Shape().rrect(4, 4, w - 4, h - 10, 16), frame, width=3, gloss=0.4, shadow=(4, 1.2, 0.45))
    land = {"east": ((150, 224, 100), (80, 170, 60)), "west": ((240, 200, 110), (210, 130, 60)),
            "west_bw": ((200, 204, 210), (150, 156, 166))}[zone]
    c.draw(Shape().rrect(12, 12, w - 12, h - 30, 10), land, width=2, gloss=0.2, rim=False)
    tree_col = {"east": (90, 180, 70), "west": (230, 120, 50), "west_bw": (150, 150, 156)}[zone]
    for (x, y, r) in ((30, 38, 9), (44, 32, 11), (88, 40, 9)):
        c.draw(Shape().ellipse(x, y, r), (art.lighter(tree_col, 0.2), tree_col), width=1.6, gloss=0.3, rim=False)
    c.draw(Shape().rrect(58, 28, 78, 46, 2), ((255, 255, 255), (220, 220, 226)) if not locked else art.GREY, width=1.6,
           gloss=0, rim=False)
    c.draw(Shape().poly([(55, 30), (68, 20), (81, 30)]), art.RED if not locked else art.GREY, width=1.6, gloss=0, rim=False)
    label = "East" if zone == "east" else "West"
    c.text((w / 2, h - 21), label, "Arial Bold", 19, fill=art.WHITE if not locked else (236, 236, 240), width=2.4)
    if locked:
        # A padlock over the picture.
        c.draw(art.ring(Shape().ellipse(w / 2, 30, 10, 11), 5), art.GREY, width=2, gloss=0.2, rim=False)
        c.draw(Shape().rrect(w / 2 - 15, 30, w / 2 + 15, 52, 4), art.GOLD, width=2.4, gloss=0.4)
        c.flat(Shape().ellipse(w / 2, 40, 3.5), art.INK)
    return c.result()


# -- minigame HUD --------------------------------------------------------------------------

def timer_bg():
    w, h = 220, 70
    c = Canvas(w, h)
    c.draw(Shape().rrect(4, 4, w - 4, h - 8, 24), NAVY, width=3, gloss=0.35, shadow=(3, 1.2, 0.4))
    # A clock face at the left.
    c.draw(Shape().ellipse(36, (h - 4) / 2, 22), ((255, 255, 255), (220, 226, 236)), width=2.4, gloss=0.3)
    c.flat(Shape().capsule((36, (h - 4) / 2), (36, (h - 4) / 2 - 13), 2.4).capsule((36, (h - 4) / 2), (46, (h - 4) / 2 + 2), 2.4),
           art.INK)
    return c.result()


def milestone(enabled):
    c = Canvas(56, 56)
    if enabled:
        art.coin_face(c, 28, 27, 23, width=2.4)
    else:
        c.draw(Shape().ellipse(28, 27, 23), art.GREY, width=2.4, gloss=0.4)
        art.draw_star(c, 28, 27, 11, ((236, 236, 240), (190, 194, 204)), width=1.6)
    return c.result()


def powerup(kind, enabled):
    c, (cx, cy, r) = art.round_button(72, (PURPLE if kind != "time" else art.SKY_CYAN) if enabled else art.GREY, width=2.8,
                                      shadow_dy=4)
    if kind == "time":
        c.draw(Shape().ellipse(cx, cy, r * 0.62), ((255, 255, 255), (220, 226, 236)), width=2.2, gloss=0.3)
        c.flat(Shape().capsule((cx, cy), (cx, cy - r * 0.42), 2.6).capsule((cx, cy), (cx + r * 0.32, cy + r * 0.08), 2.6), art.INK)
    else:
        label = {"15x": "x1.5", "2x": "x2", "25x": "x2.5"}[kind]
        c.text((cx, cy + 1), label, "Arial Bold", 22 if len(label) > 2 else 26, fill=art.GOLD if enabled else art.WHITE,
               width=2.6)
    return c.result()


# -- shop -----------------------------------------------------------------------------------

def shop_bg(strip_top=230):
    """The shop's frame; the lighter strip where the boxes slide starts at strip_top."""
    w, h = 1100, 620
    c = Canvas(w, h)
    c.draw(Shape().rrect(6, 30, w - 6, h - 10, 34), WOOD_RIM, width=3.4, gloss=0.3, shadow=(5, 2, 0.45))
    c.draw(Shape().rrect(24, 48, w - 24, h - 28, 22), PANEL, width=2.4, gloss=0.1)
    # Title ribbon across the top.
    rib = rounded_poly([(w / 2 - 210, 4), (w / 2 + 210, 4), (w / 2 + 240, 34), (w / 2 + 210, 64), (w / 2 - 210, 64),
                        (w / 2 - 240, 34)], 8)
    c.draw(rib, art.RED, width=3, gloss=0.45, shadow=(3, 1.2, 0.35))
    # The strip under the tabs where the boxes slide.
    c.draw(Shape().rrect(40, strip_top, w - 40, h - 44, 18), ((246, 232, 200), (232, 212, 170)), width=2, gloss=0, rim=False)
    return c.result()


def tab_factory_icon(c, x, y, s):
    u = s / 100
    c.draw(Shape().rrect(x - 14 * u, y - 44 * u, x, y, 2 * u), ((255, 130, 110), (210, 60, 50)), width=2, gloss=0.3)
    c.draw(rounded_poly([(x - 40 * u, y - 10 * u), (x - 20 * u, y - 26 * u), (x - 20 * u, y - 10 * u), (x, y - 26 * u), (x, y - 10 * u),
                         (x + 20 * u, y - 26 * u), (x + 20 * u, y - 10 * u), (x + 40 * u, y - 26 * u), (x + 40 * u, y + 34 * u),
                         (x - 40 * u, y + 34 * u)], 2 * u), ((255, 140, 110), (210, 70, 50)), width=2.2, gloss=0.3)
    for k in range(3):
        c.flat(Shape().rrect(x - 30 * u + k * 22 * u, y + 4 * u, x - 18 * u + k * 22 * u, y + 18 * u, 2 * u), (170, 220, 255))


def tab_decoration_icon(c, x, y, s):
    u = s / 100
    c.draw(Shape().rrect(x - 5 * u, y, x + 5 * u, y + 36 * u, 2 * u), icons.BROWN, width=2, gloss=0, rim=False)
    c.draw(Shape().ellipse(x - 16 * u, y - 6 * u, 20 * u).ellipse(x + 16 * u, y - 6 * u, 20 * u).ellipse(x, y - 24 * u, 24 * u),
           ((140, 230, 100), (60, 170, 60)), width=2.2, gloss=0.4)


def tab_picture(kind, state):
    w, h = 150, 110
    cols = {"house": art.ORANGE, "factory": art.RED, "research": art.BLUE, "training": PURPLE, "material": art.GREEN,
            "decoration": TEAL}[kind]
    if state == "active":
        cols = (art.lighter(cols[0], 0.25), art.lighter(cols[1], 0.2))
    c = Canvas(w, h)
    sel = state == "disable"  # the open tab: lit and raised
    body = Shape().rrect(6, 4 if sel else 10, w - 6, h - 8, 20)
    c.draw(body, (art.lighter(cols[0], 0.15), cols[1]) if sel else cols, width=3, gloss=0.45, shadow=(4, 1.2, 0.4))
    if sel:
        c.flat(art.ring(Shape().rrect(10, 8, w - 10, h - 12, 16), 3), (255, 255, 255), 0.8)
    x, y, s = w / 2, (h - 8) * 0.42 + (0 if sel else 3), 60
    if kind == "house":
        icons.house(c, x, y, s)
    elif kind == "factory":
        tab_factory_icon(c, x, y, s)
    elif kind == "research":
        icons.flask(c, x, y, s, ((150, 255, 120), (50, 190, 60)))
    elif kind == "training":
        icons.mortarboard(c, x, y, s * 1.1, art.GOLD)
    elif kind == "material":
        art.crate(c, x, y, s * 0.72, width=2.2)
    else:
        tab_decoration_icon(c, x, y, s)
    return c.result()


def inside_box():
    w, h = 404, 372
    c = Canvas(w, h)
    c.draw(Shape().rrect(4, 4, w - 4, h - 8, 24), ((255, 255, 255), (238, 232, 214)), outline=(150, 110, 70), width=3,
           gloss=0.2, shadow=(4, 1.4, 0.35))
    # A soft sky behind the picture and a ribbon for the name.
    c.draw(Shape().rrect(18, 56, w - 18, h - 86, 16), ((200, 234, 255), (236, 248, 230)), outline=None, width=0, gloss=0,
           rim=False)
    c.draw(Shape().rrect(30, 12, w - 30, 54, 14), ((255, 226, 150), (245, 190, 90)), width=2.2, gloss=0.4, rim=False)
    return c.result()


def shop_arrow(direction, active):
    w, h = 70, 110
    c = Canvas(w, h)
    cols = art.ORANGE if not active else (art.lighter(art.ORANGE[0], 0.3), art.lighter(art.ORANGE[1], 0.25))
    if direction == "right":
        pts = [(10, 8), (62, 53), (10, 98)]
    else:
        pts = [(60, 8), (8, 53), (60, 98)]
    c.draw(rounded_poly(pts, 9), cols, width=3, gloss=0.45, shadow=(4, 1.2, 0.4))
    return c.result()


def buy_button(kind, state):
    w, h = 176, 60
    cols = {"coin": art.GREEN, "bm": art.BLUE}[kind]
    if state == "active":
        cols = (art.lighter(cols[0], 0.25), art.lighter(cols[1], 0.2))
    if state == "disable":
        cols = art.GREY
    c = art.glossy_button(w, h, cols, radius=18)
    mid = (h - 4) / 2
    # The price label starts 28 px in from the left edge: the icon keeps left of it.
    if kind == "coin":
        art.coin_face(c, 14, mid, 10, width=1.6)
    else:
        art.banknote(c, 14, mid, 20, 12, width=1.4, tilt=2)
    im = c.result()
    if state == "disable":
        grey = im.convert("LA").convert("RGBA")
        grey.putalpha(im.getchannel("A"))
        im = Image.blend(grey, im, 0.3)
    return im


def material_picture(mid):
    w, h = 220, 180
    c = Canvas(w, h)
    fn = MATERIALS.get(mid)
    # Material in a basket crate, big and clear.
    c.soft(Shape().ellipse(w / 2, h - 22, 80, 14), (40, 50, 40), 6, 0.35)
    art.crate(c, w / 2, h - 62, 92, width=2.6)
    if fn:
        for (dx, dy, s) in ((-36, -84, 70), (34, -88, 70), (0, -100, 84)):
            fn(c, w / 2 + dx, h + dy - 20, s, w=2.4)
    return c.result()


def popup_frame():
    """9-slice (insets 60,60,180,120): the top 60 px hold a title band that stretches sideways."""
    w, h = 300, 240
    c = Canvas(w, h)
    c.draw(Shape().rrect(4, 4, w - 4, h - 8, 30), WOOD_RIM, width=3, gloss=0.35, shadow=(4, 1.6, 0.45))
    c.draw(Shape().rrect(16, 16, w - 16, h - 20, 20), PANEL, width=2.2, gloss=0.15)
    c.draw(Shape().rrect(16, 16, w - 16, 58, 18).rrect(16, 36, w - 16, 58, 0), ((250, 120, 96), (214, 60, 48)),
           width=2.2, gloss=0.45, rim=False)
    return c.result()


def wide(colors, w=180, h=70):
    return art.glossy_button(w, h, colors, radius=h * 0.28).result()


# -- outputs ----------------------------------------------------------------------------------

def pictures():
    out = {}
    hud = "hud"
    out[hud + "/top_bar.png"] = top_bar()
    out[hud + "/counter_bg.png"] = counter_bg()
    out[hud + "/level_star.png"] = level_star()
    out[hud + "/level_glow.png"] = level_glow()
    out[hud + "/level_bar_bg.png"] = bar(190, 26, None)
    out[hud + "/level_bar.png"] = bar(182, 18, art.STAR_BLUE, frame=False)
    for name, fn in (("coin_icon", coin), ("bm_icon", bm), ("conmat_icon", conmat), ("worker_icon", worker), ("xp_icon", xp)):
        out["%s/%s.png" % (hud, name)] = icon_pic(fn, 52)
    out[hud + "/plus_normal.png"] = plus(False)
    out[hud + "/plus_active.png"] = plus(True)
    for name, (fn, cols) in ROUND.items():
        out["%s/%s_normal.png" % (hud, name)] = round_button(fn, cols, "normal")
        out["%s/%s_active.png" % (hud, name)] = round_button(fn, cols, "active")
        if name in WITH_DISABLE:
            out["%s/%s_disable.png" % (hud, name)] = round_button(fn, cols, "disable")
    for zone, name in (("east", "eastzone"), ("west", "westzone"), ("west_bw", "westzone_bw")):
        out["%s/%s_normal.png" % (hud, name)] = zone_button(zone, "normal")
        out["%s/%s_active.png" % (hud, name)] = zone_button(zone, "active")
    out[hud + "/quest_notice.png"] = quest_notice()
    out[hud + "/tooltip_bg.png"] = tooltip()
    out[hud + "/freecash_panel.png"] = panel(560, 330)
    out[hud + "/advisor.png"] = advisor()
    for kind in ("fb_like", "twitter", "google", "amazon", "video"):
        for state in ("normal", "active", "disable"):
            out["%s/%s_%s.png" % (hud, kind, state)] = offer_button(kind, state)
    mg = "minigame/HUD"
    out[mg + "/timer_bg.png"] = timer_bg()
    out[mg + "/money_bar_bg.png"] = bar(740, 48, None)
    out["minigame/money_bar/bar.png"] = bar(724, 32, ((255, 236, 120), (240, 170, 30)), frame=False)
    out[mg + "/milestone_enabled.png"] = milestone(True)
    out[mg + "/milestone_disabled.png"] = milestone(False)
    for kind in ("time", "15x", "2x", "25x"):
        out["%s/powerup_%s_enabled.png" % (mg, kind)] = powerup(kind, True)
        out["%s/powerup_%s_disabled.png" % (mg, kind)] = powerup(kind, False)
    out["shop/shop_bg.png"] = shop_bg()
    for kind in ("house", "factory", "research", "training", "material", "decoration"):
        for state in ("normal", "active", "disable"):
            out["shop/tab_%s_%s.png" % (kind, state)] = tab_picture(kind, state)
    out["shop/inside_box.png"] = inside_box()
    for d in ("left", "right"):
        out["shop/arrow_%s_normal.png" % d] = shop_arrow(d, False)
        out["shop/arrow_%s_active.png" % d] = shop_arrow(d, True)
    for kind in ("coin", "bm"):
        for state in ("normal", "active", "disable"):
            out["shop/%s_buy_%s.png" % (kind, state)] = buy_button(kind, state)
    out["shop/capacity_icon.png"] = icon_pic(lambda c, x, y, s: icons.house(c, x, y, s * 0.95), 44)
    out["shop/worker_icon.png"] = icon_pic(worker, 44)
    for mid in MATERIAL_IDS:
        out["shop_raw_material/%s_lock.png" % mid] = material_picture(mid)
    out["common_assets/pop_up.png"] = popup_frame()
    out["common_assets/accept_btn_normal.png"] = wide(art.GREEN)
    out["common_assets/accept_btn_over.png"] = wide(art.GREEN_OVER)
    out["common_assets/cancel_btn_normal.png"] = wide(art.RED)
    out["common_assets/cancel_btn_over.png"] = wide(art.RED_OVER)
    return out


MATERIAL_IDS = []


def read_materials(tables):
    with open(os.path.join(tables, "ShopProductionMaterial.tsv"), newline="", encoding="utf-8") as f:
        ids = [(r.get("MaterialId") or "").strip() for r in csv.DictReader(f, delimiter="\t")]
    return sorted(set(i for i in ids if i))


def names():
    # The list is the keys of pictures(); kept in step by main()'s check.
    out = ["hud/top_bar.png", "hud/counter_bg.png", "hud/level_star.png", "hud/level_glow.png", "hud/level_bar_bg.png",
           "hud/level_bar.png"]
    out += ["hud/%s.png" % n for n in ("coin_icon", "bm_icon", "conmat_icon", "worker_icon", "xp_icon")]
    out += ["hud/plus_normal.png", "hud/plus_active.png"]
    for n in ROUND:
        out += ["hud/%s_normal.png" % n, "hud/%s_active.png" % n]
        if n in WITH_DISABLE:
            out.append("hud/%s_disable.png" % n)
    for n in ("eastzone", "westzone", "westzone_bw"):
        out += ["hud/%s_normal.png" % n, "hud/%s_active.png" % n]
    out += ["hud/quest_notice.png", "hud/tooltip_bg.png", "hud/freecash_panel.png", "hud/advisor.png"]
    for k in ("fb_like", "twitter", "google", "amazon", "video"):
        out += ["hud/%s_%s.png" % (k, s) for s in ("normal", "active", "disable")]
    out += ["minigame/HUD/timer_bg.png", "minigame/HUD/money_bar_bg.png", "minigame/money_bar/bar.png",
            "minigame/HUD/milestone_enabled.png", "minigame/HUD/milestone_disabled.png"]
    for k in ("time", "15x", "2x", "25x"):
        out += ["minigame/HUD/powerup_%s_enabled.png" % k, "minigame/HUD/powerup_%s_disabled.png" % k]
    out.append("shop/shop_bg.png")
    for k in ("house", "factory", "research", "training", "material", "decoration"):
        out += ["shop/tab_%s_%s.png" % (k, s) for s in ("normal", "active", "disable")]
    out.append("shop/inside_box.png")
    for d in ("left", "right"):
        out += ["shop/arrow_%s_normal.png" % d, "shop/arrow_%s_active.png" % d]
    for k in ("coin", "bm"):
        out += ["shop/%s_buy_%s.png" % (k, s) for s in ("normal", "active", "disable")]
    out += ["shop/capacity_icon.png", "shop/worker_icon.png"]
    out += ["shop_raw_material/%s_lock.png" % m for m in MATERIAL_IDS]
    out += ["common_assets/pop_up.png", "common_assets/accept_btn_normal.png", "common_assets/accept_btn_over.png",
            "common_assets/cancel_btn_normal.png", "common_assets/cancel_btn_over.png"]
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out")
    ap.add_argument("--fonts")
    ap.add_argument("--tables", required=True, help="content/db/tables (for the production materials)")
    ap.add_argument("--list", action="store_true")
    a = ap.parse_args()
    MATERIAL_IDS[:] = read_materials(a.tables)
    if a.list:
        for n in names():
            print(os.path.join(IMAGES, n).replace(os.sep, "/"))
        return
    art.use_fonts(a.fonts)
    pics = pictures()
    if sorted(pics) != sorted(names()):
        raise SystemExit("gen_hud.py: the picture list and names() differ: %s"
                         % sorted(set(pics) ^ set(names())))
    for n, im in pics.items():
        path = os.path.join(a.out, IMAGES, n)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        art.save_png(im, path)


if __name__ == "__main__":
    main()
