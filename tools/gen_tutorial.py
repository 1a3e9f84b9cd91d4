"""Pictures of the tutorial: the first-run pages' base and speech panel, the advisors, the
pointing arrow, and the second-zone tutorial's veil, panels and zone button.

  tutorial_new_2/tutorial_bg.png        1280 x 720 the pages' base: a frosted backdrop, clear over the top bar
  tutorial_new_2/trans_image_1.png      1280 x 720 the veil of the second-zone tutorial
  tutorial_new_2/tutorial_panel.png     620 x 260  a page's speech panel (text 560 x 180, button lower right)
  tutorial_new_2/tutorial_28.png        300 x 460  the advisor, standing
  tutorial_new_2/tutorial_advisor_2.png, tutorial_advisor_3.png   two more managers of the same size
  tutorial_new_2/point_arrow_1.png      70 x 90    the arrow, pointing down, tip at the bottom centre
  tutorial_new_2/tutorial_new_1.png     1260 x 440 the west-zone team: text column and three portraits
  tutorial_new_2/tutorial_new_2.png     620 x 300  the speech panel of the zone-button step
  tutorial_new_2/westzone_normal.png, westzone_active.png   96 x 96 the zone button

The minigame's own tutorial pages (tutorial_10.png, tutorial_11.png) are drawn by gen_minigame.py.
Run with --list to print the files it writes.
"""

import argparse
import os

from PIL import Image, ImageChops, ImageFilter

import art
from art import Canvas, Shape, rounded_poly
import gen_hud
import icons
import gen_minigame

IMAGES = gen_hud.IMAGES
FOLDER = "tutorial_new_2/"
W, H = 1280, 720
VEIL = (16, 20, 36)
NAME_INK = (157, 80, 62)  # the colour of the labels written over the panels
TOP_BAR = 86  # height of the HUD's top bar


# -- veils ---------------------------------------------------------------------------------

def veil(alpha, top_alpha=None, spot=0.0):
    """A full-screen veil; top_alpha lightens it over the HUD's top bar, spot lightens the
    middle so the page's picture stands out."""
    a = Image.new("L", (W, H), alpha)
    if top_alpha is not None:
        band = Image.new("L", (W, H), 0)
        band.paste(255, (0, 0, W, TOP_BAR))
        band = band.filter(ImageFilter.GaussianBlur(10))
        a = Image.composite(Image.new("L", (W, H), top_alpha), a, band)
    # Darker corners: less veil inside a blurred ellipse in the middle.
    c = Canvas(W // 4, H // 4, ss=1)
    c.flat(Shape().ellipse(W / 8, H / 8 + 8, W * 0.12, H * 0.11), (255, 255, 255))
    mid = c.img.getchannel("A").resize((W, H), Image.Resampling.BICUBIC).filter(ImageFilter.GaussianBlur(60))
    lift = int(alpha * (0.28 + spot))
    a = Image.composite(Image.eval(a, lambda v: max(0, v - lift)), a, mid)
    img = Image.new("RGBA", (W, H), VEIL + (0,))
    img.putalpha(a)
    return img


def pages_base():
    """The pages stand over a hidden map: a frosted backdrop in the town's colours (sky above,
    grass below, soft lights), nearly clear over the HUD's top bar."""
    sky, grass = (64, 104, 150), (58, 112, 82)
    img = art.vgradient(W, H, sky, grass).convert("RGBA")
    glow = Canvas(W // 4, H // 4, ss=1)
    for x, y, r, a in ((0.18, 0.35, 0.16, 0.22), (0.8, 0.3, 0.2, 0.18), (0.55, 0.78, 0.22, 0.16), (0.1, 0.85, 0.12, 0.14),
                       (0.92, 0.82, 0.1, 0.14)):
        glow.flat(Shape().ellipse(W / 4 * x, H / 4 * y, W / 4 * r), (255, 250, 220), a)
    lights = glow.img.resize((W, H), Image.Resampling.BICUBIC).filter(ImageFilter.GaussianBlur(40))
    img.alpha_composite(lights)
    shade = veil(120)
    img.alpha_composite(shade)
    a = Image.new("L", (W, H), 215)
    band = Image.new("L", (W, H), 0)
    band.paste(255, (0, 0, W, TOP_BAR))
    band = band.filter(ImageFilter.GaussianBlur(10))
    img.putalpha(Image.composite(Image.new("L", (W, H), 26), a, band))
    return img


def zone_veil():
    return veil(165, spot=-0.08)


# -- panels --------------------------------------------------------------------------------

def speech_panel(w, h, top=0, tail=None):
    """The wooden panel with its paper face; tail = x of a speech tail rising from the top edge."""
    c = Canvas(w, h)
    body = Shape().rrect(4, top + 4, w - 4, h - 8, 28)
    if tail is not None:
        body.poly([(tail - 26, top + 20), (tail - 42, 4), (tail + 18, top + 20)])
    c.draw(body, gen_hud.WOOD_RIM, width=3, gloss=0.3, shadow=(4, 1.6, 0.45))
    face = Shape().rrect(16, top + 16, w - 16, h - 20, 18)
    c.draw(face, gen_hud.PANEL, width=2.2, gloss=0.1)
    for x, y in ((26, top + 26), (w - 26, top + 26), (26, h - 30), (w - 26, h - 30)):
        c.draw(Shape().ellipse(x, y, 4), art.GOLD, width=1.4, gloss=0.5, rim=False)
    return c


def page_panel():
    """620 x 260: the text (560 x 180) fills the upper part, the button sits at the lower right."""
    c = speech_panel(620, 260)
    # A faint rule under the text, stopping short of the button's corner.
    c.flat(Shape().capsule((46, 216), (360, 216), 1.4), art.darker(gen_hud.PANEL[1], 0.12))
    return c.result()


def zone_panel():
    """620 x 300 with a speech tail at the upper left (the game flips it so the tail points to
    the zone button at the upper right); a small map of the two zones at the left."""
    c = speech_panel(620, 300, top=34, tail=92)
    return c.result()


# -- people --------------------------------------------------------------------------------

SKIN = gen_minigame.SKIN
LOOKS = {
    # hair, hair style, jacket, skirt, prop
    "tutorial_28": (((170, 100, 60), (110, 60, 30)), "bun", ((110, 170, 255), (50, 100, 210)),
                    ((70, 96, 150), (44, 62, 110)), "clipboard"),
    "tutorial_advisor_2": (((60, 50, 60), (30, 24, 34)), "long", ((255, 150, 150), (214, 70, 80)),
                           ((80, 70, 90), (50, 42, 60)), "folder"),
    "tutorial_advisor_3": (((250, 210, 120), (214, 160, 60)), "bob", ((150, 220, 120), (60, 150, 70)),
                           ((110, 90, 70), (76, 60, 44)), "leaf"),
}
PW, PH = 300, 460


def person(look):
    """A manager standing, in the advisor's style (gen_hud.advisor) and proportions, drawn on
    300 x 460 with the head at the top; the picture is 1.5 times the advisor's design units."""
    hair, style, jacket, skirt, prop = LOOKS[look]
    c = Canvas(PW, PH)
    u = 1.5
    ox = (PW - 180 * u) / 2

    def P(x, y):
        return ox + x * u, y * u

    def E(x, y, rx, ry=None):
        cx, cy = P(x, y)
        return Shape().ellipse(cx, cy, rx * u, (ry if ry is not None else rx) * u)

    def R(x0, y0, x1, y1, r):
        a, b = P(x0, y0)
        cc, d = P(x1, y1)
        return Shape().rrect(a, b, cc, d, r * u)

    shoe = ((90, 60, 50), (50, 32, 26))
    # Legs and shoes under the skirt.
    for lx in (72, 108):
        c.draw(R(lx - 8, 262, lx + 8, 296, 5), SKIN, width=2.4, gloss=0.1, rim=False)
        c.draw(R(lx - 12, 290, lx + 14, 302, 5), shoe, width=2.4, gloss=0.4)
    c.draw(Shape().poly([P(40, 236), P(140, 236), P(150, 272), P(30, 272)]), skirt, width=3, gloss=0.25)
    if style in ("bun", "long"):
        c.draw(E(90, 74, 56, 58), hair, width=3, gloss=0.3)  # hair behind
    if style == "long":
        c.draw(R(38, 70, 142, 176, 30), hair, width=3, gloss=0.2, rim=False)
    c.draw(R(30, 150, 150, 250, 40), jacket, width=3, gloss=0.3)
    c.draw(Shape().poly([P(78, 150), P(102, 150), P(90, 190)]), ((255, 255, 255), (220, 226, 236)), width=2, gloss=0,
           rim=False)
    c.draw(R(78, 120, 102, 156, 8), SKIN, width=2.6, gloss=0, rim=False)
    c.draw(E(90, 92, 44, 48), SKIN, width=3, gloss=0.25)
    if style == "bob":
        c.draw(E(90, 62, 52, 36).extend(E(46, 96, 14, 30)).extend(E(134, 96, 14, 30)), hair, width=2.6, gloss=0.35,
               rim=False)
    else:
        c.draw(E(90, 48, 46, 22).extend(E(56, 70, 14, 26)).extend(E(126, 70, 14, 26)), hair, width=2.6, gloss=0.35,
               rim=False)
    if style == "bun":
        c.draw(E(90, 24, 18), hair, width=2.6, gloss=0.3, rim=False)
    for ex in (74, 106):
        c.flat(E(ex, 94, 5.5, 7), art.INK)
        c.flat(E(ex + 1.8, 91.5, 1.8), art.WHITE)
    for ex in (64, 116):
        c.flat(E(ex, 110, 8, 5), (255, 160, 160), 0.6)
    c.flat(Shape().capsule(P(78, 114), P(90, 120), 3.2 * u).capsule(P(90, 120), P(102, 114), 3.2 * u), (170, 70, 60))
    # What she carries, held in her left arm.
    if prop == "clipboard":
        c.draw(R(104, 176, 156, 246, 6), art.WOOD, width=2.6, gloss=0.3)
        c.draw(R(110, 186, 150, 240, 3), ((255, 255, 255), (236, 236, 240)), width=1.6, gloss=0, rim=False)
        for k in range(4):
            c.flat(Shape().capsule(P(116, 198 + k * 10), P(144, 198 + k * 10), 1.6 * u), (150, 160, 180))
    elif prop == "folder":
        c.draw(R(100, 180, 160, 240, 5), art.GOLD_DARK, width=2.6, gloss=0.3)
        c.draw(R(106, 174, 130, 184, 3), art.GOLD_DARK, width=2, gloss=0.3, rim=False)
        c.draw(R(104, 186, 156, 236, 4), art.ORANGE, width=2, gloss=0.35, rim=False)
        # A rising chart on it: business development.
        pts = [P(112, 226), P(124, 214), P(134, 220), P(148, 198)]
        gen_minigame.chart_line(c, pts, (60, 140, 60), 2.2 * u)
    else:
        # A potted seedling: the environmentalist.
        x, y = P(128, 200)
        icons.leaf(c, x + 4, y - 22, 64)
        icons.leaf(c, x - 18, y - 4, 44)
        c.draw(rounded_poly([P(106, 222), P(150, 222), P(144, 248), P(112, 248)], 3), ((230, 140, 90), (180, 90, 50)),
               width=2.4, gloss=0.35)
    c.draw(E(110, 214, 12, 14), SKIN, width=2.2, gloss=0, rim=False)
    # A name badge on the jacket.
    c.draw(R(40, 176, 62, 190, 3), ((255, 255, 255), (230, 232, 240)), width=1.6, gloss=0, rim=False)
    return c.result()


def pointing_arrow():
    c = Canvas(70, 90)
    arrow = rounded_poly([(35, 86), (66, 50), (47, 50), (47, 6), (23, 6), (23, 50), (4, 50)], 3)
    c.draw(arrow, art.ORANGE, width=3, gloss=0.5, shadow=(3, 1.2, 0.4))
    return c.result()


# -- the west-zone team --------------------------------------------------------------------

TEAM_W, TEAM_H = 1260, 440
TEAM_TOP = 24
# Where the game writes: the team text centred at x 260, the names centred on (x, 221) of
# this picture (it is drawn centred on the screen, 300 points below its top).
TEAM_TEXT_X = 260
PORTRAIT_X = (835, 998, 1160)
NAME_Y = 221
# In the order the game names them: business development, environment, human resources.
TEAM = (("tutorial_advisor_2", "Business Development"), ("tutorial_advisor_3", "Environment"),
        ("tutorial_28", "Human Resources"))


def portrait(look, w, h):
    """The head and shoulders of a manager, cut from her standing picture."""
    full = person(look)
    crop = full.crop((44, 0, PW - 44, 260))
    k = min(w / crop.width, h / crop.height)
    return crop.resize((int(crop.width * k), int(crop.height * k)), Image.Resampling.LANCZOS)


def landscape(c, x0, y0, x1, y1):
    """A glimpse of the west zone under the portraits: its warm land, trees and houses."""
    w, h = int(x1 - x0), int(y1 - y0)
    v = Canvas(w, h)
    v.draw(Shape().rrect(-4, -4, w + 4, h + 4, 0), ((200, 236, 255), (150, 206, 246)), outline=None, width=0,
           gloss=0, rim=False)
    hills = Shape().rrect(-4, h - 34, w + 4, h + 4, 0)
    for dx, r in ((0.12, 90), (0.45, 120), (0.8, 100)):
        hills.ellipse(w * dx, h + 30, r * 1.4, r * 0.75)
    v.draw(hills, ((250, 214, 130), (216, 140, 64)), outline=None, width=0, gloss=0.2, rim=False)
    for fx, fy, r in ((0.07, 0.72, 13), (0.2, 0.62, 16), (0.62, 0.66, 14), (0.93, 0.7, 12), (0.74, 0.78, 10)):
        x, y = w * fx, h * fy
        v.draw(Shape().rrect(x - 2.5, y, x + 2.5, y + r * 1.2, 1), ((150, 100, 60), (110, 70, 40)), width=1.4, gloss=0,
               rim=False)
        v.draw(Shape().ellipse(x, y - r * 0.3, r), ((250, 160, 80), (230, 110, 40)), width=1.8, gloss=0.35, rim=False)
    for fx, fy, sz in ((0.36, 0.64, 40), (0.48, 0.7, 34), (0.85, 0.62, 30)):
        icons.house(v, w * fx, h * fy, sz, w=2.0)
    pic = v.result()
    m = Canvas(w, h)
    m.flat(Shape().rrect(0, 0, w, h, 14), (255, 255, 255))
    pic.putalpha(ImageChops.multiply(pic.getchannel("A"), m.result().getchannel("A")))
    c.paste(pic, (x0, y0))
    c.draw(art.ring(Shape().rrect(x0, y0, x1, y1, 14), 2.4), gen_hud.WOOD_RIM[1], outline=None, width=0, gloss=0,
           rim=False)


def team_panel():
    c = speech_panel(TEAM_W, TEAM_H, top=TEAM_TOP)
    fw, top, bottom = 144, TEAM_TOP + 30, 204
    backs = (((190, 230, 255), (120, 190, 240)), ((255, 230, 200), (246, 196, 150)), ((210, 246, 190), (150, 214, 130)))
    for (look, role), x, back in zip(TEAM, PORTRAIT_X, backs):
        c.draw(Shape().rrect(x - fw / 2, top, x + fw / 2, bottom, 14), art.GOLD, width=2.6, gloss=0.4,
               shadow=(3, 1.2, 0.35))
        c.draw(Shape().rrect(x - fw / 2 + 8, top + 8, x + fw / 2 - 8, bottom - 8, 9), back, width=1.8, gloss=0.2,
               rim=False)
        face = portrait(look, fw - 20, bottom - top - 12)
        # Cropped at the frame's inner bottom edge.
        fx, fy = int(x - face.width / 2), int(bottom - 8 - face.height)
        c.paste(face, (fx, fy))
        c.draw(art.ring(Shape().rrect(x - fw / 2 + 4, top + 4, x + fw / 2 - 4, bottom - 4, 11), 8), art.GOLD,
               width=2.2, gloss=0.4, rim=False)
        # The name plate the game writes the name on, and the role under it.
        c.draw(Shape().rrect(x - 74, NAME_Y - 17, x + 74, NAME_Y + 17, 12), ((255, 255, 250), (246, 236, 210)),
               outline=gen_hud.WOOD_RIM[1], width=2, gloss=0.2, rim=False)
        c.text((x, NAME_Y + 34), role, "Arial Bold", 15, fill=art.mix(NAME_INK, (255, 255, 255), 0.15), outline=None,
               width=0)
    landscape(c, 600, 286, 1222, 404)
    # The text column, set off from the portraits by a rule.
    c.flat(Shape().capsule((560, TEAM_TOP + 40), (560, TEAM_H - 50), 1.6), art.darker(gen_hud.PANEL[1], 0.14))
    gen_minigame.title_ribbon(c, TEAM_TEXT_X, TEAM_TOP + 6, 220, "Your West Zone team", px=22)
    return c.result()


# -- the zone button -----------------------------------------------------------------------

def zone_button(state):
    """The HUD's west-zone button fitted into a round glow, so it reads as something to tap."""
    c = Canvas(96, 96)
    glow = ((255, 246, 190), (255, 210, 90)) if state == "active" else ((255, 240, 170), (250, 190, 60))
    c.soft(Shape().ellipse(48, 50, 40), glow[1], 5, alpha=0.9 if state == "active" else 0.65)
    c.draw(art.ring(Shape().ellipse(48, 48, 44), 5), glow, width=2, gloss=0.4, rim=False)
    btn = gen_hud.zone_button("west", state)
    small = btn.resize((84, 63), Image.Resampling.LANCZOS)
    c.paste(small, (6, 19))
    return c.result()


# -- outputs -------------------------------------------------------------------------------

def pictures():
    return {
        "tutorial_bg.png": pages_base,
        "trans_image_1.png": zone_veil,
        "tutorial_panel.png": page_panel,
        "tutorial_28.png": lambda: person("tutorial_28"),
        "tutorial_advisor_2.png": lambda: person("tutorial_advisor_2"),
        "tutorial_advisor_3.png": lambda: person("tutorial_advisor_3"),
        "point_arrow_1.png": pointing_arrow,
        "tutorial_new_1.png": team_panel,
        "tutorial_new_2.png": zone_panel,
        "westzone_normal.png": lambda: zone_button("normal"),
        "westzone_active.png": lambda: zone_button("active"),
    }


def main():
    ap = argparse.ArgumentParser(description="Draws the tutorial's pictures.")
    ap.add_argument("--list", action="store_true", help="only print the files it writes, relative to the asset root")
    ap.add_argument("--out", help="asset root (Resources)")
    ap.add_argument("--fonts", help="folder with the copied game fonts")
    a = ap.parse_args()
    names = sorted(pictures())
    if a.list:
        for n in names:
            print(os.path.join(IMAGES, FOLDER + n).replace(os.sep, "/"))
        return
    art.use_fonts(a.fonts)
    for n in names:
        path = os.path.join(a.out, IMAGES, FOLDER + n)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        art.save_png(pictures()[n](), path)


if __name__ == "__main__":
    main()
