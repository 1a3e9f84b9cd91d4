#pragma once
// Textures and the texture cache (decoded once per path).
#include <map>
#include <string>

#include "eng/Ref.h"
#include "eng/Types.h"

struct SDL_Texture;
struct SDL_Surface;

namespace eng {

class Texture2D : public Ref {
public:
    Texture2D(SDL_Texture* t, int w, int h, std::string key);
    ~Texture2D() override;
    SDL_Texture* sdl() const { return tex_; }
    int getPixelsWide() const { return w_; }
    int getPixelsHigh() const { return h_; }
    Size getContentSize() const { return Size((float)w_, (float)h_); }
    const std::string& getKey() const { return key_; }
    // Creates a texture from a surface on the current renderer (the surface is not freed).
    static Ptr<Texture2D> fromSurface(SDL_Surface* s, const std::string& key);
    // The renderer that owns every SDL texture is going away: drop the handles so that
    // nothing frees or draws them afterwards (a texture then draws nothing).
    static void invalidateAll();

private:
    SDL_Texture* tex_;
    int w_, h_;
    std::string key_;
};

class TextureCache {
public:
    static TextureCache* getInstance();
    // path is resolved through FileUtils; null (and a log line) when it can't be loaded.
    Texture2D* addImage(const std::string& path);
    Texture2D* getTextureForKey(const std::string& path) const;
    void removeAll();

private:
    std::map<std::string, Ptr<Texture2D>> textures_;
};

}  // namespace eng
