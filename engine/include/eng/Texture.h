#pragma once
// Textures and the texture cache (decoded once per path).
#include <map>
#include <string>

#include "eng/LoadError.h"
#include "eng/Ref.h"
#include "eng/Types.h"

namespace eng {

// A texture's picture on the backend's device. Opaque outside the engine.
class NativeTexture;

class Texture2D : public Ref {
public:
    // Takes `native` over; null makes a texture that draws nothing.
    Texture2D(NativeTexture* native, int w, int h, std::string key);
    ~Texture2D() override;
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;
    NativeTexture* native() const { return native_; }
    // False once the device it was made on has gone (it then draws nothing).
    bool isLoaded() const;
    int getPixelsWide() const { return w_; }
    int getPixelsHigh() const { return h_; }
    Size getContentSize() const { return Size((float)w_, (float)h_); }
    const std::string& getKey() const { return key_; }
    // The device that holds every picture is going away: drop them so that nothing frees or
    // draws them afterwards (a texture then draws nothing).
    static void invalidateAll();

private:
    NativeTexture* native_;
    int w_, h_;
    std::string key_;
};

class TextureCache {
public:
    static TextureCache* getInstance();
    // path is resolved through FileUtils; null when it can't be loaded, the reason in
    // lastError() (eng/LoadError.h).
    Texture2D* addImage(const std::string& path);
    const std::string& lastError() const { return error_.text(); }
    Texture2D* getTextureForKey(const std::string& path) const;
    // The picture loaded earlier under this very name while the search paths were as they are
    // now, or null. Touches no file: pictures shared by many nodes are looked up once.
    Texture2D* cachedImage(const std::string& path) const;
    void removeAll();

private:
    struct ResolvedName {
        unsigned searchVersion;
        std::string full;
    };
    std::map<std::string, Ptr<Texture2D>> textures_;
    std::map<std::string, ResolvedName> names_;
    LoadError error_;
};

}  // namespace eng
