#include "eng/Texture.h"

#include <SDL_image.h>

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
}  // namespace

Texture2D::Texture2D(NativeTexture* native, int w, int h, std::string key)
    : native_(native), w_(w), h_(h), key_(std::move(key)) {
    liveTextures().insert(this);
}

Texture2D::~Texture2D() {
    liveTextures().erase(this);
    if (native_ && native_->sdl) SDL_DestroyTexture(native_->sdl);
    delete native_;
}

bool Texture2D::isLoaded() const { return native_ && native_->sdl; }

void Texture2D::invalidateAll() {
    for (Texture2D* t : liveTextures())
        if (t->native_) t->native_->sdl = nullptr;
}

Ptr<Texture2D> textureFromSurface(SDL_Surface* s, const std::string& key, std::string* why) {
    if (!s) return nullptr;
    auto refuse = [&](const std::string& reason) -> Ptr<Texture2D> {
        if (why)
            *why = reason;
        else
            logWarning("texture %s: %s", key.c_str(), reason.c_str());
        return nullptr;
    };
    SDL_Renderer* r = currentRenderer();
    if (!r) return refuse("no device to put it on yet");
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    if (!t) return refuse(SDL_GetError());
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    auto* native = new NativeTexture;
    native->sdl = t;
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
    SDL_Surface* s = IMG_Load(full.c_str());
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
