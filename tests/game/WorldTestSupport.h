#pragma once
// The map on a bare game: the building fixture's scene, state and database, plus the HUD and
// a real World over a small generated map of the expected shape (100 x 100 isometric tiles
// of 128 x 64 pixels with the layers "Ground" and "Grid"), the road sheet and the frame.
#include <cmath>
#include <sstream>
#include <string>

#include "../support/AssetFixtures.h"
#include "BuildingTestSupport.h"
#include "eng/Director.h"
#include "eng/Sprite.h"
#include "eng/TMXTiledMap.h"
#include "eng/Touch.h"
#include "ui/Hud.h"
#include "world/Road.h"
#include "world/World.h"

class WorldFixture : public BuildingFixture {
protected:
    void SetUp() override {
        BuildingFixture::SetUp();
        game->gameText["cannot_build_here"] = "Cannot build here";
        game->gameText["cannot_edit_here"] = "Cannot edit here";
        game->gameText["building_not_connected"] = "Not connected";
        world = main->world;
    }
    GameComposition composition() const override {
        GameComposition parts = BuildingFixture::composition();
        parts.world = true;
        parts.hud = true;
        return parts;
    }
    void beforeComposing() override {
        writeMap("map", 100, 100);
        writeRoadSheet();
        sqliteExec("INSERT INTO UniqueCounters (Id, Count, World) VALUES ('allBuildingCounter', 0, 0), "
                   "('allBuildingCounter', 0, 1)");
    }

    // A picture under the fixture's asset folder, of one colour (fully transparent outside a
    // centred diamond when `diamond`).
    void writePng(const std::string& relPath, int w, int h, fixtures::Argb c, bool diamond = false) {
        fixtures::writePng(extraAssets + relPath, w, h, [&](int x, int y) {
            bool in = !diamond || std::abs(x + 0.5f - w / 2.0f) / (w / 2.0f) + std::abs(y + 0.5f - h / 2.0f) / (h / 2.0f) <= 1;
            return in ? c : c & 0x00FFFFFFu;
        });
    }

    // "images/game_assets/<folder>/tile_map.tmx": ground everywhere, a grid tile everywhere.
    void writeMap(const std::string& folder, int w, int h, const std::string& tilesetName = "ground") {
        const std::string dir = "images/game_assets/" + folder + "/";
        writePng(dir + "tiles.png", 256, 64, fixtures::argb(90, 160, 60));
        std::ostringstream ground, grid;
        for (int i = 0; i < w * h; ++i) {
            ground << (i ? "," : "") << 1;
            grid << (i ? "," : "") << 2;
        }
        std::ostringstream tmx;
        tmx << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"isometric\" "
               "renderorder=\"right-down\" width=\""
            << w << "\" height=\"" << h
            << "\" tilewidth=\"128\" tileheight=\"64\" infinite=\"0\">\n"
               " <tileset firstgid=\"1\" name=\""
            << tilesetName
            << "\" tilewidth=\"128\" tileheight=\"64\" tilecount=\"2\" columns=\"2\">\n"
               "  <image source=\"tiles.png\" width=\"256\" height=\"64\"/>\n </tileset>\n"
               " <layer id=\"1\" name=\"Ground\" width=\""
            << w << "\" height=\"" << h << "\"><data encoding=\"csv\">" << ground.str()
            << "</data></layer>\n <layer id=\"2\" name=\"Grid\" width=\"" << w << "\" height=\"" << h
            << "\"><data encoding=\"csv\">" << grid.str() << "</data></layer>\n</map>\n";
        writeFile(extraAssets + dir + "tile_map.tmx", tmx.str());
    }

    // "road_sprites.plist": the sixteen neighbour pictures and the lone piece, 128 x 64 each.
    void writeRoadSheet() {
        static const char* names[] = {"0001", "0010", "0011", "0100", "0101", "0110", "0111", "1000", "1001",
                                      "1010", "1011", "1100", "1101", "1110", "1111"};
        const int n = static_cast<int>(sizeof names / sizeof *names);
        writePng("images/game_assets/road_sprites.png", 128 * n, 64, fixtures::argb(80, 80, 80));
        std::vector<fixtures::SheetFrame> frames;
        for (int i = 0; i < n; ++i) frames.push_back(fixtures::frameAt(std::string(names[i]) + ".png", 128 * i, 0, 128, 64));
        fixtures::writePlist(extraAssets + "images/game_assets/road_sprites.plist", "road_sprites.png", frames);
    }

    // A fresh World (e.g. after writing another map), as a zone switch makes it.
    void rebuildWorld() {
        if (main->world) main->world->removeFromParent();
        main->world = nullptr;
        game->buildings.clear();
        game->roads.clear();
        game->occupiedTiles.clear();
        game->tileOwners.clear();
        main->initWorld();
        world = main->world;
    }

    // ---- the player's fingers, in screen (design) points ----
    eng::TouchDispatcher* touch() { return director->getTouchDispatcher(); }
    void fingerDown(int id, eng::Vec2 p) { touch()->touchesBegan({{id, p}}); }
    void fingerMove(int id, eng::Vec2 p) { touch()->touchesMoved({{id, p}}); }
    void fingerUp(int id, eng::Vec2 p) { touch()->touchesEnded({{id, p}}); }
    void tapAt(eng::Vec2 p) {
        fingerDown(0, p);
        fingerUp(0, p);
    }
    // Screen point over the centre of a tile.
    eng::Vec2 screenOf(eng::Vec2 tile) {
        eng::Vec2 l = world->locationFromTilePos(tile);
        return world->convertToWorldSpace(eng::Vec2(l.x, l.y - 32));
    }
    void tapTile(eng::Vec2 tile) { tapAt(screenOf(tile)); }

    // ---- shop records of the kinds ----
    GameClass::ShopResidence* house(const std::string& type = "cottage_res", int rows = 2, int cols = 2, int time = 60) {
        auto* r = addShopRecord(game->shopResidences, type, rows, cols, time, 1500);
        r->houseCapacity = r->capacity = 10;
        return r;
    }
    GameClass::ShopFactory* factoryRecord(const std::string& type = "tea_factory", int time = 120) {
        auto* r = addShopRecord(game->shopFactories, type, 4, 4, time, 1500);
        r->workerCapacity = 10;
        r->workersIncrement = 5;
        r->upgradePercent = 50;
        r->upgradeTime = 300;
        return r;
    }
    // The building the shop just made.
    Building* last() { return game->buildings.empty() ? nullptr : game->buildings.back(); }

    World* world = nullptr;
};
