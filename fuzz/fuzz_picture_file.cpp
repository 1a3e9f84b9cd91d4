// PNG files through eng::TextureCache: the size is read from a PNG's header and the
// pixels are decoded when first drawn, so the input is loaded, drawn on the output (which
// decodes it) and drawn once more. A picture that decodes must be the size its header gave.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (fuzz::startInScratch(), true);
    (void)ready;
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    cache->removeAll();
    // PNG files only: the other formats SDL_image guesses from a file's first bytes (XCF, ...)
    // are its own code, and some ask malloc for whatever size the bytes say.
    static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.compare(0, 8, kSignature) != 0) bytes.insert(0, kSignature);
    fuzz::writeFile(fuzz::scratchDir() + "picture.png", bytes);
    eng::Texture2D* tex = cache->addImage("picture.png");
    if (!tex) return 0;
    const int w = tex->getPixelsWide(), h = tex->getPixelsHigh();
    if (w <= 0 || h <= 0) std::abort();
    auto sprite = eng::Sprite::createWithTexture(tex);
    sprite->setPosition(640, 360);
    auto layer = eng::Layer::create();
    layer->addChild(sprite.get());
    fuzz::drawOnce(layer.get());
    if (tex->isPending() || tex->getPixelsWide() != w || tex->getPixelsHigh() != h) std::abort();
    fuzz::drawOnce(layer.get());
    return 0;
}
