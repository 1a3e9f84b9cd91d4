"""Road pieces and the footprint patches of a building being placed.

  game_assets/road_sprites.plist/.png   "0000.png" .. "1111.png", one tile each
  game_assets/tile_<r>x<c>_green.png    footprint patches (and _red)

A road frame's digits say which neighbours are roads, in the order top
(x, y-1), right (x+1, y), bottom (x, y+1), left (x-1, y). Pieces cover the
whole tile: asphalt in the middle and out to every connected side, a pavement
with a kerb along the others, so neighbouring pieces always meet cleanly.
"""

import argparse
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter

import art
import iso
import sheet

IMAGES = os.path.join("art_assets", "1280x720_v3", "Resources", "images")
TW, TH = iso.TW, iso.TH
SS = 4

PAVEMENT = (222, 214, 198)
PAVEMENT_EDGE = (190, 182, 166)
# One flat tone: a gradient would step at every tile join.
ASPHALT = (96, 100, 114)
KERB = (246, 242, 232)
LANE = (255, 236, 140)

# Footprint patches by name: rows x columns.
PATCHES = {"1x1": (1, 1), "1x2": (1, 2), "3x1": (3, 1), "2x2": (2, 2), "2x4": (2, 4), "4x4": (4, 4)}


def uv(u, v, grow=0.0):
    """Tile-local point (u along tile x, v along tile y, both 0..1) in supersampled pixels."""
    cx, cy = 0.5, 0.5
    u = cx + (u - cx) * (1 + grow)
    v = cy + (v - cy) * (1 + grow)
    return ((TW / 2 + (u - v) * TW / 2) * SS, ((u + v) * TH / 2) * SS)


def quad(u0, u1, v0, v1, grow=0.0):
    return [uv(u0, v0, grow), uv(u1, v0, grow), uv(u1, v1, grow), uv(u0, v1, grow)]


def road_piece(top, right, bottom, left):
    im = Image.new("RGBA", (TW * SS, TH * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    # Slightly larger than the diamond so neighbours overlap instead of leaving a seam.
    g = 0.025
    d.polygon(quad(0, 1, 0, 1, g), fill=PAVEMENT + (255,))
    a, b = 0.17, 0.83  # asphalt band across the tile
    areas = [quad(a, b, a, b)]
    if top:
        areas.append(quad(a, b, -g, a))
    if bottom:
        areas.append(quad(a, b, b, 1 + g))
    if right:
        areas.append(quad(b, 1 + g, a, b))
    if left:
        areas.append(quad(-g, a, a, b))
    # Pavement joints and the kerb first, then the asphalt over them.
    for k in range(1, 4):
        t = k / 4.0
        for p, q in ((quad(t - 0.004, t + 0.004, 0, a), None), (quad(t - 0.004, t + 0.004, b, 1), None),
                     (quad(0, a, t - 0.004, t + 0.004), None), (quad(b, 1, t - 0.004, t + 0.004), None)):
            d.polygon(p, fill=PAVEMENT_EDGE + (255,))
    kerb_areas = [quad(a - 0.05, b + 0.05, a - 0.05, b + 0.05)]
    if top:
        kerb_areas.append(quad(a - 0.05, b + 0.05, -g, a))
    if bottom:
        kerb_areas.append(quad(a - 0.05, b + 0.05, b, 1 + g))
    if right:
        kerb_areas.append(quad(b, 1 + g, a - 0.05, b + 0.05))
    if left:
        kerb_areas.append(quad(-g, a, a - 0.05, b + 0.05))
    for p in kerb_areas:
        d.polygon(p, fill=KERB + (255,))
    mask = Image.new("L", im.size, 0)
    md = ImageDraw.Draw(mask)
    for p in areas:
        md.polygon(p, fill=255)
    im.paste(Image.new("RGBA", im.size, ASPHALT + (255,)), (0, 0), mask)
    # A thin dark line where asphalt meets kerb gives the cartoon edge.
    ring = mask.filter(ImageFilter.MaxFilter(5))
    ring = Image.composite(Image.new("L", im.size, 0), ring, mask)
    # Only inside the tile: where an arm runs out over the edge there is no kerb, so no line.
    inner = Image.new("L", im.size, 0)
    ImageDraw.Draw(inner).polygon(quad(0, 1, 0, 1, -0.03), fill=255)
    ring = ImageChops.multiply(ring, inner)
    inkl = Image.new("RGBA", im.size, art.INK + (255,))
    inkl.putalpha(ring.point(lambda v: int(v * 0.45)))
    im.alpha_composite(inkl)
    # Dashed centre lines along every connected arm.
    def dashes(p0, p1):
        n = 3
        for i in range(n):
            t0 = (i + 0.2) / n
            t1 = (i + 0.65) / n
            q0 = (p0[0] + (p1[0] - p0[0]) * t0, p0[1] + (p1[1] - p0[1]) * t0)
            q1 = (p0[0] + (p1[0] - p0[0]) * t1, p0[1] + (p1[1] - p0[1]) * t1)
            d.line([uv(*q0), uv(*q1)], fill=LANE + (255,), width=int(1.6 * SS))

    arms = [top, right, bottom, left]
    straight = (top and bottom and not right and not left) or (right and left and not top and not bottom)
    if straight and top:
        dashes((0.5, 0.0), (0.5, 1.0))
    elif straight:
        dashes((0.0, 0.5), (1.0, 0.5))
    elif sum(arms) == 1 or sum(arms) == 2:
        # Ends and bends: lines run from the side into the middle.
        if top:
            dashes((0.5, 0.0), (0.5, 0.5))
        if bottom:
            dashes((0.5, 0.5), (0.5, 1.0))
        if left:
            dashes((0.0, 0.5), (0.5, 0.5))
        if right:
            dashes((0.5, 0.5), (1.0, 0.5))
    else:
        # Junctions: stop lines at the mouth of each arm, the middle left clear.
        for on, (p0, p1) in ((top, ((a, a - 0.01), (b, a - 0.01))), (bottom, ((a, b + 0.01), (b, b + 0.01))),
                             (left, ((a - 0.01, a), (a - 0.01, b))), (right, ((b + 0.01, a), (b + 0.01, b)))):
            if on:
                d.line([uv(*p0), uv(*p1)], fill=(250, 250, 250, 230), width=int(1.4 * SS))
        if sum(arms) == 0:
            # The lone piece: a small square with a painted ring.
            d.ellipse([uv(0.35, 0.35)[0] - 14 * SS, uv(0.5, 0.5)[1] - 7 * SS, uv(0.35, 0.35)[0] + 14 * SS,
                       uv(0.5, 0.5)[1] + 7 * SS], outline=LANE + (255,), width=int(1.4 * SS))
    return im.resize((TW, TH), Image.Resampling.BOX)


def road_frames():
    frames = {}
    for n in range(16):
        bits = [(n >> 3) & 1, (n >> 2) & 1, (n >> 1) & 1, n & 1]
        name = "".join(str(b) for b in bits) + ".png"
        frames[name] = road_piece(*bits)
    return frames


def patch(rows, cols, green):
    w = max(rows, cols) * TW
    h = (rows + cols) * TH // 2
    pic = iso.IsoPicture(rows, cols, h, ss=4, width=w)
    fill = ((120, 240, 110), (60, 200, 70)) if green else ((255, 120, 110), (220, 50, 45))
    edge = (30, 140, 40) if green else (150, 20, 20)
    pic.ground(0.02, rows - 0.02, 0.02, cols - 0.02, fill, outline=edge, width=2.0)
    # The tile grid inside, so the player sees how many tiles it takes.
    light = (255, 255, 255)
    for i in range(1, rows):
        pic.line([pic.P(i, 0.02), pic.P(i, cols - 0.02)], light, 1.2, alpha=150)
    for j in range(1, cols):
        pic.line([pic.P(0.02, j), pic.P(rows - 0.02, j)], light, 1.2, alpha=150)
    return pic.result()


def outputs():
    g = os.path.join(IMAGES, "game_assets")
    out = [os.path.join(g, "road_sprites.plist"), os.path.join(g, "road_sprites.png")]
    for name in PATCHES:
        out += [os.path.join(g, "tile_%s_green.png" % name), os.path.join(g, "tile_%s_red.png" % name)]
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out")
    ap.add_argument("--list", action="store_true")
    a = ap.parse_args()
    if a.list:
        for p in outputs():
            print(p.replace(os.sep, "/"))
        return
    g = os.path.join(a.out, IMAGES, "game_assets")
    os.makedirs(g, exist_ok=True)
    sheet.write_sheet(road_frames(), os.path.join(g, "road_sprites.plist"))
    for name, (r, c) in PATCHES.items():
        art.save_png(patch(r, c, True), os.path.join(g, "tile_%s_green.png" % name))
        art.save_png(patch(r, c, False), os.path.join(g, "tile_%s_red.png" % name))


if __name__ == "__main__":
    main()
