// Scene files (docs/scene-files.md) through eng::SceneReader: the text is read with an owner
// that takes every member and selector and with custom classes registered, and whatever
// tree comes out is drawn once.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "eng/FileUtils.h"
#include "eng/SceneReader.h"
#include "eng/Sprite.h"
#include "eng/Widgets.h"

namespace {

// Takes every member and wires every selector, as the game's popups do.
class Owner : public eng::Layer, public eng::MemberAssigner, public eng::SelectorResolver {
public:
    bool onAssignMember(eng::Node*, const std::string&, eng::Node* node) override {
        members.push_back(node);
        return true;
    }
    std::function<void(eng::ControlButton*)> onResolveControlSelector(const std::string&) override {
        return [](eng::ControlButton*) {};
    }
    std::function<void(eng::Node*)> onResolveMenuSelector(const std::string&) override {
        return [](eng::Node*) {};
    }
    std::vector<eng::Node*> members;
};

// A custom class that hears the end of the load and takes a child out, as a listener may.
class Listening : public Owner, public eng::NodeLoaderListener {
public:
    void onNodeLoaded(eng::Node*) override {
        if (!getChildren().empty()) getChildren().front()->removeFromParent();
    }
};

void setUp() {
    fuzz::quietLog();
    fuzz::startDirector();
    const std::string dir = fuzz::scratchDir();
    fuzz::writePicture(dir + "button.png", 96, 48);
    fuzz::writePicture(dir + "sheet.png", 256, 256);
    fixtures::writePlist(dir + "sheet.plist", "sheet.png",
                         {{"a.png", fixtures::rect(0, 0, 64, 32), "", false, "", ""},
                          {"b.png", fixtures::rect(64, 0, 32, 64), "", true, "", ""}});
    fuzz::writePicture(dir + "font.png", 128, 128);
    fuzz::writeFile(dir + "font.fnt", "info size=20\ncommon lineHeight=24\npage id=0 file=\"font.png\"\n"
                                      "char id=49 x=0 y=0 width=10 height=16 xadvance=11\n"
                                      "char id=50 x=12 y=0 width=10 height=16 xadvance=11\n");
    std::vector<std::string> paths{dir};
    if (std::string assets = fuzz::assetDir(); !assets.empty()) {
        paths.push_back(assets);
        paths.push_back(assets + "/art_assets/1280x720_v3/Resources");
    }
    eng::FileUtils::getInstance()->setSearchPaths(paths);
    auto* reader = eng::SceneReader::getInstance();
    reader->registerClass("Owner", [] { return eng::Ptr<eng::Node>(eng::make<Owner>()); });
    reader->registerClass("Listening", [] { return eng::Ptr<eng::Node>(eng::make<Listening>()); });
    reader->registerClass("Plain", [] { return eng::Node::create(); });  // not of every base type
    reader->registerClass("Nothing", [] { return eng::Ptr<eng::Node>(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (setUp(), true);
    (void)ready;
    // Each input sees the same sheets: none loaded but what it names itself.
    eng::SpriteFrameCache::getInstance()->removeAll();
    auto owner = eng::make<Owner>();
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::Ptr<eng::Node> root = eng::SceneReader::getInstance()->readNodeGraphFromString(text, "fuzz.ccbi", owner.get());
    if (root) fuzz::drawOnce(root.get());
    return 0;
}
