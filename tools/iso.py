"""Isometric drawing kit for the town: buildings, roads, map tiles.

The same cartoon look as art.py (ink outline, lighter tops, soft shadows),
but drawn straight with polygons on a supersampled picture, which is much
faster for the hundreds of faces a building has.

Geometry: tiles are TW x TH diamonds. A picture is made for a footprint of
`rows` x `cols` tiles; (p, q, z) are footprint coordinates: p runs from the
bottom corner up-left along the rows, q up-right along the columns, z up in
pixels. The footprint's bottom corner is the picture's bottom centre, which
is where the game anchors a building.
"""

import math
import random
import zlib

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageOps

import art

TW, TH = 96, 48
INK = art.INK
SS = 3


def seeded(name):
    """A random source that depends only on the name (stable builds)."""
    return random.Random(zlib.crc32(name.encode("utf-8")))


def shade(c, t):
    """t > 0 lightens, t < 0 darkens."""
    return art.lighter(c, t) if t >= 0 else art.darker(c, -t)


class IsoPicture:
    def __init__(self, rows, cols, height, ss=SS, width=None, side_pad=0, k=1.0):
        """k > 1 draws the same picture k times larger (the shop's bigger copies)."""
        self.rows, self.cols = rows, cols
        self.w = int(width if width is not None else max(rows, cols) * TW + 2 * side_pad)
        self.h = int(height)
        self.ss = ss
        self.k = k
        self.f = ss * k  # supersampled pixels per final unit
        self.img = Image.new("RGBA", (int(round(self.w * self.f)), int(round(self.h * self.f))), (0, 0, 0, 0))
        self.draw_ = ImageDraw.Draw(self.img)
        self.cx = self.w / 2.0
        self.by = float(self.h)
        self.overlays = []  # (final-res picture, (x, y) top-left), pasted after downsampling

    # -- projection --------------------------------------------------------
    def P(self, p, q, z=0.0):
        return (self.cx + (q - p) * TW / 2.0, self.by - (p + q) * TH / 2.0 - z)

    def S(self, pt):
        return (pt[0] * self.f, pt[1] * self.f)

    # -- primitives (final-pixel coordinates) --------------------------------
    def poly(self, pts, fill, outline=INK, width=2.0, alpha=255):
        """Polygon with a vertical gradient fill (fill = colour or (top, bottom))."""
        sp = [self.S(p) for p in pts]
        x0 = int(math.floor(min(p[0] for p in sp))) - 1
        y0 = int(math.floor(min(p[1] for p in sp))) - 1
        x1 = int(math.ceil(max(p[0] for p in sp))) + 2
        y1 = int(math.ceil(max(p[1] for p in sp))) + 2
        bw, bh = max(1, x1 - x0), max(1, y1 - y0)
        mask = Image.new("L", (bw, bh), 0)
        ImageDraw.Draw(mask).polygon([(x - x0, y - y0) for x, y in sp], fill=alpha)
        top, bottom = art._as_gradient(fill)
        if top == bottom:
            src = Image.new("RGBA", (bw, bh), top + (255,))
        else:
            src = art.vgradient(bw, bh, top, bottom)
        self._paste(src, mask, x0, y0)
        if outline is not None and width > 0:
            self.draw_.line(sp + [sp[0], sp[1]], fill=tuple(outline) + (255,), width=max(1, int(round(width * self.f))),
                            joint="curve")

    def _paste(self, src, mask, x0, y0):
        # Crop to the canvas, then composite src through mask.
        W, H = self.img.size
        sx, sy = max(0, -x0), max(0, -y0)
        ex, ey = min(src.width, W - x0), min(src.height, H - y0)
        if ex <= sx or ey <= sy:
            return
        src = src.crop((sx, sy, ex, ey))
        mask = mask.crop((sx, sy, ex, ey))
        layer = src.copy()
        layer.putalpha(ImageChops.multiply(src.getchannel("A"), mask))
        self.img.alpha_composite(layer, dest=(x0 + sx, y0 + sy))

    def line(self, pts, color=INK, width=2.0, alpha=255):
        sp = [self.S(p) for p in pts]
        col = tuple(color[:3]) + (alpha,)
        if alpha == 255:
            self.draw_.line(sp, fill=col, width=max(1, int(round(width * self.f))), joint="curve")
        else:
            layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
            ImageDraw.Draw(layer).line(sp, fill=col, width=max(1, int(round(width * self.f))), joint="curve")
            self.img.alpha_composite(layer)

    def ellipse(self, cx, cy, rx, ry, fill, outline=INK, width=2.0):
        top, bottom = art._as_gradient(fill)
        box = [self.S((cx - rx, cy - ry)), self.S((cx + rx, cy + ry))]
        if top == bottom and outline is not None:
            self.draw_.ellipse(box, fill=top + (255,), outline=tuple(outline) + (255,),
                               width=max(1, int(round(width * self.f))))
            return
        x0, y0 = int(box[0][0]) - 1, int(box[0][1]) - 1
        bw, bh = int(box[1][0] - box[0][0]) + 3, int(box[1][1] - box[0][1]) + 3
        mask = Image.new("L", (max(1, bw), max(1, bh)), 0)
        ImageDraw.Draw(mask).ellipse([box[0][0] - x0, box[0][1] - y0, box[1][0] - x0, box[1][1] - y0], fill=255)
        src = art.vgradient(mask.width, mask.height, top, bottom)
        self._paste(src, mask, x0, y0)
        if outline is not None:
            self.draw_.ellipse(box, outline=tuple(outline) + (255,), width=max(1, int(round(width * self.f))))

    def soft_shadow(self, pts, blur=6.0, strength=0.35, offset=(10, -2)):
        """Blurred dark polygon on the ground (the building's cast shadow)."""
        m = Image.new("L", self.img.size, 0)
        ImageDraw.Draw(m).polygon([self.S((x + offset[0], y + offset[1])) for x, y in pts], fill=int(255 * strength))
        m = m.filter(ImageFilter.GaussianBlur(blur * self.f))
        layer = Image.new("RGBA", self.img.size, (20, 30, 20, 255))
        layer.putalpha(m)
        self.img.alpha_composite(layer)

    # -- iso solids ---------------------------------------------------------
    def ground(self, p0, p1, q0, q1, fill, z=0.0, outline=INK, width=1.6):
        self.poly([self.P(p0, q0, z), self.P(p1, q0, z), self.P(p1, q1, z), self.P(p0, q1, z)], fill, outline, width)

    def box(self, p0, p1, q0, q1, z0, z1, color, top=None, width=2.0, rim=True, left=None, right=None):
        """A block; returns the three visible face corner lists (left, right, top)."""
        c = tuple(color)
        lf = left or (shade(c, 0.08), shade(c, -0.05))
        rf = right or (shade(c, -0.18), shade(c, -0.30))
        tf = top or (shade(c, 0.35), shade(c, 0.22))
        L = [self.P(p0, q0, z0), self.P(p1, q0, z0), self.P(p1, q0, z1), self.P(p0, q0, z1)]
        R = [self.P(p0, q0, z0), self.P(p0, q1, z0), self.P(p0, q1, z1), self.P(p0, q0, z1)]
        T = [self.P(p0, q0, z1), self.P(p1, q0, z1), self.P(p1, q1, z1), self.P(p0, q1, z1)]
        self.poly(L, lf, width=width)
        self.poly(R, rf, width=width)
        self.poly(T, tf, width=width)
        if rim:
            # The cartoon highlight along the front top edges.
            self.line([self.P(p1 - 0.04, q0 + 0.02, z1 - 1.5), self.P(p0 + 0.02, q0 + 0.02, z1 - 1.5),
                       self.P(p0 + 0.02, q1 - 0.04, z1 - 1.5)], (255, 255, 255), 1.2, alpha=150)
        return L, R, T

    def face_left(self, p0, p1, q, z0, z1, s0, s1, t0, t1):
        """Rectangle on a left (q = const) face: s along p (0..1 of p0..p1), t in z."""
        a = p0 + (p1 - p0) * s0
        b = p0 + (p1 - p0) * s1
        return [self.P(a, q, z0 + t0), self.P(b, q, z0 + t0), self.P(b, q, z0 + t1), self.P(a, q, z0 + t1)]

    def face_right(self, q0, q1, p, z0, z1, s0, s1, t0, t1):
        a = q0 + (q1 - q0) * s0
        b = q0 + (q1 - q0) * s1
        return [self.P(p, a, z0 + t0), self.P(p, b, z0 + t0), self.P(p, b, z0 + t1), self.P(p, a, z0 + t1)]

    def windows(self, p0, p1, q0, q1, z0, floors, floor_h, cols_l, cols_r, glass=(150, 215, 255),
                frame=None, wfrac=0.55, hfrac=0.55, skip=()):
        """Rows of windows on both visible faces of a block."""
        g = (art.lighter(glass, 0.35), glass)
        for f in range(floors):
            t0 = f * floor_h + floor_h * (1 - hfrac) * 0.55
            t1 = t0 + floor_h * hfrac
            for i in range(cols_l):
                if ("L", f, i) in skip:
                    continue
                s0 = (i + (1 - wfrac) / 2) / cols_l
                s1 = (i + (1 + wfrac) / 2) / cols_l
                self.poly(self.face_left(p0, p1, q0, z0, 0, s0, s1, t0, t1), g, width=1.3)
            for i in range(cols_r):
                if ("R", f, i) in skip:
                    continue
                s0 = (i + (1 - wfrac) / 2) / cols_r
                s1 = (i + (1 + wfrac) / 2) / cols_r
                pts = self.face_right(q0, q1, p0, z0, 0, s0, s1, t0, t1)
                self.poly(pts, (shade(glass, 0.1), shade(glass, -0.2)), width=1.3)

    def door_left(self, p0, p1, q, z0, s0, s1, h, color=(150, 95, 60)):
        self.poly(self.face_left(p0, p1, q, z0, 0, s0, s1, 0, h), (shade(color, 0.1), color), width=1.5)

    def door_right(self, q0, q1, p, z0, s0, s1, h, color=(150, 95, 60)):
        self.poly(self.face_right(q0, q1, p, z0, 0, s0, s1, 0, h), (color, shade(color, -0.2)), width=1.5)

    def gable(self, p0, p1, q0, q1, z, rh, roof, wall, along="q", width=2.0):
        """A pitched roof over the block; the ridge runs along q (or p)."""
        r = tuple(roof)
        if along == "q":
            pm = (p0 + p1) / 2
            slope = [self.P(p0, q0, z), self.P(p0, q1, z), self.P(pm, q1, z + rh), self.P(pm, q0, z + rh)]
            self.poly(slope, (shade(r, 0.05), shade(r, -0.2)), width=width)
            tri = [self.P(p0, q0, z), self.P(p1, q0, z), self.P(pm, q0, z + rh)]
            self.poly(tri, (shade(wall, 0.1), shade(wall, -0.05)), width=width)
            self.line([self.P(pm, q0, z + rh), self.P(pm, q1, z + rh)], shade(r, -0.45), width)
        else:
            qm = (q0 + q1) / 2
            slope = [self.P(p0, q0, z), self.P(p1, q0, z), self.P(p1, qm, z + rh), self.P(p0, qm, z + rh)]
            self.poly(slope, (shade(r, 0.2), shade(r, 0.0)), width=width)
            tri = [self.P(p0, q0, z), self.P(p0, q1, z), self.P(p0, qm, z + rh)]
            self.poly(tri, (shade(wall, -0.15), shade(wall, -0.28)), width=width)
            self.line([self.P(p0, qm, z + rh), self.P(p1, qm, z + rh)], shade(r, -0.45), width)

    def hip(self, p0, p1, q0, q1, z, rh, roof, width=2.0, inset=0.0):
        """A pyramid-like roof: four slopes, the two front ones visible."""
        pm, qm = (p0 + p1) / 2, (q0 + q1) / 2
        dp, dq = (p1 - p0), (q1 - q0)
        # Ridge along the longer side.
        if dq >= dp:
            a, b = self.P(pm, q0 + dp / 2 * (1 - inset), z + rh), self.P(pm, q1 - dp / 2 * (1 - inset), z + rh)
        else:
            a, b = self.P(p0 + dq / 2 * (1 - inset), qm, z + rh), self.P(p1 - dq / 2 * (1 - inset), qm, z + rh)
        r = tuple(roof)
        if dq >= dp:
            left = [self.P(p0, q0, z), self.P(p1, q0, z), a]
            right = [self.P(p0, q0, z), self.P(p0, q1, z), b, a]
        else:
            left = [self.P(p0, q0, z), self.P(p1, q0, z), b, a]
            right = [self.P(p0, q0, z), self.P(p0, q1, z), a]
        self.poly(left, (shade(r, 0.18), shade(r, 0.0)), width=width)
        self.poly(right, (shade(r, -0.05), shade(r, -0.22)), width=width)

    def cylinder(self, cp, cq, r, z0, z1, color, stripes=None, cap=None, width=2.0, hollow=False):
        """Upright cylinder (chimneys, tanks, towers); r in tiles."""
        rx = r * TW / math.sqrt(2) / 2 * 1.0
        ry = r * TH / math.sqrt(2) / 2 * 1.0
        x, yb = self.P(cp, cq, z0)
        _, yt = self.P(cp, cq, z1)
        c = tuple(color)
        # Body: rectangle plus bottom half-ellipse, shaded left to right.
        n = 24
        pts = [(x - rx, yt)] + [(x - rx * math.cos(math.pi * i / n), yb + ry * math.sin(math.pi * i / n)) for i in range(n + 1)] + [(x + rx, yt)]
        self._hshaded(pts, c, x - rx, x + rx)
        if stripes:
            col, bands = stripes
            for (t0, t1) in bands:
                za, zb = z0 + (z1 - z0) * t0, z0 + (z1 - z0) * t1
                _, ya = self.P(cp, cq, za)
                _, yb2 = self.P(cp, cq, zb)
                sp = [(x - rx * math.cos(math.pi * i / n), yb2 + ry * math.sin(math.pi * i / n)) for i in range(n + 1)]
                sp += [(x - rx * math.cos(math.pi * i / n), ya + ry * math.sin(math.pi * i / n)) for i in range(n, -1, -1)]
                self._hshaded(sp, col, x - rx, x + rx, outline=False)
        self.line(pts, INK, width)
        top = cap or shade(c, 0.3)
        self.ellipse(x, yt, rx, ry, top, INK, width)
        if hollow:
            self.ellipse(x, yt, rx * 0.7, ry * 0.7, (40, 36, 44), INK, width * 0.6)
        return x, yt, rx, ry

    def _hshaded(self, pts, c, xa, xb, outline=False):
        """Polygon lit from the left: light, base, dark across its width."""
        sp = [self.S(p) for p in pts]
        x0 = int(math.floor(min(p[0] for p in sp))) - 1
        y0 = int(math.floor(min(p[1] for p in sp))) - 1
        x1 = int(math.ceil(max(p[0] for p in sp))) + 2
        y1 = int(math.ceil(max(p[1] for p in sp))) + 2
        bw, bh = max(1, x1 - x0), max(1, y1 - y0)
        mask = Image.new("L", (bw, bh), 0)
        ImageDraw.Draw(mask).polygon([(x - x0, y - y0) for x, y in sp], fill=255)
        row = Image.new("RGBA", (bw, 1))
        px = row.load()
        for i in range(bw):
            t = i / max(1, bw - 1)
            if t < 0.35:
                col = art.mix(shade(c, 0.3), c, t / 0.35)
            else:
                col = art.mix(c, shade(c, -0.35), (t - 0.35) / 0.65)
            px[i, 0] = col + (255,)
        src = row.resize((bw, bh), Image.Resampling.NEAREST)
        self._paste(src, mask, x0, y0)

    def cone(self, cp, cq, r, z0, z1, color, width=2.0):
        rx = r * TW / math.sqrt(2) / 2
        ry = r * TH / math.sqrt(2) / 2
        x, yb = self.P(cp, cq, z0)
        _, yt = self.P(cp, cq, z1)
        n = 20
        pts = [(x, yt)] + [(x - rx * math.cos(math.pi * i / n), yb + ry * math.sin(math.pi * i / n)) for i in range(n + 1)]
        self._hshaded(pts, tuple(color), x - rx, x + rx)
        self.line(pts + [pts[0]], INK, width)

    def dome(self, cp, cq, r, z, color, hscale=1.0, width=2.0):
        """Half sphere standing on a circle of radius r tiles."""
        rx = r * TW / math.sqrt(2) / 2
        ry = r * TH / math.sqrt(2) / 2
        x, yb = self.P(cp, cq, z)
        hh = rx * hscale
        n = 30
        pts = [(x - rx * math.cos(math.pi * i / n), yb - hh * math.sin(math.pi * i / n)) for i in range(n + 1)]
        pts += [(x + rx * math.cos(math.pi * i / n), yb + ry * math.sin(math.pi * i / n)) for i in range(n + 1)]
        self._hshaded(pts, tuple(color), x - rx, x + rx)
        self.line(pts + [pts[0]], INK, width)
        # Gloss spot.
        self.ellipse(x - rx * 0.38, yb - hh * 0.62, rx * 0.16, hh * 0.12, (255, 255, 255), None, 0)
        return x, yb, rx, hh

    def blob(self, x, y, r, color, width=2.0, gloss=True):
        """Round cartoon blob (tree canopies, bushes, smoke)."""
        c = tuple(color)
        self.ellipse(x, y, r, r, (shade(c, 0.25), shade(c, -0.15)), INK, width)
        if gloss:
            self.ellipse(x - r * 0.35, y - r * 0.4, r * 0.28, r * 0.18, shade(c, 0.55), None, 0)

    def overlay(self, picture, center):
        """Queue a final-resolution picture (signs, plates) centred at a point."""
        self.overlays.append((picture, (int(round(center[0] - picture.width / 2)), int(round(center[1] - picture.height / 2)))))

    def result(self, flipped=False):
        """The picture; flipped mirrors the drawing but keeps signs and numbers readable."""
        size = (int(round(self.w * self.k)), int(round(self.h * self.k)))
        out = self.img.resize(size, Image.Resampling.BOX)
        if flipped:
            out = ImageOps.mirror(out)
        for pic, (x, y) in self.overlays:
            if self.k != 1.0:
                cx, cy = x + pic.width / 2, y + pic.height / 2
                pic = pic.resize((int(pic.width * self.k), int(pic.height * self.k)), Image.Resampling.LANCZOS)
                x, y = int(cx * self.k - pic.width / 2), int(cy * self.k - pic.height / 2)
            if flipped:
                x = out.width - x - pic.width
            layer = Image.new("RGBA", out.size, (0, 0, 0, 0))
            layer.paste(pic, (x, y))
            out = Image.alpha_composite(out, layer)
        return out
