#include "eng/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <cstdlib>
#include <tuple>

#include "eng/Texture.h"
#include "SdlDevice.h"

namespace eng {

static_assert(sizeof(Color4B) == sizeof(SDL_Color), "vertex colours go to SDL as they are");

namespace {
// Two triangles sharing the bottom-right to top-left diagonal, in the order SDL's software
// renderer recognises as an upright rectangle (it then copies instead of rasterising).
constexpr int kQuadIndices[6] = {0, 1, 3, 1, 2, 3};
// The same quad in an order it does not recognise: for texels stored turned in the sheet,
// which its rectangle copy would show unturned.
constexpr int kTurnedTexelIndices[6] = {0, 1, 2, 2, 3, 0};

SDL_BlendMode toSdl(BlendMode m) { return m == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

// An upright copy along one axis: `texels` texels, counted from the screen's left (or top)
// side of the picture, over `pixels` pixels from `pixel`.
struct Cut {
    int texel, texels, pixel, pixels;
};

using I64 = std::int64_t;
constexpr I64 kCutSearch = 128;  // texels looked through for a clean place to cut
constexpr I64 kCutSlack = 128;   // a cut may miss a pixel edge by 1/kCutSlack of a pixel

// The pixel (from the copy's start) where the edge before texel `k` lands, when it lands on
// a pixel edge, give or take the slack; -1 otherwise.
I64 edgePixel(I64 k, I64 pixels, I64 texels) {
    const I64 q = k * pixels / texels, r = k * pixels % texels;
    if (r * kCutSlack <= texels) return q;
    if ((texels - r) * kCutSlack <= texels) return q + 1;
    return -1;
}

// Cuts a copy of `texels` texels over pixels [p0, p0 + len) down to what covers [a0, a1).
// SDL copies whole texels onto whole pixels, so a cut is only made where a texel edge meets
// a pixel edge: what is left then shows every texel on the pixels the whole copy shows it
// on. A side with no such place near enough is left whole.
Cut cutAxis(int p0, int len, int texels, int a0, int a1) {
    I64 first = 0, last = texels, from = 0, to = len;
    if (a0 > p0) {
        const I64 under = std::min<I64>(texels, I64(a0 - p0) * texels / len);  // the texel at a0
        for (I64 k = under; k >= std::max<I64>(0, under - kCutSearch); --k) {
            const I64 px = edgePixel(k, len, texels);
            if (px >= 0 && px <= a0 - p0) {
                first = k;
                from = px;
                break;
            }
        }
    }
    if (a1 < p0 + len) {
        const I64 past = std::max<I64>(0, (I64(a1 - p0) * texels + len - 1) / len);  // first edge from a1 on
        for (I64 k = past; k <= std::min<I64>(texels, past + kCutSearch); ++k) {
            const I64 px = edgePixel(k, len, texels);
            if (px >= 0 && px >= a1 - p0) {
                last = k;
                to = px;
                break;
            }
        }
    }
    return {int(first), int(last - first), int(p0 + from), int(to - from)};
}

constexpr int kBigPicture = VisibleCells::kBigSide;  // texels: pictures this big are looked at cell by cell
constexpr int kCoverageCell = VisibleCells::kCell;  // texels a side, as the notes made with the art

// Room a scratch target may need beyond the output for the part texels at a cut copy's ends.
constexpr int kScratchMargin = 512;
// Scaled upright pictures wholly in view go through the scratch target too: SDL's own scaled
// blend is several times slower than its stretch plus a plain blend, and rounds see-through
// texels differently (by a few in 255) from the same picture reaching past the output.
constexpr bool kScratchInView = true;
}  // namespace

struct Renderer::Impl {
    Impl(SDL_Renderer* sdl, Size designSize);
    ~Impl();
    void setOutputSize(int pixelWidth, int pixelHeight);
    Vec2 designToPixels(Vec2 p) const;
    Vec2 pixelsToDesign(Vec2 px) const;
    void beginFrame(Color4B clear);
    void drawQuad(Texture2D* tex, const Rect& src, const Size& contentSize, const AffineTransform& toWorld,
                  Color4B tint, bool flipX, bool flipY, bool rotated);
    void drawQuadPart(Texture2D* tex, const Rect& src, const Rect& dst, const AffineTransform& toWorld,
                      Color4B tint);
    void drawSolidRect(const Rect& rect, const AffineTransform& toWorld, Color4B color);
    void drawTriangles(Texture2D* tex, const std::vector<Vec2>& pos, const std::vector<Vec2>& uv,
                       const AffineTransform& toWorld, Color4B tint);
    void setBlendMode(BlendMode m);
    void pushClip(const Rect& designRect);
    void popClip();
    void flush();
    void endFrame();

    struct PixelRect { float x0, y0, x1, y1; };
    struct Area { int x0, y0, x1, y1; };  // whole pixels
    void updateOutputSize();
    bool culled(const Vec2* px, int n);
    void beginBatch(SDL_Texture* tex);
    void beginCopy(SDL_Texture* tex);
    void joinRun(SDL_Texture* tex);
    Area drawArea() const;
    Area cutArea() const;
    void applyClip();
    void snapUpright(Vec2* px) const;
    bool copyTurnedQuad(Texture2D* tex, const Rect& src, const Vec2* px, Color4B tint, bool flipX, bool flipY);
    bool copyUprightQuad(Texture2D* tex, const Rect& src, const Vec2* px, Color4B tint, bool flipX, bool flipY);
    bool scaleThroughScratch(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst, Color4B tint);
    void drawQuadNow(Texture2D* tex, const Rect& src, const Size& contentSize, const AffineTransform& toWorld,
                     Color4B tint, bool flipX, bool flipY, bool rotated);
    void drawSolidRectNow(const Rect& rect, const AffineTransform& toWorld, Color4B color);
    void drawTrianglesNow(SDL_Texture* sdlTex, const Vec2* pos, const Vec2* uv, size_t count,
                          const AffineTransform& toWorld, Color4B tint);

    // ---- the kept picture: what is drawn from the frame's start to the end of a kept section,
    // written down as it is drawn and kept in a picture of the output between frames.
    struct Op {
        enum Kind : uint8_t { Clear, Quad, Solid, Tris, PushClip, PopClip };
        Kind kind = Quad;
        BlendMode blend = BlendMode::Normal;
        bool flipX = false, flipY = false, rotated = false;
        // Its pixels under a clip that cuts it are not those it shows uncut (SDL's own scaled,
        // mirrored, turned or rasterised copies): it is drawn again whole or not at all.
        bool sensitive = false;
        // An upright quad of a big picture: its snapped pixels and whether it shows mirrored,
        // to tell which of its texels lie under a part of the output.
        bool big = false, mirrorX = false, mirrorY = false;
        Area pix{0, 0, 0, 0};
        Ptr<Texture2D> tex;  // held so that no other picture can take its address meanwhile
        SDL_Texture* native = nullptr;
        Rect src;
        Size size;
        AffineTransform toWorld;
        Color4B tint;
        Rect rect;  // Solid: the rect in content space; PushClip: design points
        int first = 0, count = 0;  // Tris: its vertices in the list's pos/uv
        Area box{0, 0, 0, 0};      // the output pixels it may touch
    };
    struct OpList {
        std::vector<Op> ops;
        std::vector<Vec2> pos, uv;
        std::vector<size_t> openClips;  // while written: the clips pushed and not yet popped
        void clear() {
            ops.clear();
            pos.clear();
            uv.clear();
            openClips.clear();
        }
    };
    static bool sameOp(const OpList& la, const Op& a, const OpList& lb, const Op& b);
    Area boxOf(const Vec2* px, int n) const;
    bool writeOp(Op&& op);  // false when it shows nothing
    void replay(const OpList& l, const Op& op, const Area* damage);
    void beginKept();
    void endKept();
    void dropHeldBack();
    void releaseHeld();
    bool damageBetween(const OpList& before, const OpList& now, std::vector<Area>& out);
    void repairKept(const std::vector<Area>& damage);
    void readBackKept(const std::vector<Area>& damage);
    // Which cells of a big picture hold any texel that shows (alpha above 0), read once.
    struct Coverage {
        // Whose: not held (a zone's frame pictures are big), so told apart by more than the address.
        SDL_Texture* native = nullptr;
        std::string key;
        int w = 0, h = 0;
        int cols = 0, rows = 0;
        std::vector<uint8_t> shows;
    };
    const Coverage* coverageOf(const Op& op);
    bool clearUnder(const Op& op, const Area& d);  // nothing of the op shows on `d`
    std::map<const Texture2D*, Coverage> coverage_;
    bool makeKept();
    bool targets_ = false;      // the device draws into pictures
    bool keeping_ = true;       // the owner's choice (tests draw both ways)
    bool logging_ = false;      // this frame's draws are being written down
    bool deferring_ = false;    // written down, not yet drawn: the frame's start, then the kept section
    bool inSection_ = false;    // between beginKept and endKept
    bool sectionSeen_ = false;  // a frame had a kept section: log the next one
    bool keptValid_ = false;    // kept_ holds what `keptOps_` draws
    bool logAborted_ = false;
    size_t sectionStart_ = 0;  // the first op of the kept section in log_
    OpList log_, keptOps_, lastOps_;
    SDL_Texture* kept_ = nullptr;
    // The picture is read back from the output instead of drawn into (GPU devices: drawing
    // into a picture rounds some edges unlike drawing onto the screen).
    bool readBack_ = false;
    std::vector<Uint32> readBuffer_;
    int keptW_ = 0, keptH_ = 0;
    std::vector<Vec2> cornerPx_;
    SDL_Renderer* sdl_;
    bool software_ = false;  // SDL's software renderer: upright and turned quads go out as copies
    Size design_;
    int outW_ = 0, outH_ = 0;
    float sx_ = 1, sy_ = 1;
    RenderStats stats_;
    SDL_Texture* batchTex_ = nullptr;
    BlendMode blend_ = BlendMode::Normal, batchBlend_ = BlendMode::Normal;
    // The run of quads the last one belonged to, for the batch count.
    bool inRun_ = false;
    SDL_Texture* runTex_ = nullptr;
    BlendMode runBlend_ = BlendMode::Normal;
    std::vector<float> xy_;  // pixels
    std::vector<float> uv_;
    std::vector<Color4B> col_;
    std::vector<int> idx_;
    std::vector<Vec2> triPx_;
    std::vector<PixelRect> clips_;  // pixels, already intersected with their parents
    // While the kept picture is mended: the same clips without the part being mended, which
    // is where copies are cut, so that each is cut (and scaled) as a whole draw cuts it.
    std::vector<PixelRect> cutClips_;
    bool repairing_ = false;
    // Render targets that scaled copies are stretched into before being blended (software
    // path), one per texel format, grown as needed.
    struct Scratch { unsigned format; int w, h; SDL_Texture* tex; };
    std::vector<Scratch> scratch_;
};

Renderer::Impl::Impl(SDL_Renderer* sdl, Size designSize) : sdl_(sdl), design_(designSize) {
    int w = 0, h = 0;
    if (sdl_) SDL_GetRendererOutputSize(sdl_, &w, &h);
    SDL_RendererInfo info;
    if (sdl_ && SDL_GetRendererInfo(sdl_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Without pictures to draw into, every frame is drawn whole as before.
    readBack_ = !software_;
    targets_ = sdl_ && (readBack_ || SDL_RenderTargetSupported(sdl_)) && std::getenv("SMOKESTACK_NO_KEPT_FRAME") == nullptr;
    setOutputSize(w, h);
}

Renderer::Impl::~Impl() {
    for (Scratch& sc : scratch_) SDL_DestroyTexture(sc.tex);
    if (kept_) SDL_DestroyTexture(kept_);
}

void Renderer::Impl::setOutputSize(int pixelWidth, int pixelHeight) {
    outW_ = std::max(0, pixelWidth);
    outH_ = std::max(0, pixelHeight);
    sx_ = design_.width > 0 ? float(outW_) / design_.width : 1.0f;
    sy_ = design_.height > 0 ? float(outH_) / design_.height : 1.0f;
}

void Renderer::Impl::updateOutputSize() {
    if (!sdl_) return;
    int w = 0, h = 0;
    // The window may have changed size without the resize reaching us yet.
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) == 0 && (w != outW_ || h != outH_)) setOutputSize(w, h);
}

Vec2 Renderer::Impl::designToPixels(Vec2 p) const { return {p.x * sx_, (design_.height - p.y) * sy_}; }

Vec2 Renderer::Impl::pixelsToDesign(Vec2 px) const {
    return {sx_ != 0 ? px.x / sx_ : 0.0f, design_.height - (sy_ != 0 ? px.y / sy_ : 0.0f)};
}

void Renderer::Impl::beginFrame(Color4B clear) {
    stats_ = RenderStats();
    xy_.clear();
    uv_.clear();
    col_.clear();
    idx_.clear();
    batchTex_ = nullptr;
    blend_ = batchBlend_ = BlendMode::Normal;
    inRun_ = false;
    clips_.clear();
    log_.clear();
    deferring_ = false;
    inSection_ = false;
    logAborted_ = false;
    if (!sdl_) return;
    updateOutputSize();
    logging_ = targets_ && keeping_ && sectionSeen_;
    if (keeping_) sectionSeen_ = false;  // a whole frame drawn to compare leaves the picture be
    SDL_RenderSetClipRect(sdl_, nullptr);
    if (logging_) {
        // What comes before the kept section (the clear, a backdrop under the map) is in the
        // kept picture too, and the picture's opaque copy covers the output: held back, it is
        // drawn only if the frame ends up drawn straight.
        Op op;
        op.kind = Op::Clear;
        op.tint = clear;
        op.box = {0, 0, outW_, outH_};
        log_.ops.push_back(std::move(op));
        deferring_ = true;
        sectionStart_ = 0;
        return;
    }
    SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(sdl_);
}

void Renderer::Impl::setBlendMode(BlendMode m) { blend_ = m; }

// True when the pixel polygon lies wholly outside the output (or the current clip).
bool Renderer::Impl::culled(const Vec2* px, int n) {
    // A corner that is not a number (transforms that overflowed, inf - inf) shows nothing,
    // and must not reach the pixel maths that turn corners into whole pixels.
    for (int i = 0; i < n; ++i)
        if (std::isnan(px[i].x) || std::isnan(px[i].y)) {
            ++stats_.culled;
            return true;
        }
    float minX = px[0].x, maxX = px[0].x, minY = px[0].y, maxY = px[0].y;
    for (int i = 1; i < n; ++i) {
        minX = std::min(minX, px[i].x);
        maxX = std::max(maxX, px[i].x);
        minY = std::min(minY, px[i].y);
        maxY = std::max(maxY, px[i].y);
    }
    PixelRect area{0, 0, float(outW_), float(outH_)};
    if (!clips_.empty()) area = clips_.back();
    bool out = maxX <= area.x0 || minX >= area.x1 || maxY <= area.y0 || minY >= area.y1 || maxX <= minX ||
               maxY <= minY;
    if (!clips_.empty()) {
        const Area a = drawArea();
        out = out || a.x1 <= a.x0 || a.y1 <= a.y0;  // an empty clip shows nothing
    }
    if (out) ++stats_.culled;
    return out;
}

// SDL's software renderer copies upright quads with their edges cut down to whole pixels,
// which opens one-pixel gaps between pieces that meet at a fraction (9-slices, tiles) on a
// scaled output. Rounding both sides of a shared edge the same way closes them.
void Renderer::Impl::snapUpright(Vec2* px) const {
    if (!software_ || px[0].y != px[1].y || px[0].x != px[3].x) return;
    for (int i = 0; i < 4; ++i) px[i] = Vec2(std::round(px[i].x), std::round(px[i].y));
}

// Starts a new SDL submission when the texture or the blend mode changes.
void Renderer::Impl::beginBatch(SDL_Texture* tex) {
    if (!idx_.empty() && (tex != batchTex_ || blend_ != batchBlend_)) flush();
    batchTex_ = tex;
    batchBlend_ = blend_;
    joinRun(tex);
}

// Copies go straight to SDL, after whatever geometry is pending.
void Renderer::Impl::beginCopy(SDL_Texture* tex) {
    if (!idx_.empty()) flush();
    joinRun(tex);
}

// Quads of one texture and blend mode, in a row under one clip, are one batch however they
// go out: one geometry submission, or copies and geometry on the software path.
void Renderer::Impl::joinRun(SDL_Texture* tex) {
    if (inRun_ && tex == runTex_ && blend_ == runBlend_) return;
    ++stats_.batches;
    inRun_ = true;
    runTex_ = tex;
    runBlend_ = blend_;
}

void Renderer::Impl::drawQuad(Texture2D* tex, const Rect& src, const Size& contentSize, const AffineTransform& toWorld,
                              Color4B tint, bool flipX, bool flipY, bool rotated) {
    if (logging_ && sdl_ && tex && tint.a != 0) {
        Op op;
        op.kind = Op::Quad;
        op.flipX = flipX;
        op.flipY = flipY;
        op.rotated = rotated;
        op.src = src;
        op.size = contentSize;
        op.toWorld = toWorld;
        op.tint = tint;
        const float w = contentSize.width, h = contentSize.height;
        const Vec2 corner[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        Vec2 px[4];
        for (int i = 0; i < 4; ++i) px[i] = designToPixels(toWorld.apply(corner[i]));
        op.box = boxOf(px, 4);
        if (!rotated && px[0].y == px[1].y && px[0].x == px[3].x &&
            (src.size.width >= float(kBigPicture) || src.size.height >= float(kBigPicture))) {
            op.big = true;
            op.pix = {int(std::round(std::min(px[0].x, px[1].x))), int(std::round(std::min(px[0].y, px[3].y))),
                      int(std::round(std::max(px[0].x, px[1].x))), int(std::round(std::max(px[0].y, px[3].y)))};
            op.mirrorX = flipX != (px[1].x < px[0].x);
            op.mirrorY = flipY != (px[3].y > px[0].y);
        }
        if (software_) {
            const bool upright = px[0].y == px[1].y && px[0].x == px[3].x;
            const bool wholeTexels = src.origin.x == std::floor(src.origin.x) && src.origin.y == std::floor(src.origin.y) &&
                                     src.size.width == std::floor(src.size.width) &&
                                     src.size.height == std::floor(src.size.height);
            const float pw = std::fabs(px[1].x - px[0].x), ph = std::fabs(px[3].y - px[0].y);
            const bool scaled = std::fabs(pw - src.size.width) > 0.5f || std::fabs(ph - src.size.height) > 0.5f;
            const bool huge = pw > float(outW_ + kScratchMargin) || ph > float(outH_ + kScratchMargin);
            op.sensitive = rotated || flipX || flipY || !upright || !wholeTexels || (px[1].x < px[0].x) ||
                           (px[3].y > px[0].y);
            if (!op.sensitive && scaled && huge) {
                // Scaled through the scratch only once cut down to the output; past that SDL
                // scales it itself, and a clip cutting it shifts its texels.
                const int x0 = int(std::round(std::min(px[0].x, px[1].x))), x1 = int(std::round(std::max(px[0].x, px[1].x)));
                const int y0 = int(std::round(std::min(px[0].y, px[3].y))), y1 = int(std::round(std::max(px[0].y, px[3].y)));
                const Cut cx = cutAxis(x0, x1 - x0, int(src.size.width), 0, outW_);
                const Cut cy = cutAxis(y0, y1 - y0, int(src.size.height), 0, outH_);
                op.sensitive = cx.pixels > outW_ + kScratchMargin || cy.pixels > outH_ + kScratchMargin;
            }
        }
        op.tex = tex;
        // The picture is asked for only once it is known to show.
        if (op.box.x1 > op.box.x0 && op.box.y1 > op.box.y0) op.native = sdlTexture(tex);
        if (!op.native || !writeOp(std::move(op)) || deferring_) return;
    }
    drawQuadNow(tex, src, contentSize, toWorld, tint, flipX, flipY, rotated);
}

void Renderer::Impl::drawQuadNow(Texture2D* tex, const Rect& src, const Size& contentSize,
                                 const AffineTransform& toWorld, Color4B tint, bool flipX, bool flipY, bool rotated) {
    if (!sdl_ || !tex || !sdlTexture(tex) || tint.a == 0) return;
    const float w = contentSize.width, h = contentSize.height;
    // Corners bottom-left, bottom-right, top-right, top-left (content space, y up).
    const Vec2 corner[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    Vec2 px[4];
    for (int i = 0; i < 4; ++i) px[i] = designToPixels(toWorld.apply(corner[i]));
    if (culled(px, 4)) return;
    snapUpright(px);

    // Texel of each corner in the upright picture (y down), mirrored as asked.
    float l = 0, r = src.size.width, t = 0, b = src.size.height;
    if (flipX) std::swap(l, r);
    if (flipY) std::swap(t, b);
    if (software_ && !rotated &&
        (copyTurnedQuad(tex, src, px, tint, flipX, flipY) || copyUprightQuad(tex, src, px, tint, flipX, flipY)))
        return;
    const Vec2 upright[4] = {{l, b}, {r, b}, {r, t}, {l, t}};
    const float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());

    beginBatch(sdlTexture(tex));
    const int base = int(xy_.size() / 2);
    for (int i = 0; i < 4; ++i) {
        Vec2 u = upright[i];
        // Turned clockwise in the sheet: upright (u, v) sits at (h - v, u) of the region.
        Vec2 texel = rotated ? Vec2(src.origin.x + (src.size.height - u.y), src.origin.y + u.x)
                             : Vec2(src.origin.x + u.x, src.origin.y + u.y);
        xy_.push_back(px[i].x);
        xy_.push_back(px[i].y);
        uv_.push_back(texel.x / tw);
        uv_.push_back(texel.y / th);
        col_.push_back(tint);
    }
    for (int k : rotated ? kTurnedTexelIndices : kQuadIndices) idx_.push_back(base + k);
    ++stats_.quads;
}

// SDL's software renderer copies upright rectangles but rasterises anything turned as
// triangles, several times slower than its own rotated copy. A turned rectangle (mirrored
// or not) therefore goes out as one SDL_RenderCopyEx there. False when the quad is upright
// (the batch handles it) or skewed.
bool Renderer::Impl::copyTurnedQuad(Texture2D* tex, const Rect& src, const Vec2* px, Color4B tint, bool flipX,
                                    bool flipY) {
    const Vec2 ex = px[1] - px[0], ey = px[3] - px[0];  // content x and y axes, in pixels
    const float w = ex.length(), h = ey.length();
    if (w < 1e-3f || h < 1e-3f) return false;
    const float upright = std::fabs(ex.y) + std::fabs(ey.x);
    const bool mirroredY = ex.x * ey.y - ex.y * ey.x > 0;  // content y runs down the screen
    if (upright < 1e-3f) return false;  // upright, mirrored or not: SDL copies it already
    if (std::fabs(ex.x * ey.x + ex.y * ey.y) > 1e-3f * w * h) return false;  // skewed
    beginCopy(sdlTexture(tex));
    const Vec2 c = (px[0] + px[2]) * 0.5f;
    SDL_FRect dst{c.x - w / 2, c.y - h / 2, w, h};
    SDL_Rect s{int(std::lround(src.origin.x)), int(std::lround(src.origin.y)), int(std::lround(src.size.width)),
               int(std::lround(src.size.height))};
    double angle = std::atan2(double(ex.y), double(ex.x)) * 180.0 / M_PI;
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) ^ ((flipY != mirroredY) ? SDL_FLIP_VERTICAL : 0);
    SDL_Texture* t = sdlTexture(tex);
    SDL_SetTextureBlendMode(t, toSdl(blend_));
    SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t, tint.a);
    SDL_RenderCopyExF(sdl_, t, &s, &dst, angle, nullptr, SDL_RendererFlip(flip));
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    ++stats_.quads;
    return true;
}

// SDL's software renderer scales a copy reaching past the output whole into a scratch surface
// of its own (allocated each time) and only then clips it, so a big picture mostly off screen
// costs its full size. An upright quad therefore goes out as one SDL copy cut down to the part
// that can show. False when the quad is not upright or its texels are not whole (geometry
// handles those).
bool Renderer::Impl::copyUprightQuad(Texture2D* tex, const Rect& src, const Vec2* px, Color4B tint, bool flipX,
                                     bool flipY) {
    if (px[0].y != px[1].y || px[0].x != px[3].x) return false;
    const int sx = int(src.origin.x), sy = int(src.origin.y), sw = int(src.size.width), sh = int(src.size.height);
    if (float(sx) != src.origin.x || float(sy) != src.origin.y || float(sw) != src.size.width ||
        float(sh) != src.size.height || sw <= 0 || sh <= 0 || sx < 0 || sy < 0 || sx + sw > tex->getPixelsWide() ||
        sy + sh > tex->getPixelsHigh())
        return false;
    constexpr float kFar = 1 << 24;  // beyond this the pixel maths below would overflow
    for (int i = 0; i < 4; ++i)
        if (std::fabs(px[i].x) > kFar || std::fabs(px[i].y) > kFar) return false;
    // Snapped to whole pixels already; corner 0 shows the picture's bottom-left texel.
    const int x0 = int(std::min(px[0].x, px[1].x)), x1 = int(std::max(px[0].x, px[1].x));
    const int y0 = int(std::min(px[0].y, px[3].y)), y1 = int(std::max(px[0].y, px[3].y));
    const bool mirrorX = flipX != (px[1].x < px[0].x), mirrorY = flipY != (px[3].y > px[0].y);
    const Area area = cutArea();
    const Cut cx = cutAxis(x0, x1 - x0, sw, area.x0, area.x1);
    const Cut cy = cutAxis(y0, y1 - y0, sh, area.y0, area.y1);
    if (cx.texels <= 0 || cy.texels <= 0 || cx.pixels <= 0 || cy.pixels <= 0) {
        ++stats_.culled;  // nothing left once snapped and cut
        return true;
    }
    const SDL_Rect s{mirrorX ? sx + sw - cx.texel - cx.texels : sx + cx.texel,
                     mirrorY ? sy + sh - cy.texel - cy.texels : sy + cy.texel, cx.texels, cy.texels};
    const SDL_Rect d{cx.pixel, cy.pixel, cx.pixels, cy.pixels};
    const int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
    const bool scaled = s.w != d.w || s.h != d.h;
    const bool inView = x0 >= area.x0 && y0 >= area.y0 && x1 <= area.x1 && y1 <= area.y1;
    const bool onOutput = x0 >= 0 && y0 >= 0 && x1 <= outW_ && y1 <= outH_;

    SDL_Texture* t = sdlTexture(tex);
    beginCopy(t);
    SDL_SetTextureBlendMode(t, toSdl(blend_));
    const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255;
    if (tinted) {
        SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(t, tint.a);
    }
    if (flip) {
        // SDL mirrors a whole picture shown unscaled without converting it first, which
        // rounds see-through texels a little differently: such a copy goes whole.
        const bool whole = sx == 0 && sy == 0 && sw == tex->getPixelsWide() && sh == tex->getPixelsHigh();
        const SDL_Rect ws{sx, sy, sw, sh}, wd{x0, y0, x1 - x0, y1 - y0};
        const bool keepWhole = whole && ws.w == wd.w && ws.h == wd.h;
        SDL_RenderCopyEx(sdl_, t, keepWhole ? &ws : &s, keepWhole ? &wd : &d, 0, nullptr, SDL_RendererFlip(flip));
    } else if (!scaled) {
        SDL_RenderCopy(sdl_, t, &s, &d);
    } else if ((inView && !kScratchInView) || !scaleThroughScratch(t, s, d, tint)) {
        // SDL scales it itself. Past the output edge it blends the way the scratch does only
        // while the copy still reaches past the edge, so there the whole copy goes.
        if (onOutput) {
            SDL_RenderCopy(sdl_, t, &s, &d);
        } else {
            const SDL_Rect ws{sx, sy, sw, sh}, wd{x0, y0, x1 - x0, y1 - y0};
            SDL_RenderCopy(sdl_, t, &ws, &wd);
        }
    }
    if (tinted) {
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
    }
    ++stats_.quads;
    return true;
}

// What SDL does with a scaled copy reaching past the output: stretch it unblended into a
// scratch picture, then blend that unscaled. Here the scratch is kept between frames and the
// copy has been cut first. The result is pixel for pixel SDL's, and since the plain blend is
// exact at any clip rect, exact there too (SDL's own scaled copy shifts its texels when a clip
// rect cuts it). False when no scratch target can be had.
bool Renderer::Impl::scaleThroughScratch(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst, Color4B tint) {
    Uint32 format = 0;
    SDL_Texture* target = SDL_GetRenderTarget(sdl_);  // the output, or the kept picture
    if ((target && target != kept_) || SDL_QueryTexture(tex, &format, nullptr, nullptr, nullptr) != 0) return false;
    if (dst.w > outW_ + kScratchMargin || dst.h > outH_ + kScratchMargin) return false;
    // The stretch is a plain one only between pictures of one format.
    auto sc = std::find_if(scratch_.begin(), scratch_.end(), [&](const Scratch& x) { return x.format == format; });
    if (sc == scratch_.end() || sc->w < dst.w || sc->h < dst.h) {
        const int w = std::max({dst.w, outW_, sc == scratch_.end() ? 0 : sc->w});
        const int h = std::max({dst.h, outH_, sc == scratch_.end() ? 0 : sc->h});
        SDL_Texture* t = SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!t) return false;
        if (sc == scratch_.end()) {
            scratch_.push_back({format, w, h, t});
            sc = scratch_.end() - 1;
        } else {
            SDL_DestroyTexture(sc->tex);
            *sc = {format, w, h, t};
        }
    }
    const SDL_Rect inner{0, 0, dst.w, dst.h};
    if (SDL_SetRenderTarget(sdl_, sc->tex) != 0) return false;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_RenderCopy(sdl_, tex, &src, &inner);
    SDL_SetRenderTarget(sdl_, target);  // brings back the output's viewport and clip rect
    if (target) applyClip();            // into a picture, it comes back unclipped
    SDL_SetTextureBlendMode(tex, toSdl(blend_));
    SDL_SetTextureBlendMode(sc->tex, toSdl(blend_));
    SDL_SetTextureColorMod(sc->tex, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(sc->tex, tint.a);
    SDL_RenderCopy(sdl_, sc->tex, &inner, &dst);
    return true;
}

void Renderer::Impl::drawQuadPart(Texture2D* tex, const Rect& src, const Rect& dst, const AffineTransform& toWorld,
                                  Color4B tint) {
    AffineTransform moved = toWorld.concat(AffineTransform{1, 0, 0, 1, dst.origin.x, dst.origin.y});
    drawQuad(tex, src, dst.size, moved, tint, false, false, false);
}

void Renderer::Impl::drawSolidRect(const Rect& rect, const AffineTransform& toWorld, Color4B color) {
    if (logging_ && sdl_ && color.a != 0) {
        Op op;
        op.kind = Op::Solid;
        op.rect = rect;
        op.toWorld = toWorld;
        op.tint = color;
        const Vec2 corner[4] = {{rect.getMinX(), rect.getMinY()},
                                {rect.getMaxX(), rect.getMinY()},
                                {rect.getMaxX(), rect.getMaxY()},
                                {rect.getMinX(), rect.getMaxY()}};
        Vec2 px[4];
        for (int i = 0; i < 4; ++i) px[i] = designToPixels(toWorld.apply(corner[i]));
        op.box = boxOf(px, 4);
        op.sensitive = software_ && !(px[0].y == px[1].y && px[0].x == px[3].x);
        if (!writeOp(std::move(op)) || deferring_) return;
    }
    drawSolidRectNow(rect, toWorld, color);
}

void Renderer::Impl::drawSolidRectNow(const Rect& rect, const AffineTransform& toWorld, Color4B color) {
    if (!sdl_ || color.a == 0) return;
    const Vec2 corner[4] = {{rect.getMinX(), rect.getMinY()},
                            {rect.getMaxX(), rect.getMinY()},
                            {rect.getMaxX(), rect.getMaxY()},
                            {rect.getMinX(), rect.getMaxY()}};
    Vec2 px[4];
    for (int i = 0; i < 4; ++i) px[i] = designToPixels(toWorld.apply(corner[i]));
    if (culled(px, 4)) return;
    snapUpright(px);
    beginBatch(nullptr);
    const int base = int(xy_.size() / 2);
    for (auto& p : px) {
        xy_.push_back(p.x);
        xy_.push_back(p.y);
        col_.push_back(color);
    }
    for (int k : kQuadIndices) idx_.push_back(base + k);
    ++stats_.quads;
}

void Renderer::Impl::drawTriangles(Texture2D* tex, const std::vector<Vec2>& pos, const std::vector<Vec2>& uv,
                                   const AffineTransform& toWorld, Color4B tint) {
    if (!sdl_ || tint.a == 0 || pos.size() < 3) return;
    SDL_Texture* sdlTex = tex ? sdlTexture(tex) : nullptr;
    if (tex && (!sdlTex || uv.size() < pos.size())) return;
    const size_t n = pos.size() - pos.size() % 3;
    if (logging_) {
        Op op;
        op.kind = Op::Tris;
        op.tex = tex;
        op.native = sdlTex;
        op.toWorld = toWorld;
        op.tint = tint;
        op.sensitive = software_;
        OpList& l = log_;
        op.first = int(l.pos.size());
        op.count = int(n);
        cornerPx_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            l.pos.push_back(pos[i]);
            if (sdlTex) l.uv.push_back(uv[i]);
            cornerPx_[i] = designToPixels(toWorld.apply(pos[i]));
        }
        op.box = boxOf(cornerPx_.data(), int(n));
        if (!writeOp(std::move(op)) || deferring_) return;
    }
    drawTrianglesNow(sdlTex, pos.data(), sdlTex ? uv.data() : nullptr, n, toWorld, tint);
}

void Renderer::Impl::drawTrianglesNow(SDL_Texture* sdlTex, const Vec2* pos, const Vec2* uv, size_t n,
                                      const AffineTransform& toWorld, Color4B tint) {
    if (!sdl_ || tint.a == 0 || n < 3) return;
    std::vector<Vec2>& px = triPx_;
    px.resize(n);
    for (size_t i = 0; i < n; ++i) px[i] = designToPixels(toWorld.apply(pos[i]));
    if (culled(px.data(), int(n))) return;
    beginBatch(sdlTex);
    const int base = int(xy_.size() / 2);
    for (size_t i = 0; i < n; ++i) {
        xy_.push_back(px[i].x);
        xy_.push_back(px[i].y);
        if (sdlTex) {
            uv_.push_back(uv[i].x);
            uv_.push_back(uv[i].y);
        }
        col_.push_back(tint);
        idx_.push_back(base + int(i));
    }
}

void Renderer::Impl::flush() {
    if (idx_.empty() || !sdl_) {
        xy_.clear();
        uv_.clear();
        col_.clear();
        idx_.clear();
        return;
    }
    if (batchTex_)
        SDL_SetTextureBlendMode(batchTex_, toSdl(batchBlend_));
    else
        SDL_SetRenderDrawBlendMode(sdl_, toSdl(batchBlend_));
    SDL_RenderGeometryRaw(sdl_, batchTex_, xy_.data(), 2 * sizeof(float),
                          reinterpret_cast<const SDL_Color*>(col_.data()), sizeof(SDL_Color),
                          batchTex_ ? uv_.data() : nullptr, 2 * sizeof(float), int(xy_.size() / 2), idx_.data(),
                          int(idx_.size()), sizeof(int));
    xy_.clear();
    uv_.clear();
    col_.clear();
    idx_.clear();
}

// The pixels drawing may reach: the output, or the current clip as SDL applies it.
Renderer::Impl::Area Renderer::Impl::drawArea() const {
    if (clips_.empty()) return {0, 0, outW_, outH_};
    const PixelRect& c = clips_.back();
    const int x0 = int(std::lround(c.x0)), y0 = int(std::lround(c.y0));
    return {x0, y0, std::max(x0, int(std::lround(c.x1))), std::max(y0, int(std::lround(c.y1)))};
}

Renderer::Impl::Area Renderer::Impl::cutArea() const {
    if (!repairing_) return drawArea();
    if (cutClips_.empty()) return {0, 0, outW_, outH_};
    const PixelRect& c = cutClips_.back();
    const int x0 = int(std::lround(c.x0)), y0 = int(std::lround(c.y0));
    return {x0, y0, std::max(x0, int(std::lround(c.x1))), std::max(y0, int(std::lround(c.y1)))};
}

void Renderer::Impl::applyClip() {
    inRun_ = false;
    if (clips_.empty()) {
        SDL_RenderSetClipRect(sdl_, nullptr);
        return;
    }
    const Area a = drawArea();
    SDL_Rect r{a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0};
    // SDL takes an empty rect as "no clipping"; an empty clip culls everything instead.
    if (r.w == 0 || r.h == 0) r = SDL_Rect{0, 0, 1, 1};
    SDL_RenderSetClipRect(sdl_, &r);
}

void Renderer::Impl::pushClip(const Rect& designRect) {
    if (logging_) {
        Op op;
        op.kind = Op::PushClip;
        op.rect = designRect;
        const Vec2 c[2] = {designToPixels(Vec2(designRect.getMinX(), designRect.getMaxY())),
                           designToPixels(Vec2(designRect.getMaxX(), designRect.getMinY()))};
        op.box = boxOf(c, 2);
        log_.openClips.push_back(log_.ops.size());
        log_.ops.push_back(std::move(op));
        if (deferring_) return;
    }
    flush();
    Vec2 a = designToPixels(Vec2(designRect.getMinX(), designRect.getMaxY()));
    Vec2 b = designToPixels(Vec2(designRect.getMaxX(), designRect.getMinY()));
    PixelRect c{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    PixelRect outer = clips_.empty() ? PixelRect{0, 0, float(outW_), float(outH_)} : clips_.back();
    c.x0 = std::max(c.x0, outer.x0);
    c.y0 = std::max(c.y0, outer.y0);
    c.x1 = std::max(c.x0, std::min(c.x1, outer.x1));
    if (repairing_) {
        PixelRect cc{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        const PixelRect o = cutClips_.empty() ? PixelRect{0, 0, float(outW_), float(outH_)} : cutClips_.back();
        cc.x0 = std::max(cc.x0, o.x0);
        cc.y0 = std::max(cc.y0, o.y0);
        cc.x1 = std::max(cc.x0, std::min(cc.x1, o.x1));
        cc.y1 = std::max(cc.y0, std::min(cc.y1, o.y1));
        cutClips_.push_back(cc);
    }
    c.y1 = std::max(c.y0, std::min(c.y1, outer.y1));
    clips_.push_back(c);
    if (sdl_) applyClip();
}

void Renderer::Impl::popClip() {
    if (logging_ && !log_.openClips.empty()) {
        Op op;
        op.kind = Op::PopClip;
        op.box = log_.ops[log_.openClips.back()].box;
        log_.openClips.pop_back();
        log_.ops.push_back(std::move(op));
        if (deferring_) return;
    }
    if (clips_.empty()) return;
    flush();
    clips_.pop_back();
    if (repairing_ && !cutClips_.empty()) cutClips_.pop_back();
    if (sdl_) applyClip();
}

void Renderer::Impl::dropHeldBack() {
    // A section never ended (or never began): what was held back goes out as it would have.
    logging_ = false;  // replayed clips are not written down twice
    if (deferring_) {
        deferring_ = false;
        if (inSection_) keptValid_ = false;
        inSection_ = false;
        for (size_t i = sectionStart_; i < log_.ops.size(); ++i) replay(log_, log_.ops[i], nullptr);
    }
}

// The frame's draws held back before a section that will not be kept go out now, and the
// rest of the frame is drawn straight.
void Renderer::Impl::releaseHeld() {
    logging_ = false;
    if (!deferring_ || inSection_) return;
    deferring_ = false;
    for (size_t i = sectionStart_; i < log_.ops.size(); ++i) replay(log_, log_.ops[i], nullptr);
}

void Renderer::Impl::endFrame() {
    if (sdl_) dropHeldBack();
    flush();
    if (!sdl_) return;
    if (!clips_.empty()) {
        clips_.clear();
        SDL_RenderSetClipRect(sdl_, nullptr);
    }
    // The software renderer writes the surface only when its command queue runs.
    SDL_RenderFlush(sdl_);
}


// ---------------------------------------------------------------- the kept picture
//
// A frame of the town draws the same ground and buildings as the one before, give or take a
// few pictures that move. So everything drawn from the frame's start to the end of the kept
// section (the map layer) is written down as it is drawn; at the section's end the list is
// set against the one the kept picture was drawn from. Only the output pixels under what
// changed are drawn again, into the kept picture, from the list (every op that touches them,
// in order, clipped to them), and the picture then goes onto the output in one opaque copy.
// The same draws on the same pixels give the same bits, so the frame is the one a whole
// draw gives. When most of the output changes (a pan, a zoom), the section is drawn straight
// to the output; once the list holds still for a frame the picture is drawn again whole.

namespace {
constexpr size_t kMaxLoggedOps = 20000;  // past this a frame is drawn whole, as before
// More changed draws than this, or more than this share of the output, and the frame is
// drawn whole instead.
constexpr size_t kMaxDamaged = 256;
constexpr double kRepairShare = 0.5;
}  // namespace

Renderer::Impl::Area Renderer::Impl::boxOf(const Vec2* px, int n) const {
    float minX = px[0].x, maxX = px[0].x, minY = px[0].y, maxY = px[0].y;
    for (int i = 0; i < n; ++i) {
        if (std::isnan(px[i].x) || std::isnan(px[i].y)) return {0, 0, 0, 0};
        minX = std::min(minX, px[i].x);
        maxX = std::max(maxX, px[i].x);
        minY = std::min(minY, px[i].y);
        maxY = std::max(maxY, px[i].y);
    }
    // Two pixels of slack: snapped edges, rounded turns, part texels at cuts.
    auto lo = [](float v, int limit) { return int(std::clamp(std::floor(v) - 2.0f, 0.0f, float(limit))); };
    auto hi = [](float v, int limit) { return int(std::clamp(std::ceil(v) + 2.0f, 0.0f, float(limit))); };
    Area a{lo(minX, outW_), lo(minY, outH_), hi(maxX, outW_), hi(maxY, outH_)};
    if (a.x1 <= a.x0 || a.y1 <= a.y0) return {0, 0, 0, 0};
    return a;
}

bool Renderer::Impl::writeOp(Op&& op) {
    if (op.box.x1 <= op.box.x0 || op.box.y1 <= op.box.y0) return false;
    if (log_.ops.size() >= kMaxLoggedOps) {
        logAborted_ = true;
        logging_ = false;
        if (deferring_) {
            // Too much to keep: what was held back goes out now, and the rest straight.
            deferring_ = false;
            inSection_ = false;
            keptValid_ = false;
            lastOps_.clear();
            for (size_t i = sectionStart_; i < log_.ops.size(); ++i) replay(log_, log_.ops[i], nullptr);
        }
        return true;
    }
    op.blend = blend_;
    log_.ops.push_back(std::move(op));
    return true;
}

bool Renderer::Impl::sameOp(const OpList& la, const Op& a, const OpList& lb, const Op& b) {
    auto sameT = [](const AffineTransform& x, const AffineTransform& y) {
        return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
    };
    auto sameR = [](const Rect& x, const Rect& y) { return x.origin.x == y.origin.x && x.origin.y == y.origin.y && x.size == y.size; };
    if (a.kind != b.kind || a.blend != b.blend || a.flipX != b.flipX || a.flipY != b.flipY || a.rotated != b.rotated ||
        a.tex.get() != b.tex.get() || a.native != b.native || !sameR(a.src, b.src) || a.size != b.size ||
        !sameT(a.toWorld, b.toWorld) || !(a.tint == b.tint) || !sameR(a.rect, b.rect) || a.count != b.count)
        return false;
    if (a.kind != Op::Tris) return true;
    for (int i = 0; i < a.count; ++i) {
        const Vec2 &p = la.pos[size_t(a.first + i)], &q = lb.pos[size_t(b.first + i)];
        if (p.x != q.x || p.y != q.y) return false;
        if (a.native) {
            const Vec2 &u = la.uv[size_t(a.first + i)], &v = lb.uv[size_t(b.first + i)];
            if (u.x != v.x || u.y != v.y) return false;
        }
    }
    return true;
}

// The output pixels whose picture differs between two lists; false when the lists differ
// too much to be worth it (the caller then draws whole).
bool Renderer::Impl::damageBetween(const OpList& before, const OpList& now, std::vector<Area>& out) {
    out.clear();
    const auto& a = before.ops;
    const auto& b = now.ops;
    size_t head = 0;
    while (head < a.size() && head < b.size() && sameOp(before, a[head], now, b[head])) ++head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           sameOp(before, a[a.size() - 1 - tail], now, b[b.size() - 1 - tail]))
        ++tail;
    const size_t na = a.size() - head - tail, nb = b.size() - head - tail;
    auto add = [&](const Area& r) {
        if (r.x1 > r.x0 && r.y1 > r.y0) out.push_back(r);
    };
    if (na == nb) {
        for (size_t i = 0; i < na; ++i)
            if (!sameOp(before, a[head + i], now, b[head + i])) {
                add(a[head + i].box);
                add(b[head + i].box);
            }
    } else {
        for (size_t i = 0; i < na; ++i) add(a[head + i].box);
        for (size_t i = 0; i < nb; ++i) add(b[head + i].box);
    }
    if (out.size() > kMaxDamaged) return false;  // a pan or a zoom: not worth sorting out
    auto meets = [](const Area& p, const Area& q) { return p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1; };
    auto join = [](Area& p, const Area& q) {
        p = {std::min(p.x0, q.x0), std::min(p.y0, q.y0), std::max(p.x1, q.x1), std::max(p.y1, q.y1)};
    };
    // Overlapping parts become one; a part that cuts through an op that must be drawn whole
    // takes all of it in. Repeated until nothing moves.
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = i + 1; j < out.size(); ++j)
                if (meets(out[i], out[j])) {
                    join(out[i], out[j]);
                    out.erase(out.begin() + long(j));
                    moved = true;
                    --j;
                }
        for (Area& r : out)
            for (const Op& op : b) {
                if (!meets(r, op.box) || (r.x0 <= op.box.x0 && r.y0 <= op.box.y0 && r.x1 >= op.box.x1 && r.y1 >= op.box.y1))
                    continue;
                if (op.sensitive && !clearUnder(op, r)) {
                    join(r, op.box);
                    moved = true;
                }
            }
        double area = 0;
        for (const Area& r : out) area += double(r.x1 - r.x0) * double(r.y1 - r.y0);
        if (area > kRepairShare * double(outW_) * double(outH_)) return false;
    }
    return true;
}

void Renderer::Impl::replay(const OpList& l, const Op& op, const Area* damage) {
    const BlendMode current = blend_;
    blend_ = op.blend;
    switch (op.kind) {
    case Op::Clear:
        flush();
        SDL_SetRenderDrawColor(sdl_, op.tint.r, op.tint.g, op.tint.b, op.tint.a);
        if (damage) {
            // A clear ignores the clip rect; an unblended fill gives the same bits within it.
            const SDL_Rect r{damage->x0, damage->y0, damage->x1 - damage->x0, damage->y1 - damage->y0};
            SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(sdl_, &r);
        } else {
            SDL_RenderClear(sdl_);
        }
        break;
    case Op::Quad:
        drawQuadNow(op.tex.get(), op.src, op.size, op.toWorld, op.tint, op.flipX, op.flipY, op.rotated);
        break;
    case Op::Solid:
        drawSolidRectNow(op.rect, op.toWorld, op.tint);
        break;
    case Op::Tris:
        drawTrianglesNow(op.native, &l.pos[size_t(op.first)], op.native ? &l.uv[size_t(op.first)] : nullptr,
                         size_t(op.count), op.toWorld, op.tint);
        break;
    case Op::PushClip:
        pushClip(op.rect);
        break;
    case Op::PopClip:
        popClip();
        break;
    }
    blend_ = current;
}


// Reads a big picture's texels once, a band at a time through a scratch target, and notes
// which cells hold any that show.
const Renderer::Impl::Coverage* Renderer::Impl::coverageOf(const Op& op) {
    Texture2D* tex = op.tex.get();
    const int w = tex->getPixelsWide(), h = tex->getPixelsHigh();
    auto it = coverage_.find(tex);
    if (it != coverage_.end() && it->second.native == op.native && it->second.w == w && it->second.h == h &&
        it->second.key == tex->getKey())
        return it->second.cols > 0 ? &it->second : nullptr;
    if (coverage_.size() >= 64) coverage_.clear();  // pictures come and go with the zones
    Coverage& tried = coverage_[tex];  // a picture that cannot be read is not tried again
    tried = Coverage();
    tried.native = op.native;
    tried.key = tex->getKey();
    tried.w = w;
    tried.h = h;
    Coverage cov = tried;
    // The note made with the art says the same (alpha above 0, the same cells) without a read.
    if (const VisibleCells* note = tex->visibleCells(); note && note->width() == w && note->height() == h) {
        cov.cols = note->cols();
        cov.rows = note->rows();
        cov.shows.resize(size_t(cov.cols) * size_t(cov.rows));
        for (int y = 0; y < cov.rows; ++y)
            for (int x = 0; x < cov.cols; ++x) cov.shows[size_t(y) * size_t(cov.cols) + size_t(x)] = note->shows(x, y);
        tried = std::move(cov);
        return &tried;
    }
    SDL_Texture* t = op.native;
    if (!t || w <= 0 || h <= 0) return nullptr;
    constexpr int kBand = 256;
    SDL_Texture* band = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, kBand);
    if (!band) return nullptr;
    flush();
    SDL_Texture* target = SDL_GetRenderTarget(sdl_);
    cov.cols = (w + kCoverageCell - 1) / kCoverageCell;
    cov.rows = (h + kCoverageCell - 1) / kCoverageCell;
    cov.shows.assign(size_t(cov.cols) * size_t(cov.rows), 0);
    std::vector<Uint32> px(size_t(w) * kBand);
    bool ok = SDL_SetRenderTarget(sdl_, band) == 0;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    for (int y0 = 0; ok && y0 < h; y0 += kBand) {
        const int bh = std::min(kBand, h - y0);
        const SDL_Rect s{0, y0, w, bh}, d{0, 0, w, bh};
        ok = SDL_RenderCopy(sdl_, t, &s, &d) == 0 &&
             SDL_RenderReadPixels(sdl_, &d, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) == 0;
        for (int y = 0; ok && y < bh; ++y)
            for (int x = 0; x < w; ++x)
                if (px[size_t(y) * size_t(w) + size_t(x)] >> 24)
                    cov.shows[size_t((y0 + y) / kCoverageCell) * size_t(cov.cols) + size_t(x / kCoverageCell)] = 1;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(sdl_, target);
    if (target || !clips_.empty()) applyClip();
    SDL_DestroyTexture(band);
    if (!ok) return nullptr;
    Coverage& c = coverage_[tex];
    c = std::move(cov);
    return &c;
}

bool Renderer::Impl::clearUnder(const Op& op, const Area& d) {
    if (!op.big || op.pix.x1 <= op.pix.x0 || op.pix.y1 <= op.pix.y0) return false;
    const Coverage* c = coverageOf(op);
    if (!c) return false;
    // The texels under `d`, two more on every side for rounding and SDL's own shifts.
    const double kx = double(op.src.size.width) / double(op.pix.x1 - op.pix.x0);
    const double ky = double(op.src.size.height) / double(op.pix.y1 - op.pix.y0);
    double u0 = (d.x0 - op.pix.x0) * kx - 2, u1 = (d.x1 - op.pix.x0) * kx + 2;
    double v0 = (d.y0 - op.pix.y0) * ky - 2, v1 = (d.y1 - op.pix.y0) * ky + 2;
    if (op.mirrorX) std::tie(u0, u1) = std::make_pair(op.src.size.width - u1, op.src.size.width - u0);
    if (op.mirrorY) std::tie(v0, v1) = std::make_pair(op.src.size.height - v1, op.src.size.height - v0);
    const double w = op.src.size.width, h = op.src.size.height;
    u0 = std::clamp(u0, 0.0, w) + op.src.origin.x;
    u1 = std::clamp(u1, 0.0, w) + op.src.origin.x;
    v0 = std::clamp(v0, 0.0, h) + op.src.origin.y;
    v1 = std::clamp(v1, 0.0, h) + op.src.origin.y;
    const int cx0 = std::max(0, int(u0) / kCoverageCell), cx1 = std::min(c->cols - 1, int(std::ceil(u1)) / kCoverageCell);
    const int cy0 = std::max(0, int(v0) / kCoverageCell), cy1 = std::min(c->rows - 1, int(std::ceil(v1)) / kCoverageCell);
    for (int y = cy0; y <= cy1; ++y)
        for (int x = cx0; x <= cx1; ++x)
            if (c->shows[size_t(y) * size_t(c->cols) + size_t(x)]) return false;
    return true;
}

bool Renderer::Impl::makeKept() {
    if (kept_ && keptW_ == outW_ && keptH_ == outH_) return true;
    if (kept_) SDL_DestroyTexture(kept_);
    keptValid_ = false;
    kept_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888,
                              readBack_ ? SDL_TEXTUREACCESS_STATIC : SDL_TEXTUREACCESS_TARGET, outW_, outH_);
    if (!kept_) {
        targets_ = false;  // the device said no: draw every frame whole from now on
        return false;
    }
    SDL_SetTextureScaleMode(kept_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(kept_, SDL_BLENDMODE_NONE);
    keptW_ = outW_;
    keptH_ = outH_;
    return true;
}

// Draws `log_` where `damage` says (everywhere when empty): into the kept picture, or when
// the picture is read back, onto the output.
void Renderer::Impl::repairKept(const std::vector<Area>& damage) {
    flush();
    if (!readBack_ && SDL_SetRenderTarget(sdl_, kept_) != 0) {
        targets_ = false;
        keptValid_ = false;
        return;
    }
    logging_ = false;
    auto replayAll = [&](const Area* d) {
        for (const Op& op : log_.ops) {
            const bool clipOp = op.kind == Op::PushClip || op.kind == Op::PopClip;
            if (d && !clipOp && !(op.box.x0 < d->x1 && d->x0 < op.box.x1 && op.box.y0 < d->y1 && d->y0 < op.box.y1))
                continue;
            if (d && op.big && clearUnder(op, *d)) continue;  // a see-through part changes nothing
            replay(log_, op, d);
        }
        flush();
        clips_.clear();
    };
    if (damage.empty()) {
        clips_.clear();
        SDL_RenderSetClipRect(sdl_, nullptr);
        replayAll(nullptr);
    } else {
        repairing_ = true;
        for (const Area& d : damage) {
            clips_.assign(1, PixelRect{float(d.x0), float(d.y0), float(d.x1), float(d.y1)});
            cutClips_.clear();
            applyClip();
            replayAll(&d);
        }
        repairing_ = false;
        cutClips_.clear();
    }
    if (!readBack_) SDL_SetRenderTarget(sdl_, nullptr);
    SDL_RenderSetClipRect(sdl_, nullptr);
    inRun_ = false;
}

// The output's pixels under `damage` (everywhere when empty) into the kept picture.
void Renderer::Impl::readBackKept(const std::vector<Area>& damage) {
    flush();
    const std::vector<Area> whole{Area{0, 0, outW_, outH_}};
    for (const Area& d : damage.empty() ? whole : damage) {
        const SDL_Rect r{d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0};
        readBuffer_.resize(size_t(r.w) * size_t(r.h));
        if (SDL_RenderReadPixels(sdl_, &r, SDL_PIXELFORMAT_ARGB8888, readBuffer_.data(), r.w * 4) != 0 ||
            SDL_UpdateTexture(kept_, &r, readBuffer_.data(), r.w * 4) != 0) {
            targets_ = false;  // the device said no: draw every frame whole from now on
            keptValid_ = false;
            return;
        }
    }
}

void Renderer::Impl::beginKept() {
    if (!targets_ || !keeping_ || !sdl_) return;
    if (!logging_ || inSection_ || !clips_.empty() || !log_.openClips.empty() || logAborted_) {
        sectionSeen_ = !logAborted_;  // the next frame writes its draws down from the start
        if (!inSection_) releaseHeld();
        return;
    }
    flush();
    inSection_ = true;
    if (!deferring_) {
        deferring_ = true;
        sectionStart_ = log_.ops.size();
    }
}

void Renderer::Impl::endKept() {
    if (!inSection_) {
        releaseHeld();
        return;
    }
    inSection_ = false;
    deferring_ = false;
    logging_ = false;
    sectionSeen_ = true;
    std::vector<Area> damage;
    bool drawn = false;
    if (readBack_ && makeKept()) {
        if (keptValid_ && damageBetween(keptOps_, log_, damage)) {
            SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(sdl_, kept_, nullptr, nullptr);
            if (!damage.empty()) {
                repairKept(damage);
                readBackKept(damage);
            }
            drawn = true;
        } else if (damageBetween(lastOps_, log_, damage)) {
            for (size_t i = sectionStart_; i < log_.ops.size(); ++i) replay(log_, log_.ops[i], nullptr);
            damage.clear();
            readBackKept(damage);
            drawn = true;
        }
        if (drawn) {
            keptValid_ = targets_;
            std::swap(keptOps_, log_);
            lastOps_.clear();
        } else {
            keptValid_ = false;
            for (size_t i = sectionStart_; i < log_.ops.size(); ++i) replay(log_, log_.ops[i], nullptr);
            std::swap(lastOps_, log_);
        }
        log_.clear();
        return;
    }
    if (!readBack_ && makeKept()) {
        if (keptValid_ && damageBetween(keptOps_, log_, damage)) {
            if (!damage.empty()) repairKept(damage);
            drawn = targets_;
        } else if (damageBetween(lastOps_, log_, damage)) {
            // Held still for a frame: worth drawing whole into the picture.
            damage.clear();
            repairKept(damage);
            drawn = targets_;
        }
    }
    if (drawn) {
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(sdl_, kept_, nullptr, nullptr);
        keptValid_ = true;
        std::swap(keptOps_, log_);
        lastOps_.clear();
    } else {
        // Drawn straight: what the section held back goes out now, after what was drawn before it.
        keptValid_ = false;
        for (size_t i = sectionStart_; i < log_.ops.size(); ++i) replay(log_, log_.ops[i], nullptr);
        std::swap(lastOps_, log_);
    }
    log_.clear();
}

// ---------------------------------------------------------------- the public face

Renderer::Renderer(RenderDevice* device, Size designSize)
    : impl_(std::make_unique<Impl>(sdlRenderer(device), designSize)) {}
Renderer::~Renderer() = default;
void Renderer::setOutputSize(int pixelWidth, int pixelHeight) { impl_->setOutputSize(pixelWidth, pixelHeight); }
Size Renderer::getDesignSize() const { return impl_->design_; }
int Renderer::outputWidth() const { return impl_->outW_; }
int Renderer::outputHeight() const { return impl_->outH_; }
Vec2 Renderer::designToPixels(Vec2 p) const { return impl_->designToPixels(p); }
Vec2 Renderer::pixelsToDesign(Vec2 px) const { return impl_->pixelsToDesign(px); }
void Renderer::beginFrame(Color4B clear) { impl_->beginFrame(clear); }
void Renderer::drawQuad(Texture2D* tex, const Rect& src, const Size& contentSize, const AffineTransform& toWorld,
                        Color4B tint, bool flipX, bool flipY, bool rotated) {
    impl_->drawQuad(tex, src, contentSize, toWorld, tint, flipX, flipY, rotated);
}
void Renderer::drawQuadPart(Texture2D* tex, const Rect& src, const Rect& dst, const AffineTransform& toWorld,
                            Color4B tint) {
    impl_->drawQuadPart(tex, src, dst, toWorld, tint);
}
void Renderer::drawSolidRect(const Rect& rect, const AffineTransform& toWorld, Color4B color) {
    impl_->drawSolidRect(rect, toWorld, color);
}
void Renderer::drawTriangles(Texture2D* tex, const std::vector<Vec2>& pos, const std::vector<Vec2>& uv,
                             const AffineTransform& toWorld, Color4B tint) {
    impl_->drawTriangles(tex, pos, uv, toWorld, tint);
}
void Renderer::setBlendMode(BlendMode m) { impl_->setBlendMode(m); }
BlendMode Renderer::getBlendMode() const { return impl_->blend_; }
void Renderer::pushClip(const Rect& designRect) { impl_->pushClip(designRect); }
void Renderer::popClip() { impl_->popClip(); }
void Renderer::flush() { impl_->flush(); }
void Renderer::beginKeptSection() { impl_->beginKept(); }
void Renderer::endKeptSection() { impl_->endKept(); }
void Renderer::setFrameKeeping(bool on) { impl_->keeping_ = on; }
bool Renderer::keepsFrames() const { return impl_->keeping_ && impl_->targets_; }
void Renderer::endFrame() { impl_->endFrame(); }
const RenderStats& Renderer::stats() const { return impl_->stats_; }

}  // namespace eng
