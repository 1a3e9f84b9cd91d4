"""Pictures of the economy screens: production, research, warehouse.

  common_assets/      stars, plus / minus, the ten-segment fill bar, the worker bar, icons
  research_center/    product boxes, attribute tabs, upgrade buttons, the items panel and its parts
  game_assets/rnd_icon.png
  warehouse/          the stock box and the frame

Run with --list to print the files it writes.
"""

import argparse
import os

import art
from art import Canvas, Shape, rounded_poly
import icons
import gen_buttons
import gen_construction
import gen_hud

IMAGES = os.path.join("art_assets", "1280x720_v3", "Resources", "images")
BROWN_INK = (150, 110, 70)
SKY = ((200, 234, 255), (236, 248, 230))
SHELF = ((246, 232, 200), (228, 206, 160))
PURPLE = gen_hud.PURPLE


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
    c.draw(Shape().rrect(14, 12, w - 14, 40, 12), ((255, 236, 170), (248, 206, 110)), width=2, gloss=0.4, rim=False)
    c.draw(Shape().rrect(16, 46, 176, h - 16, 16), SKY, outline=None, width=0, gloss=0, rim=False)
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


def main():
    ap = argparse.ArgumentParser(description="Draws the economy screens' pictures.")
    ap.add_argument("--tables", required=True, help="content/db/tables (Product.tsv, Items.tsv)")
    ap.add_argument("--list", action="store_true", help="only print the files it writes, relative to the asset root")
    ap.add_argument("--out", help="asset root (Resources)")
    ap.add_argument("--fonts", help="folder with the copied game fonts")
    a = ap.parse_args()
    pics = static_pictures()
    if a.list:
        for n in sorted(pics):
            print(os.path.join(IMAGES, n).replace(os.sep, "/"))
        return
    art.use_fonts(a.fonts)
    for n, draw in pics.items():
        path = os.path.join(a.out, IMAGES, n)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        draw().save(path, optimize=True)


if __name__ == "__main__":
    main()
