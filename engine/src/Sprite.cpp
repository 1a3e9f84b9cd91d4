/*
 * Turns sprite sheets and single pictures into frames, and draws one frame per sprite. The frame
 * cache reads a plist sheet, has the texture cache load its picture and stores each usable frame
 * under its name; a sheet that is marked loaded is not read again until removeAll. A sprite gets
 * its frame from that cache or wraps a whole texture in a frame of its own, so drawing has one
 * case to handle. Drawing places the trimmed picture inside its untrimmed area, stretches it to
 * the content size, and leaves a picture that is still pending alone while it would not show.
 */
#include "eng/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>

#include <pugixml.hpp>

#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/Renderer.h"

namespace eng {

// ---------------------------------------------------------------- SpriteFrame

Ptr<SpriteFrame> SpriteFrame::create(Texture2D* tex, const Rect& rectInPixels) {
    // The untrimmed size starts out equal to the rect, which suits a frame that was not trimmed.
    // The sheet loader sets rotation, offset and original size afterwards.
    auto f = make<SpriteFrame>();
    f->tex_ = tex;
    f->rect_ = rectInPixels;
    f->original_ = rectInPixels.size;
    return f;
}

// ---------------------------------------------------------------- SpriteFrameCache

namespace {

// No sheet has frames, offsets or sizes past this many pixels; beyond it, or not a number
// at all ("nan", "inf"), a value is damage and would poison every position drawn from it.
constexpr float kMaxSheetPixels = 1e6f;

// Reads the numbers of "{{x,y},{w,h}}" or "{x,y}"; false unless exactly `want` are there.
bool parseNumbers(const char* text, float* out, int want) {
    // Braces, commas and blanks are all plain separators, so the nesting is not checked:
    // "{{1,2},{3,4}}" and "1 2 3 4" both give four numbers. On false, `out` may be partly filled
    // and must not be used.
    int n = 0;
    const char* p = text;
    while (*p) {
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
            ++p;
            continue;
        }
        char* end = nullptr;
        float v = std::strtof(p, &end);
        // The count is tested before the store, so a number too many cannot write past `out`. The
        // negated comparison also turns down a NaN, for which every ordered comparison is false.
        if (end == p || n == want || !(std::fabs(v) <= kMaxSheetPixels)) return false;
        out[n++] = v;
        p = end;
    }
    return n == want;
}

// The value element that follows <key>name</key> in a plist dict.
pugi::xml_node dictValue(pugi::xml_node dict, const char* name) {
    // pugixml's default options drop comments and blank text between elements, so the next sibling
    // of a key is its value. A missing name gives a null node, whose name and text read as empty
    // strings, so callers can chain lookups without testing each one.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        if (std::strcmp(k.child_value(), name) == 0) return k.next_sibling();
    return {};
}

// The slash is kept, so a file name can be appended directly: "ui/a.plist" gives "ui/", and a bare
// file name gives an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return &cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    error_.clear();
    // Sheets are remembered under the path as the caller wrote it, not under the full path found
    // for it.
    if (isPlistLoaded(plistPath)) return true;
    FileUtils* fu = FileUtils::getInstance();
    std::string full = fu->fullPathForFilename(plistPath);
    bool ok = false;
    std::string data = full.empty() ? std::string() : fu->getDataFromFile(full, &ok);
    if (!ok) return error_.fail(plistPath, "sheet not found");
    pugi::xml_document doc;
    if (!doc.load_buffer(data.data(), data.size())) return error_.fail(plistPath, "not a valid plist");
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node frames = dictValue(root, "frames");
    if (!frames || std::strcmp(frames.name(), "dict") != 0) return error_.fail(plistPath, "no frames");
    std::string texName;
    if (pugi::xml_node meta = dictValue(root, "metadata"))
        if (pugi::xml_node t = dictValue(meta, "textureFileName")) texName = t.child_value();
    if (texName.empty()) {
        // No metadata: the picture is named after the sheet.
        texName = plistPath.substr(folderOf(plistPath).size());
        auto dot = texName.find_last_of('.');
        texName = (dot == std::string::npos ? texName : texName.substr(0, dot)) + ".png";
    }
    // The picture sits next to the sheet, whatever folder the sheet was found in.
    Texture2D* tex = TextureCache::getInstance()->addImage(folderOf(full) + texName);
    if (!tex) return error_.fail(plistPath, "its picture " + texName + " could not be loaded");

    int added = 0;
    // A damaged frame is skipped and the rest of the sheet stays usable. Names and values are
    // siblings in a plist dict, so the loop steps from key to key and takes the element after
    // each.
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        std::string name = k.child_value();
        pugi::xml_node fd = k.next_sibling();
        if (name.empty() || std::strcmp(fd.name(), "dict") != 0) continue;
        // Offset and source size are optional, and without them the frame counts as untrimmed.
        // `src` holds nothing until it has been parsed.
        float r[4], off[2] = {0, 0}, src[2];
        pugi::xml_node frameV = dictValue(fd, "frame");
        if (!frameV || !parseNumbers(frameV.child_value(), r, 4) || r[2] <= 0 || r[3] <= 0) {
            logWarning("SpriteFrameCache: %s: frame %s has no valid rect", plistPath.c_str(), name.c_str());
            continue;
        }
        // A plist boolean is an element named true or false, so its name is what counts and not
        // its text.
        bool rotated = std::strcmp(dictValue(fd, "rotated").name(), "true") == 0;
        // A frame reaching past the picture would sample outside it.
        float usedW = rotated ? r[3] : r[2], usedH = rotated ? r[2] : r[3];
        // The rect gives the upright size, while a turned frame lies on its side in the sheet. A
        // turned 30x50 frame at x 100 therefore needs a picture at least 150 pixels wide.
        if (r[0] < 0 || r[1] < 0 || r[0] + usedW > float(tex->getPixelsWide()) ||
            r[1] + usedH > float(tex->getPixelsHigh())) {
            logWarning("SpriteFrameCache: %s: frame %s lies outside its picture", plistPath.c_str(), name.c_str());
            continue;
        }
        if (pugi::xml_node o = dictValue(fd, "offset")) {
            // Read into a separate array first, so that a broken value such as "{3}" leaves the
            // offset at 0,0 instead of half changed.
            float read[2];
            if (parseNumbers(o.child_value(), read, 2)) off[0] = read[0], off[1] = read[1];
        }
        Size original(r[2], r[3]);
        if (pugi::xml_node s = dictValue(fd, "sourceSize"))
            if (parseNumbers(s.child_value(), src, 2) && src[0] > 0 && src[1] > 0) original = Size(src[0], src[1]);
        Ptr<SpriteFrame> f = SpriteFrame::create(tex, Rect(r[0], r[1], r[2], r[3]));
        f->setRotated(rotated);
        f->setOffset(Vec2(off[0], off[1]));
        f->setOriginalSize(original);
        // A later frame with the same name takes the place of the earlier one, also across sheets.
        frames_[name] = f;
        ++added;
    }
    // Set even when no frame was usable, so such a sheet is not parsed again on each request. The
    // failures above return before this line, which lets a later call try again.
    loaded_[plistPath] = true;
    if (added == 0) logWarning("SpriteFrameCache: %s holds no usable frame", plistPath.c_str());
    return true;
}

bool SpriteFrameCache::isPlistLoaded(const std::string& plistPath) const {
    auto it = loaded_.find(plistPath);
    return it != loaded_.end() && it->second;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* f, const std::string& name) {
    if (f) frames_[name] = f;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    // A miss is logged here, so callers just handle the null. The pointer that is returned belongs
    // to the cache's entry; whoever needs the frame beyond removeAll must hold a Ptr to it.
    if (it == frames_.end()) {
        logWarning("SpriteFrameCache: no frame named %s", name.c_str());
        return nullptr;
    }
    return it->second.get();
}

// Both maps are cleared together. If the loaded marks stayed, addSpriteFramesWithFile would report
// success for a sheet whose frames are gone.
void SpriteFrameCache::removeAll() {
    frames_.clear();
    loaded_.clear();
}

// ---------------------------------------------------------------- Animation

Ptr<Animation> Animation::create(const std::vector<Ptr<SpriteFrame>>& frames, float delayPerUnit, unsigned loops) {
    auto a = make<Animation>();
    // Null frames are dropped here, so the stored list has no gaps, though it may be empty.
    for (auto& f : frames)
        if (f) a->frames_.push_back(f);
    a->delay_ = delayPerUnit;
    a->loops_ = loops;
    return a;
}

Ptr<Animation> Animation::createWithFrameNames(const std::vector<std::string>& names, float delayPerUnit,
                                               unsigned loops) {
    std::vector<Ptr<SpriteFrame>> frames;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // An unknown name is logged by the lookup and left out, which makes the animation one frame
    // shorter.
    for (auto& n : names)
        if (SpriteFrame* f = cache->getSpriteFrameByName(n)) frames.emplace_back(f);
    return create(frames, delayPerUnit, loops);
}

// ---------------------------------------------------------------- Sprite

namespace {
// True when the content rect (0,0,w,h) through `m` lies wholly off the renderer's output.
bool offOutput(const Renderer& r, const Size& size, const AffineTransform& m) {
    // Builds the upright box around the four transformed corners. For a turned picture that box is
    // larger than the picture, so the answer can be false for one that lies just outside, but not
    // true for one that reaches in. Touching the edge counts as outside.
    const Vec2 corner[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec2 px = r.designToPixels(m.apply(corner[i]));
        if (std::isnan(px.x) || std::isnan(px.y)) return false;  // the renderer decides
        minX = i ? std::min(minX, px.x) : px.x;
        maxX = i ? std::max(maxX, px.x) : px.x;
        minY = i ? std::min(minY, px.y) : px.y;
        maxY = i ? std::max(maxY, px.y) : px.y;
    }
    return maxX <= 0 || minX >= float(r.outputWidth()) || maxY <= 0 || minY >= float(r.outputHeight());
}

// A picture not decoded yet none of whose cells that show, by its note, would land on the
// output: drawing it would change no pixel, so it stays in its file. False when that is not
// known (no note, a frame turned in its sheet, a transform without an inverse).
bool showsNothingOnOutput(const Renderer& r, const SpriteFrame& f, const Size& drawn, const AffineTransform& m,
                          bool flipX, bool flipY) {
    // Works backwards from the drawing: the output rectangle is taken into the sprite's content
    // space, clipped to the drawn size and converted to texels, and the texture's cells are then
    // asked about that area. Every rounding is towards a larger area, because a wrong "shows
    // nothing" would leave a hole on the screen.
    const VisibleCells* cells = f.getTexture()->visibleCells();
    const Rect& rect = f.getRect();
    if (!cells || f.isRotated() || !(drawn.width > 0) || !(drawn.height > 0) || !(rect.size.width > 0) ||
        !(rect.size.height > 0))
        return false;
    // A transform that flattens the picture to a line or a point has a determinant near zero, and
    // dividing by it below would give meaningless positions.
    const double det = double(m.a) * m.d - double(m.b) * m.c;
    if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) return false;
    // The output, two pixels more on every side (rounding, filtering), in the content space.
    constexpr float kPadPixels = 2;
    constexpr double kPadTexels = 2;
    const float w = float(r.outputWidth()), h = float(r.outputHeight());
    const Vec2 corner[4] = {{-kPadPixels, -kPadPixels}, {w + kPadPixels, -kPadPixels}, {w + kPadPixels, h + kPadPixels},
                            {-kPadPixels, h + kPadPixels}};
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = r.pixelsToDesign(corner[i]);
        const double dx = double(p.x) - m.tx, dy = double(p.y) - m.ty;
        // The inverse of x' = a*x + c*y + tx, y' = b*x + d*y + ty, with the translation already
        // taken off.
        const double x = (m.d * dx - m.c * dy) / det, y = (m.a * dy - m.b * dx) / det;
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        x0 = i ? std::min(x0, x) : x;
        x1 = i ? std::max(x1, x) : x;
        y0 = i ? std::min(y0, y) : y;
        y1 = i ? std::max(y1, y) : y;
    }
    // Clipped to the picture's own area; when nothing is left, the picture and the output do not
    // meet.
    x0 = std::max(x0, 0.0);
    y0 = std::max(y0, 0.0);
    x1 = std::min(x1, double(drawn.width));
    y1 = std::min(y1, double(drawn.height));
    if (x1 <= x0 || y1 <= y0) return true;
    // Content x runs along the texels' u, content y up against their v; flips mirror them.
    const double ku = rect.size.width / drawn.width, kv = rect.size.height / drawn.height;
    // A 100x50 rect drawn at 200x100 has both factors at 0.5. If content y 0 to 40 is on the
    // output, v runs from 30 to 50, the lowest 20 rows of texels; with flipY it runs from 0 to 20
    // instead.
    double u0 = x0 * ku, u1 = x1 * ku, v0 = (drawn.height - y1) * kv, v1 = (drawn.height - y0) * kv;
    // make_pair works out both new values before tie assigns them, since each needs the old value
    // of the other. In a 100 wide rect, 10 to 30 becomes 70 to 90.
    if (flipX) std::tie(u0, u1) = std::make_pair(rect.size.width - u1, rect.size.width - u0);
    if (flipY) std::tie(v0, v1) = std::make_pair(y0 * kv, y1 * kv);
    return !cells->anyShows(rect.origin.x + u0 - kPadTexels, rect.origin.y + v0 - kPadTexels,
                            rect.origin.x + u1 + kPadTexels, rect.origin.y + v1 + kPadTexels);
}
}  // namespace

Sprite::Sprite() { anchor_ = Vec2(0.5f, 0.5f); }

Ptr<Sprite> Sprite::create() { return make<Sprite>(); }

// The name is tried as a cached picture, then as a file, then as a frame name, so a picture wins
// over a frame of the same name. A file that exists but cannot be loaded gives null without trying
// the frames.
Ptr<Sprite> Sprite::create(const std::string& path) {
    if (Texture2D* known = TextureCache::getInstance()->cachedImage(path)) return createWithTexture(known);
    if (FileUtils::getInstance()->isFileExist(path)) {
        Texture2D* tex = TextureCache::getInstance()->addImage(path);
        return tex ? createWithTexture(tex) : nullptr;
    }
    return createWithSpriteFrameName(path);
}

Ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return f ? createWithSpriteFrame(f) : nullptr;
}

Ptr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto s = make<Sprite>();
    s->setSpriteFrame(frame);
    return s;
}

Ptr<Sprite> Sprite::createWithTexture(Texture2D* tex) {
    if (!tex) return nullptr;
    auto s = make<Sprite>();
    s->setTexture(tex);
    return s;
}

void Sprite::setSpriteFrame(SpriteFrame* f) {
    frame_ = f;
    // Takes over the frame's untrimmed size, which undoes any stretching set before. A null frame
    // keeps the old size, and the sprite then draws nothing.
    if (f) setContentSize(f->getOriginalSize());
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    // An unknown name leaves the current frame in place.
    if (!f) return false;
    setSpriteFrame(f);
    return true;
}

void Sprite::setTexture(Texture2D* tex) {
    if (!tex) {
        frame_ = nullptr;
        return;
    }
    // A frame covering the whole texture, untrimmed and upright, so draw() needs no separate path
    // for plain pictures.
    setSpriteFrame(SpriteFrame::create(tex, Rect(0, 0, float(tex->getPixelsWide()), float(tex->getPixelsHigh()))));
}

bool Sprite::setTexture(const std::string& path) {
    Texture2D* tex = TextureCache::getInstance()->addImage(path);
    if (!tex) return false;
    setTexture(tex);
    return true;
}

Texture2D* Sprite::getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

void Sprite::draw(Renderer& r, const AffineTransform& toWorld, uint8_t opacity, const Color3B& color) {
    if (!frame_ || !frame_->getTexture() || opacity == 0) return;
    const Rect& rect = frame_->getRect();
    const Size orig = frame_->getOriginalSize();
    const Vec2 off = frame_->getOffset();
    // A trimmed frame sits inside the untrimmed area, its centre moved by the offset (y up).
    float dx = (orig.width - rect.size.width) / 2 + off.x;
    // With an original width of 100, a rect 60 wide and an offset of 5, the left gap is 20 + 5 =
    // 25.
    float dy = (orig.height - rect.size.height) / 2 + off.y;
    // Flipping swaps the gaps on the two sides as well as the picture: the 25 above becomes 100 -
    // 25 - 60 = 15.
    if (flipX_) dx = orig.width - dx - rect.size.width;
    if (flipY_) dy = orig.height - dy - rect.size.height;
    // Stretched when the content size was changed from the frame's own.
    float kx = orig.width > 0 ? size_.width / orig.width : 1, ky = orig.height > 0 ? size_.height / orig.height : 1;
    // Gaps and picture are stretched alike. At a content width of 200 for an original of 100, the
    // 60 wide rect is drawn 120 wide, 50 from the left.
    const Size drawn(rect.size.width * kx, rect.size.height * ky);
    const AffineTransform at = toWorld.concat(AffineTransform{1, 0, 0, 1, dx * kx, dy * ky});
    // The renderer culls it anyway: a picture not decoded yet stays in its file until it shows.
    if (frame_->getTexture()->isPending() &&
        (offOutput(r, drawn, at) || showsNothingOnOutput(r, *frame_, drawn, at, flipX_, flipY_)))
        return;
    if (additive_) r.setBlendMode(BlendMode::Additive);
    r.drawQuad(frame_->getTexture(), rect, drawn, at, Color4B(color.r, color.g, color.b, opacity), flipX_, flipY_,
               frame_->isRotated());
    // The blend mode belongs to the renderer and would otherwise carry over to whatever is drawn
    // next.
    if (additive_) r.setBlendMode(BlendMode::Normal);
}

// ---------------------------------------------------------------- SpriteBatchNode

Ptr<SpriteBatchNode> SpriteBatchNode::create(Texture2D* tex) {
    auto b = make<SpriteBatchNode>();
    b->tex_ = tex;
    return b;
}

}  // namespace eng
