"""Drawing kit shared by every picture generator.

Look: bright cartoon. Saturated but friendly colours, soft vertical
gradients (lighter at the top), a 2-3 px dark ink outline, a light gloss
on the upper part of every raised shape, rounded corners and a soft drop
shadow under buttons and badges.

Palette (top, bottom of the gradient where two are given):
  INK          #2b2b3a            outlines, outline of text
  GREEN        #8ee05a / #3fa62c  confirm buttons, grass
  BLUE         #6cc6ff / #2a7fe0  social / info buttons, XP
  FB_BLUE      #6f8fe0 / #3453a8  the "f" buttons
  SKY_CYAN     #7fe3ff / #1fa6e8  bird button
  ORANGE       #ffd24a / #f58a12  small menu buttons, highlights
  GOLD         #ffe77a / #e9a810  coins
  RED          #ff7a6a / #d8342a  close, minus signs, warnings
  GREY         #d9dce3 / #9aa0ad  disabled
  CASH         #a6ea8a / #3c9b46  BM cash notes
  WOOD         #e8b06a / #b06a2e  crates, scrolls' rods
  PAPER        #fff6d8 / #f1d9a0  scrolls, notes
  WHITE        #ffffff            sparkles; ICON_WHITE #ffffff / #d0daec icons on buttons

Helpers:
  use_fonts(dir)            where the copied game fonts live
  font(name, px)            "Arial Bold", "Arial" or "Marker Felt"
  Shape                     union of primitives (ellipse, rrect, poly,
                            capsule); grows/shrinks exactly, so the outline
                            of a composite icon hugs its silhouette
  Canvas(w, h)              supersampled RGBA drawing surface; draw()
                            paints a Shape with gradient fill, ink outline,
                            gloss and shadow; text() paints outlined text;
                            result() gives the final anti-aliased picture
  text_layer(...)           the same text as a supersampled image, for
                            rotating letters or placing them freely
  glossy_button(...)        the standard raised button picture
  round_button(...)         the standard round button picture
  icon_* functions          draw the shared icon shapes onto a canvas

All coordinates are final-picture pixels (floats welcome); the canvas works
at SS times that size and scales down at the end.
"""

import math
import os
import random
import struct
import zlib

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SS = 4

INK = (43, 43, 58)
WHITE = (255, 255, 255)
GREEN = ((142, 224, 90), (63, 166, 44))
GREEN_OVER = ((170, 240, 115), (82, 190, 60))
BLUE = ((108, 198, 255), (42, 127, 224))
FB_BLUE = ((111, 143, 224), (52, 83, 168))
FB_BLUE_DOWN = ((88, 118, 200), (40, 66, 140))
SKY_CYAN = ((127, 227, 255), (31, 166, 232))
ORANGE = ((255, 210, 74), (245, 138, 18))
GOLD = ((255, 231, 122), (233, 168, 16))
GOLD_DARK = ((214, 150, 18), (168, 104, 8))
RED = ((255, 122, 106), (216, 52, 42))
RED_OVER = ((255, 150, 132), (232, 72, 58))
GREY = ((217, 220, 227), (154, 160, 173))
CASH = ((166, 234, 138), (60, 155, 70))
WOOD = ((232, 176, 106), (176, 106, 46))
PAPER = ((255, 246, 216), (241, 217, 160))
STAR_BLUE = ((140, 220, 255), (40, 110, 235))
ICON_WHITE = ((255, 255, 255), (208, 218, 236))

_font_dir = None
_font_files = {
    "Arial Bold": "Arial Bold.ttf",
    "Arial": "Arial.ttf",
    "Marker Felt": "Marker Felt.ttf",
}
_font_cache = {}


def save_png(img, path, level=6):
    """Writes img as a PNG whose rows carry no filter. Pillow picks a filter for every row, and
    the game decodes those files several times slower (a 1100 x 620 frame: 8.7 ms against
    2.7 ms), while these come out about as small. Modes other than RGBA, RGB, LA and L go
    through Pillow."""
    kinds = {"RGBA": (6, 4), "RGB": (2, 3), "LA": (4, 2), "L": (0, 1)}
    if img.mode not in kinds:
        img.save(path, optimize=True)
        save_cells_note(img, path)
        return
    colour, channels = kinds[img.mode]
    w, h = img.size
    raw, stride = img.tobytes(), w * channels
    rows = b"".join(b"\x00" + raw[y * stride:(y + 1) * stride] for y in range(h))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, level)))
        f.write(chunk(b"IEND", b""))
    save_cells_note(img, path)


# Pictures this big (a side, in pixels) get a note of their visible cells beside them, in
# cells of this many pixels a side: the engine's sizes (engine/include/eng/VisibleCells.h).
NOTE_MIN_SIDE = 512
NOTE_CELL = 32


def save_cells_note(img, path):
    """Writes, beside a big PNG, which 32 x 32 cells hold any pixel with alpha above 0, and
    the PNG's size, length and crc32, so that the game knows where the picture shows without
    decoding it. The format is VisibleCells.h's; a note that does not match is ignored."""
    w, h = img.size
    note = path + ".cells"
    if w < NOTE_MIN_SIDE and h < NOTE_MIN_SIDE:
        if os.path.exists(note):
            os.remove(note)
        return
    with open(path, "rb") as f:
        png = f.read()
    cols, rows = (w + NOTE_CELL - 1) // NOTE_CELL, (h + NOTE_CELL - 1) // NOTE_CELL
    if img.mode in ("RGBA", "LA", "PA") or "transparency" in img.info:
        alpha = img.convert("RGBA").getchannel("A")
    else:
        alpha = None  # opaque everywhere
    bits = bytearray((cols * rows + 7) // 8)
    for r in range(rows):
        for c in range(cols):
            box = (c * NOTE_CELL, r * NOTE_CELL, min(w, (c + 1) * NOTE_CELL), min(h, (r + 1) * NOTE_CELL))
            if alpha is None or alpha.crop(box).getbbox() is not None:
                k = r * cols + c
                bits[k // 8] |= 1 << (k % 8)
    body = b"CELL" + struct.pack("<BBHIIQI", 1, NOTE_CELL, 0, w, h, len(png), zlib.crc32(png) & 0xFFFFFFFF) + bytes(bits)
    with open(note, "wb") as f:
        f.write(body + struct.pack("<I", zlib.crc32(body) & 0xFFFFFFFF))


def use_fonts(directory):
    global _font_dir
    _font_dir = directory


def font(name, px):
    key = (name, int(round(px)))
    if key not in _font_cache:
        if _font_dir is None:
            raise RuntimeError("art.use_fonts() was not called")
        path = os.path.join(_font_dir, _font_files[name])
        _font_cache[key] = ImageFont.truetype(path, key[1])
    return _font_cache[key]


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def lighter(c, t=0.35):
    return mix(c, (255, 255, 255), t)


def darker(c, t=0.25):
    return mix(c, (0, 0, 0), t)


def _as_gradient(fill):
    """A fill is one colour or a (top, bottom) pair."""
    if isinstance(fill[0], (tuple, list)):
        return tuple(fill[0][:3]), tuple(fill[1][:3])
    return tuple(fill[:3]), tuple(fill[:3])


def vgradient(w, h, top, bottom, alpha=255):
    """A w x h RGBA picture fading from top to bottom colour."""
    col = Image.new("RGBA", (1, max(h, 1)))
    px = col.load()
    for y in range(max(h, 1)):
        t = y / max(h - 1, 1)
        px[0, y] = mix(top, bottom, t) + (alpha,)
    return col.resize((max(w, 1), max(h, 1)), Image.Resampling.NEAREST)


class Shape:
    """A silhouette made of primitives; mask(grow) is its exact offset."""

    def __init__(self):
        self.parts = []

    def ellipse(self, cx, cy, rx, ry=None):
        self.parts.append(("ellipse", cx, cy, rx, rx if ry is None else ry))
        return self

    def rrect(self, x0, y0, x1, y1, r=0):
        self.parts.append(("rrect", x0, y0, x1, y1, r))
        return self

    def poly(self, pts):
        self.parts.append(("poly", [tuple(p) for p in pts]))
        return self

    def capsule(self, p0, p1, width):
        self.parts.append(("capsule", tuple(p0), tuple(p1), width))
        return self

    def extend(self, other):
        self.parts.extend(other.parts)
        return self

    def bbox(self, grow=0.0):
        xs, ys = [], []
        for p in self.parts:
            if p[0] == "ellipse":
                _, cx, cy, rx, ry = p
                xs += [cx - rx, cx + rx]
                ys += [cy - ry, cy + ry]
            elif p[0] == "rrect":
                xs += [p[1], p[3]]
                ys += [p[2], p[4]]
            elif p[0] == "poly":
                xs += [q[0] for q in p[1]]
                ys += [q[1] for q in p[1]]
            else:
                _, a, b, w = p
                xs += [a[0] - w / 2, a[0] + w / 2, b[0] - w / 2, b[0] + w / 2]
                ys += [a[1] - w / 2, a[1] + w / 2, b[1] - w / 2, b[1] + w / 2]
        return (min(xs) - grow, min(ys) - grow, max(xs) + grow, max(ys) + grow)

    def mask(self, size, origin, ss=SS, grow=0.0):
        """L mask of the shape offset by grow px (negative shrinks)."""
        m = Image.new("L", size, 0)
        d = ImageDraw.Draw(m)
        ox, oy = origin

        def P(x, y):
            return ((x - ox) * ss, (y - oy) * ss)

        g = grow
        for p in self.parts:
            kind = p[0]
            if kind == "ellipse":
                _, cx, cy, rx, ry = p
                rx, ry = rx + g, ry + g
                if rx <= 0 or ry <= 0:
                    continue
                d.ellipse([P(cx - rx, cy - ry), P(cx + rx, cy + ry)], fill=255)
            elif kind == "rrect":
                _, x0, y0, x1, y1, r = p
                x0, y0, x1, y1 = x0 - g, y0 - g, x1 + g, y1 + g
                if x1 <= x0 or y1 <= y0:
                    continue
                rr = max(0.0, min(r + g, (x1 - x0) / 2, (y1 - y0) / 2))
                a, b = P(x0, y0), P(x1, y1)
                d.rounded_rectangle([a, b], radius=rr * ss, fill=255)
            elif kind == "poly":
                pts = [P(*q) for q in p[1]]
                layer = Image.new("L", size, 0)
                ld = ImageDraw.Draw(layer)
                ld.polygon(pts, fill=255)
                if g != 0:
                    w = abs(g) * ss
                    col = 255 if g > 0 else 0
                    ld.line(pts + [pts[0]], fill=col, width=int(round(2 * w)), joint="curve")
                    for q in pts:
                        ld.ellipse([q[0] - w, q[1] - w, q[0] + w, q[1] + w], fill=col)
                # In place: the ImageDraw of the later parts keeps drawing on m.
                m.paste(ImageChops.lighter(m, layer))
            else:
                _, a, b, w = p
                w = w + 2 * g
                if w <= 0:
                    continue
                pa, pb = P(*a), P(*b)
                ww = w * ss
                d.line([pa, pb], fill=255, width=int(round(ww)))
                r = ww / 2
                d.ellipse([pa[0] - r, pa[1] - r, pa[0] + r, pa[1] + r], fill=255)
                d.ellipse([pb[0] - r, pb[1] - r, pb[0] + r, pb[1] + r], fill=255)
        return m


def _solid(size, color, alpha_mask):
    im = Image.new("RGBA", size, tuple(color[:3]) + (255,))
    im.putalpha(alpha_mask)
    return im


def _scale_alpha(mask, factor):
    return mask.point(lambda v: int(v * factor))


class Canvas:
    def __init__(self, w, h, ss=SS, bg=None):
        self.w, self.h, self.ss = w, h, ss
        self.img = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0) if bg is None else bg)

    # -- low level -------------------------------------------------------
    def _region(self, box, margin):
        ss = self.ss
        x0 = math.floor(box[0] - margin)
        y0 = math.floor(box[1] - margin)
        x1 = math.ceil(box[2] + margin)
        y1 = math.ceil(box[3] + margin)
        return (x0, y0), ((x1 - x0) * ss, (y1 - y0) * ss)

    def _blit(self, layer, origin):
        ox, oy = origin[0] * self.ss, origin[1] * self.ss
        # alpha_composite wants the destination inside the canvas: crop first.
        sx = max(0, -ox)
        sy = max(0, -oy)
        dx, dy = ox + sx, oy + sy
        w = min(layer.width - sx, self.img.width - dx)
        h = min(layer.height - sy, self.img.height - dy)
        if w <= 0 or h <= 0:
            return
        self.img.alpha_composite(layer, dest=(int(dx), int(dy)), source=(int(sx), int(sy), int(sx + w), int(sy + h)))

    def paste_ss(self, layer, center):
        """Composite a supersampled picture with its centre at a final-pixel point."""
        ox = center[0] - layer.width / self.ss / 2
        oy = center[1] - layer.height / self.ss / 2
        ix, iy = int(round(ox * self.ss)), int(round(oy * self.ss))
        sx, sy = max(0, -ix), max(0, -iy)
        w = min(layer.width - sx, self.img.width - ix - sx)
        h = min(layer.height - sy, self.img.height - iy - sy)
        if w > 0 and h > 0:
            self.img.alpha_composite(layer, dest=(ix + sx, iy + sy), source=(sx, sy, sx + w, sy + h))

    def paste(self, picture, xy):
        """Composite a final-resolution picture (scaled up) at xy."""
        big = picture.resize((picture.width * self.ss, picture.height * self.ss), Image.Resampling.BICUBIC)
        self.img.alpha_composite(big, dest=(int(xy[0] * self.ss), int(xy[1] * self.ss)))

    # -- shapes ----------------------------------------------------------
    def draw(self, shape, fill, outline=INK, width=3.0, gloss=0.45, shadow=None,
             alpha=1.0, rim=True, grad_box=None):
        """Paint a shape.

        fill: colour or (top, bottom); outline: colour or None; width: ink px;
        gloss: strength of the white sheen on the upper part (0 = none);
        shadow: None or (dy, blur, strength) for a soft drop shadow;
        alpha: opacity of the whole shape; grad_box: (y0, y1) of the gradient
        when it should span more than the shape itself.
        """
        ss = self.ss
        ow = width if outline is not None else 0.0
        margin = ow + 2
        if shadow:
            margin += shadow[0] + shadow[1] * 2 + 2
        origin, size = self._region(shape.bbox(), margin)
        layer = Image.new("RGBA", size, (0, 0, 0, 0))
        outer = shape.mask(size, origin, ss, grow=ow) if ow > 0 else None
        inner = shape.mask(size, origin, ss)
        if shadow:
            dy, blur, strength = shadow
            base = outer if outer is not None else inner
            sh = Image.new("L", size, 0)
            sh.paste(base, (0, int(dy * ss)))
            if blur > 0:
                sh = sh.filter(ImageFilter.GaussianBlur(blur * ss))
            layer.alpha_composite(_solid(size, (20, 20, 40), _scale_alpha(sh, strength)))
        if outer is not None:
            layer.alpha_composite(_solid(size, outline, outer))
        top, bottom = _as_gradient(fill)
        bx = shape.bbox()
        gy0, gy1 = grad_box if grad_box else (bx[1], bx[3])
        gh = max(1, int((gy1 - gy0) * ss))
        grad = vgradient(size[0], gh, top, bottom)
        full = Image.new("RGBA", size, bottom + (255,))
        head = int((gy0 - origin[1]) * ss)
        if head > 0:
            full.paste(top + (255,), (0, 0, size[0], head))
        full.paste(grad, (0, int((gy0 - origin[1]) * ss)))
        full.putalpha(inner)
        layer.alpha_composite(full)
        if gloss > 0:
            h = bx[3] - bx[1]
            inset = max(1.0, min(ow, h * 0.08) * 0.9)
            gm = shape.mask(size, origin, ss, grow=-inset)
            # Sheen strongest at the top edge, gone by 55% of the height.
            fade = Image.new("L", (1, size[1]), 0)
            fp = fade.load()
            for y in range(size[1]):
                fy = origin[1] + y / ss
                t = (fy - bx[1]) / max(h * 0.55, 1e-6)
                fp[0, y] = int(255 * gloss * max(0.0, 1.0 - t) ** 1.4) if t >= 0 else 0
            fade = fade.resize(size)
            gm = ImageChops.multiply(gm, fade)
            layer.alpha_composite(_solid(size, WHITE, gm))
        if rim and ow > 0:
            # Thin light line just inside the top edge: the cartoon "highlight".
            a = shape.mask(size, origin, ss, grow=-ow * 0.35)
            b = shape.mask(size, origin, ss, grow=-ow * 0.35)
            b = ImageChops.offset(b, 0, int(max(1, ow * 0.6) * ss))
            edge = ImageChops.subtract(a, b)
            cut = Image.new("L", size, 0)
            ImageDraw.Draw(cut).rectangle([0, 0, size[0], int((bx[1] + (bx[3] - bx[1]) * 0.5 - origin[1]) * ss)], fill=140)
            edge = ImageChops.multiply(edge, cut)
            layer.alpha_composite(_solid(size, WHITE, edge))
        if alpha < 1.0:
            layer.putalpha(_scale_alpha(layer.getchannel("A"), alpha))
        self._blit(layer, origin)

    def flat(self, shape, color, alpha=1.0):
        """A plain, unshaded shape (details, windows, stripes)."""
        origin, size = self._region(shape.bbox(), 2)
        m = shape.mask(size, origin, self.ss)
        if alpha < 1.0:
            m = _scale_alpha(m, alpha)
        self._blit(_solid(size, color, m), origin)

    def soft(self, shape, color, blur, alpha=1.0):
        """A blurred shape: glows, shadows on the ground, haze."""
        origin, size = self._region(shape.bbox(), blur * 3 + 2)
        m = shape.mask(size, origin, self.ss).filter(ImageFilter.GaussianBlur(blur * self.ss))
        if alpha < 1.0:
            m = _scale_alpha(m, alpha)
        self._blit(_solid(size, color, m), origin)

    def text(self, xy, text, name="Arial Bold", px=28, fill=WHITE, outline=INK, width=3.0,
             anchor="mm", shadow=None, gloss=0.0, alpha=1.0):
        layer = text_layer(text, name, px, fill, outline, width, shadow, gloss, ss=self.ss, anchor=anchor)
        img, (ax, ay) = layer
        if alpha < 1.0:
            img.putalpha(_scale_alpha(img.getchannel("A"), alpha))
        ix = int(round(xy[0] * self.ss - ax))
        iy = int(round(xy[1] * self.ss - ay))
        sx, sy = max(0, -ix), max(0, -iy)
        w = min(img.width - sx, self.img.width - ix - sx)
        h = min(img.height - sy, self.img.height - iy - sy)
        if w > 0 and h > 0:
            self.img.alpha_composite(img, dest=(ix + sx, iy + sy), source=(sx, sy, sx + w, sy + h))

    def result(self):
        return self.img.resize((self.w, self.h), Image.Resampling.BOX)


def text_layer(text, name="Arial Bold", px=28, fill=WHITE, outline=INK, width=3.0, shadow=None,
               gloss=0.0, ss=SS, anchor="mm"):
    """Outlined text as a supersampled image.

    Returns (image, (ax, ay)): the image and the position, in its pixels, of
    the anchor point (PIL anchors: "mm" centre, "ls" left baseline, ...).
    """
    f = font(name, px * ss)
    sw = int(round((width if outline is not None else 0) * ss))
    pad = sw + 4 * ss
    if shadow:
        pad += int((shadow[0] + shadow[1] * 2) * ss)
    l, t, r, b = f.getbbox(text, anchor=anchor, stroke_width=sw)
    w, h = r - l + 2 * pad, b - t + 2 * pad
    ax, ay = pad - l, pad - t
    fill_m = Image.new("L", (w, h), 0)
    ImageDraw.Draw(fill_m).text((ax, ay), text, font=f, fill=255, anchor=anchor)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    if sw > 0:
        out_m = Image.new("L", (w, h), 0)
        ImageDraw.Draw(out_m).text((ax, ay), text, font=f, fill=255, anchor=anchor, stroke_width=sw, stroke_fill=255)
    else:
        out_m = fill_m
    if shadow:
        dy, blur, strength = shadow
        sh = Image.new("L", (w, h), 0)
        sh.paste(out_m, (0, int(dy * ss)))
        if blur > 0:
            sh = sh.filter(ImageFilter.GaussianBlur(blur * ss))
        img.alpha_composite(_solid((w, h), (20, 20, 40), _scale_alpha(sh, strength)))
    if sw > 0:
        img.alpha_composite(_solid((w, h), outline, out_m))
    top, bottom = _as_gradient(fill)
    tb = f.getbbox(text, anchor=anchor)
    gy0, gy1 = ay + tb[1], ay + tb[3]
    grad = Image.new("RGBA", (w, h), bottom + (255,))
    grad.paste(Image.new("RGBA", (w, max(1, gy0)), top + (255,)), (0, 0))
    grad.paste(vgradient(w, max(1, gy1 - gy0), top, bottom), (0, max(0, gy0)))
    grad.putalpha(fill_m)
    img.alpha_composite(grad)
    if gloss > 0:
        fade = Image.new("L", (1, h), 0)
        fp = fade.load()
        for y in range(h):
            tt = (y - gy0) / max((gy1 - gy0) * 0.5, 1)
            fp[0, y] = int(255 * gloss * max(0.0, 1 - tt)) if tt >= 0 else 0
        gm = ImageChops.multiply(fill_m, fade.resize((w, h)))
        img.alpha_composite(_solid((w, h), WHITE, gm))
    return img, (ax, ay)


def text_width(text, name, px):
    return font(name, px).getlength(text)


# -- standard pictures ----------------------------------------------------

def glossy_button(w, h, colors, radius=None, width=3.0, shadow_dy=4.0):
    """The raised rounded button: gradient body, ink outline, gloss, shadow.

    The picture is w x h; the body leaves room for the outline on all sides
    and for the shadow at the bottom, so it can be cut as a 9-slice.
    """
    c = Canvas(w, h)
    r = radius if radius is not None else min(w, h) * 0.28
    body = Shape().rrect(width, width, w - width, h - width - shadow_dy, r)
    c.draw(body, colors, width=width, gloss=0.5, shadow=(shadow_dy, 1.2, 0.45))
    return c


def round_button(d, colors, width=3.0, shadow_dy=4.0):
    """The round button picture of diameter about d (plus its shadow)."""
    c = Canvas(d, d)
    r = (d - 2 * width - shadow_dy) / 2
    body = Shape().ellipse(d / 2, width + r, r)
    c.draw(body, colors, width=width, gloss=0.5, shadow=(shadow_dy, 1.2, 0.45))
    return c, (d / 2, width + r, r)


# -- icon shapes ------------------------------------------------------------

def star_points(cx, cy, r_out, r_in, n=5, rot=-90.0):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def draw_star(c, cx, cy, r, colors, width=2.5, gloss=0.5, shadow=None, alpha=1.0, inner=0.5, rot=-90.0):
    """A five-point star with softly rounded tips."""
    rr = r * 0.12
    c.draw(rounded_poly(star_points(cx, cy, r, r * inner, 5, rot), rr), colors, width=width, gloss=gloss,
           shadow=shadow, alpha=alpha)


class _Offset(Shape):
    """A shape drawn permanently grown by a fixed amount (rounded corners)."""

    def __init__(self, base, amount):
        super().__init__()
        self.base, self.amount = base, amount
        self.parts = base.parts

    def bbox(self, grow=0.0):
        return self.base.bbox(grow + self.amount)

    def mask(self, size, origin, ss=SS, grow=0.0):
        return self.base.mask(size, origin, ss, grow + self.amount)


def rounded_poly(pts, r):
    """Polygon with every corner rounded by r (shrinks then grows)."""
    cx = sum(p[0] for p in pts) / len(pts)
    cy = sum(p[1] for p in pts) / len(pts)
    # Move every vertex toward the centroid so that growing by r restores the size.
    shrunk = []
    for x, y in pts:
        dx, dy = x - cx, y - cy
        dist = math.hypot(dx, dy) or 1.0
        k = max(0.0, (dist - r) / dist)
        shrunk.append((cx + dx * k, cy + dy * k))
    return _Offset(Shape().poly(shrunk), r)


def draw_sparkle(c, cx, cy, r, color=WHITE, alpha=1.0, glow=True, thin=0.18):
    """Four-point twinkle with a soft glow; used for glints and coin shine."""
    if glow:
        c.soft(Shape().ellipse(cx, cy, r * 0.55), color, r * 0.3, alpha * 0.7)
    pts = []
    for i in range(8):
        rr = r if i % 2 == 0 else r * thin
        a = math.radians(-90 + i * 45)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.flat(Shape().poly(pts), color, alpha)
    c.flat(Shape().ellipse(cx, cy, r * 0.16), color, alpha)


def icon_thumbs_up(c, cx, cy, s, fill=None, width=3.0):
    """Thumbs up inside a box of size s centred at (cx, cy)."""
    u = s / 100.0
    x0, y0 = cx - 50 * u, cy - 50 * u
    P = lambda x, y: (x0 + x * u, y0 + y * u)
    cuff = Shape().rrect(*P(8, 44), *P(28, 92), 5 * u)
    hand = Shape()
    hand.rrect(*P(32, 42), *P(88, 92), 12 * u)
    hand.poly([P(34, 46), P(46, 26), P(50, 10), P(60, 4), P(70, 10), P(70, 28), P(66, 44)])
    hand.ellipse(*P(61, 12), 10 * u)
    c.draw(cuff, BLUE, width=width, gloss=0.3)
    c.draw(hand, fill or ICON_WHITE, width=width, gloss=0.2)
    # Finger creases.
    for yy in (58, 70, 81):
        c.flat(Shape().capsule(P(66, yy), P(86, yy), 3 * u), INK)


def icon_bird(c, cx, cy, s, fill=None, width=2.5):
    """A chubby friendly bird facing right: white body, orange beak."""
    u = s / 100.0
    x0, y0 = cx - 50 * u, cy - 50 * u
    P = lambda x, y: (x0 + x * u, y0 + y * u)
    beak = rounded_poly([P(74, 34), P(96, 40), P(74, 48)], 2 * u)
    c.draw(beak, ORANGE, width=width, gloss=0.2, rim=False)
    b = Shape()
    b.ellipse(*P(50, 58), 30 * u, 24 * u)
    b.ellipse(*P(64, 40), 17 * u)
    b.poly([P(26, 52), P(4, 28), P(16, 30), P(10, 16), P(34, 40)])   # tail feathers
    c.draw(b, fill or ICON_WHITE, width=width, gloss=0.2)
    wing = rounded_poly([P(24, 50), P(50, 50), P(60, 60), P(40, 74)], 5 * u)
    c.draw(wing, ((236, 244, 252), (196, 212, 232)), width=width * 0.7, gloss=0.0, rim=False)
    c.flat(Shape().ellipse(*P(68, 36), 4.2 * u), INK)
    c.flat(Shape().ellipse(*P(69.5, 34.5), 1.4 * u), WHITE)


def icon_letter_f(c, cx, cy, s, fill=WHITE):
    """The bold lower-case "f" of the social buttons, s px tall."""
    c.text((cx, cy), "f", "Arial Bold", s, fill=fill, outline=None, width=0, anchor="mm")


def icon_gamepad(c, cx, cy, s, fill=None, width=3.0):
    u = s * 1.12 / 100.0
    x0, y0 = cx - 50 * u, cy - 54 * u
    P = lambda x, y: (x0 + x * u, y0 + y * u)
    pad = Shape()
    pad.rrect(*P(12, 30), *P(88, 70), 20 * u)
    pad.ellipse(*P(26, 66), 16 * u, 20 * u)
    pad.ellipse(*P(74, 66), 16 * u, 20 * u)
    c.draw(pad, fill or ICON_WHITE, width=width, gloss=0.3)
    cross = Shape().rrect(*P(20, 46), *P(42, 54), 2 * u).rrect(*P(27, 39), *P(35, 61), 2 * u)
    c.flat(cross, INK)
    for (x, y, col) in ((66, 44, RED[1]), (76, 52, GREEN[1]), (66, 60, BLUE[1]), (56, 52, ORANGE[1])):
        c.draw(Shape().ellipse(*P(x, y), 5 * u), col, width=1.5, gloss=0.4, rim=False)


def icon_share(c, cx, cy, s, fill=None, width=3.0):
    """Three linked dots: the share / connect sign."""
    u = s / 100.0
    x0, y0 = cx - 50 * u, cy - 50 * u
    P = lambda x, y: (x0 + x * u, y0 + y * u)
    a, b, d = P(26, 50), P(72, 24), P(72, 76)
    links = Shape().capsule(a, b, 9 * u).capsule(a, d, 9 * u)
    dots = Shape().ellipse(*a, 16 * u).ellipse(*b, 15 * u).ellipse(*d, 15 * u)
    both = Shape().extend(links).extend(dots)
    c.draw(both, fill or ICON_WHITE, width=width, gloss=0.35)


def icon_cross(c, cx, cy, s, fill=None, width=3.0):
    u = s / 100.0
    k = 26 * u
    x = Shape().capsule((cx - k, cy - k), (cx + k, cy + k), 20 * u).capsule((cx - k, cy + k), (cx + k, cy - k), 20 * u)
    c.draw(x, fill or ICON_WHITE, width=width, gloss=0.2, rim=False)


def coin_face(c, cx, cy, r, squash=1.0, width=2.5, alpha=1.0, shine=0.0):
    """A gold coin seen edge-on by `squash` (1 = facing, ~0 = on its rim)."""
    rx = max(r * abs(squash), r * 0.12)
    edge = max(r * 0.16 * (1.0 - abs(squash)) ** 0.6, 0.0)
    if edge > 0.4:
        # The rim shows as a darker slab beside the face while turning.
        side = -1 if squash >= 0 else 1
        rim = Shape().ellipse(cx + side * edge, cy, rx, r).rrect(cx + min(0, side * edge), cy - r, cx + max(0, side * edge), cy + r)
        c.draw(rim, GOLD_DARK, width=width, gloss=0.0, rim=False, alpha=alpha)
    face = Shape().ellipse(cx, cy, rx, r)
    c.draw(face, GOLD, width=width, gloss=0.45, alpha=alpha)
    if abs(squash) > 0.35:
        inner = Shape().ellipse(cx, cy, rx * 0.72, r * 0.72)
        c.flat(_Ring(inner, r * 0.07), darker(GOLD[1], 0.12), alpha * 0.9)
        # A raised star on the face.
        k = abs(squash)
        pts = [(cx + (x - cx) * k, y) for (x, y) in star_points(cx, cy, r * 0.46, r * 0.2)]
        c.draw(_Offset(Shape().poly(pts), r * 0.04), ((255, 248, 190), (245, 196, 40)), outline=darker(GOLD[1], 0.2),
               width=max(1.0, width * 0.5), gloss=0.0, rim=False, alpha=alpha)
    if shine > 0:
        draw_sparkle(c, cx + rx * 0.45, cy - r * 0.45, r * 0.55 * shine, alpha=alpha * min(1.0, shine * 1.3))


class _Ring(Shape):
    """Outline band of a shape (for engraved rings)."""

    def __init__(self, base, thickness):
        super().__init__()
        self.base, self.t = base, thickness
        self.parts = base.parts

    def bbox(self, grow=0.0):
        return self.base.bbox(grow + self.t)

    def mask(self, size, origin, ss=SS, grow=0.0):
        a = self.base.mask(size, origin, ss, grow + self.t / 2)
        b = self.base.mask(size, origin, ss, grow - self.t / 2)
        return ImageChops.subtract(a, b)


def ring(shape, thickness):
    return _Ring(shape, thickness)


def grown(shape, amount):
    return _Offset(shape, amount)


def minus_badge(c, cx, cy, w, h, alpha=1.0, width=2.0):
    bar = Shape().rrect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, h / 2)
    c.draw(bar, RED, width=width, gloss=0.4, alpha=alpha, rim=False)


def banknote(c, cx, cy, w, h, alpha=1.0, width=2.0, tilt=0.0):
    """A green BM-cash note, optionally sheared by `tilt` px."""
    x0, y0, x1, y1 = cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2
    body = rounded_poly([(x0 + tilt, y0), (x1 + tilt, y0), (x1 - tilt, y1), (x0 - tilt, y1)], h * 0.12)
    c.draw(body, CASH, width=width, gloss=0.35, alpha=alpha)
    inner = rounded_poly([(x0 + tilt + w * 0.1, y0 + h * 0.18), (x1 + tilt - w * 0.1, y0 + h * 0.18),
                          (x1 - tilt - w * 0.1, y1 - h * 0.18), (x0 - tilt + w * 0.1, y1 - h * 0.18)], h * 0.1)
    c.flat(ring(inner, max(1.0, h * 0.06)), darker(CASH[1], 0.15), alpha)
    c.draw(Shape().ellipse(cx, cy, h * 0.26), ((220, 250, 200), (120, 200, 110)), outline=darker(CASH[1], 0.2),
           width=1.2, gloss=0.0, rim=False, alpha=alpha)
    c.text((cx, cy + h * 0.02), "$", "Arial Bold", h * 0.38, fill=darker(CASH[1], 0.25), outline=None, width=0, alpha=alpha)


def crate(c, cx, cy, s, width=2.5, shadow=None, alpha=1.0):
    """Wooden production crate seen from the front, about s px tall."""
    h = s
    w = s * 1.05
    x0, y0, x1, y1 = cx - w / 2, cy - h / 2 + s * 0.12, cx + w / 2, cy + h / 2
    lid = rounded_poly([(x0 + w * 0.08, cy - h / 2), (x1 - w * 0.08, cy - h / 2), (x1, y0), (x0, y0)], s * 0.03)
    box = Shape().rrect(x0, y0, x1, y1, s * 0.06)
    c.draw(Shape().extend(box).extend(Shape().poly(lid.base.parts[0][1])), WOOD, width=width, gloss=0.0,
           shadow=shadow, alpha=alpha, rim=False)
    c.draw(lid, (lighter(WOOD[0], 0.3), WOOD[0]), width=width * 0.8, gloss=0.3, alpha=alpha, rim=False)
    c.draw(box, WOOD, width=width, gloss=0.3, alpha=alpha)
    inset = s * 0.1
    for yy in (y0 + (y1 - y0) * 0.36, y0 + (y1 - y0) * 0.68):
        c.flat(Shape().rrect(x0 + inset * 0.5, yy - s * 0.015, x1 - inset * 0.5, yy + s * 0.015), darker(WOOD[1], 0.2), alpha)
    frame = Shape().rrect(x0 + inset * 0.4, y0 + inset * 0.4, x1 - inset * 0.4, y1 - inset * 0.4, s * 0.04)
    c.flat(ring(frame, s * 0.09), darker(WOOD[1], 0.05), alpha)
    brace = Shape().capsule((x0 + inset, y1 - inset), (x1 - inset, y0 + inset), s * 0.1)
    c.draw(brace, (lighter(WOOD[0], 0.15), WOOD[1]), width=width * 0.6, gloss=0.0, alpha=alpha, rim=False)
    for (px_, py_) in ((x0 + inset * 0.85, y0 + inset * 0.85), (x1 - inset * 0.85, y0 + inset * 0.85),
                       (x0 + inset * 0.85, y1 - inset * 0.85), (x1 - inset * 0.85, y1 - inset * 0.85)):
        c.flat(Shape().ellipse(px_, py_, s * 0.03), INK, alpha * 0.8)


def greyed(im, keep=0.25):
    """The disabled / not-yet-owned look: the picture in grey, keeping a hint of its colour."""
    grey = im.convert("LA").convert("RGBA")
    grey.putalpha(im.getchannel("A"))
    return Image.blend(grey, im, keep)


def glitter_frames(n=10):
    """A glitter burst of n frames, 100 x 100: the quest-completion animation and the items
    menu's missing-item glitter share these frames (both sheets name them alike)."""
    frames = []
    S = 100
    rnd = random.Random(zlib.crc32(b"glitter"))
    dots = [(rnd.uniform(0, 2 * math.pi), rnd.uniform(0.5, 1.0), rnd.choice((WHITE, (255, 236, 120)))) for _ in range(10)]
    for i in range(1, n + 1):
        t = (i - 1) / (n - 1)
        c = Canvas(S, S)
        # Still a faint glint in the last frame, so the burst ends rather than vanishes.
        fade = 1.0 if t < 0.45 else max(0.0, 1.0 - (t - 0.45) / 0.65)
        if t < 0.35:
            c.soft(Shape().ellipse(50, 50, 16 + 20 * t), (255, 244, 180), 6, 0.8 * (1 - t / 0.35))
            draw_sparkle(c, 50, 50, 26 * (1 - t / 0.35) + 6)
        for k in range(8):
            a = math.radians(k * 45 + 10 * t)
            r = 10 + 34 * math.sqrt(t)
            size = (9 if k % 2 == 0 else 6) * (0.5 + 0.8 * math.sin(math.pi * min(1.0, t * 1.1)))
            if fade > 0 and size > 0.5:
                draw_sparkle(c, 50 + r * math.cos(a), 50 + r * math.sin(a), size, color=(255, 240, 150) if k % 2 else WHITE,
                                 alpha=fade)
        for (a, d, col) in dots:
            r = (8 + 38 * t) * d
            if fade > 0:
                c.flat(Shape().ellipse(50 + r * math.cos(a), 50 + r * math.sin(a), 1.8), col, fade)
        frames.append(c.result())
    return frames
