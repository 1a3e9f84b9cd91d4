/*
 * Builds and draws the text, stretchable pictures, buttons, menus, progress displays and clipped
 * layers of the user interface. Labels work in two stages: rebuild() measures the text and
 * prepares glyph quads or a surface, and draw() fetches or creates textures once a renderer is at
 * hand. Buttons and menus turn touches into state changes, let layout() or updateImages() bring
 * their children in line with that state, and call the user's handler last. Fonts are shared
 * through caches local to this code, so settings made on a font for one label must not leak into
 * the next.
 */
#include "eng/Widgets.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/LoadError.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "CallbackHold.h"
#include "SdlDevice.h"

namespace eng {

namespace {

// Keeps the trailing slash so a file name can be appended directly: "a/b.fnt" gives "a/", and a
// bare "b.fnt" gives an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Output pixels per design point, so text is rasterised at the size it is shown.
float outputScale() {
    if (!Director::hasInstance()) return 1;
    Renderer* r = Director::getInstance()->getRenderer();
    if (!r || r->outputWidth() <= 0 || r->outputHeight() <= 0) return 1;
    Size d = r->getDesignSize();
    if (d.width <= 0 || d.height <= 0) return 1;
    // The larger ratio wins, so text is not rasterised too coarsely on either axis. An output of
    // 1920x1080 for a design of 960x640 gives 2 and 1.6875, hence 2. Without a director, renderer
    // or usable sizes the scale is 1.
    return std::max(float(r->outputWidth()) / d.width, float(r->outputHeight()) / d.height);
}

// UTF-8 to code points; a broken sequence becomes U+FFFD rather than garbage.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of continuation bytes. A stray continuation
        // byte, or a lead byte that matches no pattern, gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The second test catches a sequence cut off by the end of the string, so the loop below
        // cannot read past it.
        if (extra < 0 || i + size_t(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) |
            // 0x29 = 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so the bytes after it are tried afresh and a valid
            // character following a broken one is kept.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// ---------------------------------------------------------------- TrueType fonts

class FontCache {
public:
    ~FontCache() {
        // Fonts have to be closed before TTF_Quit() shuts the library down.
        for (auto& [key, f] : fonts_) TTF_CloseFont(f);
        if (TTF_WasInit()) TTF_Quit();
    }
    // `name` as given, then with ".ttf", then the same under "fonts/".
    static std::string resolve(const std::string& name) {
        if (name.empty()) return "";
        std::vector<std::string> tries{name};
        bool hasExt = endsWith(name, ".ttf") || endsWith(name, ".otf") || endsWith(name, ".TTF");
        if (!hasExt) tries.push_back(name + ".ttf");
        tries.push_back("fonts/" + name);
        if (!hasExt) tries.push_back("fonts/" + name + ".ttf");
        for (auto& t : tries) {
            std::string full = FileUtils::getInstance()->fullPathForFilename(t);
            if (!full.empty()) return full;
        }
        return "";
    }
    // Starts SDL_ttf on first use, finds the file, then opens it or returns the open one. Returns
    // null on failure, with one warning per distinct message. Failures are not stored, so the next
    // call tries again.
    TTF_Font* get(const std::string& name, int px) {
        if (!TTF_WasInit() && TTF_Init() != 0) {
            logOnce("SDL_ttf: " + std::string(TTF_GetError()));
            return nullptr;
        }
        std::string full = resolveOnce(name);
        if (full.empty()) {
            logOnce("font " + name + " not found");
            return nullptr;
        }
        // Pixel size is part of the key because an opened font has one size: the same file at 24
        // and 36 pixels makes two entries.
        std::string key = full + "#" + std::to_string(px);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(full.c_str(), px);
        if (!f) {
            logOnce("font " + full + ": " + TTF_GetError());
            return nullptr;
        }
        fonts_[key] = f;
        return f;
    }

private:
    // Every label names its font: the file is looked for once while the search paths stay.
    std::string resolveOnce(const std::string& name) {
        const unsigned version = FileUtils::getInstance()->searchPathsVersion();
        auto it = resolved_.find(name);
        // An entry counts only for the search path version it was found under; after a change of
        // paths the name is looked up again and the entry overwritten. Names that were not found
        // are not remembered, so a file that turns up later is picked up.
        if (it != resolved_.end() && it->second.first == version) return it->second.second;
        std::string full = resolve(name);
        if (!full.empty()) resolved_[name] = {version, full};
        return full;
    }
    void logOnce(const std::string& line) {
        // insert() reports whether the line is new, so a label that is rebuilt often does not
        // flood the log.
        if (warned_.insert(line).second) logWarning("%s", line.c_str());
    }
    std::map<std::string, std::pair<unsigned, std::string>> resolved_;
    std::map<std::string, TTF_Font*> fonts_;
    std::set<std::string> warned_;
};

FontCache& fonts() {
    static FontCache cache;
    return cache;
}

// ---------------------------------------------------------------- bitmap fonts

struct BMChar {
    int x = 0, y = 0, w = 0, h = 0, xoff = 0, yoff = 0, xadv = 0, page = 0;
};

// A parsed .fnt file. It is shared by the cache and the labels that use it, and loadBMFont() does
// not touch it again once it is stored.
struct BMFont {
    int lineHeight = 0, base = 0, size = 0;
    std::vector<std::string> pages;  // full paths by page id
    std::map<uint32_t, BMChar> chars;
    std::map<uint64_t, int> kerning;
    int kern(uint32_t a, uint32_t b) const {
        // The pair is packed with the left character in the high 32 bits, the same way
        // loadBMFont() stores it. A pair without an entry needs no correction.
        auto it = kerning.find((uint64_t(a) << 32) | b);
        return it == kerning.end() ? 0 : it->second;
    }
};

// key=value pairs of one .fnt line; values may be quoted.
std::map<std::string, std::string> fntPairs(const std::string& line, std::string& tag) {
    std::map<std::string, std::string> kv;
    size_t p = 0;
    auto skip = [&] {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == '\r')) ++p;
    };
    skip();
    size_t s = p;
    while (p < line.size() && line[p] != ' ' && line[p] != '\t') ++p;
    tag = line.substr(s, p - s);
    while (true) {
        skip();
        if (p >= line.size()) break;
        size_t k = p;
        while (p < line.size() && line[p] != '=' && line[p] != ' ') ++p;
        std::string key = line.substr(k, p - k);
        std::string value;
        if (p < line.size() && line[p] == '=') {
            ++p;
            if (p < line.size() && line[p] == '"') {
                size_t e = line.find('"', p + 1);
                // An unclosed quote takes the rest of the line. `p` may then end up one past the
                // line's size, which the bounds checks above allow for.
                if (e == std::string::npos) e = line.size();
                value = line.substr(p + 1, e - p - 1);
                p = e + 1;
            } else {
                size_t v = p;
                while (p < line.size() && line[p] != ' ' && line[p] != '\t' && line[p] != '\r') ++p;
                value = line.substr(v, p - v);
            }
        }
        kv[key] = value;
    }
    return kv;
}

// Glyph metrics past this are damage, not a font; kept in range, sums of them stay ints.
constexpr long kMaxFontMetric = 1 << 16;

// A missing key and a value that does not start with a number both give 0, so callers cannot tell
// these from a written 0.
long number(const std::map<std::string, std::string>& kv, const char* key) {
    auto it = kv.find(key);
    return it == kv.end() ? 0 : std::strtol(it->second.c_str(), nullptr, 10);
}
int toInt(const std::map<std::string, std::string>& kv, const char* key) {
    // Clamped while still a long, before it is narrowed to int: a width of 9999999 becomes 65536.
    return int(std::clamp(number(kv, key), -kMaxFontMetric, kMaxFontMetric));
}
// Character ids are code points, past the metrics' range.
uint32_t toId(const std::map<std::string, std::string>& kv, const char* key) { return uint32_t(number(kv, key)); }

std::map<std::string, std::shared_ptr<BMFont>>& bmFontCache() {
    static std::map<std::string, std::shared_ptr<BMFont>> cache;
    return cache;
}

// Holds the outcome of the latest loadBMFont() call only, since each call clears it first.
// Label::lastError() reads it.
LoadError& bmFontError() {
    static LoadError error;
    return error;
}

// Returns the cached font, or reads and parses the file line by line. On failure it returns null
// with the reason in bmFontError() and caches nothing, so a later call tries again.
std::shared_ptr<BMFont> loadBMFont(const std::string& file) {
    auto& cache = bmFontCache();
    bmFontError().clear();
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    if (full.empty()) {
        bmFontError().fail(file, "bitmap font not found");
        return nullptr;
    }
    // Looked up by full path, so different spellings that resolve to the same file share one font.
    if (auto it = cache.find(full); it != cache.end()) return it->second;
    bool ok = false;
    std::string data = FileUtils::getInstance()->getDataFromFile(full, &ok);
    if (!ok) {
        bmFontError().fail(file, "bitmap font cannot be read");
        return nullptr;
    }
    auto font = std::make_shared<BMFont>();
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        std::string tag;
        auto kv = fntPairs(data.substr(start, end - start), tag);
        start = end + 1;
        if (tag == "info") {
            // The size may be written as a negative number; only its magnitude is used.
            font->size = std::abs(toInt(kv, "size"));
        } else if (tag == "common") {
            font->lineHeight = toInt(kv, "lineHeight");
            font->base = toInt(kv, "base");
        } else if (tag == "page") {
            int id = toInt(kv, "id");
            // The list is resized to the largest id, so the range check keeps a damaged id from
            // making it huge. Ids may leave gaps, whose empty paths Label::draw() skips.
            if (id < 0 || id > 255) continue;
            if (size_t(id) >= font->pages.size()) font->pages.resize(size_t(id) + 1);
            // Page pictures are named relative to the folder of the .fnt file.
            font->pages[size_t(id)] = folderOf(full) + kv["file"];
        } else if (tag == "char") {
            BMChar c;
            c.x = toInt(kv, "x");
            c.y = toInt(kv, "y");
            c.w = toInt(kv, "width");
            c.h = toInt(kv, "height");
            c.xoff = toInt(kv, "xoffset");
            c.yoff = toInt(kv, "yoffset");
            c.xadv = toInt(kv, "xadvance");
            c.page = toInt(kv, "page");
            font->chars[toId(kv, "id")] = c;
        } else if (tag == "kerning") {
            uint64_t key = (uint64_t(toId(kv, "first")) << 32) | toId(kv, "second");
            font->kerning[key] = toInt(kv, "amount");
        }
    }
    if (font->pages.empty() || font->chars.empty()) {
        bmFontError().fail(file, "bitmap font without pages or characters");
        return nullptr;
    }
    // Without a line height all lines would fall on top of each other, so the font size stands in,
    // or 1 if that is missing too.
    if (font->lineHeight <= 0) font->lineHeight = std::max(1, font->size);
    cache[full] = font;
    return font;
}

}  // namespace

// ---------------------------------------------------------------- Label

struct Label::Impl {
    Size dims;
    TextHAlign align = TextHAlign::Center;
    bool outline = false, shadow = false;
    Color4B outlineColor{0, 0, 0, 255}, shadowColor{0, 0, 0, 128};
    // Given in design points; rebuild() multiplies it by the output scale.
    int outlinePx = 0;
    Vec2 shadowOffset{2, -2};

    // TrueType: one texture for the whole text.
    SDL_Surface* pending = nullptr;  // rasterised, not yet a texture (no renderer needed to measure)
    Ptr<Texture2D> tex;
    float scale = 1;        // pixels per point the picture was made for
    Color3B baked;          // text colour inside the picture (outline and shadow need it baked)
    bool bakesColor = false;
    Rect texRect;           // where the picture sits in content space, in points

    // Bitmap font: one quad per glyph.
    std::shared_ptr<BMFont> bm;
    // `src` is in the page's pixels with y down, `dst` in the label's content space with y up.
    // `page` indexes both the font's pages and pageTex.
    struct Glyph {
        Rect src, dst;
        int page;
    };
    std::vector<Glyph> glyphs;
    std::vector<Ptr<Texture2D>> pageTex;

    ~Impl() {
        if (pending) SDL_FreeSurface(pending);
    }
};

Label::Label() : impl_(new Impl) { anchor_ = Vec2(0.5f, 0.5f); }

Label::~Label() { delete impl_; }

// The fields are set directly and rebuild() runs once at the end, where the setters would
// rasterise the text for each change.
Ptr<Label> Label::createWithTTF(const std::string& text, const std::string& font, float size, const Size& dimensions,
                                TextHAlign align) {
    auto l = make<Label>();
    l->text_ = text;
    l->font_ = font;
    l->fontSize_ = size;
    l->impl_->dims = dimensions;
    l->impl_->align = align;
    l->rebuild();
    return l;
}

// Labels that already exist hold their font by shared pointer and keep working; only later loads
// read the file again.
void Label::purgeCachedBitmapFonts() { bmFontCache().clear(); }

bool Label::loadBitmapFont(const std::string& fntFile) { return loadBMFont(fntFile) != nullptr; }

const std::string& Label::lastError() { return bmFontError().text(); }

// A font that fails to load still gives a label, which draws nothing and has just the size of its
// dimensions. The reason is in lastError().
Ptr<Label> Label::createWithBMFont(const std::string& fntFile, const std::string& text) {
    auto l = make<Label>();
    l->text_ = text;
    l->font_ = fntFile;
    l->bitmap_ = true;
    l->impl_->bm = loadBMFont(fntFile);
    if (l->impl_->bm) l->fontSize_ = float(l->impl_->bm->size);
    l->rebuild();
    return l;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    rebuild();
}

void Label::setFontSize(float s) {
    // A bitmap font has the one size it was made in, so the call has no effect there.
    if (s == fontSize_ || bitmap_) return;
    fontSize_ = s;
    rebuild();
}

void Label::setFontName(const std::string& f) {
    if (f == font_) return;
    font_ = f;
    // The file ending alone decides between the two kinds of text, so a label can switch kind
    // here.
    bitmap_ = endsWith(f, ".fnt");
    impl_->bm = bitmap_ ? loadBMFont(f) : nullptr;
    rebuild();
}

void Label::setDimensions(const Size& d) {
    if (d == impl_->dims) return;
    impl_->dims = d;
    rebuild();
}

void Label::setHorizontalAlignment(TextHAlign a) {
    if (a == impl_->align) return;
    impl_->align = a;
    rebuild();
}

// A width of 0 or less turns the outline off. The text colour is baked into the picture while an
// outline or a shadow is on.
void Label::enableOutline(const Color4B& c, int px) {
    impl_->outline = px > 0;
    impl_->outlineColor = c;
    impl_->outlinePx = std::max(0, px);
    rebuild();
}

// The offset is in points with y up, so a negative y drops the shadow below the text.
void Label::enableShadow(const Color4B& c, Vec2 offset) {
    impl_->shadow = true;
    impl_->shadowColor = c;
    impl_->shadowOffset = offset;
    rebuild();
}

const Size& Label::getContentSize() const { return size_; }

namespace {

// The text as one ARGB picture, with shadow and outline composed under the fill.
SDL_Surface* renderTTF(TTF_Font* font, const std::string& text, int wrapPx, TextHAlign align, SDL_Color fill,
                       bool outline, int outlinePx, SDL_Color outlineColor, bool shadow, SDL_Color shadowColor,
                       int shadowDx, int shadowDy) {
    // The font is shared with other labels, so its alignment has to be set before each rendering.
    TTF_SetFontWrappedAlign(font, align == TextHAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == TextHAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_CENTER);
    // A wrap width of 0 breaks lines only at newlines.
    SDL_Surface* body = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), fill, Uint32(std::max(0, wrapPx)));
    if (!body) return nullptr;
    if (!outline && !shadow) return body;

    SDL_Surface* edge = nullptr;
    int o = 0;
    if (outline) {
        TTF_SetFontOutline(font, outlinePx);
        edge = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), outlineColor, Uint32(std::max(0, wrapPx)));
        // Put back at once: the font is shared, and an outline left on would thicken the next text
        // drawn with it.
        TTF_SetFontOutline(font, 0);
        // If the outline could not be rendered, the offset stays 0 and the body is composed
        // without a border.
        if (edge) o = outlinePx;
    }
    SDL_Surface* shade = nullptr;
    if (shadow) shade = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), shadowColor, Uint32(std::max(0, wrapPx)));

    // Layers: the edge at (0,0), the body at (o,o), the shade at (o+dx, o+dy).
    int minX = 0, minY = 0;
    // The canvas must hold all layers, also those reaching left of or above the origin. A 100x20
    // body with a 2 pixel outline and a shadow offset of (-5, 3) spans x from -3 to 104 and y from
    // 0 to 25, so it is 107x25 and each layer moves right by 3.
    int maxX = body->w + 2 * o, maxY = body->h + 2 * o;
    if (shade) {
        minX = std::min(minX, o + shadowDx);
        minY = std::min(minY, o + shadowDy);
        maxX = std::max(maxX, o + shadowDx + shade->w);
        maxY = std::max(maxY, o + shadowDy + shade->h);
    }
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, maxX - minX, maxY - minY, 32, SDL_PIXELFORMAT_ARGB8888);
    if (canvas) {
        // Starts fully transparent. The layers are then blended from back to front: shadow,
        // outline, text.
        SDL_FillRect(canvas, nullptr, 0);
        if (shade) {
            SDL_SetSurfaceAlphaMod(shade, shadowColor.a);
            SDL_Rect at{o + shadowDx - minX, o + shadowDy - minY, shade->w, shade->h};
            SDL_SetSurfaceBlendMode(shade, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(shade, nullptr, canvas, &at);
        }
        if (edge) {
            SDL_Rect at{-minX, -minY, edge->w, edge->h};
            SDL_SetSurfaceBlendMode(edge, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(edge, nullptr, canvas, &at);
        }
        SDL_Rect at{o - minX, o - minY, body->w, body->h};
        SDL_SetSurfaceBlendMode(body, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(body, nullptr, canvas, &at);
    }
    if (edge) SDL_FreeSurface(edge);
    if (shade) SDL_FreeSurface(shade);
    SDL_FreeSurface(body);
    // The caller owns the returned surface. It is null if the canvas could not be made; the layers
    // are freed either way.
    return canvas;
}

}  // namespace

// Lays the text out again and sets the content size from it. Bitmap text becomes glyph quads;
// TrueType text becomes a surface that draw() later uploads, so measuring needs no renderer.
// Changes to the text, font or box have to end here, or size and picture stay out of date.
void Label::rebuild() const {
    Impl& m = *impl_;
    auto* self = const_cast<Label*>(this);
    Size box = m.dims;
    if (bitmap_) {
        m.glyphs.clear();
        if (!m.bm) {
            self->Node::setContentSize(Size(std::max(0.0f, box.width), std::max(0.0f, box.height)));
            return;
        }
        const BMFont& f = *m.bm;
        // Lines of code points, wrapped at spaces when a width is set.
        std::vector<std::vector<uint32_t>> lines(1);
        auto advance = [&](uint32_t c) {
            auto it = f.chars.find(c);
            // A space missing from the font still moves the pen by a quarter of the font size, at
            // least 1. Other unknown characters take no room.
            return it != f.chars.end() ? it->second.xadv : (c == ' ' ? std::max(1, f.size / 4) : 0);
        };
        auto widthOf = [&](const std::vector<uint32_t>& line) {
            long long w = 0;  // a long line of wide glyphs passes what an int holds
            // Kerning belongs to a pair, so the first character of a line has none. The drawing
            // loop below must add up the same way, or alignment would drift from what is drawn.
            for (size_t i = 0; i < line.size(); ++i) w += advance(line[i]) + (i ? f.kern(line[i - 1], line[i]) : 0);
            return w;
        };
        for (uint32_t c : decodeUtf8(text_)) {
            if (c == '\r') continue;
            if (c == '\n') {
                lines.emplace_back();
                continue;
            }
            lines.back().push_back(c);
            // Spaces do not trigger a wrap themselves; the check waits for the next visible
            // character. A word wider than the box has no space to cut at and runs over.
            if (box.width > 0 && c != ' ' && widthOf(lines.back()) > box.width) {
                auto& line = lines.back();
                auto space = std::find(line.rbegin(), line.rend(), uint32_t(' '));
                if (space != line.rend()) {
                    // `space` is a reverse iterator, turned here into a forward index. For "ab cd"
                    // overflowing at 'd', rend - space is 3 and the cut is 2: the line keeps "ab",
                    // "cd" starts the next one, and the space between is dropped.
                    size_t cut = size_t(line.rend() - space) - 1;
                    std::vector<uint32_t> rest(line.begin() + long(cut) + 1, line.end());
                    line.resize(cut);
                    lines.push_back(std::move(rest));
                }
            }
        }
        long long maxW = 0;
        for (auto& l : lines) maxW = std::max(maxW, widthOf(l));
        float W = box.width > 0 ? box.width : float(maxW);
        float H = box.height > 0 ? box.height : float(lines.size() * size_t(f.lineHeight));
        for (size_t li = 0; li < lines.size(); ++li) {
            const auto& line = lines[li];
            float lw = float(widthOf(line));
            // A line wider than the box gets a negative x when centred or right-aligned and sticks
            // out on the left.
            float x = m.align == TextHAlign::Left ? 0 : m.align == TextHAlign::Right ? W - lw : (W - lw) / 2;
            float top = float(li) * float(f.lineHeight);
            for (size_t i = 0; i < line.size(); ++i) {
                if (i) x += float(f.kern(line[i - 1], line[i]));
                auto it = f.chars.find(line[i]);
                if (it == f.chars.end()) {
                    x += float(advance(line[i]));
                    continue;
                }
                const BMChar& c = it->second;
                // Glyphs without area, such as most spaces, only move the pen. The page check here
                // is what lets draw() index pageTex without checking again.
                if (c.w > 0 && c.h > 0 && c.page >= 0 && size_t(c.page) < f.pages.size()) {
                    // Font offsets count down from the top of the line while content space has y
                    // up, hence the subtraction from H.
                    Rect dst(x + float(c.xoff), H - (top + float(c.yoff) + float(c.h)), float(c.w), float(c.h));
                    m.glyphs.push_back({Rect(float(c.x), float(c.y), float(c.w), float(c.h)), dst, c.page});
                }
                x += float(c.xadv);
            }
        }
        self->Node::setContentSize(Size(W, H));
        return;
    }

    // TrueType.
    if (m.pending) {
        // An earlier picture that was never drawn is still owned here and would leak if
        // overwritten.
        SDL_FreeSurface(m.pending);
        m.pending = nullptr;
    }
    m.tex = nullptr;
    m.scale = outputScale();
    m.bakesColor = m.outline || m.shadow;
    // Plain text is rendered white so that the tint in draw() can give it any colour without a new
    // picture. With an outline or shadow one tint would colour all layers alike, so the text
    // colour goes into the picture.
    m.baked = m.bakesColor ? color_ : Color3B::WHITE;
    Size texSize;
    // Rasterised at output pixels: 24 points at a scale of 1.5 ask for a 36 pixel font. The result
    // is divided by the same scale below, so the layout stays in points.
    int px = std::max(1, int(std::lround(fontSize_ * m.scale)));
    TTF_Font* font = text_.empty() ? nullptr : fonts().get(font_, px);
    if (font) {
        SDL_Color fill{m.baked.r, m.baked.g, m.baked.b, 255};
        SDL_Color oc{m.outlineColor.r, m.outlineColor.g, m.outlineColor.b, m.outlineColor.a};
        SDL_Color sc{m.shadowColor.r, m.shadowColor.g, m.shadowColor.b, m.shadowColor.a};
        int wrap = box.width > 0 ? int(std::lround(box.width * m.scale)) : 0;
        m.pending = renderTTF(font, text_, wrap, m.align, fill, m.outline,
                              std::max(1, int(std::lround(float(m.outlinePx) * m.scale))), oc, m.shadow, sc,
                              int(std::lround(m.shadowOffset.x * m.scale)), int(std::lround(-m.shadowOffset.y * m.scale)));
        if (m.pending) texSize = Size(float(m.pending->w) / m.scale, float(m.pending->h) / m.scale);
    }
    // Empty text or a missing font leaves texSize at zero, so the label takes its set dimensions,
    // or no size at all.
    float W = box.width > 0 ? box.width : texSize.width;
    float H = box.height > 0 ? box.height : texSize.height;
    float x = m.align == TextHAlign::Left ? 0 : m.align == TextHAlign::Right ? W - texSize.width : (W - texSize.width) / 2;
    // Text starts at the top of its box.
    m.texRect = Rect(x, H - texSize.height, texSize.width, texSize.height);
    self->Node::setContentSize(Size(W, H));
}

// Draws the prepared glyphs or picture. TrueType text may first be rasterised again, which can
// also change the content size, and its texture is created here on the first draw.
void Label::draw(Renderer& r, const AffineTransform& toWorld, uint8_t opacity, const Color3B& color) {
    if (opacity == 0 || text_.empty()) return;
    Impl& m = *impl_;
    Color4B tint(color.r, color.g, color.b, opacity);
    if (bitmap_) {
        if (!m.bm) return;
        if (m.pageTex.size() != m.bm->pages.size()) m.pageTex.assign(m.bm->pages.size(), nullptr);
        // Pages are loaded when first needed, and again when their texture reports that it is no
        // longer loaded.
        for (size_t i = 0; i < m.pageTex.size(); ++i)
            if ((!m.pageTex[i] || !m.pageTex[i]->isLoaded()) && !m.bm->pages[i].empty())
                m.pageTex[i] = TextureCache::getInstance()->addImage(m.bm->pages[i]);
        for (const auto& g : m.glyphs) {
            Texture2D* t = m.pageTex[size_t(g.page)];
            if (t) r.drawQuadPart(t, g.src, g.dst, toWorld, tint);
        }
        return;
    }
    // Redo the picture when the output scale moved or a baked colour no longer matches.
    if (std::fabs(outputScale() - m.scale) > 1e-3f || (m.bakesColor && !(color == m.baked)) ||
        (m.tex && !m.tex->isLoaded())) {
        Color3B keep = color_;
        color_ = color;  // bake the colour as it is shown (parents' tint included)
        rebuild();
        // Restored so that the inherited tint does not become the label's own colour and get
        // applied again on the next frame.
        color_ = keep;
    }
    if (!m.tex && m.pending) {
        m.tex = textureFromSurface(m.pending, "label:" + text_);
        // The surface is freed only once a texture exists; if the upload fails it stays pending
        // and the next draw tries again.
        if (m.tex) {
            SDL_FreeSurface(m.pending);
            m.pending = nullptr;
        }
    }
    if (!m.tex) return;
    // The colours are already in the picture, so a white tint leaves them alone and only the
    // opacity applies.
    if (m.bakesColor) tint = Color4B(255, 255, 255, opacity);
    r.drawQuadPart(m.tex, Rect(0, 0, float(m.tex->getPixelsWide()), float(m.tex->getPixelsHigh())), m.texRect,
                   toWorld, tint);
}

// ---------------------------------------------------------------- Scale9Sprite

namespace {
// A texture in the cache wins, then a file on disk, and only then a sprite frame of that name. A
// file or cached image therefore hides a frame with the same name.
Ptr<SpriteFrame> frameFromFileOrName(const std::string& fileOrFrame) {
    Texture2D* known = TextureCache::getInstance()->cachedImage(fileOrFrame);
    if (known || FileUtils::getInstance()->isFileExist(fileOrFrame)) {
        Texture2D* t = known ? known : TextureCache::getInstance()->addImage(fileOrFrame);
        if (!t) return nullptr;
        return SpriteFrame::create(t, Rect(0, 0, float(t->getPixelsWide()), float(t->getPixelsHigh())));
    }
    return SpriteFrameCache::getInstance()->getSpriteFrameByName(fileOrFrame);
}
}  // namespace

Scale9Sprite::Scale9Sprite() { anchor_ = Vec2(0.5f, 0.5f); }

Ptr<Scale9Sprite> Scale9Sprite::create(const std::string& fileOrFrame) {
    Ptr<SpriteFrame> f = frameFromFileOrName(fileOrFrame);
    return f ? createWithSpriteFrame(f) : nullptr;
}

Ptr<Scale9Sprite> Scale9Sprite::create(const std::string& fileOrFrame, const Rect& capInsets) {
    auto s = create(fileOrFrame);
    if (s) s->setCapInsets(capInsets);
    return s;
}

Ptr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(SpriteFrame* f) {
    if (!f) return nullptr;
    auto s = make<Scale9Sprite>();
    s->setSpriteFrame(f);
    return s;
}

// Also resets the size to that of the frame, so a custom size has to be set after the frame.
void Scale9Sprite::setSpriteFrame(SpriteFrame* f) {
    frame_ = f;
    if (f) setContentSize(f->getRect().size);
}

// The rectangle is the stretchable middle, not the widths of the borders. One of all zeros
// switches back to the default thirds.
void Scale9Sprite::setCapInsets(const Rect& insets) {
    insets_ = insets;
    insetsSet_ = insets.size.width > 0 || insets.size.height > 0 || insets.origin.x > 0 || insets.origin.y > 0;
}

Size Scale9Sprite::getOriginalSize() const { return frame_ ? frame_->getRect().size : Size(); }

// Cuts the frame into three columns and three rows. Corners keep their size, edges stretch along
// one axis and the middle along both.
void Scale9Sprite::draw(Renderer& r, const AffineTransform& toWorld, uint8_t opacity, const Color3B& color) {
    if (!frame_ || !frame_->getTexture() || opacity == 0 || size_.width <= 0 || size_.height <= 0) return;
    Texture2D* tex = frame_->getTexture();
    const Rect& fr = frame_->getRect();
    Color4B tint(color.r, color.g, color.b, opacity);
    if (frame_->isRotated()) {
        // Turned sheet frames are drawn stretched whole.
        r.drawQuad(tex, fr, size_, toWorld, tint, false, false, true);
        return;
    }
    const float pw = fr.size.width, ph = fr.size.height;
    // The stretchable middle in texels (x, y from the picture's top-left); a third by default.
    Rect mid = insetsSet_ ? insets_ : Rect(pw / 3, ph / 3, pw / 3, ph / 3);
    float left = std::clamp(mid.origin.x, 0.0f, pw);
    float top = std::clamp(mid.origin.y, 0.0f, ph);
    // Limited to what the left border leaves over, so insets larger than the frame cannot make the
    // middle column negative.
    float right = std::clamp(pw - mid.origin.x - mid.size.width, 0.0f, pw - left);
    float bottom = std::clamp(ph - mid.origin.y - mid.size.height, 0.0f, ph - top);
    const float srcCol[3] = {left, pw - left - right, right};
    const float srcRow[3] = {top, ph - top - bottom, bottom};  // top to bottom

    // Corners keep their size; squeezed evenly when the drawn size is smaller than both.
    auto split = [](float total, float a, float b, float out[3]) {
        if (a + b > total && a + b > 0) {
            out[0] = total * a / (a + b);
            out[2] = total - out[0];
            out[1] = 0;
        } else {
            out[0] = a;
            out[2] = b;
            out[1] = total - a - b;
        }
    };
    float dstCol[3], dstRow[3];
    split(size_.width, left, right, dstCol);
    split(size_.height, top, bottom, dstRow);

    float sy = fr.origin.y;
    float dyTop = size_.height;  // content space is y up: rows go downwards from the top
    for (int row = 0; row < 3; ++row) {
        float sx = fr.origin.x, dx = 0;
        for (int col = 0; col < 3; ++col) {
            // Pieces without area in the source or on screen are skipped, but the offsets below
            // still advance past them.
            if (srcCol[col] > 0 && srcRow[row] > 0 && dstCol[col] > 0 && dstRow[row] > 0)
                r.drawQuadPart(tex, Rect(sx, sy, srcCol[col], srcRow[row]),
                               Rect(dx, dyTop - dstRow[row], dstCol[col], dstRow[row]), toWorld, tint);
            sx += srcCol[col];
            dx += dstCol[col];
        }
        sy += srcRow[row];
        dyTop -= dstRow[row];
    }
}

// ---------------------------------------------------------------- ControlButton

namespace {
constexpr float kTitleMarginH = 24;  // each side, when the background follows the title
constexpr float kTitleMarginV = 12;
constexpr float kZoom = 1.1f;
int idx(ControlState s) { return static_cast<int>(s); }
}  // namespace

// Buttons take single touches and swallow them from the start, without any setup by the caller.
ControlButton::ControlButton() {
    ignoreAnchor_ = false;
    anchor_ = Vec2(0.5f, 0.5f);
    size_ = Size();
    touchMode_ = TouchMode::OneByOne;
    touchEnabled_ = true;
    swallows_ = true;
}

Ptr<ControlButton> ControlButton::create(Scale9Sprite* normalBg, Label* title) {
    auto b = make<ControlButton>();
    if (normalBg) b->setBackgroundForState(normalBg, ControlState::Normal);
    if (title) b->setTitleLabel(title);
    b->layout();
    return b;
}

Ptr<ControlButton> ControlButton::create(const std::string& title, const std::string& font, float size,
                                         Scale9Sprite* normalBg) {
    auto label = Label::createWithTTF(title, font, size);
    return create(normalBg, label.get());
}

// A state without its own picture falls back to the Normal one, which may itself be null.
Scale9Sprite* ControlButton::backgroundFor(ControlState s) const {
    if (bgs_[idx(s)]) return bgs_[idx(s)];
    return bgs_[idx(ControlState::Normal)];
}

void ControlButton::setBackgroundForState(Scale9Sprite* bg, ControlState s) {
    // Holds a reference while the picture moves between parents, since leaving the old one could
    // drop the last.
    Ptr<Scale9Sprite> keep(bg);
    Ptr<Scale9Sprite>& slot = bgs_[idx(s)];
    if (slot == keep) return;
    if (slot) {
        // The same picture may serve several states; remove it only when none keeps it.
        Ptr<Scale9Sprite> old = slot;
        // Cleared before the search below, so this slot does not count as a remaining user.
        slot = nullptr;
        bool stillUsed = false;
        for (auto& b : bgs_) stillUsed = stillUsed || b == old;
        if (!stillUsed) removeChild(old, true);
    }
    slot = keep;
    if (bg && bg->getParent() != this) {
        if (bg->getParent()) bg->removeFromParent(false);
        addChild(bg, -1);
    }
    layout();
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* f, ControlState s) {
    if (auto bg = Scale9Sprite::createWithSpriteFrame(f)) setBackgroundForState(bg, s);
}

Scale9Sprite* ControlButton::getBackgroundForState(ControlState s) const { return bgs_[idx(s)]; }

void ControlButton::setTitleForState(const std::string& t, ControlState s) {
    titles_[idx(s)] = t;
    titleSet_[idx(s)] = true;
    layout();
}

std::string ControlButton::getTitleForState(ControlState s) const {
    // A separate flag marks titles as set, so an empty title given for a state stays empty and
    // does not fall back to Normal.
    return titleSet_[idx(s)] ? titles_[idx(s)] : titles_[idx(ControlState::Normal)];
}

void ControlButton::setTitleColorForState(const Color3B& c, ControlState s) {
    titleColors_[idx(s)] = c;
    colorSet_[idx(s)] = true;
    layout();
}

// The button's own texts and colours rule: layout() writes them into the label each time. The
// label's text and colour are taken over only for a Normal state that has none yet, so a
// replacement label shows the title already set.
void ControlButton::setTitleLabel(Label* l) {
    Ptr<Label> keep(l);
    if (title_ == l) return;
    if (title_) removeChild(title_, true);
    title_ = l;
    if (l) {
        if (l->getParent()) l->removeFromParent(false);
        addChild(l, 1);
        if (!titleSet_[idx(ControlState::Normal)]) {
            titles_[idx(ControlState::Normal)] = l->getString();
            titleSet_[idx(ControlState::Normal)] = true;
        }
        if (!colorSet_[idx(ControlState::Normal)]) {
            titleColors_[idx(ControlState::Normal)] = l->getColor();
            colorSet_[idx(ControlState::Normal)] = true;
        }
    }
    layout();
}

void ControlButton::setAdjustBackgroundImage(bool a) {
    adjust_ = a;
    layout();
}

void ControlButton::setPreferredSize(const Size& s) {
    preferred_ = s;
    layout();
}

// The final size is worked out by layout(), so a size set from outside is only a preference.
// layout() calls Node::setContentSize() directly; going through this override would recurse
// without end.
void ControlButton::setContentSize(const Size& s) { setPreferredSize(s); }

void ControlButton::setEnabled(bool e) {
    enabled_ = e;
    if (!e) highlighted_ = false;
    layout();
}

void ControlButton::setHighlighted(bool h) {
    // A disabled button cannot be highlighted; the request is treated as a release.
    if (h && !enabled_) h = false;
    if (h == highlighted_) {
        layout();
        return;
    }
    highlighted_ = h;
    if (h && zoomOnTouchDown_ && !zoomed_) {
        // The scale is stored and put back as it was, where dividing by the zoom factor would
        // gather rounding errors. `zoomed_` keeps a zoomed scale from being stored as the normal
        // one.
        scaleBeforeZoom_[0] = scaleX_;
        scaleBeforeZoom_[1] = scaleY_;
        setScale(scaleX_ * kZoom, scaleY_ * kZoom);
        zoomed_ = true;
    } else if (!h && zoomed_) {
        setScale(scaleBeforeZoom_[0], scaleBeforeZoom_[1]);
        zoomed_ = false;
    }
    layout();
}

ControlState ControlButton::getState() const {
    if (!enabled_) return ControlState::Disabled;
    if (highlighted_) return ControlState::Highlighted;
    return ControlState::Normal;
}

// Brings the children in line with the current state: text and colour first, because the title's
// size may decide the button's, then the size, then the pictures and positions. The setters end
// here, and it may be called any number of times.
void ControlButton::layout() {
    ControlState s = getState();
    Scale9Sprite* bg = backgroundFor(s);
    if (title_) {
        title_->setString(getTitleForState(s));
        title_->setColor(colorSet_[idx(s)] ? titleColors_[idx(s)] : titleColors_[idx(ControlState::Normal)]);
    }
    Size titleSize;
    if (title_ && !title_->getString().empty()) {
        Size ts = title_->getContentSize();
        // Absolute scales, so a mirrored title does not give a negative size.
        titleSize = Size(ts.width * std::fabs(title_->getScaleX()), ts.height * std::fabs(title_->getScaleY()));
    }
    // Both sides must be positive; a preferred size with only one side set is ignored.
    bool hasPreferred = preferred_.width > 0 && preferred_.height > 0;
    Size size;
    if (adjust_) {
        // A title of 100x20 gives 148x44 with the margins on both sides. The preferred size then
        // acts as a minimum.
        size = Size(titleSize.width + 2 * kTitleMarginH, titleSize.height + 2 * kTitleMarginV);
        if (hasPreferred) size = Size(std::max(size.width, preferred_.width), std::max(size.height, preferred_.height));
    } else if (hasPreferred) {
        size = preferred_;
    } else {
        size = bg ? bg->getOriginalSize() : titleSize;
    }
    Node::setContentSize(size);
    Vec2 centre(size.width / 2, size.height / 2);
    for (auto& b : bgs_) {
        if (!b) continue;
        // The pictures of all states are resized, not just the visible one, so a change of state
        // shows the right size at once.
        b->setContentSize(size);
        b->setPosition(centre);
        b->setVisible(b.get() == bg);
    }
    if (title_) title_->setPosition(centre);
}

bool ControlButton::hitTest(Vec2 world) const { return getWorldBoundingBox().containsPoint(world); }

// Returning false declines the touch. An accepted one highlights the button before the press
// handler runs, so the handler sees the new state.
bool ControlButton::onTouchBegan(Touch* t) {
    if (!enabled_ || !isVisibleOnScreen() || !hitTest(t->getLocation())) return false;
    CallbackHold hold(this);
    inside_ = true;
    setHighlighted(true);
    if (onDown_) onDown_(this);
    return true;
}

void ControlButton::onTouchMoved(Touch* t) {
    if (!enabled_) return;
    inside_ = hitTest(t->getLocation());
    // Sliding off the button drops the highlight and sliding back restores it; the handlers do not
    // run here.
    setHighlighted(inside_);
}

void ControlButton::onTouchEnded(Touch* t) {
    CallbackHold hold(this);
    // Done before the hit test, so on a button that zooms the release is judged against the normal
    // size, not the enlarged one.
    setHighlighted(false);
    bool fire = enabled_ && hitTest(t->getLocation());
    inside_ = false;
    if (fire && onUp_) {
        auto fn = onUp_;  // the handler may replace itself
        fn(this);
    }
}

void ControlButton::onTouchCancelled(Touch*) {
    setHighlighted(false);
    inside_ = false;
}

void ControlButton::activate() {
    if (!enabled_ || !onUp_) return;
    CallbackHold hold(this);
    // Runs a copy, because assigning a new handler from inside would destroy the function while it
    // is still running.
    auto fn = onUp_;
    fn(this);
}

// ---------------------------------------------------------------- MenuItemImage

MenuItemImage::MenuItemImage() { anchor_ = Vec2(0.5f, 0.5f); }

Ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                         std::function<void(Node*)> cb) {
    return create(normal, selected, "", std::move(cb));
}

Ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                         const std::string& disabled, std::function<void(Node*)> cb) {
    auto item = make<MenuItemImage>();
    // An empty name means no picture for that state; updateImages() then falls back to the normal
    // one.
    if (!normal.empty()) item->setNormalImage(Sprite::create(normal));
    if (!selected.empty()) item->setSelectedImage(Sprite::create(selected));
    if (!disabled.empty()) item->setDisabledImage(Sprite::create(disabled));
    item->cb_ = std::move(cb);
    return item;
}

namespace {
// Swaps one of the item's pictures, placed at its lower-left corner.
void replaceImage(Node* item, Node*& slot, Node* n) {
    if (slot == n) return;
    if (slot) item->removeChild(slot, true);
    slot = n;
    if (n) {
        n->setAnchorPoint(Vec2(0, 0));
        n->setPosition(0, 0);
        item->addChild(n);
    }
}
}  // namespace

void MenuItemImage::setNormalImage(Node* n) {
    replaceImage(this, normal_, n);
    // Only the normal picture sets the item's size, and with it the area that takes touches.
    if (n) setContentSize(n->getContentSize());
    updateImages();
}

void MenuItemImage::setSelectedImage(Node* n) {
    replaceImage(this, selected_, n);
    updateImages();
}

void MenuItemImage::setDisabledImage(Node* n) {
    replaceImage(this, disabled_, n);
    updateImages();
}

void MenuItemImage::setEnabled(bool e) {
    enabled_ = e;
    // Cleared so that the item does not come back looking pressed when it is enabled again.
    if (!e) isSelected_ = false;
    updateImages();
}

void MenuItemImage::selected() {
    if (!enabled_) return;
    isSelected_ = true;
    updateImages();
}

void MenuItemImage::unselected() {
    isSelected_ = false;
    updateImages();
}

void MenuItemImage::activate() {
    if (!enabled_ || !cb_) return;
    CallbackHold hold(this);
    auto fn = cb_;
    fn(this);
}

// Shows one picture and hides the others. Disabled comes before selected, and a state without its
// own picture shows the normal one.
void MenuItemImage::updateImages() {
    Node* show = normal_;
    if (!enabled_ && disabled_) show = disabled_;
    else if (enabled_ && isSelected_ && selected_) show = selected_;
    for (Node* n : {normal_, selected_, disabled_})
        if (n) n->setVisible(n == show);
}

// ---------------------------------------------------------------- Menu

Menu::Menu() {
    touchMode_ = TouchMode::OneByOne;
    touchPriority_ = -128;
    swallows_ = true;
    touchEnabled_ = true;
}

Ptr<Menu> Menu::create() { return make<Menu>(); }

Ptr<Menu> Menu::create(const std::vector<MenuItemImage*>& items) {
    auto m = make<Menu>();
    for (auto* i : items)
        if (i) m->addChild(i);
    return m;
}

// Lines the items up in a row centred on the menu's origin. Widths 40 and 60 with a padding of 10
// total 110: the row starts at -55 and the items are placed at -35 and 25. Children that are not
// menu items are left alone. The positions assume items anchored at their centre, which is their
// default.
void Menu::alignItemsHorizontallyWithPadding(float pad) {
    std::vector<Node*> items;
    for (auto& c : children_)
        if (dynamic_cast<MenuItemImage*>(c.get())) items.push_back(c.get());
    float total = 0;
    for (Node* n : items) total += n->getContentSize().width * n->getScaleX();
    total += pad * float(items.empty() ? 0 : items.size() - 1);
    float x = -total / 2;
    for (Node* n : items) {
        float w = n->getContentSize().width * n->getScaleX();
        n->setPosition(x + w / 2, 0);
        x += w + pad;
    }
}

// The same as a column, starting at the top because y points up: two items 20 high with a padding
// of 10 are placed at 15 and -15.
void Menu::alignItemsVerticallyWithPadding(float pad) {
    std::vector<Node*> items;
    for (auto& c : children_)
        if (dynamic_cast<MenuItemImage*>(c.get())) items.push_back(c.get());
    float total = 0;
    for (Node* n : items) total += n->getContentSize().height * n->getScaleY();
    total += pad * float(items.empty() ? 0 : items.size() - 1);
    float y = total / 2;
    for (Node* n : items) {
        float h = n->getContentSize().height * n->getScaleY();
        n->setPosition(0, y - h / 2);
        y -= h + pad;
    }
}

MenuItemImage* Menu::itemAt(Vec2 world) const {
    // Topmost first: the last drawn child wins.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(it->get());
        // Hidden and disabled items are passed over, so an item beneath one of them can still be
        // hit.
        if (item && item->isVisible() && item->isEnabled() && item->getWorldBoundingBox().containsPoint(world))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* t) {
    // A second touch is refused while an item is held. Touches that hit no item are declined as
    // well, so the menu does not swallow them.
    if (!enabled_ || !isVisibleOnScreen() || selected_) return false;
    MenuItemImage* item = itemAt(t->getLocation());
    if (!item) return false;
    selected_ = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* t) {
    MenuItemImage* item = itemAt(t->getLocation());
    // Sliding to another item moves the selection there, and leaving all items clears it; nothing
    // happens while the finger stays on the same one.
    if (item == selected_.get()) return;
    if (selected_) selected_->unselected();
    selected_ = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch* t) {
    Ptr<MenuItemImage> item = selected_;
    // Cleared before the callback runs, so the menu is ready for a new touch even if the callback
    // changes the menu. The local pointer keeps the item alive meanwhile.
    selected_ = nullptr;
    if (!item) return;
    item->unselected();
    // Still ours and still under the finger: removed or moved-away items do not fire.
    if (item->getParent() == this && itemAt(t->getLocation()) == item.get()) {
        CallbackHold hold(this);
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch*) {
    if (selected_) selected_->unselected();
    selected_ = nullptr;
}

// ---------------------------------------------------------------- ProgressTimer

ProgressTimer::ProgressTimer() { anchor_ = Vec2(0.5f, 0.5f); }

// The sprite is not added as a child. It only supplies the frame, colour and opacity, and its size
// is copied once, so later changes to its size do not carry over.
Ptr<ProgressTimer> ProgressTimer::create(Sprite* sp) {
    auto p = make<ProgressTimer>();
    p->sprite_ = sp;
    if (sp) p->setContentSize(sp->getContentSize());
    return p;
}

void ProgressTimer::setPercentage(float p) { percent_ = std::clamp(p, 0.0f, 100.0f); }

void ProgressTimer::draw(Renderer& r, const AffineTransform& toWorld, uint8_t opacity, const Color3B& color) {
    if (!sprite_ || percent_ <= 0) return;
    SpriteFrame* f = sprite_->getSpriteFrame();
    Texture2D* tex = f ? f->getTexture() : nullptr;
    if (!tex || !tex->isLoaded()) return;
    const Color3B& sc = sprite_->getColor();
    // Multiplies two 0 to 255 values with rounding; 255 leaves the other one unchanged.
    auto mul = [](uint8_t a, uint8_t b) { return uint8_t((unsigned(a) * unsigned(b) + 127) / 255); };
    Color4B tint(mul(color.r, sc.r), mul(color.g, sc.g), mul(color.b, sc.b), mul(opacity, sprite_->getOpacity()));
    if (tint.a == 0) return;
    const Rect& fr = f->getRect();
    const float W = size_.width, H = size_.height;
    const float alpha = percent_ / 100.0f;

    if (type_ == Type::Bar) {
        // Along each growing axis the shown part is `alpha` long, anchored at the midpoint.
        auto span = [alpha](float rate, float mid, float& lo, float& hi) {
            // A rate of 1 makes the length follow the percentage and a rate of 0 keeps the axis
            // full. At 25 percent and rate 1, a midpoint of 0 shows 0 to 0.25 and one of 0.5 shows
            // 0.375 to 0.625.
            float len = 1 - rate * (1 - alpha);
            lo = mid * (1 - len);
            hi = lo + len;
        };
        float x0, x1, y0, y1;
        span(std::clamp(rate_.x, 0.0f, 1.0f), std::clamp(midpoint_.x, 0.0f, 1.0f), x0, x1);
        span(std::clamp(rate_.y, 0.0f, 1.0f), std::clamp(midpoint_.y, 0.0f, 1.0f), y0, y1);
        if (x1 <= x0 || y1 <= y0) return;
        // Texture rows run downwards while the shown part is measured upwards, so its top edge y1
        // gives the first row.
        Rect src(fr.origin.x + x0 * fr.size.width, fr.origin.y + (1 - y1) * fr.size.height, (x1 - x0) * fr.size.width,
                 (y1 - y0) * fr.size.height);
        Rect dst(x0 * W, y0 * H, (x1 - x0) * W, (y1 - y0) * H);
        if (f->isRotated())
            r.drawQuad(tex, fr, size_, toWorld, tint, false, false, true);  // turned frames: whole
        else
            r.drawQuadPart(tex, src, dst, toWorld, tint);
        return;
    }

    // Radial: a fan from the centre, clockwise from twelve o'clock (mirrored when reversed).
    std::vector<Vec2> rim{{0.5f, 1}};
    // Corners of the unit square in clockwise order, each with its angle from twelve o'clock.
    const float corners[4][3] = {{45, 1, 1}, {135, 1, 0}, {225, 0, 0}, {315, 0, 1}};
    const float sweep = alpha * 360;
    for (auto& c : corners)
        if (c[0] < sweep) rim.emplace_back(c[1], c[2]);
    double rad = double(sweep) * M_PI / 180.0;
    float dx = float(std::sin(rad)), dy = float(std::cos(rad));
    // Stretches the direction until its longer side reaches the edge of the square. At 25 percent
    // the sweep is 90 degrees, the end point is (1, 0.5), and with the corner at 45 the fan has
    // two triangles. Sine and cosine are never both zero, so the division holds.
    float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
    rim.emplace_back(0.5f + dx * k, 0.5f + dy * k);
    std::vector<Vec2> pos, uv;
    const float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
    auto vertex = [&](Vec2 n) {
        // Position and texture coordinate are mirrored together, so only the direction of the
        // sweep turns and the picture itself is not flipped.
        if (reverse_) n.x = 1 - n.x;
        pos.emplace_back(n.x * W, n.y * H);
        uv.emplace_back((fr.origin.x + n.x * fr.size.width) / tw, (fr.origin.y + (1 - n.y) * fr.size.height) / th);
    };
    for (size_t i = 0; i + 1 < rim.size(); ++i) {
        vertex(Vec2(0.5f, 0.5f));
        vertex(rim[i]);
        vertex(rim[i + 1]);
    }
    r.drawTriangles(tex, pos, uv, toWorld, tint);
}

// ---------------------------------------------------------------- ClippingLayer

Ptr<ClippingLayer> ClippingLayer::create(const Size& s) {
    auto c = make<ClippingLayer>();
    c->setContentSize(s);
    return c;
}

void ClippingLayer::visit(Renderer& r, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                          const Color3B& parentColor) {
    if (!visible_) return;
    AffineTransform world = parentToWorld.concat(getNodeToParentTransform());
    // The clip is an upright box in world space, so a rotated layer clips to the box around it.
    // The parent's transform, not `world`, goes on to Layer::visit(), and the clip is popped after
    // the children are drawn so that it does not affect siblings.
    r.pushClip(world.applyRect(Rect(0, 0, size_.width, size_.height)));
    Layer::visit(r, parentToWorld, parentOpacity, parentColor);
    r.popClip();
}

}  // namespace eng
