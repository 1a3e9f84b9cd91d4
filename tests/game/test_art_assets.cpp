// The generated art against what the game asks for: a shop row without its picture, a
// road frame or animation frame missing from its sheet, a map the tile-map reader cannot
// use, or a scene file naming a picture that was never drawn would all show up in the game
// only as an empty spot.
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "eng/Sprite.h"
#include "eng/TMXTiledMap.h"
#include "eng/Texture.h"

namespace {

struct ShopRow {
    std::string table, folder, type;
    int rows = 0, cols = 0;
};

std::vector<ShopRow> shopRows(const std::string& db) {
    const std::pair<const char*, const char*> tables[] = {{"ShopFactories", "factory"},
                                                          {"ShopResearchCenters", "rnd"},
                                                          {"ShopTrainingCenters", "training"},
                                                          {"ShopHouses", "res"},
                                                          {"ShopRecreationalStructures", "rc"}};
    std::vector<ShopRow> out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
    for (auto& [table, folder] : tables) {
        sqlite3_stmt* st = nullptr;
        std::string sql = std::string("SELECT Type, RowOccp, ColOccp FROM ") + table;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ShopRow r;
            r.table = table;
            r.folder = folder;
            r.type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            r.rows = sqlite3_column_int(st, 1);
            r.cols = sqlite3_column_int(st, 2);
            out.push_back(r);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

std::vector<std::string> materialIds(const std::string& db) {
    std::vector<std::string> out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT MaterialId FROM ShopProductionMaterial", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

// Rows of a query over the built database, as text columns.
std::vector<std::vector<std::string>> queryRows(const std::string& db, const char* sql) {
    std::vector<std::vector<std::string>> out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const unsigned char* v = sqlite3_column_text(st, i);
                row.emplace_back(v ? reinterpret_cast<const char*>(v) : "");
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

}  // namespace

class ArtAssetTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!haveBuiltDatabase()) GTEST_SKIP() << "needs the built assets and database";
        db = assetDir() + "/XML/GameData.db3";
    }
    eng::Texture2D* picture(const std::string& path) {
        return eng::TextureCache::getInstance()->addImage(path);
    }
    // The map's tile size, which every footprint picture and road piece is drawn to.
    eng::Size tileSize() {
        auto map = eng::TMXTiledMap::create(Utility::gameAssetsPath + "map/tile_map.tmx");
        return map ? map->getTileSize() : eng::Size();
    }
    std::string db;
};

// Every building the shop sells has its picture (factories at every level) and the mirrored
// twin of the same size, as wide as its footprint on the map.
TEST_F(ArtAssetTest, EveryShopBuildingHasItsPicturesSizedToItsFootprint) {
    const eng::Size tile = tileSize();
    ASSERT_GT(tile.width, 0);
    const auto rows = shopRows(db);
    ASSERT_FALSE(rows.empty());
    std::set<std::string> kinds;
    for (const ShopRow& r : rows) {
        kinds.insert(r.folder);
        std::vector<std::string> names;
        if (r.folder == "factory")
            for (int level = 1; level <= 5; ++level) names.push_back(r.type + "_" + std::to_string(level));
        else
            names.push_back(r.type);
        for (const std::string& n : names) {
            SCOPED_TRACE(r.table + " " + n);
            const std::string base = Utility::gameAssetsPath + r.folder + "/" + n;
            eng::Texture2D* plain = picture(base + ".png");
            eng::Texture2D* flipped = picture(base + "_flip.png");
            ASSERT_NE(plain, nullptr);
            ASSERT_NE(flipped, nullptr);
            EXPECT_EQ(plain->getPixelsWide(), flipped->getPixelsWide());
            EXPECT_EQ(plain->getPixelsHigh(), flipped->getPixelsHigh());
            EXPECT_EQ(plain->getPixelsWide(), int(std::max(r.rows, r.cols) * tile.width));
            // Tall enough to hold the footprint diamond the picture stands on.
            EXPECT_GE(plain->getPixelsHigh(), int((r.rows + r.cols) * tile.height / 2));
        }
    }
    EXPECT_EQ(kinds.size(), 5u);
}

// A factory's level shows in its picture: no two levels of a line look the same.
TEST_F(ArtAssetTest, FactoryLevelsLookDifferent) {
    for (const ShopRow& r : shopRows(db)) {
        if (r.folder != "factory") continue;
        std::set<std::string> seen;
        for (int level = 1; level <= 5; ++level) {
            const std::string path = assetDir() + "/art_assets/1280x720_v3/Resources/" + Utility::gameAssetsPath +
                                     "factory/" + r.type + "_" + std::to_string(level) + ".png";
            std::ifstream in(path, std::ios::binary);
            ASSERT_TRUE(in) << path;
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(seen.insert(bytes).second) << r.type << " level " << level << " repeats a lower level";
        }
    }
}

TEST_F(ArtAssetTest, EveryProductionMaterialHasItsShopPicture) {
    const auto ids = materialIds(db);
    ASSERT_FALSE(ids.empty());
    for (const std::string& id : ids)
        EXPECT_NE(picture(Utility::shopRawMaterialPath + id + "_lock.png"), nullptr) << id;
}

// The footprint patches the buildings use for their areas, at the size of the footprint.
TEST_F(ArtAssetTest, FootprintPatchesCoverEveryFootprintOfTheShop) {
    const eng::Size tile = tileSize();
    struct Patch {
        int area;
        const char* name;
        int rows, cols;
    };
    const Patch patches[] = {{1, "1x1", 1, 1}, {2, "1x2", 1, 2}, {3, "3x1", 3, 1},
                             {4, "2x2", 2, 2}, {8, "2x4", 2, 4}, {16, "4x4", 4, 4}};
    std::set<int> areas;
    for (const ShopRow& r : shopRows(db)) areas.insert(r.rows * r.cols);
    for (int area : areas) {
        const Patch* p = nullptr;
        for (const Patch& q : patches)
            if (q.area == area) p = &q;
        ASSERT_NE(p, nullptr) << "a shop footprint of " << area << " tiles has no patch picture";
        for (const char* colour : {"_green.png", "_red.png"}) {
            eng::Texture2D* t = picture(Utility::gameAssetsPath + "tile_" + p->name + colour);
            ASSERT_NE(t, nullptr) << p->name << colour;
            EXPECT_EQ(t->getPixelsWide(), int(std::max(p->rows, p->cols) * tile.width)) << p->name;
            EXPECT_EQ(t->getPixelsHigh(), int((p->rows + p->cols) * tile.height / 2)) << p->name;
        }
    }
}

TEST_F(ArtAssetTest, RoadSheetHasAPieceForEveryNeighbourSetAtTileSize) {
    const eng::Size tile = tileSize();
    auto* cache = eng::SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(Utility::gameAssetsPath + "road_sprites.plist"));
    for (int n = 0; n < 16; ++n) {
        std::string name;
        for (int bit = 3; bit >= 0; --bit) name += ((n >> bit) & 1) ? '1' : '0';
        name += ".png";
        eng::SpriteFrame* f = cache->getSpriteFrameByName(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->getOriginalSize().width, tile.width) << name;
        EXPECT_EQ(f->getOriginalSize().height, tile.height) << name;
    }
}

// The animations the buildings play, frame by frame, as the buildings name them.
TEST_F(ArtAssetTest, AnimationSheetsHoldEveryFrameTheBuildingsPlay) {
    struct Loop {
        const char* sheet;
        const char* format;
        int frames;
        int width = 0;  // when set, the width every frame must have (it lines up with a building)
    };
    const Loop loops[] = {
        {"construction_animation.plist", "ConstructionLift_000%d.png", 14},
        {"production_bubble.plist", "production_%02d.png", 8},
        {"factory_upgrade.plist", "appearback_%d.png", 6, 384},
        {"factory_upgrade.plist", "appearfront_%d.png", 6, 384},
        {"factory_upgrade.plist", "upgrade_backloop_%d.png", 9, 384},
        {"factory_upgrade.plist", "upgrade_frontloop_%d.png", 9, 384},
        {"factory_upgrade.plist", "disappearback_%d.png", 6, 384},
        {"factory_upgrade.plist", "disappearfront_%d.png", 6, 384},
        {"certification.plist", "certification_appear_%02d.png", 5},
        {"certification.plist", "certification_loop_%02d.png", 9},
        {"certification.plist", "certification_disappear_%02d.png", 5},
        // The tutorial's certificate plays six, ten and six frames named with a "0" before the number.
        {"certification.plist", "certification_appear_0%d.png", 6},
        {"certification.plist", "certification_loop_0%d.png", 10},
        {"certification.plist", "certification_disappear_0%d.png", 6},
        {"quest_animation.plist", "quest_animation_%02d.png", 10},
        {"construction_animation.plist", "CementMixingMachine_000%d.png", 14},
        {"construction_animation.plist", "ConstructionWorker_MixingCement_000%d.png", 10},
        {"construction_animation.plist", "CuttingWork_000%d.png", 10},
        {"construction_animation.plist", "WeldingWork_000%d.png", 10},
        {"construction_animation.plist", "CementMixingTruck_000%d.png", 6},
        {"construction_animation.plist", "Walk_Front_Troley_000%d.png", 13},
        {"construction_animation.plist", "Walk_Back_Troley_000%d.png", 13},
        {"building_transition_effects.plist", "BuildingTransition_effects_0000%d.png", 8},
        {"building_transition_effects.plist", "maintainance_appear_0%d.png", 5},
        {"building_transition_effects.plist", "maintainance_loop_0%d.png", 9},
        {"building_transition_effects.plist", "maintainance_disappear_0%d.png", 6},
        {"water_animation.plist", "fountain_0%d.png", 3},
        {"water_animation.plist", "pool_0%d.png", 6},
    };
    auto* cache = eng::SpriteFrameCache::getInstance();
    for (const Loop& l : loops) {
        ASSERT_TRUE(cache->addSpriteFramesWithFile(Utility::animationsPath + l.sheet)) << l.sheet;
        eng::Size first;
        for (int k = 1; k <= l.frames; ++k) {
            char name[96];
            std::snprintf(name, sizeof name, l.format, k);
            eng::SpriteFrame* f = cache->getSpriteFrameByName(name);
            ASSERT_NE(f, nullptr) << name;
            // Frames of one loop share one size, so the sprite does not jump while it plays.
            if (k == 1) first = f->getOriginalSize();
            EXPECT_EQ(f->getOriginalSize().width, first.width) << name;
            EXPECT_EQ(f->getOriginalSize().height, first.height) << name;
            if (l.width) {
                EXPECT_EQ(f->getOriginalSize().width, l.width) << name;
            }
        }
    }
    EXPECT_NE(cache->getSpriteFrameByName("constructionBuilding.png"), nullptr);
}

// The fixed pictures of the production, research and warehouse screens, at the sizes their
// layouts are measured against.
TEST_F(ArtAssetTest, EconomyScreenPicturesExistAtTheirLayoutSizes) {
    struct Pic {
        const std::string& folder;
        const char* name;
        int w, h;
    };
    const std::string& ca = Utility::commonAssetsPath;
    const std::string& rc = Utility::researchCenterPath;
    const Pic pics[] = {
        {ca, "star_on.png", 40, 40},
        {ca, "star_off.png", 40, 40},
        {ca, "plus_normal.png", 64, 64},
        {ca, "plus_active.png", 64, 64},
        {ca, "minus_normal.png", 64, 64},
        {ca, "minus_active.png", 64, 64},
        {ca, "fill_bar_bg.png", 520, 46},
        {ca, "fill_bar_segment.png", 50, 36},
        {ca, "worker_bar_bg.png", 300, 30},
        {ca, "worker_bar_fill.png", 292, 22},
        {ca, "worker_icon.png", 48, 48},
        {ca, "material_icon.png", 48, 48},
        {rc, "small_box1.png", 400, 400},
        {rc, "small_box2.png", 400, 400},
        {rc, "small_box1_research.png", 400, 400},
        {rc, "research_tab1.png", 170, 60},
        {rc, "research_tab2.png", 170, 60},
        {rc, "research_tab3.png", 170, 60},
        {rc, "upgrad_btn1.png", 60, 60},
        {rc, "upgrad_btn2.png", 60, 60},
        {rc, "bar_img.png", 12, 26},
        {rc, "correct_normal.png", 64, 64},
        {rc, "button_minigame_normal.png", 176, 60},
        {rc, "button_minigame_active.png", 176, 60},
        {rc, "research_popup.png", 420, 720},
        {rc, "swip_arrow.png", 60, 90},
        {rc, "item_box_green.png", 110, 100},
        {rc, "item_box_red.png", 110, 100},
        {rc, "f_connect1.png", 200, 60},
        {rc, "f_connect2.png", 200, 60},
        {Utility::gameAssetsPath, "rnd_icon.png", 64, 64},
        {Utility::warehousePath, "inside_box.png", 380, 220},
        {Utility::warehousePath, "warehouse_bg.png", 1100, 620},
    };
    for (const Pic& p : pics) {
        eng::Texture2D* t = picture(p.folder + p.name);
        ASSERT_NE(t, nullptr) << p.folder << p.name;
        EXPECT_EQ(t->getPixelsWide(), p.w) << p.name;
        EXPECT_EQ(t->getPixelsHigh(), p.h) << p.name;
    }
}

// Every product shows in the production popup, the research screen and the warehouse: its
// picture in its line's folder, and the grey twin the screens show before it is researched.
TEST_F(ArtAssetTest, EveryProductHasItsPictureAndGreyTwin) {
    const auto rows = queryRows(db, "SELECT productImage, researchCenter FROM Product");
    ASSERT_FALSE(rows.empty());
    for (const auto& r : rows) {
        const std::string& image = r[0];
        std::string line = r[1];
        if (line.size() > 4 && line.compare(line.size() - 4, 4, "_rnd") == 0) line.resize(line.size() - 4);
        ASSERT_GT(image.size(), 4u) << r[1];
        ASSERT_EQ(image.substr(image.size() - 4), ".png") << image;
        const std::string base = Utility::researchCenterPath + line + "/";
        eng::Texture2D* coloured = picture(base + image);
        eng::Texture2D* grey = picture(base + image.substr(0, image.size() - 4) + "_grey.png");
        ASSERT_NE(coloured, nullptr) << line << "/" << image;
        ASSERT_NE(grey, nullptr) << line << "/" << image << " grey";
        EXPECT_EQ(coloured->getPixelsWide(), grey->getPixelsWide()) << image;
        EXPECT_EQ(coloured->getPixelsHigh(), grey->getPixelsHigh()) << image;
    }
}

// The research items the factories drop, as the items panel and the flying bonus show them;
// construction material uses the common construction icon instead.
TEST_F(ArtAssetTest, EveryResearchItemHasItsIcon) {
    const auto rows = queryRows(db, "SELECT DISTINCT ItemId FROM Items");
    ASSERT_FALSE(rows.empty());
    for (const auto& r : rows) {
        const std::string path = r[0] == "conmat" ? Utility::commonAssetsPath + "construction_icon.png"
                                                  : Utility::researchMaterialIconPath + r[0] + ".png";
        eng::Texture2D* t = picture(path);
        ASSERT_NE(t, nullptr) << path;
        if (r[0] != "conmat") {
            EXPECT_EQ(t->getPixelsWide(), 64) << path;
            EXPECT_EQ(t->getPixelsHigh(), 64) << path;
        }
    }
}

// Both zones' maps open in the tile-map reader as the world expects them: 100 x 100
// isometric tiles, ground everywhere on the buildable square and the grid exactly over it.
TEST_F(ArtAssetTest, BothZoneMapsHaveGroundAndGridOverThePlayableArea) {
    for (const char* zone : {"map", "west_zone"}) {
        SCOPED_TRACE(zone);
        auto map = eng::TMXTiledMap::create(Utility::gameAssetsPath + zone + "/tile_map.tmx");
        ASSERT_TRUE(map) << eng::TMXTiledMap::lastError();
        EXPECT_EQ(map->getMapOrientation(), eng::TMXOrientation::Isometric);
        ASSERT_EQ(map->getMapSize().width, 100);
        ASSERT_EQ(map->getMapSize().height, 100);
        eng::TMXLayer* ground = map->getLayer("Ground");
        eng::TMXLayer* grid = map->getLayer("Grid");
        ASSERT_NE(ground, nullptr);
        ASSERT_NE(grid, nullptr);
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 100; ++y) {
                const bool playable = x >= 24 && x <= 80 && y >= 24 && y <= 80;
                const eng::Vec2 cell{float(x), float(y)};
                EXPECT_NE(ground->getTileGIDAt(cell), 0u) << x << "," << y;
                EXPECT_EQ(grid->getTileGIDAt(cell) != 0, playable) << x << "," << y;
            }
        // Every tile id the layers use has a picture in the tileset.
        for (eng::TMXLayer* layer : {ground, grid})
            for (uint32_t gid : layer->cells) {
                if (!gid) continue;
                const eng::TMXTileset* set = map->tilesetFor(gid);
                ASSERT_NE(set, nullptr) << gid;
                eng::Texture2D* tex = nullptr;
                eng::Rect src;
                ASSERT_TRUE(set->lookup((gid & ~eng::kTMXFlagsMask) - set->firstGid, &tex, &src)) << gid;
            }
        for (int n = 1; n <= 4; ++n) {
            char name[64];
            for (const char* f : {"tile_map_80_%02d.png", "tile_effect_%02d.png"}) {
                std::snprintf(name, sizeof name, f, n);
                EXPECT_NE(picture(Utility::gameAssetsPath + zone + "/" + name), nullptr) << name;
            }
        }
    }
}

// A picture a scene file names by path must exist: the reader would otherwise leave the
// node empty and the screen with a hole.
TEST_F(ArtAssetTest, EveryPictureTheSceneFilesNameExists) {
    const std::filesystem::path ccbi = std::filesystem::path(assetDir()) / "ccbi";
    if (!std::filesystem::exists(ccbi)) GTEST_SKIP() << "no scene files in the assets";
    const std::regex key(R"((?:file|frame|normal|highlighted|disabled|selected|sprite)=("[^"]*"|\S+))");
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ccbi)) {
        if (entry.path().extension() != ".ccbi") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            for (std::sregex_iterator it(line.begin(), line.end(), key), end; it != end; ++it) {
                std::string value = (*it)[1];
                if (value.size() > 1 && value.front() == '"') value = value.substr(1, value.size() - 2);
                // Frame names of loaded sheets have no folder; only paths are checked here.
                if (value.find('/') == std::string::npos) continue;
                ++checked;
                EXPECT_TRUE(eng::FileUtils::getInstance()->isFileExist(value))
                    << entry.path().filename().string() << " names " << value;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// The minigame's board: its size gives the 12 x 7 grid the commodities pop on, so a board of
// another size would move every cell.
TEST_F(ArtAssetTest, MinigameBoardIsTheDesignScreenSize) {
    eng::Texture2D* board = picture(Utility::imagesPath + "minigame/minigame_bg.jpg");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getPixelsWide(), 1280);
    EXPECT_EQ(board->getPixelsHigh(), 720);
}

// The board's sheet holds every piece a commodity shows, at the sizes its layout is measured
// against, and a frame for every commodity of the content table (the commodity-unlock popup's
// picture of it exists too).
TEST_F(ArtAssetTest, MinigameSheetHoldsThePiecesAndEveryCommodity) {
    auto* cache = eng::SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(Utility::imagesPath + "minigame/commodities/comodities.plist"));
    struct Frame {
        const char* name;
        int w, h;
    };
    const Frame pieces[] = {{"box.png", 120, 120},       {"green.png", 26, 34},        {"red.png", 26, 34},
                            {"profit.png", 150, 64},     {"loss.png", 150, 64},        {"powerUps1.png", 56, 56},
                            {"powerUps2.png", 56, 56},   {"powerUps3.png", 56, 56},    {"no_1.png", 170, 200},
                            {"no_2.png", 170, 200},      {"no_3.png", 170, 200}};
    for (const Frame& f : pieces) {
        eng::SpriteFrame* sf = cache->getSpriteFrameByName(f.name);
        ASSERT_NE(sf, nullptr) << f.name;
        EXPECT_EQ(sf->getOriginalSize().width, f.w) << f.name;
        EXPECT_EQ(sf->getOriginalSize().height, f.h) << f.name;
    }
    const auto rows = queryRows(db, "SELECT DISTINCT ImageName FROM RawMaterial");
    ASSERT_FALSE(rows.empty());
    for (const auto& r : rows) {
        eng::SpriteFrame* sf = cache->getSpriteFrameByName(r[0]);
        ASSERT_NE(sf, nullptr) << r[0];
        // Smaller than the price box it stands in, so the box's rim shows round it.
        EXPECT_EQ(sf->getOriginalSize().width, 96) << r[0];
        EXPECT_EQ(sf->getOriginalSize().height, 96) << r[0];
        EXPECT_NE(picture(Utility::commoditiesPath + r[0]), nullptr) << r[0];
    }
}

// The countdown panel, the power-up ring, the power-up popup's pieces and the certificate card.
TEST_F(ArtAssetTest, MinigamePopupPicturesExistAtTheirLayoutSizes) {
    struct Pic {
        std::string path;
        int w, h;
    };
    const std::string& pu = Utility::powerUpPath;
    const Pic pics[] = {
        {Utility::imagesPath + "minigame/commodities/pop_up.png", 380, 320},
        {Utility::minigameHudPath + "bar_ring.png", 84, 84},
        {pu + "watch.png", 96, 96},
        {pu + "2_15x.png", 96, 96},
        {pu + "1_2x.png", 96, 96},
        {pu + "3_25x.png", 96, 96},
        {pu + "watch_hud.png", 96, 96},
        {pu + "inbox.png", 172, 156},
        {pu + "checkmark_normal.png", 48, 48},
        {pu + "checkmark_active.png", 48, 48},
        {Utility::recipeUnlockPath + "certificate_bg.png", 150, 170},
    };
    for (const Pic& p : pics) {
        eng::Texture2D* t = picture(p.path);
        ASSERT_NE(t, nullptr) << p.path;
        EXPECT_EQ(t->getPixelsWide(), p.w) << p.path;
        EXPECT_EQ(t->getPixelsHigh(), p.h) << p.path;
    }
    // The ring goes round the 72 x 72 indicator it marks.
    eng::Texture2D* indicator = picture(Utility::minigameHudPath + "powerup_2x_enabled.png");
    ASSERT_NE(indicator, nullptr);
    EXPECT_LT(indicator->getPixelsWide(), 84);
}

// The money bar shows each certificate's milestone picture by its catalogue path, and the
// certificate-unlock popup shows its certificate from the line's folder by the rCert key.
TEST_F(ArtAssetTest, EveryProductHasItsMilestoneAndCertificatePictures) {
    const auto rows = queryRows(db, "SELECT productImage, researchCenter, rCert FROM Product");
    ASSERT_FALSE(rows.empty());
    auto strip = [](std::string s, const std::string& tail) {
        if (s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0)
            s.resize(s.size() - tail.size());
        return s;
    };
    for (const auto& r : rows) {
        const std::string line = strip(r[1], "_rnd");
        const std::string key = strip(r[2], "_cert");
        SCOPED_TRACE(line + " " + r[0] + " " + r[2]);
        eng::Texture2D* milestone = picture(Utility::imagesPath + "minigame/money_bar/" + line + "/" + r[0]);
        ASSERT_NE(milestone, nullptr);
        EXPECT_EQ(milestone->getPixelsWide(), 48);
        EXPECT_EQ(milestone->getPixelsHigh(), 48);
        eng::Texture2D* certificate = picture(Utility::recipeUnlockPath + line + "/" + key + ".png");
        ASSERT_NE(certificate, nullptr);
        EXPECT_EQ(certificate->getPixelsWide(), 140);
        EXPECT_EQ(certificate->getPixelsHigh(), 150);
    }
}

// The minigame's tutorial pages: the first covers the screen from the origin (its text box and
// button are placed in screen points), the second is centred and must fit on the screen.
TEST_F(ArtAssetTest, MinigameTutorialPagesFitTheScreen) {
    eng::Texture2D* intro = picture(Utility::tutorialPath + "tutorial_10.png");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->getPixelsWide(), 1280);
    EXPECT_EQ(intro->getPixelsHigh(), 720);
    eng::Texture2D* howTo = picture(Utility::tutorialPath + "tutorial_11.png");
    ASSERT_NE(howTo, nullptr);
    EXPECT_LE(howTo->getPixelsWide(), 1280);
    EXPECT_LE(howTo->getPixelsHigh(), 720);
    // Its "Ok" is placed 174 points below the screen's middle: the page must reach below it.
    EXPECT_GT(howTo->getPixelsHigh() / 2, 174 + 40);
}

// The tutorial's pictures at the sizes the pages and the second-zone overlay lay out against:
// the veils cover the screen, the three managers share one size (the overlay swaps them), and
// the team panel is wide enough for the text column and the three name labels placed on it.
TEST_F(ArtAssetTest, TutorialPicturesExistAtTheirLayoutSizes) {
    struct Pic {
        const char* name;
        int w, h;
    };
    const Pic pics[] = {
        {"tutorial_bg.png", 1280, 720},       {"trans_image_1.png", 1280, 720},
        {"tutorial_panel.png", 620, 260},     {"tutorial_28.png", 300, 460},
        {"tutorial_advisor_2.png", 300, 460}, {"tutorial_advisor_3.png", 300, 460},
        {"point_arrow_1.png", 70, 90},        {"tutorial_new_1.png", 1260, 440},
        {"tutorial_new_2.png", 620, 300},     {"westzone_normal.png", 96, 96},
        {"westzone_active.png", 96, 96},
    };
    for (const Pic& p : pics) {
        eng::Texture2D* t = picture(Utility::tutorialPath + p.name);
        ASSERT_NE(t, nullptr) << p.name;
        EXPECT_EQ(t->getPixelsWide(), p.w) << p.name;
        EXPECT_EQ(t->getPixelsHigh(), p.h) << p.name;
    }
}

namespace {

// The bank's boxes stand 240 apart, three in a window 704 x 290 whose rows are 168 apart: a
// wider box would overlap its neighbour, a taller BM-cash box would be cut at the window's top.
TEST_F(ArtAssetTest, BankPicturesExistAtTheirLayoutSizes) {
    struct Pic {
        std::string name;
        int w, h;
    };
    const Pic pics[] = {
        {"bank_bg.png", 980, 620},          {"rs_btn.png", 200, 105},
        {"coin_btn.png", 200, 105},         {"bm_small.png", 40, 40},
        {"arrow_left_normal.png", 50, 86},  {"arrow_left_active.png", 50, 86},
        {"arrow_left_disable.png", 50, 86}, {"arrow_right_normal.png", 50, 86},
        {"arrow_right_active.png", 50, 86}, {"arrow_right_disable.png", 50, 86},
        {"fb_like_normal.png", 200, 64},    {"fb_like_active.png", 200, 64},
        {"twitter_normal.png", 200, 64},    {"twitter_active.png", 200, 64},
    };
    for (const Pic& p : pics) {
        eng::Texture2D* t = picture(Utility::bankPath + p.name);
        ASSERT_NE(t, nullptr) << p.name;
        EXPECT_EQ(t->getPixelsWide(), p.w) << p.name;
        EXPECT_EQ(t->getPixelsHigh(), p.h) << p.name;
    }
}

}  // namespace

namespace {

// The gifts popup: its pictures at the sizes its layout uses, and a row's card inside the row
// the list gives it (the list is 0.75 of the width, a row 0.15 of the height, the card drawn at
// (25, 10) in it), so that no card runs past the list or into the next row.
TEST_F(ArtAssetTest, GiftsPopupPicturesExistAndARowsCardFitsItsRow) {
    struct Pic {
        std::string path;
        int w, h;
    };
    const std::string& mp = Utility::messagePopupPath;
    const Pic pics[] = {
        {mp + "send_message_normal.png", 900, 96},
        {mp + "message_tab_normal.png", 900, 96},
        {mp + "accept_btn_normal.png", 124, 50},
        {mp + "accept_btn_over.png", 124, 50},
        {mp + "delete_btn_normal.png", 124, 50},
        {mp + "delete_btn_over.png", 124, 50},
        {mp + "mt_user_pic.png", 76, 76},
        {mp + "message_list_bg.png", 990, 410},
        {mp + "gift_strip.png", 1040, 110},
        {Utility::researchCenterPath + "default_userpic.png", 64, 64},
        {Utility::hudPath + "construction_icon.png", 48, 48},
    };
    for (const Pic& p : pics) {
        eng::Texture2D* t = picture(p.path);
        ASSERT_NE(t, nullptr) << p.path;
        EXPECT_EQ(t->getPixelsWide(), p.w) << p.path;
        EXPECT_EQ(t->getPixelsHigh(), p.h) << p.path;
    }
    for (const char* card : {"send_message_normal.png", "message_tab_normal.png"}) {
        eng::Texture2D* t = picture(mp + card);
        ASSERT_NE(t, nullptr);
        EXPECT_LE(25 + t->getPixelsWide(), 0.75 * 1280) << card;
        EXPECT_LE(10 + t->getPixelsHigh(), 0.15 * 720) << card;
        // The row's button, centred at 90 % of the card, stays on the list too.
        EXPECT_LE(25 + 0.9 * t->getPixelsWide() + 124 / 2.0, 0.75 * 1280) << card;
    }
}

}  // namespace
