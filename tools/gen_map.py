"""The two zones' maps: the .tmx, its ground tiles and the eight border pictures.

Per zone folder (game_assets/map = east, game_assets/west_zone = west):
  tile_map.tmx           100 x 100 isometric, layers "Ground" and "Grid" (CSV)
  ground_tiles.png       the tileset the .tmx uses (8 x 2 tiles of 96 x 48)
  tile_map_80_0N.png     quarters of the border around the playable diamond
  tile_effect_0N.png     light effects over the border

The game shows the border pictures scaled 2.0 with their inner corners at the
top corner of tile (50, 50), so they are drawn as one picture of half the
map's visible area, cut in four. Only the part the camera can reach is drawn:
the camera keeps 1700 units left and right and 900 units top and bottom of
the map out of view.
"""

import argparse
import math
import multiprocessing
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter

import art
import iso
from iso import IsoPicture, shade

IMAGES = os.path.join("art_assets", "1280x720_v3", "Resources", "images")
ZONES = {"east": "map", "west": "west_zone"}
TW, TH = iso.TW, iso.TH
MAP = 100
LOW, HIGH = 24, 80
MAIN_ROAD_X = 50
SCALE = 2.0
# The border picture covers what the camera can show around tile (50, 50).
HALF_W = int((MAP * TW / 2 - 1700) / SCALE)   # 1550
HALF_H = int((MAP * TH / 2 - 900) / SCALE)    # 750
FULL_W, FULL_H = 2 * HALF_W, 2 * HALF_H

# Tile slots in ground_tiles.png (8 columns).
GRASS = [0, 1, 2, 3]
FLOWERS, STONES, VERGE, CLOVER = 4, 5, 6, 7
FOREST, SHORE, WATER, GRID = 8, 9, 10, 11
TILE_COUNT = 16
COLUMNS = 8

PALETTES = {
    "east": {
        "grass": (122, 196, 82), "grass_dark": (96, 170, 66), "grass_light": (160, 220, 110),
        "flowers": [(255, 255, 255), (255, 226, 80), (255, 140, 170)],
        "verge": (196, 170, 120), "forest": (64, 130, 56), "shore": (236, 216, 160),
        "water": ((120, 205, 245), (60, 150, 220)), "tree": [(84, 176, 64), (104, 190, 70), (70, 160, 70), (120, 200, 80)],
        "conifer": (46, 128, 72), "hill": ((150, 214, 100), (96, 170, 66)), "far": ((170, 210, 200), (130, 180, 160)),
        "ground_out": ((84, 156, 66), (60, 128, 52)),
    },
    "west": {
        "grass": (200, 192, 98), "grass_dark": (176, 164, 80), "grass_light": (222, 212, 126),
        "flowers": [(255, 246, 220), (255, 190, 70), (230, 110, 70)],
        "verge": (206, 166, 110), "forest": (150, 120, 60), "shore": (246, 222, 170),
        "water": ((90, 215, 225), (30, 140, 190)), "tree": [(232, 120, 50), (240, 170, 50), (200, 80, 50), (226, 196, 70)],
        "conifer": (110, 120, 60), "hill": ((226, 176, 100), (190, 130, 70)), "far": ((232, 190, 150), (200, 150, 120)),
        "ground_out": ((190, 160, 84), (160, 128, 64)),
    },
}


# -- ground tiles -----------------------------------------------------------------

def diamond(cx, cy, w, h):
    return [(cx, cy - h / 2), (cx + w / 2, cy), (cx, cy + h / 2), (cx - w / 2, cy)]


def inside_diamond(x, y, margin=0.0):
    """Is the point (tile pixels) inside the tile's diamond, shrunk by margin?"""
    return abs(x - TW / 2) / (TW / 2) + abs(y - TH / 2) / (TH / 2) <= 1.0 - margin


def ground_tile(slot, pal, rnd):
    ss = 4
    im = Image.new("RGBA", (TW * ss, TH * ss), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    # A touch larger than the diamond, so neighbouring tiles overlap instead of
    # leaving a faint seam between them.
    poly = [(x * ss, y * ss) for x, y in diamond(TW / 2, TH / 2, TW + 2.5, TH + 1.25)]
    if slot == GRID:
        edge = [(x * ss, y * ss) for x, y in diamond(TW / 2, TH / 2, TW - 1, TH - 0.5)]
        d.line(edge + [edge[0]], fill=(255, 255, 255, 90), width=ss)
        return im.resize((TW, TH), Image.Resampling.BOX)
    base = {FOREST: pal["forest"], SHORE: pal["shore"], VERGE: pal["verge"]}.get(slot, pal["grass"])
    if slot == CLOVER:
        base = art.mix(pal["grass"], pal["grass_dark"], 0.22)
    if slot == WATER:
        d.polygon(poly, fill=pal["water"][1] + (255,))
    else:
        d.polygon(poly, fill=base + (255,))
    # Speckles and tufts inside the diamond.
    def spots(n, col, r0, r1, margin=0.12):
        for _ in range(n):
            for _try in range(20):
                x, y = rnd.uniform(0, TW), rnd.uniform(0, TH)
                if inside_diamond(x, y, margin):
                    break
            r = rnd.uniform(r0, r1)
            d.ellipse([(x - r) * ss, (y - r * 0.6) * ss, (x + r) * ss, (y + r * 0.6) * ss], fill=col + (255,))

    def tufts(n, col):
        for _ in range(n):
            for _try in range(20):
                x, y = rnd.uniform(0, TW), rnd.uniform(0, TH)
                if inside_diamond(x, y, 0.2):
                    break
            for k in (-1, 0, 1):
                d.line([(x * ss, y * ss), ((x + k * 1.6) * ss, (y - 3.2) * ss)], fill=col + (255,), width=ss)

    if slot in GRASS or slot in (FLOWERS, STONES, CLOVER):
        spots(10, shade(base, 0.07), 1.5, 4)
        spots(8, shade(base, -0.07), 1.5, 3.5)
        tufts(3 + slot % 3, shade(base, -0.16))
        if slot == FLOWERS:
            for _ in range(7):
                for _try in range(20):
                    x, y = rnd.uniform(0, TW), rnd.uniform(0, TH)
                    if inside_diamond(x, y, 0.25):
                        break
                col = rnd.choice(pal["flowers"])
                d.ellipse([(x - 1.6) * ss, (y - 1.2) * ss, (x + 1.6) * ss, (y + 1.2) * ss], fill=col + (255,))
        if slot == STONES:
            spots(4, (170, 170, 166), 1.8, 3.0, 0.25)
        if slot == CLOVER:
            spots(6, shade(base, 0.15), 1.2, 2.2)
    elif slot == VERGE:
        spots(14, shade(base, -0.08), 1, 3)
        spots(10, shade(base, 0.08), 1, 2.5)
    elif slot == FOREST:
        spots(12, shade(base, -0.12), 2, 5)
        spots(6, shade(base, 0.1), 1.5, 3)
    elif slot == SHORE:
        spots(12, shade(base, -0.06), 1, 2.5)
    elif slot == WATER:
        for _ in range(3):
            x, y = rnd.uniform(30, 66), rnd.uniform(16, 32)
            d.line([((x - 6) * ss, y * ss), ((x + 6) * ss, y * ss)], fill=pal["water"][0] + (255,), width=ss)
    return im.resize((TW, TH), Image.Resampling.BOX)


def tileset(pal, zone):
    rnd = iso.seeded("tiles-" + zone)
    sheet = Image.new("RGBA", (COLUMNS * TW, (TILE_COUNT // COLUMNS) * TH), (0, 0, 0, 0))
    for slot in range(TILE_COUNT):
        if slot > GRID:
            # Spare slots hold plain grass so a hand edit in Tiled never shows a hole.
            tile = ground_tile(GRASS[slot % 4], pal, rnd)
        else:
            tile = ground_tile(slot, pal, rnd)
        sheet.paste(tile, ((slot % COLUMNS) * TW, (slot // COLUMNS) * TH))
    return sheet


def tmx_text(zone):
    rnd = iso.seeded("map-" + zone)
    ground, grid = [], []
    for y in range(MAP):
        g_row, d_row = [], []
        for x in range(MAP):
            playable = LOW <= x <= HIGH and LOW <= y <= HIGH
            if playable:
                if x == MAIN_ROAD_X:
                    slot = VERGE
                else:
                    r = rnd.random()
                    slot = FLOWERS if r < 0.03 else STONES if r < 0.045 else CLOVER if r < 0.12 else rnd.choice(GRASS)
                d_row.append(GRID + 1)
            else:
                dist = max(LOW - x, x - HIGH, LOW - y, y - HIGH)
                slot = SHORE if dist == 1 else WATER if (x + y) > 2 * MAP - 40 else FOREST
                d_row.append(0)
            g_row.append(slot + 1)
        ground.append(",".join(map(str, g_row)))
        grid.append(",".join(map(str, d_row)))
    rows = TILE_COUNT // COLUMNS
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<map version="1.10" tiledversion="1.10.2" orientation="isometric" renderorder="right-down" '
        'width="%d" height="%d" tilewidth="%d" tileheight="%d" infinite="0" nextlayerid="3" nextobjectid="1">'
        % (MAP, MAP, TW, TH),
        ' <tileset firstgid="1" name="ground" tilewidth="%d" tileheight="%d" tilecount="%d" columns="%d">'
        % (TW, TH, TILE_COUNT, COLUMNS),
        '  <image source="ground_tiles.png" width="%d" height="%d"/>' % (COLUMNS * TW, rows * TH),
        ' </tileset>',
        ' <layer id="1" name="Ground" width="%d" height="%d">' % (MAP, MAP),
        '  <data encoding="csv">',
        ",\n".join(ground),
        '</data>',
        ' </layer>',
        ' <layer id="2" name="Grid" width="%d" height="%d">' % (MAP, MAP),
        '  <data encoding="csv">',
        ",\n".join(grid),
        '</data>',
        ' </layer>',
        '</map>',
        '',
    ]
    return "\n".join(lines)


# -- the border -------------------------------------------------------------------

def map_point(tx, ty):
    """Border-picture pixel (y down, full picture) of a map point given in tiles."""
    X = TW / 2 * (MAP + tx - ty)
    Y = TH / 2 * (tx + ty)  # from the map's top, y down
    cx, cy = TW / 2 * MAP, TH / 2 * (50 + 50)
    return (HALF_W + (X - cx) / SCALE, HALF_H + (Y - cy) / SCALE)


EDGE = HIGH + 1
CORNERS = {"top": map_point(LOW, LOW), "right": map_point(EDGE, LOW), "bottom": map_point(EDGE, EDGE),
           "left": map_point(LOW, EDGE)}


def inside_play(x, y, grow=0.0):
    """Is a border-picture point inside the playable diamond (grown by px)?"""
    t, r, b, l = CORNERS["top"], CORNERS["right"], CORNERS["bottom"], CORNERS["left"]
    cx = t[0]
    cy = (t[1] + b[1]) / 2
    # The diamond is not symmetric vertically (tile 50,50 is off its centre): use the edges.
    def side(a, c, p):
        return (c[0] - a[0]) * (p[1] - a[1]) - (c[1] - a[1]) * (p[0] - a[0])
    pts = [t, r, b, l]
    for i in range(4):
        a, c = pts[i], pts[(i + 1) % 4]
        s = side(a, c, (x, y)) / math.hypot(c[0] - a[0], c[1] - a[1])
        if s < -grow:
            return False
    return True


def edge_distance(x, y):
    """Signed distance in px to the diamond's edge (positive outside)."""
    pts = [CORNERS["top"], CORNERS["right"], CORNERS["bottom"], CORNERS["left"]]
    best = -1e9
    for i in range(4):
        a, c = pts[i], pts[(i + 1) % 4]
        s = ((c[0] - a[0]) * (y - a[1]) - (c[1] - a[1]) * (x - a[0])) / math.hypot(c[0] - a[0], c[1] - a[1])
        best = max(best, -s)
    return best


class Painter(IsoPicture):
    """A window (one quarter) onto the full border picture."""

    def __init__(self, x0, y0, w, h, ss=2):
        super().__init__(1, 1, h, ss=ss, width=w)
        self.ox, self.oy = x0, y0

    def S(self, pt):
        return ((pt[0] - self.ox) * self.f, (pt[1] - self.oy) * self.f)

    def visible(self, x, y, r):
        return self.ox - r <= x <= self.ox + self.w + r and self.oy - r <= y <= self.oy + self.h + r


def scatter(rnd, n, accept, tries=40000):
    out = []
    for _ in range(tries):
        if len(out) >= n:
            break
        x, y = rnd.uniform(0, FULL_W), rnd.uniform(0, FULL_H)
        if accept(x, y):
            out.append((x, y))
    return out


def border_elements(zone):
    """Everything of the border, in full-picture pixels, back to front."""
    pal = PALETTES[zone]
    rnd = iso.seeded("border-" + zone)
    els = []
    b = CORNERS["bottom"]
    l, r = CORNERS["left"], CORNERS["right"]

    def front(x, y):
        # Below the two lower edges: the foreground, where the water is.
        return y > l[1] and not inside_play(x, y)

    # Hills in the back, far beyond the edge.
    for (x, y) in scatter(rnd, 26, lambda x, y: edge_distance(x, y) > 150 and y < l[1] - 40):
        els.append(("hill", x, y, rnd.uniform(120, 230), rnd.uniform(50, 90)))
    # Water in front with a shore.
    els.append(("water",))
    # Forest: dense trees in a band outside the upper edges, fewer further out.
    def forest(x, y):
        d = edge_distance(x, y)
        if d < 8 or front(x, y) and d > 70:
            return False
        return d < 140 or rnd.random() < 0.25
    spots = scatter(rnd, 900, forest)
    for (x, y) in spots:
        kind = "conifer" if rnd.random() < (0.3 if zone == "east" else 0.15) else "round"
        if zone == "west" and rnd.random() < 0.12 and front(x, y):
            kind = "palm"
        els.append((kind, x, y, rnd.uniform(22, 38), rnd.choice(pal["tree"])))
    # Bushes straddling the edge, a little over the outer tiles.
    for (x, y) in scatter(rnd, 260, lambda x, y: -6 < edge_distance(x, y) < 12):
        els.append(("bush", x, y, rnd.uniform(9, 15), rnd.choice(pal["tree"] if zone == "west" else [pal["tree"][0], pal["tree"][2]])))
    # Rocks and flowers here and there.
    for (x, y) in scatter(rnd, 50, lambda x, y: 20 < edge_distance(x, y) < 200 and not front(x, y)):
        els.append(("rock", x, y, rnd.uniform(8, 16)))
    # Islands, rocks and lily pads out on the water, boats on the west coast.
    shore = water_shape()
    for (x, y) in scatter(rnd, 16, lambda x, y: in_water(x, y - 160, shore)):
        els.append(("island", x, y, rnd.uniform(40, 90), rnd.random()))
    for (x, y) in scatter(rnd, 40, lambda x, y: in_water(x, y - 60, shore)):
        els.append(("pads" if zone == "east" else "rock_w", x, y, rnd.uniform(8, 14)))
    if zone == "west":
        for (x, y) in scatter(rnd, 4, lambda x, y: in_water(x, y - 120, shore)):
            els.append(("boat", x, y, rnd.uniform(0.9, 1.2)))
    order = {"hill": 0, "water": 1, "island": 2, "pads": 2, "rock_w": 2, "boat": 3}
    els.sort(key=lambda e: (order.get(e[0], 4), e[2] if len(e) > 2 else 0))
    return els


def water_shape():
    """The foreground lake/sea: a band below the two lower edges, in full-picture pixels."""
    l, b, r = CORNERS["left"], CORNERS["bottom"], CORNERS["right"]
    off = 70  # shore width between the playable edge and the water
    pts = []
    n = 40
    for i in range(n + 1):
        t = i / n
        x = l[0] + (b[0] - l[0]) * t
        y = l[1] + (b[1] - l[1]) * t + off + 18 * math.sin(t * 9.0)
        pts.append((x, y))
    for i in range(1, n + 1):
        t = i / n
        x = b[0] + (r[0] - b[0]) * t
        y = b[1] + (r[1] - b[1]) * t + off + 18 * math.sin(t * 7.0 + 1.3)
        pts.append((x, y))
    # Round the far ends off towards the picture's sides.
    head = [(pts[0][0] - 160, pts[0][1] - 40), (-60, pts[0][1] - 120)]
    tail = [(pts[-1][0] + 160, pts[-1][1] - 40), (FULL_W + 60, pts[-1][1] - 120)]
    return head[::-1] + pts + tail


def draw_border(zone, box):
    pal = PALETTES[zone]
    x0, y0, w, h = box
    pic = Painter(x0, y0, w, h)
    # Ground outside the diamond.
    # The whole picture's rectangle, so the gradient runs the same in every quarter.
    full = [(-10, -10), (FULL_W + 10, -10), (FULL_W + 10, FULL_H + 10), (-10, FULL_H + 10)]
    pic.poly(full, pal["ground_out"], outline=None)
    shore = water_shape()
    for el in border_elements(zone):
        kind = el[0]
        if kind == "hill":
            _, x, y, rx, ry = el
            if pic.visible(x, y, rx + 10):
                pic.ellipse(x, y, rx, ry, pal["hill"], art.INK, 2.0)
                pic.ellipse(x - rx * 0.3, y - ry * 0.5, rx * 0.35, ry * 0.18, shade(pal["hill"][0], 0.3), None, 0)
        elif kind == "water":
            far = [(shore[-1][0] + 400, shore[-1][1]), (FULL_W + 50, FULL_H + 50), (-50, FULL_H + 50), (shore[0][0] - 400, shore[0][1])]
            # Sand, then the water a little further out.
            sand = [(x, y - 14) for (x, y) in shore]
            pic.poly(sand + [(FULL_W + 50, shore[-1][1] - 14), (FULL_W + 50, FULL_H + 50), (-50, FULL_H + 50),
                             (-50, shore[0][1] - 14)], (shade(pal["shore"], 0.05), pal["shore"]), art.INK, 2.0)
            pic.poly(shore + [(FULL_W + 50, shore[-1][1]), (FULL_W + 50, FULL_H + 50), (-50, FULL_H + 50),
                              (-50, shore[0][1])], pal["water"], art.INK, 2.0)
            # Foam along the shore.
            pic.line([(x, y + 6) for (x, y) in shore], (255, 255, 255), 2.0, alpha=150)
        elif kind in ("round", "conifer", "palm"):
            _, x, y, s, col = el
            if not pic.visible(x, y, s * 3):
                continue
            if in_water(x, y, shore):
                continue
            draw_tree(pic, kind, x, y, s, col, pal)
        elif kind == "bush":
            _, x, y, s, col = el
            if pic.visible(x, y, s * 2) and not in_water(x, y, shore):
                pic.blob(x, y - s * 0.6, s, col, 1.6)
        elif kind == "island":
            _, x, y, r, t = el
            if pic.visible(x, y, r * 1.5):
                pic.ellipse(x, y + 4, r * 1.15, r * 0.5, (shade(pal["water"][0], 0.25), pal["water"][0]), None, 0)
                pic.ellipse(x, y, r, r * 0.42, (shade(pal["shore"], 0.05), pal["shore"]), art.INK, 2.0)
                pic.ellipse(x - r * 0.1, y - r * 0.08, r * 0.7, r * 0.28, pal["hill"], art.INK, 1.6)
                if t > 0.3:
                    draw_tree(pic, "palm" if zone == "west" else "round", x - r * 0.15, y - r * 0.05, 26,
                              pal["tree"][int(t * 10) % len(pal["tree"])], pal)
                if t > 0.6:
                    draw_tree(pic, "conifer" if zone == "east" else "palm", x + r * 0.3, y + r * 0.05, 22, pal["tree"][0], pal)
        elif kind == "pads":
            _, x, y, s = el
            if pic.visible(x, y, s * 3):
                for k in range(3):
                    px_, py_ = x + (k - 1) * s * 1.6, y + (k % 2) * s * 0.6
                    pic.ellipse(px_, py_, s, s * 0.45, ((140, 210, 100), (80, 160, 70)), (40, 90, 60), 1.4)
                if s > 11:
                    pic.blob(x, y - 4, 4, (255, 170, 200), 1.2, gloss=False)
        elif kind == "rock_w":
            _, x, y, s = el
            if pic.visible(x, y, s * 3):
                pic.ellipse(x, y + 3, s * 1.6, s * 0.5, (255, 255, 255), None, 0)
                pic.ellipse(x, y, s, s * 0.7, ((200, 190, 176), (140, 130, 120)), art.INK, 1.6)
        elif kind == "boat":
            _, x, y, k = el
            if pic.visible(x, y, 80):
                hull = [(x - 34 * k, y - 10 * k), (x + 34 * k, y - 10 * k), (x + 24 * k, y + 6 * k), (x - 24 * k, y + 6 * k)]
                pic.poly(hull, ((255, 255, 255), (210, 214, 224)), art.INK, 2.0)
                pic.line([(x - 30 * k, y - 4 * k), (x + 30 * k, y - 4 * k)], (220, 80, 70), 3 * k)
                pic.line([(x, y - 10 * k), (x, y - 70 * k)], (150, 100, 60), 3)
                pic.poly([(x + 3, y - 68 * k), (x + 3, y - 16 * k), (x + 36 * k, y - 16 * k)], ((255, 255, 255), (226, 232, 240)),
                         art.INK, 1.8)
                pic.poly([(x - 3, y - 60 * k), (x - 3, y - 16 * k), (x - 26 * k, y - 16 * k)], ((255, 220, 120), (240, 170, 60)),
                         art.INK, 1.8)
        elif kind == "rock":
            _, x, y, s = el
            if pic.visible(x, y, s * 2) and not in_water(x, y, shore):
                pic.ellipse(x, y, s, s * 0.65, ((200, 200, 204), (140, 142, 150)), art.INK, 1.6)
    im = pic.result()
    # Clear the playable diamond, keeping the bushes that lean over its edge.
    mask = Image.new("L", im.size, 255)
    md = ImageDraw.Draw(mask)
    dia = [CORNERS["top"], CORNERS["right"], CORNERS["bottom"], CORNERS["left"]]
    md.polygon([(x - x0, y - y0) for x, y in dia], fill=0)
    bushes = Painter(x0, y0, w, h)
    for el in border_elements(zone):
        if el[0] == "bush":
            _, x, y, s, col = el
            if bushes.visible(x, y, s * 2) and edge_distance(x, y) < 4 and not in_water(x, y, shore):
                bushes.blob(x, y - s * 0.6, s, col, 1.6)
    a = ImageChops.multiply(im.getchannel("A"), mask)
    im.putalpha(a)
    im = Image.alpha_composite(im, bushes.result())
    return im


def in_water(x, y, shore):
    # The shore is a polyline from left to right; below it is water.
    if x <= shore[0][0] or x >= shore[-1][0]:
        return False
    for i in range(len(shore) - 1):
        (ax, ay), (bx, by) = shore[i], shore[i + 1]
        if ax <= x <= bx:
            yy = ay + (by - ay) * (x - ax) / max(1e-6, bx - ax)
            return y > yy - 22
    return False


def draw_tree(pic, kind, x, y, s, col, pal):
    pic.poly([(x + s * 0.3 + s * 0.9 * math.cos(t / 8.0), y + s * 0.35 * math.sin(t / 8.0)) for t in range(51)],
             (20, 40, 20), outline=None, alpha=80)
    trunk = (130, 86, 52)
    if kind == "conifer":
        c = pal["conifer"]
        pic.poly([(x - 3, y), (x + 3, y), (x + 3, y - s * 0.4), (x - 3, y - s * 0.4)], trunk, width=1.4)
        for k in range(3):
            wd = s * (0.75 - k * 0.18)
            yb = y - s * (0.3 + k * 0.45)
            pic.poly([(x - wd, yb), (x + wd, yb), (x, yb - s * 0.8)], (shade(c, 0.15), shade(c, -0.15)), width=1.6)
    elif kind == "palm":
        pic.poly([(x - 3, y), (x + 3, y), (x + s * 0.35, y - s * 1.6), (x + s * 0.2, y - s * 1.62)],
                 ((200, 150, 90), (160, 110, 60)), width=1.4)
        tx, ty = x + s * 0.28, y - s * 1.62
        for ang in (200, 245, 295, 335, 25, 160):
            a = math.radians(ang)
            ex, ey = tx + s * 0.9 * math.cos(a), ty + s * 0.4 * math.sin(a) + s * 0.3
            mx, my = (tx + ex) / 2, (ty + ey) / 2 - s * 0.25
            pic.poly([(tx, ty), (mx, my - 3), (ex, ey), (mx, my + 3)], ((130, 205, 90), (60, 150, 60)), width=1.3)
    else:
        pic.poly([(x - 4, y), (x + 4, y), (x + 3, y - s * 0.7), (x - 3, y - s * 0.7)], trunk, width=1.4)
        pic.blob(x - s * 0.45, y - s * 0.95, s * 0.6, shade(col, -0.1), 1.6, gloss=False)
        pic.blob(x + s * 0.45, y - s * 0.9, s * 0.6, shade(col, -0.14), 1.6, gloss=False)
        pic.blob(x, y - s * 1.35, s * 0.72, col, 1.6)


def draw_effect(zone, box):
    """Soft light over the border: shade along the edge, glints on the water, haze far away."""
    x0, y0, w, h = box
    ss = 1
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    # Shade falling from the border onto the outer tiles.
    dia = [CORNERS["top"], CORNERS["right"], CORNERS["bottom"], CORNERS["left"]]
    band = Image.new("L", (w, h), 0)
    bd = ImageDraw.Draw(band)
    bd.polygon([(x - x0, y - y0) for x, y in dia], fill=0)
    bd.line([(x - x0, y - y0) for x, y in dia + [dia[0]]], fill=120, width=26)
    band = band.filter(ImageFilter.GaussianBlur(14))
    inside = Image.new("L", (w, h), 0)
    ImageDraw.Draw(inside).polygon([(x - x0, y - y0) for x, y in dia], fill=255)
    band = ImageChops.multiply(band, inside)
    shadow = Image.new("RGBA", (w, h), (20, 40, 30, 255))
    shadow.putalpha(band.point(lambda v: int(v * 0.55)))
    im = Image.alpha_composite(im, shadow)
    # Haze over the far hills (the top corners of the picture).
    haze = Image.new("L", (w, h), 0)
    hd = ImageDraw.Draw(haze)
    rnd = iso.seeded("haze-" + zone)
    for _ in range(18):
        x, y = rnd.uniform(0, FULL_W), rnd.uniform(0, CORNERS["left"][1] - 200)
        if edge_distance(x, y) < 160:
            continue
        rx, ry = rnd.uniform(150, 320), rnd.uniform(30, 60)
        hd.ellipse([x - rx - x0, y - ry - y0, x + rx - x0, y + ry - y0], fill=70)
    haze = haze.filter(ImageFilter.GaussianBlur(30))
    tint = (255, 255, 255) if zone == "east" else (255, 226, 190)
    hl = Image.new("RGBA", (w, h), tint + (255,))
    hl.putalpha(haze)
    im = Image.alpha_composite(im, hl)
    # Glints and wave lines on the water.
    shore = water_shape()
    d = ImageDraw.Draw(im)
    for _ in range(260):
        x, y = rnd.uniform(0, FULL_W), rnd.uniform(CORNERS["left"][1], FULL_H)
        if not in_water(x, y - 30, shore):
            continue
        if x0 - 20 <= x <= x0 + w + 20 and y0 - 10 <= y <= y0 + h + 10:
            L = rnd.uniform(8, 22)
            d.line([(x - L - x0, y - y0), (x + L - x0, y - y0)], fill=(255, 255, 255, rnd.randint(90, 170)), width=2)
    for _ in range(40):
        x, y = rnd.uniform(0, FULL_W), rnd.uniform(CORNERS["left"][1], FULL_H)
        if not in_water(x, y - 30, shore) or not (x0 <= x <= x0 + w and y0 <= y <= y0 + h):
            continue
        r = rnd.uniform(3, 6)
        d.polygon([(x - x0, y - r * 2 - y0), (x + r * 0.4 - x0, y - y0), (x - x0, y + r * 2 - y0), (x - r * 0.4 - x0, y - y0)],
                  fill=(255, 255, 255, 200))
        d.polygon([(x - r * 2 - x0, y - y0), (x - x0, y - r * 0.4 - y0), (x + r * 2 - x0, y - y0), (x - x0, y + r * 0.4 - y0)],
                  fill=(255, 255, 255, 200))
    return im


# Quarter n: (x0, y0) of its window in the full picture (y down). The game anchors
# 01 at (1, 0): above-left of the meeting point; 02 above-right; 03 below-left; 04 below-right.
QUARTERS = {1: (0, 0), 2: (HALF_W, 0), 3: (0, HALF_H), 4: (HALF_W, HALF_H)}


def outputs(zone):
    folder = os.path.join(IMAGES, "game_assets", ZONES[zone])
    names = ["tile_map.tmx", "ground_tiles.png"]
    names += ["tile_map_80_%02d.png" % n for n in QUARTERS] + ["tile_effect_%02d.png" % n for n in QUARTERS]
    return [os.path.join(folder, n) for n in names]


_OUT = None


def _init(out):
    global _OUT
    _OUT = out


def job(args):
    zone, what, n = args
    folder = os.path.join(_OUT, IMAGES, "game_assets", ZONES[zone])
    os.makedirs(folder, exist_ok=True)
    if what == "tiles":
        art.save_png(tileset(PALETTES[zone], zone), os.path.join(folder, "ground_tiles.png"))
        with open(os.path.join(folder, "tile_map.tmx"), "w", encoding="utf-8") as f:
            f.write(tmx_text(zone))
        return
    x0, y0 = QUARTERS[n]
    box = (x0, y0, HALF_W, HALF_H)
    if what == "border":
        art.save_png(draw_border(zone, box), os.path.join(folder, "tile_map_80_%02d.png" % n))
    else:
        art.save_png(draw_effect(zone, box), os.path.join(folder, "tile_effect_%02d.png" % n))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--jobs", type=int, default=0)
    a = ap.parse_args()
    if a.list:
        for z in ZONES:
            for p in outputs(z):
                print(p.replace(os.sep, "/"))
        return
    work = []
    for z in ZONES:
        work.append((z, "tiles", 0))
        for n in QUARTERS:
            work.append((z, "border", n))
            work.append((z, "effect", n))
    work.sort(key=lambda w: w[1] != "border")
    n = a.jobs or min(4, os.cpu_count() or 1)
    if n <= 1:
        _init(a.out)
        for w in work:
            job(w)
    else:
        with multiprocessing.Pool(n, initializer=_init, initargs=(a.out,)) as pool:
            list(pool.imap_unordered(job, work))


if __name__ == "__main__":
    main()
