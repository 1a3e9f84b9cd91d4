"""Pictures of the bank: the store packs and the free BM-cash offers.

  bank/bank_bg.png                      the bank's frame: title band, a shelf per row of packs,
                                        a band for the social offers
  bank/rs_btn.png, bank/coin_btn.png    a BM-cash pack box and a coin pack box
  bank/arrow_left_*.png, arrow_right_*  a row's arrows (greyed at the row's end)
  bank/fb_like_*.png, bank/twitter_*    the two social offers (the free-cash panel's look)
  bank/bm_small.png                     the BM-cash icon beside an offer's reward

Run with --list to print the files it writes.
"""

import argparse
import os

import art
from art import Canvas, Shape, rounded_poly
import gen_hud

IMAGES = gen_hud.IMAGES
BROWN_INK = (110, 70, 40)
SHELF = ((246, 230, 196), (228, 204, 160))
OFFER_BAND = ((236, 246, 255), (204, 224, 246))

# The frame stands centred at (640, 340): 980 x 620 from (150, 30) on the screen, under the
# HUD's counters, which show a credit arriving while the bank is open. Rows of boxes
# (200 x 105, three at x 290, 530, 770) stand at y 454 (BM cash) and 286 (coins).
FRAME_W, FRAME_H = 980, 620
FRAME_X0, FRAME_Y0 = 150, 30
BOX_W, BOX_H = 200, 105


def frame_y(screen_y):
    """The frame's y from its top for a y on the screen (from the bottom)."""
    return FRAME_H - (screen_y - FRAME_Y0)


def frame_x(screen_x):
    return screen_x - FRAME_X0


def bank_bg():
    w, h = FRAME_W, FRAME_H
    c = Canvas(w, h)
    c.draw(Shape().rrect(4, 4, w - 4, h - 8, 34), gen_hud.WOOD_RIM, width=3, gloss=0.35, shadow=(4, 1.6, 0.45))
    c.draw(Shape().rrect(18, 18, w - 18, h - 22, 24), gen_hud.PANEL, width=2.2, gloss=0.12)
    # The title band, under "Bank" and the close button.
    band = Shape().rrect(18, 18, w - 18, 52, 22).rrect(18, 36, w - 18, 52, 0)
    c.draw(band, ((250, 120, 96), (214, 60, 48)), width=2.2, gloss=0.45, rim=False)
    # One shelf behind each row of boxes, a little wider and taller than the strip's window.
    for top_screen, bottom_screen in ((566, 444), (401, 276)):
        y0, y1 = frame_y(top_screen), frame_y(bottom_screen)
        c.draw(Shape().rrect(frame_x(272), y0, frame_x(980), y1, 16), SHELF, outline=BROWN_INK, width=2.0,
               gloss=0.0, rim=False)
        c.flat(Shape().rrect(frame_x(276), y1 - 10, frame_x(976), y1 - 4, 3), (206, 176, 128))
    # Little medallions beside the row captions: a note above, a coin below.
    art.banknote(c, frame_x(560), frame_y(583), 34, 20, width=1.6, tilt=2)
    art.coin_face(c, frame_x(590), frame_y(422), 12, width=1.6)
    # The band of the free offers.
    c.draw(Shape().rrect(frame_x(220), frame_y(236), frame_x(1060), frame_y(72), 20), OFFER_BAND,
           outline=(120, 150, 190), width=2.0, gloss=0.2, rim=False)
    return c.result()


def pack_box(coins):
    """A pack: its icon at the left, the amount on a coloured band (right-aligned at x 160,
    from 35 to 60 from the top) and the price on a pale plate (from 65 to 87)."""
    w, h = BOX_W, BOX_H
    c = Canvas(w, h)
    band = art.GOLD if coins else art.CASH
    c.draw(Shape().rrect(3, 3, w - 3, h - 6, 18), ((255, 255, 255), (240, 234, 216)), outline=BROWN_INK, width=2.6,
           gloss=0.15, shadow=(3, 1.2, 0.35))
    c.draw(Shape().rrect(10, 24, w - 10, 62, 14), band, width=2.0, gloss=0.4, rim=False)
    c.draw(Shape().rrect(76, 64, w - 14, 92, 10), ((255, 255, 246), (246, 242, 222)), outline=(150, 130, 90),
           width=1.6, gloss=0.0, rim=False)
    if coins:
        for dx, dy, r in ((-12, 14, 15), (12, 14, 15), (0, -2, 17)):
            art.coin_face(c, 42 + dx, 56 + dy, r, width=1.8)
    else:
        for k, (dx, dy) in enumerate(((4, 18), (-4, 4), (2, -10))):
            art.banknote(c, 42 + dx, 58 + dy, 58, 30, width=1.6, tilt=3 if k % 2 else -3)
    art.draw_sparkle(c, 22, 20, 6)
    return c.result()


def arrow(direction, state):
    w, h = 50, 86
    c = Canvas(w, h)
    cols = {"normal": art.ORANGE, "active": (art.lighter(art.ORANGE[0], 0.3), art.lighter(art.ORANGE[1], 0.25)),
            "disable": art.GREY}[state]
    pts = [(8, 7), (44, 41), (8, 76)] if direction == "right" else [(42, 7), (6, 41), (42, 76)]
    c.draw(rounded_poly(pts, 7), cols, width=2.8, gloss=0.45, shadow=(3, 1.0, 0.4))
    return c.result()


def bm_small():
    s = 40
    c = Canvas(s, s)
    gen_hud.bm(c, s / 2, s / 2, s * 0.92)
    return c.result()


def pictures():
    out = {"bank/bank_bg.png": bank_bg(), "bank/rs_btn.png": pack_box(False), "bank/coin_btn.png": pack_box(True),
           "bank/bm_small.png": bm_small()}
    for d in ("left", "right"):
        for state in ("normal", "active", "disable"):
            out["bank/arrow_%s_%s.png" % (d, state)] = arrow(d, state)
    for kind in ("fb_like", "twitter"):
        for state in ("normal", "active"):
            out["bank/%s_%s.png" % (kind, state)] = gen_hud.offer_button(kind, state)
    return out


def names():
    out = ["bank/bank_bg.png", "bank/rs_btn.png", "bank/coin_btn.png", "bank/bm_small.png"]
    for d in ("left", "right"):
        out += ["bank/arrow_%s_%s.png" % (d, s) for s in ("normal", "active", "disable")]
    for kind in ("fb_like", "twitter"):
        out += ["bank/%s_normal.png" % kind, "bank/%s_active.png" % kind]
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out")
    ap.add_argument("--fonts")
    ap.add_argument("--list", action="store_true")
    a = ap.parse_args()
    if a.list:
        for n in names():
            print(os.path.join(IMAGES, n).replace(os.sep, "/"))
        return
    art.use_fonts(a.fonts)
    pics = pictures()
    if sorted(pics) != sorted(names()):
        raise SystemExit("gen_bank.py: the picture list and names() differ: %s" % sorted(set(pics) ^ set(names())))
    for n, im in pics.items():
        path = os.path.join(a.out, IMAGES, n)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        art.save_png(im, path)


if __name__ == "__main__":
    main()
