// Scripts of player actions (docs/scripts.md) through ScriptRunner::loadFromString, with the
// game's own tile steps registered as the program registers them. A script that loads is
// then played on an empty scene for a bounded number of frames, unless it writes files
// (screenshots and dumps name paths that the input chooses).
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "ScriptRunner.h"
#include "world/WorldScriptCommands.h"

namespace {

void setUp() {
    fuzz::quietLog();
    fuzz::startDirector();
    WorldScriptCommands::registerAll(ScriptRunner::registerPointCommand);
}

bool writesFiles(const std::string& text) {
    return text.find("screenshot") != std::string::npos || text.find("dump") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (setUp(), true);
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ScriptRunner runner;
    std::string error;
    if (!runner.loadFromString(text, error) || writesFiles(text)) return 0;

    eng::Director* d = eng::Director::getInstance();
    auto scene = eng::Scene::create();
    auto button = eng::Layer::create();
    button->setName("playButton");
    button->setContentSize(eng::Size(200, 80));
    scene->addChild(button.get());
    d->runWithScene(scene.get());
    for (int frame = 0; frame < 600 && runner.onFrame(); ++frame) d->stepFrame(false);
    d->runWithScene(nullptr);
    return 0;
}
