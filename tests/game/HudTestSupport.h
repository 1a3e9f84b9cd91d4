#pragma once
// A game scene made the way the program makes it, without loading a zone: the real map layer,
// clouds and the HUD read from "hud.ccbi", the notice layer and the Back-key catcher, over an
// empty database with every table. Each test fills in the catalogue and counters it talks about.
#include <memory>
#include <string>
#include <vector>

#include "../support/AssetFixtures.h"
#include "../support/RecordingJavaSide.h"
#include "../support/TestDatabase.h"
#include "GameFixture.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "buildings/Building.h"
#include "effects/Clouds.h"
#include "effects/QuitLayer.h"
#include "eng/Director.h"
#include "eng/TMXTiledMap.h"
#include "eng/Touch.h"
#include "eng/Widgets.h"
#include "state/GameClass.h"
#include "ui/Hud.h"
#include "world/World.h"

class HudFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        java = std::make_unique<RecordingJavaSide>();
        ASSERT_TRUE(testdb::makeDatabase(workingCopy()));
        writeMapWithGrid();
        // The clouds and the money bar are made only when their pictures exist: plain
        // stand-ins, whatever the art.
        fixtures::writePng(extraAssets + Utility::commonAssetsPath + "cloud.png", 40, 20, kWhite);
        fixtures::writePng(extraAssets + Utility::imagesPath + "minigame/money_bar/bar.png", 100, 10, kWhite);
        m = MainClass::getInstance();
        director->runWithScene(m);
        m->menuShowing = false;
        GameComposition parts;  // the map, the clouds and the HUD, as the game has them
        parts.notices = true;
        parts.quitLayer = true;
        game = m->composeGame(parts);
        hud = m->hud;
        Utility::isMusicOn = true;
        for (auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
                 {"commodity_no_money", "No money"},
                 {"not_enough_conmat", "No conmat"},
                 {"new_map_locked_1", "Reach level"},
                 {"new_map_locked_2", "for the west"},
                 {"raw_material_purchased", "Material bought"},
                 {"upgrade_to_level_1", "Reach level"},
                 {"upgrade_to_level_2", "to unlock it in"},
                 {"building_already_built", "Already built"},
                 {"build_fact_to_unlock_1", "Build the"},
                 {"build_fact_to_unlock_2", "to unlock its lab"},
                 {"build_fact_to_unlock_3", "to unlock its school"},
                 {"need_factory_built1", "Build the"},
                 {"need_factory_built2", "to buy this"},
                 {"shop_title", "Shop"},
                 {"shop_tab_house", "Houses"},
                 {"shop_tab_factory", "Factories"},
                 {"shop_tab_decoration", "Decorations"},
             })
            game->gameText[key] = text;
        java->clearCalls();
    }

    // Drops the game, writes a save from the shipped schema holding `sql`, and loads it as a
    // start does (without the clouds).
    void reloadFrom(const std::string& sql) {
        shutDownGame();
        std::filesystem::remove(workingCopy());
        ASSERT_TRUE(testdb::makeDatabase(workingCopy()));
        sqlExec(workingCopy(), sql);
        m = MainClass::getInstance();
        director->runWithScene(m);
        GameComposition parts;
        parts.notices = true;
        parts.clouds = false;
        game = m->composeGame(parts);
        hud = m->hud;
        game->parseGameData();
    }

    void TearDown() override {
        if (MainClass::hasInstance() && m->game) m->game->buildings.clear();
        kept.clear();
        java.reset();
        GameFixture::TearDown();
    }

    // A small stand-in for the zone's map, found before the built one: both named layers, so
    // that the grid can be switched, and no tile pictures.
    void writeMapWithGrid() {
        std::string zeros;
        for (int i = 0; i < 100 * 100; ++i) zeros += i ? ",0" : "0";
        std::string layers;
        for (const char* name : {"Ground", "Grid"})
            layers += std::string("<layer id=\"1\" name=\"") + name +
                      "\" width=\"100\" height=\"100\"><data encoding=\"csv\">" + zeros + "</data></layer>";
        writeFile(extraAssets + "images/game_assets/map/tile_map.tmx",
                  "<?xml version=\"1.0\"?><map version=\"1.10\" orientation=\"isometric\" width=\"100\" "
                  "height=\"100\" tilewidth=\"96\" tileheight=\"48\">" + layers + "</map>");
    }
    static constexpr fixtures::Argb kWhite = fixtures::argb(255, 255, 255);
    bool gridShown() const {
        eng::TMXLayer* grid = m->world && m->world->tileMap ? m->world->tileMap->getLayer("Grid") : nullptr;
        return grid && grid->isVisible();
    }

    // What the player has to spend.
    void setMoney(int coins, int bankMoney, int conmat) {
        game->playerCoins = coins;
        game->playerBankMoney = bankMoney;
        game->playerConmat = conmat;
    }

    // A press of a HUD button, as the scene file wires it.
    void press(const std::string& name) {
        eng::ControlButton* b = hud->button(name);
        ASSERT_NE(b, nullptr) << name;
        b->activate();
    }
    bool shown(const std::string& name) const {
        eng::Node* n = hud->member(name);
        return n && n->isVisible();
    }

    // A finger down and up on a frame each, through the touch dispatcher.
    void tapAt(eng::Vec2 p) {
        auto* d = director->getTouchDispatcher();
        d->touchesBegan({{1, p}});
        stepFrames(1);
        d->touchesEnded({{1, p}});
        stepFrames(1);
    }
    eng::Vec2 centreOf(eng::Node* n) const {
        eng::Rect r = n->getWorldBoundingBox();
        return eng::Vec2(r.getMidX(), r.getMidY());
    }

    // A building of the zone standing at `tile`, in `state`.
    template <class B>
    B* standing(eng::Ptr<B> b, const std::string& type, eng::Vec2 tile, BuildingStates state, int uid) {
        b->setBuildingType(type, 2, 2, 60, 100);
        m->world->addChildAtTile(b.get(), "building", tile);
        b->uid = uid;
        b->displayName = type;
        b->setState(state);
        game->buildings.push_back(b.get());
        kept.push_back(eng::Ptr<Building>(b.get()));
        return b.get();
    }

    MainClass* m = nullptr;
    GameClass* game = nullptr;
    Hud* hud = nullptr;
    std::unique_ptr<RecordingJavaSide> java;
    std::vector<eng::Ptr<Building>> kept;
};
