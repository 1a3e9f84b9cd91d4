#pragma once
// The game's start-up load without a window, the way the game tests run it
// (tests/game/GameFixture.h): a headless director, the build's assets behind a folder of the
// target's own, a fresh writable folder per input, and a fixed clock for the Java side.
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/FileUtils.h"
#include "eng/JavaBridge.h"
#include "persistence/CoreXMLParser.h"
#include "platform/FacebookInterface.h"
#include "state/GameClass.h"

namespace fuzz {

class GameBoot {
public:
    const std::string dataDir = scratchDir() + "data/";

    GameBoot() {
        quietLog();
        startDirector();
        eng::Director::getInstance()->setAnimationInterval(1.0 / 60);
        std::vector<std::string> paths{scratchDir() + "assets/"};
        if (std::string a = assetDir(); !a.empty()) {
            paths.push_back(a);
            paths.push_back(a + "/art_assets/1280x720_v3/Resources");
        }
        eng::FileUtils::getInstance()->setSearchPaths(paths);
        Utility::isMusicOn = false;
        auto* bridge = eng::JavaBridge::getInstance();
        bridge->registerStaticMethod(FBJavaLoginClassName, "getCurrentTime", "()Ljava/lang/String;",
                                     [](const std::vector<std::string>&) { return std::string("1700000000"); });
        bridge->registerStaticMethod(FBJavaLoginClassName, "timeElapsedSince", "(Ljava/lang/String;)Ljava/lang/String;",
                                     [](const std::vector<std::string>&) { return std::string("3600"); });
    }

    // An empty writable folder, as on a new install.
    void freshDataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
        eng::FileUtils::getInstance()->setWritablePath(dataDir);
    }

    // MainClass::initGame's objects, then its load, then a few frames of the running game.
    void loadGame() {
        MainClass* m = MainClass::getInstance();
        eng::Director::getInstance()->runWithScene(m);
        GameComposition parts;
        parts.clouds = false;
        parts.notices = true;  // before loading, so the load's notices show at once
        m->composeGame(parts)->parseGameData();
        for (int i = 0; i < 3; ++i) eng::Director::getInstance()->stepFrame(i == 2);
    }

    // Ends the game objects as quitting does.
    void shutDown() {
        if (MainClass::hasInstance()) {
            eng::Director::getInstance()->runWithScene(nullptr);
            MainClass::destroyInstance();
        }
        CoreXMLParser::destroyInstance();
    }
};

}  // namespace fuzz
