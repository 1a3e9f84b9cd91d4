"""Pictures of the gifts popup: the friends' requests and the player's answers.

  message_popup/send_message_normal.png   a gift's row: a paper card with a gift ribbon at the left
  message_popup/message_tab_normal.png    an ask's row: the same card in blue with a question tag
  message_popup/accept_btn_normal.png / accept_btn_over.png   the row buttons and "Accept All" (green)
  message_popup/delete_btn_normal.png / delete_btn_over.png   "Delete All" (red)
  message_popup/mt_user_pic.png            a friend's empty picture frame in the bottom strip
  message_popup/message_list_bg.png        the lane the rows scroll in
  message_popup/gift_strip.png             the bottom strip: friends' frames, the gift text, connect
  research_center/default_userpic.png      the picture of a sender without one of their own
  hud/construction_icon.png                construction material, as in common_assets

Every row part stands where the popup puts it on the row (fractions of the row's size): the
sender picture at 5 %, the item icon at 15 %, the text in the middle, the button at 90 %.
Run with --list to print the files it writes.
"""

import argparse
import os

import art
from art import Canvas, Shape, rounded_poly
import gen_buildings
import gen_construction
import gen_economy
import gen_hud
import icons

IMAGES = gen_economy.IMAGES
ROW_W, ROW_H = 900, 96
BUTTON_W, BUTTON_H = 124, 50
PAPER = ((255, 250, 234), (246, 230, 196))
SKY_PAPER = ((240, 249, 255), (206, 228, 250))
GIFT_RED = ((255, 128, 112), (214, 56, 48))
ASK_BLUE = ((120, 190, 255), (44, 112, 214))
SLOT = ((236, 222, 190), (214, 194, 152))


def row_card(paper, ribbon, ask):
    """A request's row: the card, a slot for the sender and one for the item, a ribbon at the left edge."""
    c = Canvas(ROW_W, ROW_H)
    c.draw(Shape().rrect(4, 4, ROW_W - 4, ROW_H - 8, 18), paper, outline=gen_hud.WOOD_RIM[1], width=2.6, gloss=0.25,
           shadow=(3, 1.2, 0.35))
    c.draw(Shape().rrect(4, 4, 16, ROW_H - 8, 6), ribbon, width=2, gloss=0.4, rim=False)
    # Slots centred where the sender picture (5 %) and the item icon (15 %) go, 65 % up the row.
    cy = ROW_H - 0.65 * ROW_H
    for cx, r in ((0.05 * ROW_W, 29), (0.15 * ROW_W, 28)):
        c.draw(Shape().rrect(cx - r, cy - r, cx + r, cy + r, 12), SLOT, width=1.8, gloss=0, rim=False)
    # A dotted line under the text.
    for k in range(24):
        x = 0.27 * ROW_W + k * 19
        c.flat(Shape().ellipse(x, ROW_H - 22, 1.6), (214, 190, 146))
    # The kind's mark at the top right of the text: a bow for a gift, a question tag for an ask.
    mx, my = 0.78 * ROW_W, 24
    if ask:
        c.draw(Shape().ellipse(mx, my, 13), ASK_BLUE, width=2, gloss=0.5)
        q, (ax, ay) = art.text_layer("?", px=18, outline=None, width=0)
        c.paste_ss(q, (mx, my))
    else:
        c.draw(Shape().rrect(mx - 12, my - 6, mx + 12, my + 12, 3), GIFT_RED, width=2, gloss=0.4)
        c.flat(Shape().rrect(mx - 2.5, my - 6, mx + 2.5, my + 12, 0), art.GOLD[0])
        c.draw(Shape().ellipse(mx - 6, my - 10, 6, 4).ellipse(mx + 6, my - 10, 6, 4), art.GOLD, width=1.6, gloss=0.4)
    return c.result()


def button(colors):
    return art.glossy_button(BUTTON_W, BUTTON_H, colors, radius=BUTTON_H * 0.3).result()


def silhouette(c, cx, cy, s, body, alpha=1.0):
    u = s / 100
    c.draw(Shape().ellipse(cx, cy + 36 * u, 36 * u, 26 * u), body, width=2.2, gloss=0.3)
    c.draw(Shape().ellipse(cx, cy - 8 * u, 22 * u, 24 * u), ((255, 230, 200), (236, 190, 150)), width=2.2, gloss=0.35)


def default_userpic():
    """A friend without a picture: a smiling head and shoulders on a sky tile."""
    s = 64
    c = Canvas(s, s)
    c.draw(Shape().rrect(3, 3, s - 3, s - 4, 12), ((190, 226, 255), (120, 180, 240)), width=2.4, gloss=0.3)
    silhouette(c, s / 2, s / 2 + 2, s * 0.78, ((255, 170, 90), (226, 110, 40)))
    u = s * 0.78 / 100
    c.flat(Shape().ellipse(s / 2 - 7 * u, s / 2 - 6 * u, 2.4 * u), art.INK)
    c.flat(Shape().ellipse(s / 2 + 7 * u, s / 2 - 6 * u, 2.4 * u), art.INK)
    c.flat(Shape().capsule((s / 2 - 6 * u, s / 2 + 4 * u), (s / 2 + 6 * u, s / 2 + 4 * u), 2.2 * u), (190, 90, 70))
    return c.result()


def placeholder():
    """An empty frame for a friend's picture: a faded silhouette in a wooden frame."""
    s = 76
    c = Canvas(s, s)
    c.draw(Shape().rrect(3, 3, s - 3, s - 5, 14), gen_hud.WOOD_RIM, width=2.6, gloss=0.35, shadow=(2, 1, 0.35))
    c.draw(Shape().rrect(10, 10, s - 10, s - 12, 8), ((244, 236, 220), (222, 208, 184)), width=1.8, gloss=0, rim=False)
    c.flat(Shape().ellipse(s / 2, s / 2 + 14, 16, 11), (200, 186, 160))
    c.flat(Shape().ellipse(s / 2, s / 2 - 5, 10, 11), (200, 186, 160))
    return c.result()


def list_bg():
    w, h = 990, 410
    c = Canvas(w, h)
    c.draw(Shape().rrect(3, 3, w - 3, h - 3, 20), ((246, 232, 200), (232, 212, 170)), outline=gen_hud.WOOD_RIM[1],
           width=2, gloss=0, rim=False)
    return c.result()


def gift_strip():
    w, h = 1040, 110
    c = Canvas(w, h)
    c.draw(Shape().rrect(3, 3, w - 3, h - 5, 22), gen_hud.PANEL, outline=gen_hud.WOOD_RIM[1], width=2.4, gloss=0.15,
           shadow=(2, 1, 0.3))
    # A ribbon band along the top, as on a wrapped present.
    c.draw(Shape().rrect(3, 3, w - 3, 16, 8), GIFT_RED, width=1.8, gloss=0.4, rim=False)
    return c.result()


def pictures():
    mp, rc = "message_popup/", "research_center/"
    return {
        mp + "send_message_normal.png": lambda: row_card(PAPER, GIFT_RED, False),
        mp + "message_tab_normal.png": lambda: row_card(SKY_PAPER, ASK_BLUE, True),
        mp + "accept_btn_normal.png": lambda: button(art.GREEN),
        mp + "accept_btn_over.png": lambda: button(art.GREEN_OVER),
        mp + "delete_btn_normal.png": lambda: button(art.RED),
        mp + "delete_btn_over.png": lambda: button(art.RED_OVER),
        mp + "mt_user_pic.png": placeholder,
        mp + "message_list_bg.png": list_bg,
        mp + "gift_strip.png": gift_strip,
        rc + "default_userpic.png": default_userpic,
        "hud/construction_icon.png": lambda: gen_construction.simple_icon(icons.bricks_trowel),
    }


_OUT = None


def _init(out, fonts):
    global _OUT
    _OUT = out
    art.use_fonts(fonts)


def run_job(name):
    path = os.path.join(_OUT, IMAGES, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    art.save_png(pictures()[name](), path)


def main():
    ap = argparse.ArgumentParser(description="Draws the gifts popup's pictures.")
    ap.add_argument("--list", action="store_true", help="only print the files it writes, relative to the asset root")
    ap.add_argument("--out", help="asset root (Resources)")
    ap.add_argument("--fonts", help="folder with the copied game fonts")
    ap.add_argument("--jobs", type=int, default=0, help="worker processes (default: up to 4)")
    a = ap.parse_args()
    names = sorted(pictures())
    if a.list:
        for n in names:
            print(os.path.join(IMAGES, n).replace(os.sep, "/"))
        return
    gen_buildings.run_jobs(names, run_job, _init, (a.out, a.fonts), a.jobs or min(4, os.cpu_count() or 1))


if __name__ == "__main__":
    main()
