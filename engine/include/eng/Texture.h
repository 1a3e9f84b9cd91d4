#pragma once
// Textures and the texture cache (decoded once per path). A PNG file's picture is decoded
// when it is first drawn: until then the texture has its size, read from the file's header,
// and nothing else.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "eng/LoadError.h"
#include "eng/Ref.h"
#include "eng/Types.h"
#include "eng/VisibleCells.h"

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
    // The picture on the device. A picture not decoded yet is decoded and put on the device
    // now (game thread only); null when that fails (reported once) or the device has gone.
    NativeTexture* native() const {
        if (pending_) decodePending();
        return native_;
    }
    // False once the device it was made on has gone, or its file failed to decode (it then
    // draws nothing). True for a picture still waiting for its first draw.
    bool isLoaded() const;
    // True while the pixels are still in the file: the size is known, nothing is decoded.
    bool isPending() const { return pending_ != nullptr; }
    int getPixelsWide() const { return w_; }
    int getPixelsHigh() const { return h_; }
    Size getContentSize() const { return Size((float)w_, (float)h_); }
    const std::string& getKey() const { return key_; }
    // Which cells of a big picture show, from the note beside its file (eng/VisibleCells.h);
    // null without a note that matches the file. Known before the picture is decoded.
    const VisibleCells* visibleCells() const { return cells_.get(); }
    // The device that holds every picture is going away: drop them so that nothing frees or
    // draws them afterwards (a texture then draws nothing).
    static void invalidateAll();

private:
    friend class TextureCache;
    struct Pending;  // where the pixels of a picture not decoded yet are
    void decodePending() const;

    mutable NativeTexture* native_;
    mutable std::unique_ptr<Pending> pending_;
    std::unique_ptr<const VisibleCells> cells_;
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
    std::unique_ptr<const VisibleCells> noteFor(const std::string& full, const std::string& path, int w, int h);
    struct ResolvedName {
        unsigned searchVersion;
        std::string full;
    };
    std::map<std::string, Ptr<Texture2D>> textures_;
    std::map<std::string, ResolvedName> names_;
    std::set<std::string> warnedNotes_;  // pictures whose note was found wanting, told once
    LoadError error_;
};

}  // namespace eng
