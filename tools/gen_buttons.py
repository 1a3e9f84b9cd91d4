"""Main-menu button sheet and the shared popup buttons.

Writes images/main_menu/ButtonSheet.plist/.png and, in
images/common_assets, empty_bg.png, ok_*.png and close_*.png.
"""

import argparse
import os

from PIL import Image

import art
from art import Canvas, Shape
import sheet

# The main menu stacks its social buttons 0.1 H (72 px) apart and puts the
# small buttons 0.08 W (102 px) apart, Play and the social login 0.12 W
# (154 px) apart: the menu pictures are sized so that none of them overlap.
SMALL = 72
MENU_WIDE = (150, 66)
# Popups lay their buttons out themselves and get the roomier size.
POPUP_WIDE = (220, 80)


def small_button():
    return art.glossy_button(SMALL, SMALL, art.ORANGE, radius=18).result()


def icon(draw, size=48, **kw):
    c = Canvas(size, size)
    draw(c, size / 2, size / 2, size * 0.86, **kw)
    return c.result()


def bird_button():
    c, (cx, cy, r) = art.round_button(SMALL, art.SKY_CYAN)
    art.icon_bird(c, cx - 1, cy + 3, r * 1.3, width=2.5)
    return c.result()


def f_button():
    c, (cx, cy, r) = art.round_button(SMALL, art.FB_BLUE)
    art.icon_letter_f(c, cx + 3, cy + 4, r * 1.6, fill=art.ICON_WHITE)
    return c.result()


def wide_button(colors, size):
    w, h = size
    return art.glossy_button(w, h, colors, radius=h * 0.28).result()


def connect_button(colors, pressed, size=MENU_WIDE):
    w, h = size
    c = Canvas(w, h)
    sink = 2 if pressed else 0
    top, bottom = 3 + sink, h - 7 + sink
    c.draw(Shape().rrect(3, top, w - 3, bottom, h * 0.26), colors, width=3, gloss=0.5,
           shadow=(4 - sink, 1.2, 0.45))
    mid = (top + bottom) / 2
    # White tile with the blue "f", then the word.
    t = (bottom - top) * 0.66
    c.draw(Shape().rrect(11, mid - t / 2, 11 + t, mid + t / 2, t * 0.22), art.ICON_WHITE, width=2.2, gloss=0.2,
           rim=False)
    art.icon_letter_f(c, 11 + t / 2 + 1, mid + t * 0.09, t * 1.1, fill=colors[1])
    tx = 11 + t + 6
    c.text(((tx + w - 8) / 2, mid + 1), "Connect", "Arial Bold", 22, fill=((255, 255, 255), (222, 232, 250)),
           width=2.5, shadow=(1.5, 0.5, 0.5))
    return c.result()


def close_button(colors):
    c, (cx, cy, r) = art.round_button(64, colors)
    art.icon_cross(c, cx, cy, r * 1.55, width=2.5)
    return c.result()


def build(out):
    images = os.path.join(out, "art_assets", "1280x720_v3", "Resources", "images")
    menu = os.path.join(images, "main_menu")
    common = os.path.join(images, "common_assets")
    os.makedirs(menu, exist_ok=True)
    os.makedirs(common, exist_ok=True)

    ok_normal = wide_button(art.GREEN, POPUP_WIDE)
    ok_over = wide_button(art.GREEN_OVER, POPUP_WIDE)
    frames = {
        "small_btn_normal.png": small_button(),
        "like_icon.png": icon(art.icon_thumbs_up),
        "t_icon.png": bird_button(),
        "fb_icon.png": f_button(),
        "moregames_icon.png": icon(art.icon_gamepad),
        "connect_icon.png": icon(art.icon_share),
        "ok_normal.png": wide_button(art.GREEN, MENU_WIDE),
        "ok_over.png": wide_button(art.GREEN_OVER, MENU_WIDE),
        "f_connect1.png": connect_button(art.FB_BLUE, False),
        "f_connect2.png": connect_button(art.FB_BLUE_DOWN, True),
    }
    sheet.write_sheet(frames, os.path.join(menu, "ButtonSheet.plist"))

    # Touch area: drawn at opacity 0, so only its size matters; opaque white
    # keeps it usable as a visible 9-slice too.
    art.save_png(Image.new("RGBA", (32, 32), (255, 255, 255, 255)), os.path.join(common, "empty_bg.png"))
    art.save_png(ok_normal, os.path.join(common, "ok_normal.png"))
    art.save_png(ok_over, os.path.join(common, "ok_over.png"))
    art.save_png(wide_button(art.GREY, POPUP_WIDE), os.path.join(common, "ok_disable.png"))
    art.save_png(close_button(art.RED), os.path.join(common, "close_normal.png"))
    art.save_png(close_button(art.RED_OVER), os.path.join(common, "close_over.png"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True, help="asset root (Resources)")
    ap.add_argument("--fonts", required=True, help="folder with the copied game fonts")
    a = ap.parse_args()
    art.use_fonts(a.fonts)
    build(a.out)


if __name__ == "__main__":
    main()
