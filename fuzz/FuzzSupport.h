#pragma once
// What the fuzz targets share: a quiet engine log, a small headless director, a scratch
// folder of the process's own (removed when it exits normally) and plain pictures for the
// loaders to find there. Header-only, so each target stays one .cpp file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Layer.h"
#include "eng/Log.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "../tests/support/AssetFixtures.h"

namespace fuzz {

// Ends with '/'. Never destroyed: it is still needed by the exit handler that removes it.
inline const std::string& scratchDir() {
    static const std::string* dir = [] {
        char pattern[] = "/tmp/smokestack-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        auto* d = new std::string(std::string(pattern) + "/");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchDir(), ec);
        });
        return d;
    }();
    return *dir;
}

inline void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}
inline void writeFile(const std::string& path, const std::string& text) {
    writeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A picture of solid squares, so that every part of it has something to show.
inline void writePicture(const std::string& path, int w, int h) {
    fixtures::writePng(path, w, h, [](int x, int y) {
        return ((x / 16 + y / 16) % 2) ? fixtures::argb(0x30, 0x70, 0xc0) : fixtures::argb(0xe0, 0xa0, 0x30, 0x80);
    });
}

// The engine logs every oddity it reads past; printing them all would be most of the run.
// SMOKESTACK_FUZZ_LOG=1 keeps the log, to see what an input does.
inline void quietLog() {
    if (const char* keep = std::getenv("SMOKESTACK_FUZZ_LOG"); keep && *keep == '1') return;
    eng::setLogSink([](const std::string&) {});
}

// A small off-screen output: the loaders' results are drawn, and drawing costs little.
// At exit the caches and the director go first, while the engine's own statics still live.
inline void startDirector(int w = 320, int h = 180) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    eng::Director* d = eng::Director::getInstance();
    if (d->getBackend()) return;
    d->setBackend(eng::createHeadlessBackend(w, h));
    d->setDesignResolutionSize(1280, 720);
    // The engine's statics are made now, so that they are destroyed only after the handler.
    eng::TextureCache::getInstance();
    eng::SpriteFrameCache::getInstance();
    { eng::Texture2D first(nullptr, 0, 0, ""); }  // the registry of live textures
    std::atexit([] {
        eng::SpriteFrameCache::getInstance()->removeAll();
        eng::Director::destroyInstance();
        eng::TextureCache::getInstance()->removeAll();
    });
}

// A loader target's start: the quiet log, the director, and the scratch folder as the only
// place files are looked for.
inline void startInScratch() {
    quietLog();
    startDirector();
    eng::FileUtils::getInstance()->setSearchPaths({scratchDir()});
}

// Puts `node` on a fresh running scene, draws one frame and takes the scene down again.
inline void drawOnce(eng::Node* node) {
    eng::Director* d = eng::Director::getInstance();
    auto scene = eng::Scene::create();
    scene->addChild(node);
    d->runWithScene(scene.get());
    d->stepFrame(true);
    d->runWithScene(nullptr);
    scene->removeAllChildren();
}

// The build's generated assets, when there are any: the environment wins over the build's.
inline std::string assetDir() {
    if (const char* env = std::getenv("SMOKESTACK_ASSET_DIR"); env && *env) return env;
#ifdef SMOKESTACK_FUZZ_ASSET_DIR
    return SMOKESTACK_FUZZ_ASSET_DIR;
#else
    return "";
#endif
}

}  // namespace fuzz
