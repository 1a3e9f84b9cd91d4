#include "eng/Texture.h"

#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "SdlDevice.h"

namespace eng {

namespace {
// Every texture alive, so that a dying renderer can disown them all.
std::set<Texture2D*>& liveTextures() {
    static std::set<Texture2D*> live;
    return live;
}

SDL_Renderer* currentRenderer() {
    if (!Director::hasInstance()) return nullptr;
    return sdlRenderer(Director::getInstance()->getBackend());
}

// The surface's pixels on the running device, or null with the reason in `why`.
NativeTexture* nativeFromSurface(SDL_Surface* s, std::string& why) {
    SDL_Renderer* r = currentRenderer();
    if (!r) {
        why = "no device to put it on yet";
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    if (!t) {
        why = SDL_GetError();
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    auto* native = new NativeTexture;
    native->sdl = t;
    return native;
}

uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

uint32_t crc32(const unsigned char* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Larger than this the decode is left to decide at once (it may not have the memory).
constexpr uint32_t kMaxPendingSide = 8192;

// The size a PNG file's header gives, read without decoding anything. False when the file
// does not begin as a sound PNG (signature, then an intact IHDR of a valid kind): such a file
// is decoded at once and reported as before.
bool pngHeaderSize(const std::string& file, int& w, int& h) {
    unsigned char b[33];
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    const bool whole = std::fread(b, 1, sizeof b, f) == sizeof b;
    std::fclose(f);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!whole || std::memcmp(b, kSignature, 8) != 0 || be32(b + 8) != 13 || std::memcmp(b + 12, "IHDR", 4) != 0 ||
        crc32(b + 12, 17) != be32(b + 29))
        return false;
    const uint32_t width = be32(b + 16), height = be32(b + 20);
    const unsigned depth = b[24], kind = b[25];
    const bool validKind = (kind == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                           (kind == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                           ((kind == 2 || kind == 4 || kind == 6) && (depth == 8 || depth == 16));
    if (width == 0 || height == 0 || width > kMaxPendingSide || height > kMaxPendingSide || !validKind || b[26] != 0 ||
        b[27] != 0 || b[28] > 1)
        return false;
    w = int(width);
    h = int(height);
    return true;
}
// SDL_image's PNG reader ignores the end of its input: a chunk that claims more bytes than
// the file holds makes libpng read the same stale bytes for ever. Such a file, or one that
// ends before its pixels, is refused before it gets there.
bool pngChunksFit(const std::string& bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    bool pixels = false;
    for (size_t at = 8; at < n;) {
        if (n - at < 12) return false;
        const uint32_t length = be32(b + at);
        if (length > n - at - 12) return false;
        if (std::memcmp(b + at + 4, "IDAT", 4) == 0) pixels = true;
        if (std::memcmp(b + at + 4, "IEND", 4) == 0) break;
        at += 12 + size_t(length);
    }
    return pixels;
}

// The whole file, or false when it cannot be read.
bool readFile(const std::string& file, std::string& bytes) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    char chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return !failed;
}

// The file's length and crc32, read a piece at a time (no copy of a big file is made).
bool checksumOfFile(const std::string& file, uint64_t& length, uint32_t& crc) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    length = 0;
    crc = 0;
    static char piece[65536];  // game thread only
    for (size_t got; (got = std::fread(piece, 1, sizeof piece, f)) > 0;) {
        crc = VisibleCells::crc32(piece, got, crc);
        length += got;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return !failed;
}

// The file decoded, or null with SDL's reason (or ours) in IMG_GetError.
SDL_Surface* decodeFile(const std::string& file) {
    std::string bytes;
    if (!readFile(file, bytes)) {
        SDL_SetError("cannot open the file");
        return nullptr;
    }
    static const char kSignature[8] = {char(0x89), 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0 && !pngChunksFit(bytes)) {
        SDL_SetError("a PNG chunk runs past the end of the file");
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    return rw ? IMG_Load_RW(rw, 1) : nullptr;
}
}  // namespace

// A picture whose file has been looked at but not decoded.
struct Texture2D::Pending {
    std::string file;  // full path
    std::string name;  // as it was asked for, for the report
};

Texture2D::Texture2D(NativeTexture* native, int w, int h, std::string key)
    : native_(native), w_(w), h_(h), key_(std::move(key)) {
    liveTextures().insert(this);
}

Texture2D::~Texture2D() {
    liveTextures().erase(this);
    if (native_ && native_->sdl) SDL_DestroyTexture(native_->sdl);
    delete native_;
}

bool Texture2D::isLoaded() const { return pending_ || (native_ && native_->sdl); }

void Texture2D::decodePending() const {
    const std::unique_ptr<Pending> p = std::move(pending_);
    LoadError report;  // logs as the cache's own load would have
    SDL_Surface* s = decodeFile(p->file);
    if (!s) {
        report.fail(p->name, std::string("not a picture we can read (") + IMG_GetError() + ")");
        return;
    }
    std::string why;
    if (s->w != w_ || s->h != h_)
        why = "its pixels are not the size its header gives";
    else
        native_ = nativeFromSurface(s, why);
    SDL_FreeSurface(s);
    if (!native_) report.fail(p->name, why);
}

void Texture2D::invalidateAll() {
    for (Texture2D* t : liveTextures()) {
        if (t->native_) t->native_->sdl = nullptr;
        t->pending_.reset();  // not to be put on whatever device comes next
    }
}

Ptr<Texture2D> textureFromSurface(SDL_Surface* s, const std::string& key, std::string* why) {
    if (!s) return nullptr;
    std::string reason;
    NativeTexture* native = nativeFromSurface(s, reason);
    if (!native) {
        if (why)
            *why = reason;
        else
            logWarning("texture %s: %s", key.c_str(), reason.c_str());
        return nullptr;
    }
    return make<Texture2D>(native, s->w, s->h, key);
}

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

Texture2D* TextureCache::cachedImage(const std::string& path) const {
    auto name = names_.find(path);
    if (name == names_.end() || name->second.searchVersion != FileUtils::getInstance()->searchPathsVersion())
        return nullptr;
    auto it = textures_.find(name->second.full);
    return it != textures_.end() && it->second->isLoaded() ? it->second.get() : nullptr;
}

// The note of a big picture's visible cells beside its file, when it is sound and of this very
// file; otherwise null, told once for the picture: it is then decoded to be drawn, as any other.
std::unique_ptr<const VisibleCells> TextureCache::noteFor(const std::string& full, const std::string& path, int w,
                                                          int h) {
    if (w < VisibleCells::kBigSide && h < VisibleCells::kBigSide) return nullptr;
    std::string note, why;
    auto cells = std::make_unique<VisibleCells>();
    if (!readFile(full + ".cells", note)) {
        why = "there is none";
    } else if (cells->parse(note, why)) {
        uint64_t length = 0;
        uint32_t crc = 0;
        if (!checksumOfFile(full, length, crc))
            why = "the picture cannot be read";
        else if (!cells->describes(w, h, length, crc))
            why = "it is of another file";
        else
            return cells;
    }
    if (warnedNotes_.insert(full).second)
        logWarning("%s: no note of its visible cells to use (%s); decoded to be drawn", path.c_str(), why.c_str());
    return nullptr;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    error_.clear();
    if (Texture2D* known = cachedImage(path)) return known;
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        error_.fail(path, "picture not found");
        return nullptr;
    }
    const ResolvedName resolved{FileUtils::getInstance()->searchPathsVersion(), full};
    auto it = textures_.find(full);
    if (it != textures_.end() && it->second->isLoaded()) {
        names_[path] = resolved;
        return it->second.get();
    }
    int w = 0, h = 0;
    if (pngHeaderSize(full, w, h)) {
        if (!currentRenderer()) {
            error_.fail(path, "no device to put it on yet");
            return nullptr;
        }
        Ptr<Texture2D> t = make<Texture2D>(nullptr, w, h, full);
        t->pending_ = std::make_unique<Texture2D::Pending>(Texture2D::Pending{full, path});
        t->cells_ = noteFor(full, path, w, h);
        textures_[full] = t;
        names_[path] = resolved;
        return t.get();
    }
    SDL_Surface* s = decodeFile(full);
    if (!s) {
        error_.fail(path, std::string("not a picture we can read (") + IMG_GetError() + ")");
        return nullptr;
    }
    std::string why;
    Ptr<Texture2D> t = textureFromSurface(s, full, &why);
    SDL_FreeSurface(s);
    if (!t) {
        error_.fail(path, why);
        return nullptr;
    }
    textures_[full] = t;
    names_[path] = resolved;
    return t.get();
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(path);
    if (it == textures_.end()) {
        std::string full = FileUtils::getInstance()->fullPathForFilename(path);
        if (full.empty()) return nullptr;
        it = textures_.find(full);
        if (it == textures_.end()) return nullptr;
    }
    return it->second.get();
}

void TextureCache::removeAll() {
    textures_.clear();
    names_.clear();
}

}  // namespace eng
