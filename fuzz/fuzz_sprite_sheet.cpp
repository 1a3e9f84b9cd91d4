// Sprite sheets (.plist) through eng::SpriteFrameCache. The sheet is read from the scratch
// folder, where "sheet.png" is its picture; every frame it names is then used the ways the
// game uses frames (a sprite, flipped, a 9-slice picture, an animation) and drawn.
#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "eng/Sprite.h"
#include "eng/Widgets.h"

namespace {

void setUp() {
    fuzz::startInScratch();
    fuzz::writePicture(fuzz::scratchDir() + "sheet.png", 256, 256);
}

// The frame names the text could hold: every <key> followed by a <dict>. Which of them
// became frames is for the cache to say.
std::vector<std::string> keyTexts(const std::string& text) {
    std::vector<std::string> names;
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return names;
    for (pugi::xpath_node k : doc.select_nodes("//key[following-sibling::*[1][self::dict]]")) names.push_back(k.node().child_value());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (setUp(), true);
    (void)ready;
    auto* cache = eng::SpriteFrameCache::getInstance();
    cache->removeAll();
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::writeFile(fuzz::scratchDir() + "sheet.plist", text);
    if (!cache->addSpriteFramesWithFile("sheet.plist")) return 0;

    auto layer = eng::Layer::create();
    std::vector<std::string> found;
    for (const std::string& name : keyTexts(text)) {
        eng::SpriteFrame* f = cache->getSpriteFrameByName(name);
        if (!f) continue;
        found.push_back(name);
        auto s = eng::Sprite::createWithSpriteFrame(f);
        s->setPosition(640, 360);
        layer->addChild(s.get());
        auto flipped = eng::Sprite::createWithSpriteFrame(f);
        flipped->setFlippedX(true);
        flipped->setFlippedY(true);
        flipped->setScale(0.5f);
        layer->addChild(flipped.get());
        auto nine = eng::Scale9Sprite::createWithSpriteFrame(f);
        nine->setPreferredSize(eng::Size(300, 90));
        layer->addChild(nine.get());
    }
    if (!found.empty()) {
        auto anim = eng::Animation::createWithFrameNames(found, 0.1f);
        (void)anim->getDuration();
    }
    fuzz::drawOnce(layer.get());
    return 0;
}
